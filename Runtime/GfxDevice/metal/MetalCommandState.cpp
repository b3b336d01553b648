#include "Runtime/GfxDevice/metal/MetalCommandState.h"

void MetalCommandState::Begin(mtl::CommandQueue* queue)
{
    m_CommandBuffer = queue != nullptr ? queue->commandBuffer() : nullptr;
    if (m_CommandBuffer)
        m_CommandBuffer->enqueue();
}

void MetalCommandState::Commit(bool wait)
{
    EndCompute();
    if (m_PreCommit != nullptr)
        m_PreCommit(m_PreCommitData);
    if (!m_CommandBuffer)
        return;
    m_CommandBuffer->commit();
    if (wait)
        m_CommandBuffer->waitUntilCompleted();
    m_CommandBuffer.reset();
}

void MetalCommandState::EndCompute() noexcept
{
    if (!m_ComputeEncoder)
        return;
    m_ComputeEncoder->endEncoding();
    m_ComputeEncoder.reset();
}

const mtl::ComputeCommandEncoderPtr& MetalCommandState::BeginCompute()
{
    if (!m_ComputeEncoder && m_CommandBuffer)
        m_ComputeEncoder = m_CommandBuffer->computeCommandEncoder();
    return m_ComputeEncoder;
}

void MetalCommandState::BeginRender(const mtl::RenderPassDescriptorPtr& descriptor)
{
    m_RenderPassDescriptor = descriptor;
    m_RenderEncoder = m_CommandBuffer ? m_CommandBuffer->renderCommandEncoder(descriptor) : nullptr;
}

void MetalCommandState::EndRender() noexcept
{
    m_RenderPassDescriptor.reset();
    if (!m_RenderEncoder)
        return;
    m_RenderEncoder->endEncoding();
    m_RenderEncoder.reset();
}
