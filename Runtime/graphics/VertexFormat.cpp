#include "Runtime/graphics/VertexFormat.h"

#include <algorithm>
#include <functional>
#include <map>
#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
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

namespace
{
uint32_t ComputeAvailableChannels(const VertexChannelLayout& layout) noexcept
{
    return layout.GetChannelMask();
}

// Where a default stream feeds a channel the layout lacks.
ChannelInfo DefaultStreamPlacement(int kind, int channel, uint8_t stream) noexcept
{
    const bool tangent = channel == kShaderChannelTangent;
    switch (kind)
    {
    case kDefaultStreamFloatNormalTangent:
        return tangent ? ChannelInfo{stream, 12, kChannelFormatFloat, 4}
                       : ChannelInfo{stream, 0, kChannelFormatFloat, 3};
    case kDefaultStreamPackedNormalTangent:
        return ChannelInfo{stream, uint8_t(tangent ? 4 : 0), kChannelFormatColor, 4};
    default:
        return ChannelInfo{stream, uint8_t(channel == kShaderChannelColor ? 0 : 4), kChannelFormatColor, 4};
    }
}

constexpr uint32_t kTexCoordChannels = 0x78u;

bool IsNormalOrTangent(int channel) noexcept
{
    return channel == kShaderChannelNormal || channel == kShaderChannelTangent;
}
} // namespace

uint32_t GetRequiredVertexChannels() noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr ? uint32_t(caps->defaultVertexChannelMask) & kShaderChannelMaskAll : 0u;
}

VertexFormat::VertexFormat(uint32_t identifier, const VertexChannelLayout& layout, bool realDevice) noexcept
    : m_Layout(layout), m_Identifier(identifier), m_AvailableChannels(ComputeAvailableChannels(layout)),
      m_RealDevice(realDevice)
{
}

VertexFormat::VertexFormat(const VertexFormat& other) noexcept
    : m_Layout(other.m_Layout), m_Identifier(other.m_Identifier),
      m_AvailableChannels(other.m_AvailableChannels), m_RealDevice(other.m_RealDevice)
{
    MutexAutoLock lock(other.m_Lock);
    m_Declarations.assign(other.m_Declarations.begin(), other.m_Declarations.end());
}

VertexFormat::~VertexFormat() noexcept = default;

uint32_t VertexFormat::GetStreamCount() const noexcept
{
    uint32_t count = 1;
    for (const ChannelInfo& info : m_Layout.channels)
        if (info.dimension != 0)
            count = std::max(count, uint32_t(info.stream) + 1);
    return count;
}

VertexChannelLayout VertexFormat::BuildDeclarationLayout(uint32_t effectiveMask, const VertexFormat* second,
                                                         bool floatDefaults,
                                                         uint32_t requiredChannels) const noexcept
{
    uint32_t streams = GetStreamCount();
    VertexChannelLayout secondChannels{};
    if (second != nullptr)
    {
        secondChannels = second->m_Layout;
        for (ChannelInfo& info : secondChannels.channels)
            if (info.dimension != 0)
                info.stream = uint8_t(info.stream + streams);
        streams += second->GetStreamCount();
    }
    VertexChannelLayout out{};
    int kindStream[kDefaultStreamKindCount] = {-1, -1, -1};
    ChannelInfo lastTexCoord{};
    bool haveTexCoord = false;
    for (int i = 0; i < kShaderChannelCount && (1u << i) <= effectiveMask; ++i)
    {
        const uint32_t bit = 1u << i;
        ChannelInfo candidate = m_Layout.channels[i];
        if (second != nullptr && secondChannels.channels[i].dimension != 0)
            candidate = secondChannels.channels[i];
        if ((bit & kTexCoordChannels) && candidate.dimension != 0)
        {
            lastTexCoord = candidate;
            haveTexCoord = true;
        }
        if ((effectiveMask & bit) == 0)
            continue;
        if (candidate.dimension != 0)
            out.channels[i] = candidate;
        else if ((bit & kTexCoordChannels) && haveTexCoord)
            out.channels[i] = lastTexCoord;
        else if (requiredChannels & bit)
        {
            const int kind = IsNormalOrTangent(i) ? (floatDefaults ? kDefaultStreamFloatNormalTangent
                                                                   : kDefaultStreamPackedNormalTangent)
                                                  : kDefaultStreamColor;
            if (kindStream[kind] < 0)
                kindStream[kind] = int(streams++);
            out.channels[i] = DefaultStreamPlacement(kind, i, uint8_t(kindStream[kind]));
        }
    }
    return out;
}

VertexDeclaration* VertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t shaderChannelMask,
                                                      const VertexFormat* second,
                                                      bool floatDefaults) const noexcept
{
    const uint32_t required = GetRequiredVertexChannels();
    const uint32_t effective = shaderChannelMask & (m_AvailableChannels | required | kTexCoordChannels);
    const uint64_t key = uint64_t(effective & 0xFFu) | (uint64_t(floatDefaults ? 1 : 0) << 24) |
                         (second != nullptr ? uint64_t(second->m_Identifier) << 32 : 0);
    auto before = [](const DeclarationEntry& entry, const std::pair<uint64_t, uint64_t>& wanted)
    { return entry.key != wanted.first ? entry.key < wanted.first : entry.deviceSerial < wanted.second; };
    const std::pair<uint64_t, uint64_t> wanted(key, device.GetSerial());
    MutexAutoLock lock(m_Lock);
    DeclarationEntry* found = std::lower_bound(m_Declarations.begin(), m_Declarations.end(), wanted, before);
    if (found != m_Declarations.end() && found->key == key && found->deviceSerial == device.GetSerial())
        return found->declaration;
    VertexDeclaration* declaration =
        device.GetVertexDeclaration(BuildDeclarationLayout(effective, second, floatDefaults, required));
    const size_t at = size_t(found - m_Declarations.begin());
    m_Declarations.push_back(DeclarationEntry{});
    for (size_t i = m_Declarations.size() - 1; i > at; --i)
        m_Declarations[i] = m_Declarations[i - 1];
    m_Declarations[at] = DeclarationEntry{key, device.GetSerial(), declaration};
    return declaration;
}

VertexDeclaration* VertexFormat::GetVertexDeclaration(uint32_t shaderChannelMask, const VertexFormat* second,
                                                      bool floatDefaults) const noexcept
{
    return GetVertexDeclaration(m_RealDevice ? GetRealGfxDevice() : GetGfxDevice(), shaderChannelMask, second,
                                floatDefaults);
}

int AddDefaultVertexStreams(GfxDevice& device, VertexStreamSource* streams, int streamCount,
                            uint32_t vertexCount, uint32_t requestedChannels,
                            uint32_t availableChannels) noexcept
{
    const uint32_t missing = requestedChannels & ~availableChannels & GetRequiredVertexChannels();
    bool added[2] = {false, false};
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if ((missing & (1u << i)) == 0)
            continue;
        const int kind = IsNormalOrTangent(i) ? kDefaultStreamPackedNormalTangent : kDefaultStreamColor;
        if (added[kind])
            continue;
        added[kind] = true;
        uint32_t stride = 0;
        GfxBuffer* buffer = device.GetDefaultVertexStream(kind, vertexCount, stride);
        streams[streamCount++] = VertexStreamSource{buffer, stride};
    }
    return streamCount;
}

int AddDefaultVertexStreamsForRange(GfxDevice& device, VertexStreamSource* streams, int streamCount,
                                    const DrawBuffersRange& range, uint32_t requestedChannels,
                                    uint32_t availableChannels) noexcept
{
    return AddDefaultVertexStreams(device, streams, streamCount,
                                   range.baseVertex + range.firstVertex + range.vertexCount,
                                   requestedChannels, availableChannels);
}

namespace
{
struct VertexFormatCacheState
{
    Mutex mutex;
    std::map<VertexChannelLayout, VertexFormat*> formats;
    uint32_t created = 0;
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

struct StaticVertexFormatTable
{
    StaticVertexFormat* entries[kMaxStaticVertexFormats];
    int count;
};

StaticVertexFormatTable& GetStaticVertexFormatTable()
{
    static StaticVertexFormatTable table = {};
    return table;
}
} // namespace

VertexFormatCache& GetVertexFormatCache() noexcept
{
    static VertexFormatCache cache;
    return cache;
}

VertexFormat* VertexFormatCache::GetVertexFormat(const VertexChannelLayout& layout) noexcept
{
    VertexFormatCacheState& state = GetVertexFormatCacheState();
    MutexAutoLock lock(state.mutex);
    auto found = state.formats.find(layout);
    if (found != state.formats.end())
        return found->second;
    VertexFormat* format = VEMRO_NEW(VertexFormat, kMemVertexData)(++state.created, layout, false);
    state.formats.emplace(layout, format);
    return format;
}

uint32_t VertexFormatCache::GetFormatCount() noexcept
{
    VertexFormatCacheState& state = GetVertexFormatCacheState();
    MutexAutoLock lock(state.mutex);
    return state.created;
}

void VertexFormatCache::Clear() noexcept
{
    VertexFormatCacheState& state = GetVertexFormatCacheState();
    MutexAutoLock lock(state.mutex);
    for (auto& entry : state.formats)
        DeleteWithLabel(entry.second, kMemVertexData);
    state.formats.clear();
    state.created = 0;
}

StaticVertexFormat::StaticVertexFormat(uint32_t channelMask) noexcept
    : m_ChannelMask(channelMask), m_Format(nullptr)
{
    StaticVertexFormatTable& table = GetStaticVertexFormatTable();
    if (table.count < kMaxStaticVertexFormats)
        table.entries[table.count++] = this;
}

void StaticVertexFormat::InitializeAll() noexcept
{
    StaticVertexFormatTable& table = GetStaticVertexFormatTable();
    for (int i = 0; i < table.count; ++i)
    {
        StaticVertexFormat& format = *table.entries[i];
        VertexChannelLayout layout{};
        BuildChannelLayout(format.m_ChannelMask, kDefaultChannelFormats, 0, kDefaultChannelFormats, layout);
        format.m_Format = VertexFormatCache::GetVertexFormat(layout);
    }
}
