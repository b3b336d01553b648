#include "Runtime/lighting/RenderNodeQueue.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
constexpr size_t kScratchGrowth = 32 * 1024;
constexpr size_t kScratchAlignment = 16;
} // namespace

void* RenderNodeScratchBlock::Reserve(size_t size) noexcept
{
    size_t offset = (used + kScratchAlignment - 1) & ~(kScratchAlignment - 1);
    if (data == nullptr || offset + size > capacity)
    {
        const size_t grown = size > kScratchGrowth ? size : kScratchGrowth;
        uint8_t* block =
            static_cast<uint8_t*>(MallocInternal(grown, kScratchAlignment, kMemRenderer,
                                                 kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (block == nullptr)
            return nullptr;
        if (data != nullptr)
            retired.push_back(data);
        data = block;
        capacity = grown;
        offset = 0;
    }
    used = offset + size;
    return data + offset;
}

void RenderNodeScratchBlock::Reset() noexcept
{
    for (uint8_t* block : retired)
        FreeWithLabel(block, kMemRenderer);
    retired.clear_dealloc();
    if (data != nullptr)
        FreeWithLabel(data, kMemRenderer);
    data = nullptr;
    used = capacity = 0;
}

void RenderNode::DisableProbes(RenderNode& node) noexcept
{
    node.data.flags &= ~((3u << kRendererFlagReflectionProbeShift) | (3u << kRendererFlagLightProbeShift));
    node.proxyVolumeIndex = -1;
    node.reflectionProbeOverride = -1;
}

uint32_t RenderNodeQueue::AddEmpty(uint32_t count) noexcept
{
    const uint32_t first = uint32_t(m_Nodes.size());
    for (uint32_t i = 0; i < count; ++i)
        m_Nodes.push_back(RenderNode());
    return first;
}

void RenderNodeQueue::Clear() noexcept
{
    for (uint32_t i = 0; i < m_Nodes.size(); ++i)
    {
        RenderNode& node = m_Nodes[i];
        if (node.cleanup != nullptr)
            node.cleanup(*this, i);
        if (node.data.propertySheet != nullptr)
            node.data.propertySheet->Release();
    }
    m_Nodes.clear();
    m_Scratch.Reset();
}
