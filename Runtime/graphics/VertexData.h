#pragma once
// The vertices of a mesh: up to eight channels, each in its own component format, interleaved in
// up to four streams inside one 32-byte aligned block. The layout is always rebuilt from channel
// masks and formats, never taken from stored offsets, so a block read from a file can only be
// addressed through a layout this code computed.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/graphics/VertexChannelLayout.h"

enum
{
    kVertexDataSpareBytes = 16, // zero bytes after the vertices, so vector loads may run over the end
    kVertexStreamAlign = 16,
    kVertexDataAlign = 32,
};

enum : uint32_t
{
    kShaderChannelTexCoordMask = 0x78u,
};

struct StreamInfo
{
    uint32_t channelMask;
    uint32_t offset;
    uint8_t stride;
    uint8_t padding[3];

    void Reset() noexcept { *this = StreamInfo{}; }
    friend bool operator==(const StreamInfo& a, const StreamInfo& b) noexcept
    {
        return a.channelMask == b.channelMask && a.offset == b.offset && a.stride == b.stride;
    }
};

typedef StreamInfo StreamInfoArray[kMaxVertexStreams];
typedef uint8_t VertexChannelFormats[kShaderChannelCount][2]; // {format, dimension} per channel

// {format, dimension} a channel gets when it is created without one.
extern const uint8_t kDefaultChannelFormats[kShaderChannelCount][2];
extern const uint32_t kDefaultStreamLayout[kMaxVertexStreams];
extern const uint32_t kSkinnedStreamLayout[kMaxVertexStreams];

// The text messages use for a channel ("vertices", "normals", ...).
const char* GetShaderChannelName(int channel) noexcept;

class VertexData
{
public:
    VertexData() noexcept;
    ~VertexData() noexcept;
    // A copy holding only the given channels of the source.
    VertexData(const VertexData& source, uint32_t channels) noexcept;
    VertexData(const VertexData& source) noexcept : VertexData(source, source.m_CurrentChannels) {}
    VertexData& operator=(const VertexData&) = delete;

    void UpdateStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                       const uint32_t streamMasks[kMaxVertexStreams],
                       const VertexChannelFormats formats) noexcept;
    // Changes count and channel set, keeping the data of channels present before and after.
    void Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                const uint32_t streamMasks[kMaxVertexStreams], const VertexChannelFormats formats) noexcept;
    // Bytes of the given channels for vertices [first, first + count): 0xFF for colours, 0 otherwise.
    void InitDefaultValues(uint32_t firstVertex, uint32_t count, uint32_t channelMask) noexcept;
    // Float and half components change byte order (data written with the other byte order).
    void SwapEndianness() noexcept;
    void Swap(VertexData& other) noexcept;
    // Frees the block; the record becomes empty.
    void Clear() noexcept;
    // Frees the bytes; channels, streams and the vertex count stay described (a mesh that no longer
    // keeps its CPU copy).
    void FreeData() noexcept { FreeBlock(); }

    // Address of the vertex's first component of the channel and the stream stride; null and 1
    // for channel -1, no block or an absent channel.
    uint8_t* GetChannelDataAndStride(int channel, uint32_t vertexIndex, uint32_t& outStride) const noexcept;
    // The channel's first vertex and stride when it has that format and at least that dimension,
    // else null and 0.
    uint8_t* GetChannelDataWithFormat(int channel, int format, int minimumDimension,
                                      uint32_t& outStride) const noexcept;
    void GetStreamChannelMasks(uint32_t outMasks[kMaxVertexStreams]) const noexcept;
    void GetChannelFormats(VertexChannelFormats outFormats) const noexcept;

    // Describes outside memory holding one tightly packed channel; the record does not own it.
    void InitSingleChannelView(void* memory, uint32_t vertexCount, int channel, int format,
                               int dimension) noexcept;

    const VertexChannelLayout& GetChannels() const noexcept { return m_Channels; }
    const ChannelInfo& GetChannel(int channel) const noexcept { return m_Channels.channels[channel]; }
    const StreamInfo& GetStream(int stream) const noexcept { return m_Streams[stream]; }
    const StreamInfoArray& GetStreams() const noexcept { return m_Streams; }
    bool HasChannel(int channel) const noexcept { return m_Channels.channels[channel].dimension != 0; }
    uint32_t GetChannelMask() const noexcept { return m_CurrentChannels; }
    uint32_t GetVertexCount() const noexcept { return m_VertexCount; }
    uint64_t GetVertexSize() const noexcept { return m_VertexSize; }
    uint64_t GetDataSize() const noexcept { return m_DataSize; }
    uint8_t* GetData() noexcept { return m_Data; }
    const uint8_t* GetData() const noexcept { return m_Data; }
    bool IsDynamicBatchable() const noexcept { return m_IsDynamicBatchable; }
    // Bytes of one vertex of the channel (0 when absent).
    uint32_t GetChannelSize(int channel) const noexcept;
    // Whether every present channel lies inside the block for every vertex.
    bool IsLayoutInsideBlock() const noexcept;

    // The stored record (channels, count, data bytes); see the transfer kinds in Runtime/serialize.
    static const char* GetTypeString() noexcept { return "VertexData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;

private:
    friend struct VertexDataStoredRecord;
    void RecomputeBatchable() noexcept;
    void FreeBlock() noexcept;
    // Stored channel entries become the layout; false (with the error logged) on an unknown count.
    bool RebuildFromStored(uint32_t storedMask, uint32_t vertexCount, const ChannelInfo* stored,
                           size_t storedCount) noexcept;

    VertexChannelLayout m_Channels;
    StreamInfoArray m_Streams;
    uint64_t m_VertexSize;
    uint8_t* m_Data;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint64_t m_DataSize;
    bool m_IsDynamicBatchable;
    bool m_OwnsData;
};

// False when the position, normal or tangent is present in a format other than float; otherwise
// whether the texture coordinates together fill whole 4-byte words.
bool IsVertexLayoutDynamicBatchable(const VertexData& data) noexcept;

// Copies (converting formats where they differ) the channels of mask for n vertices between two
// layouts. An unsupported pair of formats logs an error and leaves that destination channel alone.
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfoArray sourceStreams,
                  const VertexChannelLayout& sourceChannels, const uint8_t* sourceData,
                  const StreamInfoArray destinationStreams, const VertexChannelLayout& destinationChannels,
                  uint8_t* destinationData) noexcept;
void CopyChannelsTo(uint32_t vertexCount, uint32_t channelMask, const VertexData& source,
                    VertexData& destination) noexcept;

// One packed stream: the offset of each channel of mask, in channel order; returns the stride.
uint32_t GetChannelOffsetsInPackedLayout(uint32_t channelMask, const VertexChannelFormats formats,
                                         uint32_t* outOffsets) noexcept;
uint32_t BuildSingleStreamChannels(uint32_t channelMask, const VertexChannelFormats formats,
                                   VertexChannelLayout& outChannels) noexcept;
uint32_t BuildSingleStreamChannelsMixed(uint32_t maskA, const VertexChannelFormats formatsA, uint32_t maskB,
                                        const VertexChannelFormats formatsB,
                                        VertexChannelLayout& outChannels) noexcept;

// Grows or shrinks a block (label "VertexData", 32-byte aligned, size + 16 spare bytes), zeroing
// everything past the old size. The block may be null.
uint8_t* ReallocVertexDataBlock(uint8_t* block, size_t newSize, size_t oldSize) noexcept;
uint8_t* AllocateVertexDataBlock(size_t size) noexcept; // zero-filled; null when memory ran out
void FreeVertexDataBlock(uint8_t* block) noexcept;

#include "Runtime/graphics/VertexDataTransfer.h"
