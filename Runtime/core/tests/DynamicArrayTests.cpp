// The labelled growable array: growth by doubling, foreign storage it never frees, and element
// lifetimes across growth, insertion and erasure.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

namespace
{
TEST(DynamicArray, GrowsByDoublingFromOne)
{
    dynamic_array<int> a(kMemTempAlloc);
    EXPECT_EQ(a.get_memory_label(), kMemTempAlloc);
    std::vector<size_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        a.push_back(i);
        capacities.push_back(a.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a[i], i);
    a.shrink_to_fit();
    EXPECT_EQ(a.capacity(), 9u);
    EXPECT_EQ(a.back(), 8);
}

TEST(DynamicArray, WrapsForeignStorageAndCopiesItOutBeforeGrowing)
{
    int foreign[3] = {1, 2, 3};
    {
        dynamic_array<int> a;
        a.assign_external(foreign, foreign + 3);
        EXPECT_FALSE(a.owns_data());
        EXPECT_EQ(a.data(), foreign);
        EXPECT_EQ(a.capacity(), 3u);
        a.push_back(4);
        EXPECT_TRUE(a.owns_data());
        EXPECT_NE(a.data(), foreign);
        EXPECT_EQ(a[3], 4);
        EXPECT_EQ(a[0], 1);
    }
    EXPECT_EQ(foreign[2], 3);

    // Destroying a wrapper frees nothing (the stack array would crash the heap if it did).
    dynamic_array<int> b;
    b.assign_external(foreign, foreign + 3);
}

TEST(DynamicArray, PushingAnElementOfItselfWhileGrowingCopiesItFirst)
{
    dynamic_array<core::string> a;
    a.push_back(core::string("a value long enough for the heap"));
    ASSERT_EQ(a.capacity(), 1u);
    a.push_back(a[0]);
    EXPECT_STREQ(a[1].c_str(), "a value long enough for the heap");
    a.resize_initialized(5, a[0]);
    EXPECT_STREQ(a[4].c_str(), "a value long enough for the heap");
}

TEST(DynamicArray, InsertAndEraseKeepOrderAndElementLifetimes)
{
    std::shared_ptr<int> tracked = std::make_shared<int>(7);
    {
        dynamic_array<std::shared_ptr<int>> a;
        for (int i = 0; i < 4; ++i)
            a.push_back(tracked);
        EXPECT_EQ(tracked.use_count(), 5);
        a.erase(a.begin() + 1, a.begin() + 3);
        EXPECT_EQ(a.size(), 2u);
        EXPECT_EQ(tracked.use_count(), 3);
        a.insert(a.begin(), std::make_shared<int>(1));
        EXPECT_EQ(*a[0], 1);
        EXPECT_EQ(a[1], tracked);
        a.pop_back();
        EXPECT_EQ(tracked.use_count(), 2);
    }
    EXPECT_EQ(tracked.use_count(), 1);
}

TEST(DynamicArray, InsertingARangeOfItselfUsesTheOldValues)
{
    dynamic_array<int> a{1, 2, 3};
    a.insert(a.begin() + 1, a.begin(), a.end());
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 1, 2, 3, 2, 3}));
}

TEST(DynamicArray, CopiesOwnTheirStorageAndMovesTakeIt)
{
    int foreign[2] = {5, 6};
    dynamic_array<int> wrapped;
    wrapped.assign_external(foreign, foreign + 2);
    dynamic_array<int> copy(wrapped);
    EXPECT_TRUE(copy.owns_data());
    EXPECT_NE(copy.data(), foreign);
    EXPECT_EQ(copy.get_memory_label(), wrapped.get_memory_label());

    const int* storage = copy.data();
    dynamic_array<int> moved(std::move(copy));
    EXPECT_EQ(moved.data(), storage);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.capacity(), 0u);
}

TEST(DynamicArray, ResizeInitialisesNewElementsAndClearDeallocFreesStorage)
{
    dynamic_array<int> a(3, kMemDefault);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{0, 0, 0}));
    a.resize_initialized(5, 9);
    EXPECT_EQ(a[4], 9);
    a.resize_uninitialized(2);
    EXPECT_EQ(a.size(), 2u);
    a.clear();
    EXPECT_GE(a.capacity(), 5u);
    a.clear_dealloc();
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.data(), nullptr);
}
} // namespace
