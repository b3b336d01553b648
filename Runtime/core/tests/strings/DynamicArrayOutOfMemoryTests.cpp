// When the label's allocator runs dry, growing a dynamic_array must keep what it already holds:
// the memory manager reports the failure, and the container neither loses nor leaks its elements.
#include <gtest/gtest.h>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/tests/strings/LabelCountingAllocator.h"

namespace
{
class ExhaustibleAllocator : public LabelCountingAllocator
{
public:
    void* Allocate(size_t size, int align) noexcept override
    {
        return exhausted ? nullptr : LabelCountingAllocator::Allocate(size, align);
    }
    void* Reallocate(void* p, size_t size, int align) noexcept override
    {
        return exhausted ? nullptr : LabelCountingAllocator::Reallocate(p, size, align);
    }
    bool exhausted = false;
};

template <class T, class Make>
void ExpectGrowthFailureKeepsContents(Make make)
{
    ExhaustibleAllocator allocator;
    {
        dynamic_array<T> a(allocator.Label());
        for (int i = 0; i < 4; ++i)
            a.push_back(make(i));
        ASSERT_EQ(a.capacity(), 4u);

        allocator.exhausted = true;
        a.push_back(make(99));
        a.resize_initialized(64);
        EXPECT_FALSE(a.reserve(1000));
        allocator.exhausted = false;

        ASSERT_EQ(a.size(), 4u);
        EXPECT_EQ(a.capacity(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(a[i], make(i));

        a.push_back(make(4));
        EXPECT_EQ(a.size(), 5u);
        EXPECT_EQ(a[4], make(4));
    }
    EXPECT_EQ(allocator.LiveBlocks(), 0);
}

TEST(DynamicArrayOutOfMemory, FailedGrowthOfPlainDataKeepsTheElements)
{
    ExpectGrowthFailureKeepsContents<int>([](int i) { return i * 7; });
}

TEST(DynamicArrayOutOfMemory, FailedGrowthOfObjectsKeepsTheElements)
{
    ExpectGrowthFailureKeepsContents<core::string>(
        [](int i) { return core::string("a string long enough for the heap #") + IntToString(i); });
}
} // namespace
