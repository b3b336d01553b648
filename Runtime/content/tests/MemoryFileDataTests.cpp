#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/content/MemoryFileData.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
MultiBlocksMemoryFileData* NewMultiBlocks() noexcept
{
    return VEMRO_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 8192);
}

std::vector<uint8_t> ReadAll(MemoryFileData& data)
{
    std::vector<uint8_t> bytes(data.GetSize());
    EXPECT_EQ(data.Read(0, bytes.size(), bytes.data()), bytes.size());
    return bytes;
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}
} // namespace

TEST(MultiBlocksMemoryFileData, AWriteFarInLeavesZerosBeforeIt)
{
    MultiBlocksMemoryFileData* data = NewMultiBlocks();
    const char text[] = "0123456789";
    EXPECT_EQ(data->Write(10000, 10, text), 10u);
    EXPECT_EQ(data->GetSize(), 10010u);
    std::vector<uint8_t> bytes = ReadAll(*data);
    for (size_t i = 0; i < 10000; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(std::memcmp(bytes.data() + 10000, text, 10), 0);
    // Reads are cut at the end and give nothing past it.
    char tail[32];
    EXPECT_EQ(data->Read(10005, sizeof(tail), tail), 5u);
    EXPECT_EQ(data->Read(10010, sizeof(tail), tail), 0u);
    data->Release();
}

TEST(MultiBlocksMemoryFileData, SetSizeKeepsTheBytesBelowAndZeroesWhatGrowsBack)
{
    MultiBlocksMemoryFileData* data = NewMultiBlocks();
    const std::vector<uint8_t> written = Pattern(20000, 3);
    data->Write(0, written.size(), written.data());
    data->SetSize(10000);
    EXPECT_EQ(data->GetSize(), 10000u);
    std::vector<uint8_t> kept = ReadAll(*data);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), written.begin()));
    // Growing again must not bring back the cut bytes.
    data->SetSize(12000);
    std::vector<uint8_t> grown = ReadAll(*data);
    for (size_t i = 10000; i < 12000; ++i)
        ASSERT_EQ(grown[i], 0) << i;
    data->SetSize(0);
    EXPECT_EQ(data->GetSize(), 0u);
    data->Release();
}

TEST(MultiBlocksMemoryFileData, LockDataHandsOutTheFirstBlockOrAContiguousCopy)
{
    MultiBlocksMemoryFileData* small = NewMultiBlocks();
    small->Write(0, 100, Pattern(100, 1).data());
    void* first = nullptr;
    void* again = nullptr;
    ASSERT_TRUE(small->LockData(&first));
    small->UnlockData(first);
    ASSERT_TRUE(small->LockData(&again));
    EXPECT_EQ(first, again); // the block itself, not a fresh copy
    small->UnlockData(again);
    small->Release();

    MultiBlocksMemoryFileData* large = NewMultiBlocks();
    const std::vector<uint8_t> written = Pattern(20000, 5);
    large->Write(0, written.size(), written.data());
    void* whole = nullptr;
    ASSERT_TRUE(large->LockData(&whole));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::memcmp(whole, written.data(), written.size()), 0);
    large->UnlockData(whole); // frees the copy; the memory manager reports a leak otherwise
    large->Release();

    MultiBlocksMemoryFileData* empty = NewMultiBlocks();
    void* nothing = &nothing;
    ASSERT_TRUE(empty->LockData(&nothing));
    EXPECT_EQ(nothing, nullptr);
    empty->UnlockData(nothing);
    empty->Release();
}

TEST(MultiBlocksMemoryFileData, ACloneIsAPrivateCopy)
{
    MultiBlocksMemoryFileData* data = NewMultiBlocks();
    const std::vector<uint8_t> written = Pattern(9000, 9);
    data->Write(0, written.size(), written.data());
    MemoryFileData* clone = data->Clone();
    EXPECT_EQ(clone->GetRefCount(), 1);
    const char change[] = "changed";
    clone->Write(8190, sizeof(change), change);
    EXPECT_EQ(ReadAll(*data), written);
    std::vector<uint8_t> cloned = ReadAll(*clone);
    EXPECT_EQ(std::memcmp(cloned.data() + 8190, change, sizeof(change)), 0);
    clone->Release();
    data->Release();
}

TEST(SingleBlockMemoryFileData, ACallersBufferIsUsedInPlaceAndNeverGrown)
{
    uint8_t buffer[16] = {};
    SingleBlockMemoryFileData* data =
        VEMRO_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, buffer, 16, false);
    const std::vector<uint8_t> bytes = Pattern(16, 1);
    struct Case
    {
        uint64_t position;
        uint64_t size;
        uint64_t stored;
    };
    const Case cases[] = {{0, 16, 16}, {10, 10, 6}, {16, 4, 0}, {3, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(data->Write(c.position, c.size, bytes.data()), c.stored) << c.position << "+" << c.size;
    EXPECT_EQ(buffer[10], bytes[0]); // written in place
    EXPECT_EQ(data->GetSize(), 16u);
    data->Release();
}

TEST(SingleBlockMemoryFileData, OwnedBytesGrowAndGapsReadAsZero)
{
    SingleBlockMemoryFileData* data =
        VEMRO_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, 4, true);
    EXPECT_EQ(data->GetSize(), 0u);
    EXPECT_EQ(data->Write(0, 3, "abc"), 3u);
    EXPECT_EQ(data->Write(10, 3, "xyz"), 3u);
    EXPECT_EQ(data->GetSize(), 13u);
    std::vector<uint8_t> bytes = ReadAll(*data);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("abc\0\0\0\0\0\0\0xyz", 13));
    MemoryFileData* clone = data->Clone();
    clone->Write(0, 1, "Z");
    EXPECT_EQ(ReadAll(*data)[0], 'a');
    clone->Release();
    data->Release();
}

TEST(SingleBlockMemoryFileData, TakenBytesAreFreedWithTheStore)
{
    void* bytes = VEMRO_MALLOC(kMemFile, 8);
    std::memcpy(bytes, "12345678", 8);
    SingleBlockMemoryFileData* data =
        VEMRO_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, bytes, 8, true);
    // Owned bytes may grow past their first size.
    EXPECT_EQ(data->Write(8, 4, "9abc"), 4u);
    EXPECT_EQ(data->GetSize(), 12u);
    data->Release();
}
