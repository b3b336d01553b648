#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/hash/HalfFloat.h"
#include "Runtime/core/math/FloatToHalfTables.h"
#include "Runtime/graphics/VertexData.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "TestSupport/LogCapture.h"

namespace
{
// Position, normal, colour and the first texture coordinates.
constexpr uint32_t kFourChannels = 0x0Fu;

void SetFloat(VertexData& data, int channel, uint32_t vertex, int component, float value)
{
    uint32_t stride = 0;
    uint8_t* at = data.GetChannelDataAndStride(channel, vertex, stride);
    ASSERT_NE(at, nullptr);
    std::memcpy(at + 4 * component, &value, 4);
}

float GetFloat(const VertexData& data, int channel, uint32_t vertex, int component)
{
    uint32_t stride = 0;
    const uint8_t* at = data.GetChannelDataAndStride(channel, vertex, stride);
    float value = -1234.0f;
    if (at != nullptr)
        std::memcpy(&value, at + 4 * component, 4);
    return value;
}

void FillWithIndex(VertexData& data, int channel)
{
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
        for (int k = 0; k < data.GetChannel(channel).dimension; ++k)
            SetFloat(data, channel, v, k, float(v) + 0.5f * float(k));
}

TEST(VertexDataLayout, StreamsPackChannelsInOrderAndStartOnSixteenBytes)
{
    struct Case
    {
        const char* name;
        const uint32_t* layout;
        uint32_t vertices;
        uint32_t stream1Offset;
        uint64_t dataSize;
    };
    for (const Case& c : {Case{"default", kDefaultStreamLayout, 10, 0, 360},
                          Case{"skinned", kSkinnedStreamLayout, 10, 240, 360},
                          Case{"skinned odd", kSkinnedStreamLayout, 9, 224, 332}})
    {
        VertexData data;
        data.Resize(c.vertices, kFourChannels, 0, c.layout, kDefaultChannelFormats);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(data.GetChannelMask(), kFourChannels);
        EXPECT_EQ(data.GetDataSize(), c.dataSize);
        EXPECT_EQ(data.GetVertexSize(), 36u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetData()) % 32, 0u);
        // The spare bytes after the vertices are part of the block and zero.
        for (int i = 0; i < kVertexDataSpareBytes; ++i)
            EXPECT_EQ(data.GetData()[data.GetDataSize() + i], 0);
        if (c.layout == kDefaultStreamLayout)
        {
            EXPECT_EQ(data.GetStream(0).stride, 36);
            const uint8_t offsets[] = {0, 12, 24, 28};
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_EQ(data.GetChannel(channel).offset, offsets[channel]) << channel;
            EXPECT_EQ(data.GetStream(1).stride, 0);
        }
        else
        {
            EXPECT_EQ(data.GetStream(0).channelMask, 0x03u);
            EXPECT_EQ(data.GetStream(0).stride, 24);
            EXPECT_EQ(data.GetStream(1).channelMask, 0x0Cu);
            EXPECT_EQ(data.GetStream(1).stride, 12);
            EXPECT_EQ(data.GetStream(1).offset, c.stream1Offset);
            EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).stream, 1);
            EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).offset, 4);
        }
    }
}

TEST(VertexDataLayout, ResizeKeepsValuesAndZeroesNewVertices)
{
    for (const uint32_t* layout : {kDefaultStreamLayout, kSkinnedStreamLayout})
    {
        VertexData data;
        data.Resize(10, kFourChannels, 0, layout, kDefaultChannelFormats);
        FillWithIndex(data, kShaderChannelVertex);
        FillWithIndex(data, kShaderChannelTexCoord0);
        data.Resize(20, 0, 0, layout, kDefaultChannelFormats);
        ASSERT_EQ(data.GetVertexCount(), 20u);
        for (uint32_t v = 0; v < 20; ++v)
        {
            const float expected = v < 10 ? float(v) + 0.5f : 0.0f;
            EXPECT_EQ(GetFloat(data, kShaderChannelVertex, v, 1), expected) << v;
            EXPECT_EQ(GetFloat(data, kShaderChannelTexCoord0, v, 1), expected) << v;
        }
        // Removing a channel keeps the others in their new places.
        data.Resize(5, 0, 1u << kShaderChannelNormal, layout, kDefaultChannelFormats);
        EXPECT_EQ(data.GetChannelMask(), kFourChannels & ~2u);
        EXPECT_EQ(GetFloat(data, kShaderChannelVertex, 4, 0), 4.0f);
        EXPECT_EQ(GetFloat(data, kShaderChannelTexCoord0, 4, 1), 4.5f);
    }

    VertexData data;
    data.Resize(3, kFourChannels, 0, kDefaultStreamLayout, kDefaultChannelFormats);
    data.Resize(0, 0, 0, kDefaultStreamLayout, kDefaultChannelFormats);
    uint32_t stride = 0;
    EXPECT_EQ(data.GetData(), nullptr);
    EXPECT_EQ(data.GetChannelDataAndStride(kShaderChannelVertex, 0, stride), nullptr);
    EXPECT_EQ(stride, 1u);
    EXPECT_EQ(data.GetChannelDataAndStride(-1, 0, stride), nullptr);
}

TEST(VertexDataLayout, ChangingAFormatConvertsTheValues)
{
    struct Case
    {
        const char* name;
        int channel;
        uint8_t fromFormat, fromDimension, toFormat, toDimension;
        std::vector<float> source;     // one vertex, in the source format's float meaning
        std::vector<uint8_t> expected; // the destination bytes of that vertex
        bool unsupported;
    };
    auto half = [](float value)
    {
        std::vector<uint8_t> bytes(2);
        const uint16_t h = FloatToHalfTruncated(value);
        std::memcpy(bytes.data(), &h, 2);
        return bytes;
    };
    auto concat = [](std::initializer_list<std::vector<uint8_t>> parts)
    {
        std::vector<uint8_t> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const std::vector<Case> cases = {
        {"float to half",
         kShaderChannelTexCoord0,
         0,
         2,
         1,
         2,
         {0.5f, -2.0f},
         concat({half(0.5f), half(-2.0f)}),
         false},
        {"float to colour clamps and zero-fills",
         kShaderChannelTexCoord0,
         0,
         2,
         2,
         4,
         {0.5f, 3.0f},
         {128, 255, 0, 0},
         false},
        {"position gets w one",
         kShaderChannelVertex,
         0,
         3,
         1,
         4,
         {1.0f, 2.0f, 3.0f},
         concat({half(1.0f), half(2.0f), half(3.0f), {0x00, 0x3C}}),
         false},
        {"colour from float 3 gets alpha zero",
         kShaderChannelColor,
         0,
         3,
         2,
         4,
         {1.0f, 0.0f, 0.2f},
         {255, 0, 51, 0},
         false},
        {"float to signed byte",
         kShaderChannelNormal,
         0,
         3,
         3,
         4,
         {-1.0f, 0.5f, 2.0f},
         {0x81, 64, 127, 0},
         false},
        {"half to colour is refused", kShaderChannelTexCoord0, 1, 2, 2, 4, {}, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexChannelFormats formats;
        std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
        formats[c.channel][0] = c.fromFormat;
        formats[c.channel][1] = c.fromDimension;
        VertexData data;
        data.Resize(2, 1u << c.channel, 0, kDefaultStreamLayout, formats);
        for (size_t k = 0; k < c.source.size(); ++k)
            SetFloat(data, c.channel, 1, int(k), c.source[k]);
        formats[c.channel][0] = c.toFormat;
        formats[c.channel][1] = c.toDimension;
        LogCapture log;
        data.Resize(2, 1u << c.channel, 0, kDefaultStreamLayout, formats);
        EXPECT_EQ(log.Take().find("Unsupported conversion of vertex formats") != std::string::npos,
                  c.unsupported);
        uint32_t stride = 0;
        const uint8_t* at = data.GetChannelDataAndStride(c.channel, 1, stride);
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(at, at + c.expected.size()), c.expected);
    }

    // Batching needs float positions and texture coordinates that fill whole words.
    struct Batching
    {
        int channel;
        uint8_t format, dimension;
        bool batchable;
    };
    for (const Batching& b :
         {Batching{kShaderChannelVertex, 1, 4, false}, Batching{kShaderChannelTexCoord0, 1, 2, true},
          Batching{kShaderChannelTexCoord0, 1, 1, false}, Batching{kShaderChannelColor, 1, 3, true}})
    {
        VertexChannelFormats formats;
        std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
        formats[b.channel][0] = b.format;
        formats[b.channel][1] = b.dimension;
        VertexData data;
        data.Resize(1, 0x01u | (1u << b.channel), 0, kDefaultStreamLayout, formats);
        EXPECT_EQ(data.IsDynamicBatchable(), b.batchable) << b.channel << " " << int(b.dimension);
        EXPECT_EQ(IsVertexLayoutDynamicBatchable(data), b.batchable);
    }

    // The way back: bytes and halves become floats.
    VertexChannelFormats formats;
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    formats[kShaderChannelNormal][0] = kChannelFormatByte;
    formats[kShaderChannelNormal][1] = 4;
    VertexData data;
    data.Resize(1, 0x06u, 0, kDefaultStreamLayout, formats);
    uint32_t stride = 0;
    uint8_t* normal = data.GetChannelDataAndStride(kShaderChannelNormal, 0, stride);
    normal[0] = 0x80; // -128: below -1, not clamped on the way to float
    normal[1] = 127;
    uint8_t* colour = data.GetChannelDataAndStride(kShaderChannelColor, 0, stride);
    colour[0] = 51;
    data.Resize(1, 0x06u, 0, kDefaultStreamLayout, kDefaultChannelFormats);
    EXPECT_FLOAT_EQ(GetFloat(data, kShaderChannelNormal, 0, 0), -128.0f / 127.0f);
    EXPECT_FLOAT_EQ(GetFloat(data, kShaderChannelNormal, 0, 1), 1.0f);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).format, kChannelFormatColor) << "colour keeps its format";
}

TEST(VertexDataLayout, DefaultsCopiesSwapsAndChannelViews)
{
    VertexData data;
    data.Resize(4, kFourChannels, 0, kDefaultStreamLayout, kDefaultChannelFormats);
    FillWithIndex(data, kShaderChannelVertex);
    data.InitDefaultValues(2, 5, 0x05u);
    uint32_t stride = 0;
    const uint8_t* colour = data.GetChannelDataAndStride(kShaderChannelColor, 3, stride);
    EXPECT_EQ(colour[0], 0xFF);
    EXPECT_EQ(colour[3], 0xFF);
    EXPECT_EQ(data.GetChannelDataAndStride(kShaderChannelColor, 1, stride)[0], 0);
    EXPECT_EQ(GetFloat(data, kShaderChannelVertex, 2, 0), 0.0f);
    EXPECT_EQ(GetFloat(data, kShaderChannelVertex, 1, 0), 1.0f);

    // A copy of fewer channels repacks; a copy of all is byte for byte.
    VertexData positions(data, 0x01u);
    EXPECT_EQ(positions.GetChannelMask(), 0x01u);
    EXPECT_EQ(positions.GetStream(0).stride, 12);
    EXPECT_EQ(GetFloat(positions, kShaderChannelVertex, 1, 2), 2.0f);
    VertexData all(data);
    ASSERT_EQ(all.GetDataSize(), data.GetDataSize());
    EXPECT_EQ(std::memcmp(all.GetData(), data.GetData(), data.GetDataSize()), 0);

    // Only float and half components turn around; colour bytes stay.
    all.SwapEndianness();
    float swapped;
    const uint8_t* p = all.GetChannelDataAndStride(kShaderChannelVertex, 1, stride);
    const uint8_t reversed[4] = {p[3], p[2], p[1], p[0]};
    std::memcpy(&swapped, reversed, 4);
    EXPECT_EQ(swapped, 1.0f);
    EXPECT_EQ(all.GetChannelDataAndStride(kShaderChannelColor, 3, stride)[0], 0xFF);

    EXPECT_NE(data.GetChannelDataWithFormat(kShaderChannelColor, kChannelFormatColor, 4, stride), nullptr);
    EXPECT_EQ(stride, 36u);
    EXPECT_EQ(data.GetChannelDataWithFormat(kShaderChannelColor, kChannelFormatFloat, 1, stride), nullptr);
    EXPECT_EQ(stride, 0u);
    EXPECT_EQ(data.GetChannelDataWithFormat(kShaderChannelTexCoord0, kChannelFormatFloat, 3, stride),
              nullptr);

    // A view converts outside memory without owning it.
    float plain[8] = {};
    VertexData view;
    view.InitSingleChannelView(plain, 4, kShaderChannelTexCoord0, kChannelFormatFloat, 2);
    FillWithIndex(data, kShaderChannelTexCoord0);
    CopyChannelsTo(4, 1u << kShaderChannelTexCoord0, data, view);
    EXPECT_EQ(plain[6], 3.0f);
    EXPECT_EQ(plain[7], 3.5f);
}

// Writes a stored record the way an older or damaged file may hold it.
struct StoredVertexRecord
{
    int32_t mask = 0;
    uint32_t vertexCount = 0;
    dynamic_array<StoredChannelInfo> channels{kMemTempAlloc};
    std::vector<uint8_t> bytes;

    static const char* GetTypeString() noexcept { return "VertexData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(mask, "m_CurrentChannels");
        transfer.Transfer(vertexCount, "m_VertexCount");
        transfer.Transfer(channels, "m_Channels");
        transfer.TransferTypelessData(uint32_t(bytes.size()), "m_DataSize");
        transfer.TransferTypelessDataBytes(uint32_t(bytes.size()), bytes.data());
    }
};

template <class Record>
dynamic_array<uint8_t> WriteRecord(Record& record)
{
    dynamic_array<uint8_t> out(kMemTempAlloc);
    MemoryCacheWriter sink(out);
    BinaryStreamWriter writer(0, sink);
    record.Transfer(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return out;
}

bool ReadRecord(dynamic_array<uint8_t>& bytes, VertexData& data)
{
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    return TransferVertexDataRecord(data, reader);
}

TEST(VertexDataStoredForm, WrittenRecordsReadBackAndFloatsSwapWithTheOtherByteOrder)
{
    VertexData data;
    data.Resize(3, kFourChannels | 0x80u, 0, kSkinnedStreamLayout, kDefaultChannelFormats);
    FillWithIndex(data, kShaderChannelVertex);
    FillWithIndex(data, kShaderChannelTangent);
    dynamic_array<uint8_t> bytes = WriteRecord(data);
    // mask, count, eight entries, byte count, bytes (already a multiple of four).
    EXPECT_EQ(bytes.size(), 4 + 4 + 4 + 32 + 4 + data.GetDataSize());

    VertexData read;
    ASSERT_TRUE(ReadRecord(bytes, read));
    EXPECT_EQ(read.GetChannels(), data.GetChannels());
    EXPECT_EQ(read.GetStream(1).offset, data.GetStream(1).offset);
    EXPECT_EQ(GetFloat(read, kShaderChannelTangent, 2, 3), 3.5f);

    // The same record as a file of the other byte order holds it: every 4-byte field reversed,
    // floats reversed inside the data; the mesh reader swaps them back.
    dynamic_array<uint8_t> other(kMemTempAlloc);
    other.assign(bytes.begin(), bytes.end());
    for (size_t at : {size_t(0), size_t(4), size_t(8), size_t(44)})
        std::reverse(other.begin() + at, other.begin() + at + 4);
    VertexData swappedCopy(data);
    swappedCopy.SwapEndianness();
    std::memcpy(other.data() + 48, swappedCopy.GetData(), data.GetDataSize());
    MemoryCacheReader source(other);
    SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, other.size());
    VertexData swapped;
    ASSERT_TRUE(TransferVertexDataRecord(swapped, reader));
    swapped.SwapEndianness();
    ASSERT_EQ(swapped.GetDataSize(), data.GetDataSize());
    EXPECT_EQ(std::memcmp(swapped.GetData(), data.GetData(), data.GetDataSize()), 0);
}

TEST(VertexDataStoredForm, OlderChannelTablesAreConverted)
{
    {
        // Six entries: vertex, normal, colour, uv, uv2, tangent; a one-byte colour becomes four.
        StoredVertexRecord record;
        record.mask = 0x8Fu;
        record.vertexCount = 2;
        for (StoredChannelInfo info :
             {StoredChannelInfo{0, 0, 0, 3}, StoredChannelInfo{0, 12, 0, 3}, StoredChannelInfo{0, 24, 2, 1},
              StoredChannelInfo{0, 28, 0, 2}, StoredChannelInfo{}, StoredChannelInfo{0, 36, 0, 4}})
            record.channels.push_back(info);
        record.bytes.assign(2 * 52, 0);
        dynamic_array<uint8_t> bytes = WriteRecord(record);
        VertexData data;
        ASSERT_TRUE(ReadRecord(bytes, data));
        EXPECT_EQ(data.GetChannelMask(), 0x8Fu);
        EXPECT_EQ(data.GetChannel(kShaderChannelColor).dimension, 4);
        EXPECT_EQ(data.GetChannel(kShaderChannelTangent).dimension, 4);
        EXPECT_EQ(data.GetChannel(kShaderChannelTangent).offset, 36);
        EXPECT_FALSE(data.HasChannel(kShaderChannelTexCoord2));
    }
    {
        // No entries: the old tangent bit 5 moves to bit 7, default formats in one stream.
        StoredVertexRecord record;
        record.mask = 0x23;
        record.vertexCount = 1;
        record.bytes.assign(40, 0);
        dynamic_array<uint8_t> bytes = WriteRecord(record);
        VertexData data;
        ASSERT_TRUE(ReadRecord(bytes, data));
        EXPECT_EQ(data.GetChannelMask(), 0x83u);
        EXPECT_EQ(data.GetStream(0).stride, 40);
    }
    {
        StoredVertexRecord record;
        record.mask = 1;
        record.vertexCount = 1;
        record.channels.push_back(StoredChannelInfo{0, 0, 0, 3});
        dynamic_array<uint8_t> bytes = WriteRecord(record);
        LogCapture log;
        VertexData data;
        EXPECT_TRUE(ReadRecord(bytes, data));
        EXPECT_NE(log.Take().find("Unknown shader channel count"), std::string::npos);
        EXPECT_EQ(data.GetChannelMask(), 0u);
    }
}

TEST(VertexDataStoredForm, ChannelsTheBytesCannotBackAreRefused)
{
    struct Case
    {
        const char* name;
        StoredChannelInfo position;
        size_t byteCount;
    };
    for (const Case& c : {Case{"format 5", {0, 0, 5, 3}, 1024}, Case{"dimension 5", {0, 0, 0, 5}, 1024},
                          Case{"stream 4", {4, 0, 0, 3}, 1024},
                          Case{"too few bytes", {0, 0, 0, 3}, 12 * 4 - 1}, Case{"no bytes", {0, 0, 0, 3}, 0}})
    {
        SCOPED_TRACE(c.name);
        StoredVertexRecord record;
        record.mask = 1;
        record.vertexCount = 4;
        record.channels.push_back(c.position);
        for (int i = 1; i < kShaderChannelCount; ++i)
            record.channels.push_back(StoredChannelInfo{});
        record.bytes.assign(c.byteCount, 0x5A);
        dynamic_array<uint8_t> bytes = WriteRecord(record);
        VertexData data;
        data.Resize(2, 0x01u, 0, kDefaultStreamLayout, kDefaultChannelFormats);
        EXPECT_FALSE(ReadRecord(bytes, data));
        EXPECT_EQ(data.GetChannelMask(), 0u);
        EXPECT_EQ(data.GetVertexCount(), 0u);
        EXPECT_EQ(data.GetData(), nullptr);
    }

    // More bytes than the layout needs are kept as stored.
    StoredVertexRecord record;
    record.mask = 1;
    record.vertexCount = 1;
    for (int i = 0; i < kShaderChannelCount; ++i)
        record.channels.push_back(i == 0 ? StoredChannelInfo{3, 200, 0, 3} : StoredChannelInfo{});
    record.bytes.assign(20, 0);
    dynamic_array<uint8_t> bytes = WriteRecord(record);
    VertexData data;
    ASSERT_TRUE(ReadRecord(bytes, data));
    EXPECT_EQ(data.GetDataSize(), 20u);
    EXPECT_EQ(data.GetChannel(0).stream, 3) << "stream numbers are kept";
    EXPECT_EQ(data.GetChannel(0).offset, 0) << "stored offsets are not";
}
} // namespace
