#include "Runtime/graphics/VertexFormat.h"

#include <map>
#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

const uint8_t kDefaultChannelFormats[kShaderChannelCount][2] = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 4}, {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4},
};

int GetVertexFormatSize(int format) noexcept
{
    return GetVertexChannelFormatSize(format);
}

uint32_t BuildChannelLayout(uint32_t meshChannels, const uint8_t meshFormats[kShaderChannelCount][2],
                            uint32_t extraChannels, const uint8_t defaultFormats[kShaderChannelCount][2],
                            VertexChannelLayout& outLayout) noexcept
{
    outLayout = VertexChannelLayout{};
    uint32_t offset = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const uint32_t bit = 1u << channel;
        const uint8_t(*source)[2] = nullptr;
        if (meshChannels & bit)
            source = meshFormats;
        else if (extraChannels & bit)
            source = defaultFormats;
        if (source == nullptr || source[channel][1] == 0)
            continue;
        ChannelInfo& info = outLayout.channels[channel];
        info.stream = 0;
        info.offset = uint8_t(offset);
        info.format = source[channel][0];
        info.dimension = source[channel][1];
        offset += uint32_t(GetVertexFormatSize(info.format)) * info.dimension;
    }
    return offset;
}

VertexFormat::VertexFormat(uint32_t streamCount, const VertexChannelLayout& layout, uint32_t flags) noexcept
    : m_Layout(layout), m_StreamCount(streamCount), m_Flags(flags)
{
}

VertexDeclaration* VertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t shaderChannelMask,
                                                      const VertexFormat* second,
                                                      uint32_t flags) const noexcept
{
    (void)flags;
    VertexChannelLayout layout{};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((shaderChannelMask & (1u << channel)) == 0)
            continue;
        if (m_Layout.HasChannel(channel))
            layout.channels[channel] = m_Layout.channels[channel];
        else if (second != nullptr && second->m_Layout.HasChannel(channel))
        {
            layout.channels[channel] = second->m_Layout.channels[channel];
            layout.channels[channel].stream = 1;
        }
    }
    return device.GetVertexDeclaration(layout);
}

namespace
{
struct VertexFormatCacheState
{
    Mutex mutex;
    std::map<VertexChannelLayout, VertexFormat*> formats;
};

VertexFormatCacheState& GetVertexFormatCacheState()
{
    static VertexFormatCacheState state;
    return state;
}

void ClearVertexFormatCacheAtCleanup(void*)
{
    VertexFormatCache::Clear();
}

RuntimeInitializeAndCleanup gVertexFormatCacheCleanup(nullptr, &ClearVertexFormatCacheAtCleanup);
} // namespace

VertexFormat* VertexFormatCache::GetVertexFormat(const VertexChannelLayout& layout) noexcept
{
    VertexFormatCacheState& state = GetVertexFormatCacheState();
    MutexAutoLock lock(state.mutex);
    auto found = state.formats.find(layout);
    if (found != state.formats.end())
        return found->second;
    VertexFormat* format = VEMRO_NEW(VertexFormat, kMemVertexData)(1, layout, 0);
    state.formats.emplace(layout, format);
    return format;
}

void VertexFormatCache::Clear() noexcept
{
    VertexFormatCacheState& state = GetVertexFormatCacheState();
    MutexAutoLock lock(state.mutex);
    for (auto& entry : state.formats)
        DeleteWithLabel(entry.second, kMemVertexData);
    state.formats.clear();
}
