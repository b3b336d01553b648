#include "Runtime/graphics/VertexData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/geometry/VertexLayout.h"
#include "Runtime/core/hash/HalfFloat.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/FloatToHalfTables.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/VertexFormat.h"

const uint32_t kDefaultStreamLayout[kMaxVertexStreams] = {0xFFu, 0, 0, 0};
const uint32_t kSkinnedStreamLayout[kMaxVertexStreams] = {0x83u, 0x7Cu, 0, 0};

namespace
{
const char* const kShaderChannelNames[kShaderChannelCount] = {"vertices", "normals", "colors", "uv",
                                                              "uv2",      "uv3",     "uv4",    "tangents"};

inline uint32_t ChannelBytes(const ChannelInfo& info) noexcept
{
    return uint32_t(GetVertexChannelFormatSize(info.format)) * info.dimension;
}

inline uint64_t AlignStream(uint64_t offset) noexcept
{
    return (offset + (kVertexStreamAlign - 1)) & ~uint64_t(kVertexStreamAlign - 1);
}

// Components are written one at a time so that source and destination may be unaligned.
inline float ReadComponent(const uint8_t* p, int format) noexcept
{
    switch (format)
    {
    case kChannelFormatFloat:
    {
        float value;
        std::memcpy(&value, p, 4);
        return value;
    }
    case kChannelFormatFloat16:
    {
        uint16_t half;
        std::memcpy(&half, p, 2);
        return HalfToFloat(half);
    }
    case kChannelFormatColor:
        return float(*p) / 255.0f;
    case kChannelFormatByte:
        return float(int8_t(*p)) * (1.0f / 127.0f);
    default:
        return 0.0f;
    }
}

inline void WriteComponent(uint8_t* p, int format, float value) noexcept
{
    switch (format)
    {
    case kChannelFormatFloat:
        std::memcpy(p, &value, 4);
        break;
    case kChannelFormatFloat16:
    {
        const uint16_t half = FloatToHalfTruncated(value);
        std::memcpy(p, &half, 2);
        break;
    }
    case kChannelFormatColor:
        *p = uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
        break;
    case kChannelFormatByte:
        *p = uint8_t(int8_t(std::floor(std::clamp(value, -1.0f, 1.0f) * 127.0f + 0.5f)));
        break;
    default:
        break;
    }
}

// Float is the hub: every conversion either reads or writes floats.
inline bool IsSupportedConversion(int from, int to) noexcept
{
    const bool fromReadable =
        from == kChannelFormatFloat16 || from == kChannelFormatColor || from == kChannelFormatByte;
    const bool toWritable =
        to == kChannelFormatFloat16 || to == kChannelFormatColor || to == kChannelFormatByte;
    return (to == kChannelFormatFloat && fromReadable) || (from == kChannelFormatFloat && toWritable);
}
} // namespace

const char* GetShaderChannelName(int channel) noexcept
{
    return channel >= 0 && channel < kShaderChannelCount ? kShaderChannelNames[channel] : "";
}

uint8_t* AllocateVertexDataBlock(size_t size) noexcept
{
    void* block = MallocInternal(size + kVertexDataSpareBytes, kVertexDataAlign, kMemVertexData,
                                 kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (block != nullptr)
        std::memset(block, 0, size + kVertexDataSpareBytes);
    return static_cast<uint8_t*>(block);
}

void FreeVertexDataBlock(uint8_t* block) noexcept
{
    if (block != nullptr)
        VEMRO_FREE(kMemVertexData, block);
}

uint8_t* ReallocVertexDataBlock(uint8_t* block, size_t newSize, size_t oldSize) noexcept
{
    if (block == nullptr)
        return AllocateVertexDataBlock(newSize);
    void* grown = ReallocWithLabel(block, newSize + kVertexDataSpareBytes, kVertexDataAlign, kMemVertexData,
                                   kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (grown == nullptr)
        return nullptr;
    uint8_t* bytes = static_cast<uint8_t*>(grown);
    const size_t keep = std::min(oldSize, newSize);
    std::memset(bytes + keep, 0, newSize + kVertexDataSpareBytes - keep);
    return bytes;
}

VertexData::VertexData() noexcept
    : m_Channels{}, m_Streams{}, m_VertexSize(0), m_Data(nullptr), m_CurrentChannels(0), m_VertexCount(0),
      m_DataSize(0), m_IsDynamicBatchable(true), m_OwnsData(true)
{
}

VertexData::~VertexData() noexcept
{
    FreeBlock();
}

void VertexData::FreeBlock() noexcept
{
    if (m_OwnsData)
        FreeVertexDataBlock(m_Data);
    m_Data = nullptr;
    m_OwnsData = true;
}

void VertexData::Clear() noexcept
{
    FreeBlock();
    m_Channels = VertexChannelLayout{};
    for (StreamInfo& stream : m_Streams)
        stream.Reset();
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    m_DataSize = 0;
    m_IsDynamicBatchable = true;
}

VertexData::VertexData(const VertexData& source, uint32_t channels) noexcept : VertexData()
{
    uint32_t masks[kMaxVertexStreams];
    VertexChannelFormats formats;
    source.GetStreamChannelMasks(masks);
    source.GetChannelFormats(formats);
    UpdateStreams(source.m_VertexCount, channels, 0, masks, formats);
    if (m_DataSize == 0 && source.m_Data == nullptr)
        return;
    m_Data = AllocateVertexDataBlock(m_DataSize);
    if (m_Data == nullptr || source.m_Data == nullptr)
        return;
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyChannelsTo(m_VertexCount, m_CurrentChannels, source, *this);
}

bool IsVertexLayoutDynamicBatchable(const VertexData& data) noexcept
{
    return IsVertexLayoutAlignedFloat(data.GetChannels().channels);
}

void VertexData::RecomputeBatchable() noexcept
{
    m_IsDynamicBatchable = IsVertexLayoutDynamicBatchable(*this);
}

uint32_t VertexData::GetChannelSize(int channel) const noexcept
{
    return ChannelBytes(m_Channels.channels[channel]);
}

void VertexData::UpdateStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                               const uint32_t streamMasks[kMaxVertexStreams],
                               const VertexChannelFormats formats) noexcept
{
    const uint32_t channels = ((m_CurrentChannels & ~removeChannels) | addChannels) & kShaderChannelMaskAll;
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint64_t offset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream.Reset();
        const uint32_t mask = streamMasks[s] & channels;
        if (mask == 0)
            continue;
        // A stream mask given for several streams belongs to the first that names it.
        const uint32_t own = mask & ~m_CurrentChannels;
        if (own == 0)
            continue;
        m_CurrentChannels |= own;
        stream.channelMask = own;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((own & (1u << c)) == 0)
                continue;
            ChannelInfo& info = m_Channels.channels[c];
            if (addChannels & (1u << c))
            {
                info.format = formats[c][0];
                info.dimension = formats[c][1];
            }
            info.stream = uint8_t(s);
            info.offset = uint8_t(stride);
            stride += ChannelBytes(info);
        }
        stream.stride = uint8_t(stride);
        offset = AlignStream(offset);
        stream.offset = uint32_t(offset);
        offset += uint64_t(stride) * vertexCount;
        m_VertexSize += stride;
    }
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((m_CurrentChannels & (1u << c)) == 0 || m_Channels.channels[c].dimension == 0)
        {
            m_Channels.channels[c] = ChannelInfo{};
            m_CurrentChannels &= ~(1u << c);
        }
    for (StreamInfo& stream : m_Streams)
        stream.channelMask &= m_CurrentChannels;
    m_DataSize = offset;
    RecomputeBatchable();
}

void VertexData::Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                        const uint32_t streamMasks[kMaxVertexStreams],
                        const VertexChannelFormats formats) noexcept
{
    const VertexChannelLayout oldChannels = m_Channels;
    StreamInfoArray oldStreams;
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    uint8_t* oldData = m_Data;
    const bool ownedOld = m_OwnsData;
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    const uint64_t oldSize = m_DataSize;
    UpdateStreams(vertexCount, addChannels, removeChannels, streamMasks, formats);

    if (vertexCount == 0)
    {
        if (ownedOld)
            FreeVertexDataBlock(oldData);
        m_Data = nullptr;
        m_OwnsData = true;
        return;
    }
    bool sameLayout = oldChannels == m_Channels;
    for (int s = 0; s < kMaxVertexStreams && sameLayout; ++s)
        sameLayout = oldStreams[s] == m_Streams[s];
    if (oldData != nullptr && ownedOld && sameLayout)
    {
        uint8_t* grown = ReallocVertexDataBlock(oldData, m_DataSize, oldSize);
        if (grown != nullptr)
        {
            m_Data = grown;
            return;
        }
    }
    m_Data = AllocateVertexDataBlock(m_DataSize);
    m_OwnsData = true;
    if (oldData != nullptr && m_Data != nullptr)
        CopyChannels(std::min(oldCount, vertexCount), oldMask & m_CurrentChannels, oldStreams, oldChannels,
                     oldData, m_Streams, m_Channels, m_Data);
    if (ownedOld)
        FreeVertexDataBlock(oldData);
}

void VertexData::InitDefaultValues(uint32_t firstVertex, uint32_t count, uint32_t channelMask) noexcept
{
    if (m_Data == nullptr || firstVertex >= m_VertexCount)
        return;
    count = std::min(count, m_VertexCount - firstVertex);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & m_CurrentChannels & (1u << c)) == 0)
            continue;
        const ChannelInfo& info = m_Channels.channels[c];
        const StreamInfo& stream = m_Streams[info.stream];
        const uint8_t fill = c == kShaderChannelColor ? 0xFF : 0;
        uint8_t* p = m_Data + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
        for (uint32_t v = 0; v < count; ++v, p += stream.stride)
            std::memset(p, fill, ChannelBytes(info));
    }
}

void VertexData::SwapEndianness() noexcept
{
    if (m_Data == nullptr || !IsLayoutInsideBlock())
        return;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = m_Streams[s];
        if (stream.stride == 0)
            continue;
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* vertex = m_Data + stream.offset + size_t(v) * stream.stride;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                if ((stream.channelMask & (1u << c)) == 0)
                    continue;
                const ChannelInfo& info = m_Channels.channels[c];
                const int size = info.format == kChannelFormatFloat     ? 4
                                 : info.format == kChannelFormatFloat16 ? 2
                                                                        : 0;
                if (size == 0)
                    continue;
                uint8_t* p = vertex + info.offset;
                for (int k = 0; k < info.dimension; ++k, p += size)
                    std::reverse(p, p + size);
            }
        }
    }
}

void VertexData::Swap(VertexData& other) noexcept
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_IsDynamicBatchable, other.m_IsDynamicBatchable);
    std::swap(m_OwnsData, other.m_OwnsData);
}

uint8_t* VertexData::GetChannelDataAndStride(int channel, uint32_t vertexIndex,
                                             uint32_t& outStride) const noexcept
{
    if (channel < 0 || channel >= kShaderChannelCount || m_Data == nullptr || !HasChannel(channel))
    {
        outStride = 1;
        return nullptr;
    }
    const ChannelInfo& info = m_Channels.channels[channel];
    const StreamInfo& stream = m_Streams[info.stream];
    outStride = stream.stride;
    return m_Data + stream.offset + info.offset + size_t(vertexIndex) * stream.stride;
}

uint8_t* VertexData::GetChannelDataWithFormat(int channel, int format, int minimumDimension,
                                              uint32_t& outStride) const noexcept
{
    outStride = 0;
    if (channel < 0 || channel >= kShaderChannelCount || m_Data == nullptr)
        return nullptr;
    const ChannelInfo& info = m_Channels.channels[channel];
    if (info.dimension == 0 || info.format != format || info.dimension < minimumDimension)
        return nullptr;
    uint32_t stride = 0;
    uint8_t* data = GetChannelDataAndStride(channel, 0, stride);
    outStride = stride;
    return data;
}

void VertexData::GetStreamChannelMasks(uint32_t outMasks[kMaxVertexStreams]) const noexcept
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        outMasks[s] = m_Streams[s].channelMask;
}

void VertexData::GetChannelFormats(VertexChannelFormats outFormats) const noexcept
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        outFormats[c][0] = m_Channels.channels[c].format;
        outFormats[c][1] = m_Channels.channels[c].dimension;
    }
}

void VertexData::InitSingleChannelView(void* memory, uint32_t vertexCount, int channel, int format,
                                       int dimension) noexcept
{
    Clear();
    ChannelInfo& info = m_Channels.channels[channel];
    info = ChannelInfo{0, 0, uint8_t(format), uint8_t(dimension)};
    const uint32_t stride = ChannelBytes(info);
    m_Streams[0].channelMask = 1u << channel;
    m_Streams[0].stride = uint8_t(stride);
    m_CurrentChannels = 1u << channel;
    m_VertexCount = vertexCount;
    m_VertexSize = stride;
    m_DataSize = uint64_t(stride) * vertexCount;
    m_Data = static_cast<uint8_t*>(memory);
    m_OwnsData = false;
    RecomputeBatchable();
}

bool VertexData::IsLayoutInsideBlock() const noexcept
{
    for (const StreamInfo& stream : m_Streams)
        if (stream.stride != 0 &&
            uint64_t(stream.offset) + uint64_t(stream.stride) * m_VertexCount > m_DataSize)
            return false;
    return true;
}

void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfoArray sourceStreams,
                  const VertexChannelLayout& sourceChannels, const uint8_t* sourceData,
                  const StreamInfoArray destinationStreams, const VertexChannelLayout& destinationChannels,
                  uint8_t* destinationData) noexcept
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& from = sourceChannels.channels[c];
        const ChannelInfo& to = destinationChannels.channels[c];
        if (from.dimension == 0 || to.dimension == 0)
            continue;
        const uint32_t sourceStride = sourceStreams[from.stream].stride;
        const uint32_t destinationStride = destinationStreams[to.stream].stride;
        const uint8_t* src = sourceData + sourceStreams[from.stream].offset + from.offset;
        uint8_t* dst = destinationData + destinationStreams[to.stream].offset + to.offset;
        const uint32_t fromBytes = ChannelBytes(from);
        const uint32_t toBytes = ChannelBytes(to);
        if (from.format == to.format)
        {
            const uint32_t copied = std::min(fromBytes, toBytes);
            if (copied == toBytes && (copied == 4 || copied == 8 || copied == 12))
            {
                for (uint32_t v = 0; v < vertexCount; ++v, src += sourceStride, dst += destinationStride)
                    std::memcpy(dst, src, copied);
                continue;
            }
            for (uint32_t v = 0; v < vertexCount; ++v, src += sourceStride, dst += destinationStride)
            {
                std::memcpy(dst, src, copied);
                std::memset(dst + copied, 0, toBytes - copied);
            }
            continue;
        }
        if (!IsSupportedConversion(from.format, to.format))
        {
            ErrorString("Unsupported conversion of vertex formats");
            continue;
        }
        const int fromSize = GetVertexChannelFormatSize(from.format);
        const int toSize = GetVertexChannelFormatSize(to.format);
        const int converted = std::min(from.dimension, to.dimension);
        const float fourth = c == kShaderChannelVertex ? 1.0f : 0.0f;
        for (uint32_t v = 0; v < vertexCount; ++v, src += sourceStride, dst += destinationStride)
        {
            for (int k = 0; k < converted; ++k)
                WriteComponent(dst + k * toSize, to.format, ReadComponent(src + k * fromSize, from.format));
            for (int k = converted; k < to.dimension; ++k)
                WriteComponent(dst + k * toSize, to.format, k == 3 ? fourth : 0.0f);
        }
    }
}

void CopyChannelsTo(uint32_t vertexCount, uint32_t channelMask, const VertexData& source,
                    VertexData& destination) noexcept
{
    if (source.GetData() == nullptr || destination.GetData() == nullptr)
        return;
    vertexCount = std::min({vertexCount, source.GetVertexCount(), destination.GetVertexCount()});
    CopyChannels(vertexCount, channelMask, source.GetStreams(), source.GetChannels(), source.GetData(),
                 destination.GetStreams(), destination.GetChannels(), destination.GetData());
}

uint32_t GetChannelOffsetsInPackedLayout(uint32_t channelMask, const VertexChannelFormats formats,
                                         uint32_t* outOffsets) noexcept
{
    uint32_t offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        if (outOffsets != nullptr)
            outOffsets[c] = offset;
        offset += uint32_t(GetVertexChannelFormatSize(formats[c][0])) * formats[c][1];
    }
    return offset;
}

uint32_t BuildSingleStreamChannelsMixed(uint32_t maskA, const VertexChannelFormats formatsA, uint32_t maskB,
                                        const VertexChannelFormats formatsB,
                                        VertexChannelLayout& outChannels) noexcept
{
    uint32_t offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const uint32_t bit = 1u << c;
        if (((maskA | maskB) & bit) == 0)
            continue;
        const uint8_t* pair = (maskA & bit) ? formatsA[c] : formatsB[c];
        outChannels.channels[c] = ChannelInfo{0, uint8_t(offset), pair[0], pair[1]};
        offset += uint32_t(GetVertexChannelFormatSize(pair[0])) * pair[1];
    }
    return offset;
}

uint32_t BuildSingleStreamChannels(uint32_t channelMask, const VertexChannelFormats formats,
                                   VertexChannelLayout& outChannels) noexcept
{
    return BuildSingleStreamChannelsMixed(channelMask, formats, 0, formats, outChannels);
}

bool VertexData::RebuildFromStored(uint32_t storedMask, uint32_t vertexCount, const ChannelInfo* stored,
                                   size_t storedCount) noexcept
{
    ChannelInfo channels[kShaderChannelCount] = {};
    uint32_t mask = storedMask;
    if (storedCount == kShaderChannelCount)
        std::memcpy(channels, stored, sizeof(channels));
    else if (storedCount == 6)
    {
        std::memcpy(channels, stored, 5 * sizeof(ChannelInfo));
        channels[kShaderChannelTangent] = stored[5];
        if (channels[kShaderChannelColor].format == kChannelFormatColor &&
            channels[kShaderChannelColor].dimension != 0)
            channels[kShaderChannelColor].dimension = 4;
    }
    else if (storedCount == 0)
        mask = (storedMask & 0x1Fu) | ((storedMask & 0x20u) << 2);
    else
    {
        // Nothing stored is trusted; the descriptions already held are rebuilt for the new count.
        ErrorString("Unknown shader channel count");
        std::memcpy(channels, m_Channels.channels, sizeof(channels));
        mask = 0;
    }

    uint32_t present = 0;
    uint32_t masks[kMaxVertexStreams] = {};
    VertexChannelFormats formats = {};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = channels[c];
        if (info.dimension == 0)
            continue;
        // Anything else would make the layout address bytes no format describes.
        if (info.format >= kVertexFormatCount || info.dimension > 4 || info.stream >= kMaxVertexStreams)
            return false;
        present |= 1u << c;
        masks[info.stream] |= 1u << c;
        formats[c][0] = info.format;
        formats[c][1] = info.dimension;
    }
    m_Channels = VertexChannelLayout{};
    m_CurrentChannels = 0;
    if (present != 0)
        UpdateStreams(vertexCount, present, ~present, masks, formats);
    else
        UpdateStreams(vertexCount, mask, ~mask, kDefaultStreamLayout, kDefaultChannelFormats);
    return true;
}
