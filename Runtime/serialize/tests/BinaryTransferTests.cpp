#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"

namespace
{
// A class whose last field is one byte followed by an align point, as behaviours are written.
struct Sample
{
    int32_t count = 0;
    float weight = 0;
    core::string name;
    PPtr<Object> target;
    dynamic_array<int16_t> values = dynamic_array<int16_t>(kMemTempAlloc);
    uint8_t enabled = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "m_Count");
        transfer.Transfer(weight, "m_Weight");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(target, "m_Target", kStrongReference);
        transfer.Transfer(values, "m_Values");
        transfer.Align();
        transfer.Transfer(enabled, "m_Enabled", kOnOffValue);
        transfer.Align();
    }
};

Sample MakeSample()
{
    Sample sample;
    sample.count = 0x01020304;
    sample.weight = 1.5f;
    sample.name = "Pitcher";
    sample.target = PPtr<Object>(-40);
    sample.values.push_back(7);
    sample.values.push_back(-3);
    sample.values.push_back(300);
    sample.enabled = 1;
    return sample;
}

dynamic_array<uint8_t> Write(Sample& sample, uint32_t options, const PPtrConversion& conversion)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(options, sink, conversion);
    sample.Transfer(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

// A builder's own identifier table: instance -40 lives at (file 2, path 9000).
bool ToLocal(void*, int32_t id, int32_t& fileID, int64_t& pathID)
{
    if (id != -40)
        return false;
    fileID = 2;
    pathID = 9000;
    return true;
}
int32_t ToInstance(void*, int32_t fileID, int64_t pathID)
{
    return fileID == 2 && pathID == 9000 ? 1234 : 0;
}
const PPtrConversion kTable = {&ToLocal, &ToInstance, nullptr};
} // namespace

TEST(BinaryTransfer, TrailingByteIsPaddedWithThreeZerosAndReadBackInStep)
{
    Sample sample = MakeSample();
    dynamic_array<uint8_t> bytes = Write(sample, 0, kTable);
    // 4 + 4 + (4 + 7 + 1 pad) + (4 + 8) + (4 + 6 + 2 pad) + (1 + 3 pad)
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes[44], 1);
    EXPECT_EQ(bytes[45], 0);
    EXPECT_EQ(bytes[46], 0);
    EXPECT_EQ(bytes[47], 0);

    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    Sample back;
    back.Transfer(reader);
    EXPECT_EQ(reader.EndReading(), 48u);
    EXPECT_EQ(back.count, sample.count);
    EXPECT_EQ(back.weight, 1.5f);
    EXPECT_STREQ(back.name.c_str(), "Pitcher");
    EXPECT_EQ(back.target.GetInstanceID(), -40);
    ASSERT_EQ(back.values.size(), 3u);
    EXPECT_EQ(back.values[2], 300);
    EXPECT_EQ(back.enabled, 1);
}

TEST(BinaryTransfer, SwappedReaderReversesMultiByteValues)
{
    Sample sample = MakeSample();
    dynamic_array<uint8_t> bytes = Write(sample, 0, kTable);
    // Turn the native-order data into the other byte order, field by field.
    const std::pair<size_t, size_t> words[] = {{0, 4},  {4, 4},  {8, 4},  {20, 4}, {24, 8},
                                               {32, 4}, {36, 2}, {38, 2}, {40, 2}};
    for (const auto& [at, size] : words)
        for (size_t i = 0; i < size / 2; ++i)
            std::swap(bytes[at + i], bytes[at + size - 1 - i]);

    MemoryCacheReader source(bytes);
    SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, bytes.size());
    Sample back;
    back.Transfer(reader);
    EXPECT_EQ(reader.EndReading(), 48u);
    EXPECT_EQ(back.count, 0x01020304);
    EXPECT_EQ(back.weight, 1.5f);
    EXPECT_STREQ(back.name.c_str(), "Pitcher");
    EXPECT_EQ(back.target.GetInstanceID(), -40);
    ASSERT_EQ(back.values.size(), 3u);
    EXPECT_EQ(back.values[1], -3);
    EXPECT_EQ(back.enabled, 1);
}

TEST(BinaryTransfer, FileFormPointersGoThroughTheGivenIdentifierTable)
{
    Sample sample = MakeSample();
    dynamic_array<uint8_t> bytes = Write(sample, kFileForm, kTable);
    int32_t fileID = 0;
    int64_t pathID = 0;
    std::memcpy(&fileID, bytes.data() + 20, 4);
    std::memcpy(&pathID, bytes.data() + 24, 8);
    EXPECT_EQ(fileID, 2);
    EXPECT_EQ(pathID, 9000);

    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(kFileForm, source, 0, bytes.size(), kMemBaseObject, kTable);
    Sample back;
    back.Transfer(reader);
    EXPECT_EQ(back.target.GetInstanceID(), 1234);
}

TEST(BinaryTransfer, EmptyStringAndSkippedByteBlockKeepTheReaderInStep)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        core::string empty;
        writer.Transfer(empty, "m_Name");
        const uint8_t block[5] = {1, 2, 3, 4, 5};
        writer.TransferTypelessData(5, "m_Data");
        writer.TransferTypelessDataBytes(5, block);
        int32_t after = 77;
        writer.Transfer(after, "m_After");
        ASSERT_TRUE(writer.CompleteWriting());
    }
    ASSERT_EQ(bytes.size(), 4u + 4u + 8u + 4u);
    {
        MemoryCacheReader source(bytes);
        BinaryStreamReader reader(0, source, 0, bytes.size());
        core::string name = "stale";
        reader.Transfer(name, "m_Name");
        uint32_t size = 0;
        reader.TransferTypelessData(size, "m_Data");
        reader.TransferTypelessDataBytes(size, nullptr);
        int32_t after = 0;
        reader.Transfer(after, "m_After");
        EXPECT_TRUE(name.empty());
        EXPECT_EQ(size, 5u);
        EXPECT_EQ(after, 77);
        EXPECT_EQ(reader.EndReading(), bytes.size());
    }
}

TEST(BinaryTransfer, CorruptArrayCountStopsAtTheEndOfTheData)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const int32_t hugeCount = 0x7fffffff;
    bytes.resize_uninitialized(4);
    std::memcpy(bytes.data(), &hugeCount, 4);
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    dynamic_array<int32_t> values(kMemTempAlloc);
    reader.Transfer(values, "m_Values");
    EXPECT_LE(values.size(), 1u);
    EXPECT_TRUE(reader.GetCachedReader().IsOutOfBounds());
    reader.EndReading();
}

namespace
{
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) noexcept override
    {
        seen.emplace_back(instanceID, metaFlags);
        return instanceID - 1000;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};
} // namespace

TEST(PPtrRemapTransfer, PointersAreHandedOverWithTheCurrentMetaFlags)
{
    for (bool writeBack : {false, true})
    {
        Sample sample = MakeSample();
        RecordingFunctor functor;
        PPtrRemapTransfer remap(0, functor, writeBack);
        remap.PushMetaFlag(kInternalField);
        sample.Transfer(remap);
        EXPECT_EQ(functor.seen, (std::vector<std::pair<int32_t, uint32_t>>{{-40, 0x41}}));
        EXPECT_EQ(remap.GetMetaFlags(), uint32_t(kInternalField));
        remap.PopMetaFlag();
        EXPECT_EQ(remap.GetMetaFlags(), 0u);
        EXPECT_EQ(sample.target.GetInstanceID(), writeBack ? -1040 : -40);
    }
}
