#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/serialize/BlobWriter.h"

namespace
{
struct PointerToInt
{
    int32_t a = 0;
    OffsetPtr<int32_t> p;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(p, "p");
    }
};

struct TwoPointers
{
    OffsetPtr<int32_t> single;
    OffsetPtr<int32_t> many;
    uint32_t count = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(single, "single");
        transfer.TransferOffsetPtrArray(many, count, "many");
        transfer.Transfer(count, "count");
    }
};

struct PointerAndArrayOfThree
{
    OffsetPtr<int32_t> first;
    OffsetPtr<int32_t> array;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.TransferOffsetPtrArray(array, 3, "array");
    }
};

template <class T>
T At(const dynamic_array<uint8_t>& blob, size_t offset)
{
    T value;
    std::memcpy(&value, blob.data() + offset, sizeof(T));
    return value;
}

int64_t Swapped(int64_t value)
{
    uint8_t bytes[8];
    std::memcpy(bytes, &value, 8);
    std::reverse(bytes, bytes + 8);
    std::memcpy(&value, bytes, 8);
    return value;
}

TEST(BlobWriter, APointerHoldsTheDistanceToItsTargetsBlockAndNullHoldsZero)
{
    int32_t target = 77;
    PointerToInt root;
    root.a = 5;
    root.p.Set(&target);
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    {
        BlobWriter writer(blob, 0, -2);
        writer.TransferRoot(root);
    }
    ASSERT_EQ(blob.size(), 20u);
    EXPECT_EQ(At<int32_t>(blob, 0), 5);
    EXPECT_EQ(At<int64_t>(blob, 8), 8);
    EXPECT_EQ(At<int32_t>(blob, 16), 77);

    root.p.Set(nullptr);
    dynamic_array<uint8_t> empty(kMemTempAlloc);
    {
        BlobWriter writer(empty, 0, -2);
        writer.TransferRoot(root);
    }
    ASSERT_EQ(empty.size(), 16u);
    EXPECT_EQ(At<int64_t>(empty, 8), 0);
}

TEST(BlobWriter, AnArrayBlockStartsAtTheNextMultipleOfItsElementAlignment)
{
    int32_t single = 1;
    int32_t many[3] = {10, 20, 30};
    TwoPointers root;
    root.single.Set(&single);
    root.many.Set(many);
    root.count = 3;
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    {
        BlobWriter writer(blob, 0, -2);
        writer.TransferRoot(root);
    }
    // Root block 0..24, the single int at 24..28, then the array at 28 (already 4-aligned).
    ASSERT_EQ(blob.size(), 40u);
    EXPECT_EQ(At<int64_t>(blob, 0), 24);
    EXPECT_EQ(At<int64_t>(blob, 8), 28 - 8);
    EXPECT_EQ(At<uint32_t>(blob, 16), 3u);
    EXPECT_EQ(At<int32_t>(blob, 28), 10);
    EXPECT_EQ(At<int32_t>(blob, 36), 30);
    // Read in place through the stored distances.
    const auto* placed = reinterpret_cast<const TwoPointers*>(blob.data());
    EXPECT_EQ(*placed->single.Get(), 1);
    EXPECT_EQ(placed->many[2], 30);
}

TEST(BlobWriter, TheArrayOfTheTextStartsWhereTheOutputEnds)
{
    // A root of two pointers, the first to one int: when the array pointer is written the output
    // holds 20 bytes, so the array starts at 20 and the pointer at 8 holds 12.
    int32_t one = 1;
    int32_t three[3] = {4, 5, 6};
    PointerAndArrayOfThree root;
    root.first.Set(&one);
    root.array.Set(three);
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    {
        BlobWriter writer(blob, 0, -2);
        writer.TransferRoot(root);
    }
    ASSERT_EQ(blob.size(), 32u);
    EXPECT_EQ(At<int64_t>(blob, 8), 20 - 8);
    EXPECT_EQ(At<int32_t>(blob, 20), 4);
}

TEST(BlobWriter, OtherByteOrderSwapsEveryValueAndNarrowTargetsUseFourBytePointers)
{
    int32_t target = 0x01020304;
    PointerToInt root;
    root.a = 0x11223344;
    root.p.Set(&target);
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    {
        BlobWriter writer(blob, kOtherByteOrder, -2);
        writer.TransferRoot(root);
    }
    ASSERT_EQ(blob.size(), 20u);
    EXPECT_EQ(At<uint32_t>(blob, 0), 0x44332211u);
    EXPECT_EQ(At<int64_t>(blob, 8), Swapped(8));
    EXPECT_EQ(At<uint32_t>(blob, 16), 0x04030201u);

    dynamic_array<uint8_t> narrow(kMemTempAlloc);
    {
        BlobWriter writer(narrow, 0, 9);
        writer.TransferRoot(root);
    }
    // The pointer field takes 4 bytes of its 8-byte slot in the block the size pass made.
    EXPECT_EQ(At<int32_t>(narrow, 8), int32_t(narrow.size() - 4 - 8));
}
} // namespace
