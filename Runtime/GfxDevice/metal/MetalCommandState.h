#pragma once
// The command buffer the device records into and the encoders open on it: at most one render
// encoder (with its pass descriptor) and one compute encoder at a time. Command buffers are
// enqueued as they are made, so they execute in the order they were begun.
//
// Used only on the thread that runs the device; a waiting commit blocks it until the GPU finished.
#include "Platform/metal/Metal.h"

class MetalCommandState
{
public:
    using PreCommitHook = void (*)(void* userData);

    MetalCommandState() = default;
    MetalCommandState(const MetalCommandState&) = delete;
    MetalCommandState& operator=(const MetalCommandState&) = delete;

    // Run right before each commit (the device closes its use of the command buffer there).
    void SetPreCommitHook(PreCommitHook hook, void* userData) noexcept
    {
        m_PreCommit = hook;
        m_PreCommitData = userData;
    }

    // A new command buffer on the queue, enqueued at once; no queue leaves none.
    void Begin(mtl::CommandQueue* queue);
    // Ends the compute encoder, runs the pre-commit hook and commits; with `wait`, returns once the
    // buffer completed. The holder has no command buffer afterwards. The caller ends an open render
    // pass first.
    void Commit(bool wait);
    void EndCompute() noexcept;
    // Opens the compute encoder on the current command buffer unless one is open; null without one.
    const mtl::ComputeCommandEncoderPtr& BeginCompute();
    void BeginRender(const mtl::RenderPassDescriptorPtr& descriptor);
    void EndRender() noexcept;

    // The current compute encoder, autoreleased (null when none is open).
    void* ComputeEncoder() { return mtl::Autorelease(m_ComputeEncoder); }

    const mtl::CommandBufferPtr& CommandBuffer() const noexcept { return m_CommandBuffer; }
    const mtl::RenderCommandEncoderPtr& RenderEncoder() const noexcept { return m_RenderEncoder; }
    const mtl::ComputeCommandEncoderPtr& ComputeEncoderObject() const noexcept { return m_ComputeEncoder; }
    const mtl::RenderPassDescriptorPtr& RenderPassDescriptor() const noexcept
    {
        return m_RenderPassDescriptor;
    }

private:
    mtl::CommandBufferPtr m_CommandBuffer;
    mtl::RenderCommandEncoderPtr m_RenderEncoder;
    mtl::ComputeCommandEncoderPtr m_ComputeEncoder;
    mtl::RenderPassDescriptorPtr m_RenderPassDescriptor;
    PreCommitHook m_PreCommit = nullptr;
    void* m_PreCommitData = nullptr;
};
