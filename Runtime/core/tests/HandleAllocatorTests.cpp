#include <cstdint>
#include <gtest/gtest.h>

#include "Runtime/core/utilities/CollisionVoxelCache.h"
#include "Runtime/core/utilities/SlotAllocator.h"
#include "Runtime/core/utilities/VersionedHandleAllocator.h"

TEST(VersionedHandleAllocator, AFreedIndexComesBackWithTheNextVersionAndTheOldHandleDies)
{
    VersionedHandleAllocator allocator;
    const uint32_t first = allocator.Allocate();
    EXPECT_EQ(first, 0x01000001u);
    EXPECT_EQ(allocator.Allocate(), 0x01000002u);
    allocator.Free(first);
    EXPECT_FALSE(allocator.IsValid(first));
    // A second free of the dead handle must not put index 1 on the free list twice.
    allocator.Free(first);
    const uint32_t again = allocator.Allocate();
    EXPECT_EQ(again, 0x02000001u);
    EXPECT_FALSE(allocator.IsValid(first));
    EXPECT_TRUE(allocator.IsValid(again));
    EXPECT_EQ(allocator.Allocate(), 0x01000003u);
    EXPECT_FALSE(allocator.IsValid(0));
    EXPECT_FALSE(allocator.IsValid(0x01000009u));
}

TEST(VersionedHandleAllocator, TheVersionWrapsWithinEightBits)
{
    VersionedHandleAllocator allocator;
    uint32_t handle = 0;
    for (int i = 0; i < 256; ++i)
    {
        handle = allocator.Allocate();
        allocator.Free(handle);
    }
    EXPECT_EQ(VersionedHandleAllocator::GetVersion(handle), 0u); // the 256th use of index 1
    EXPECT_EQ(allocator.Allocate(), 0x01000001u);
}

TEST(VersionedHandleAllocator, FreeAllKillsEveryHandleAndReusesTheHighestIndexFirst)
{
    VersionedHandleAllocator allocator;
    uint32_t handles[4];
    for (uint32_t& handle : handles)
        handle = allocator.Allocate();
    allocator.Free(handles[1]);
    allocator.FreeAll();
    for (uint32_t handle : handles)
        EXPECT_FALSE(allocator.IsValid(handle));
    EXPECT_EQ(VersionedHandleAllocator::GetIndex(allocator.Allocate()), 4u);
    EXPECT_EQ(VersionedHandleAllocator::GetIndex(allocator.Allocate()), 3u);
    EXPECT_EQ(VersionedHandleAllocator::GetIndex(allocator.Allocate()), 1u);
    EXPECT_EQ(VersionedHandleAllocator::GetIndex(allocator.Allocate()), 2u);
    EXPECT_EQ(VersionedHandleAllocator::GetIndex(allocator.Allocate()), 5u);

    allocator.Clear();
    EXPECT_EQ(allocator.GetEntryCount(), 0u);
    EXPECT_EQ(allocator.Allocate(), 0x01000001u); // starts over instead of reading past the end
}

TEST(SlotAllocator, TakingAndGivingBackSlotsResetsTheirBitsAndElements)
{
    SlotAllocator allocator;
    CountedSlotBitArray alive(allocator, true);
    SlotBitArray dirty(allocator, false);
    int32_t* values = nullptr;
    const int32_t newValue = 7;
    const int32_t releasedValue = -1;
    allocator.AddElementArray(sizeof(int32_t), reinterpret_cast<void**>(&values), &newValue, &releasedValue);

    EXPECT_EQ(allocator.Allocate(), 0u);
    EXPECT_EQ(allocator.Allocate(), 1u);
    EXPECT_EQ(allocator.Allocate(), 2u);
    EXPECT_EQ(allocator.GetCapacity(), 4u);
    EXPECT_EQ(alive.GetSetBitCount(), 3u);
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        EXPECT_TRUE(alive.Test(slot));
        EXPECT_FALSE(dirty.Test(slot));
        EXPECT_EQ(values[slot], 7);
    }

    allocator.Free(1);
    EXPECT_FALSE(alive.Test(1));
    EXPECT_EQ(alive.GetSetBitCount(), 2u);
    EXPECT_EQ(values[1], -1);
    EXPECT_EQ(allocator.Allocate(), 1u);
    EXPECT_EQ(values[1], 7);
    EXPECT_EQ(alive.GetSetBitCount(), 3u);

    // Growing past 32 slots adds a word to every bit array and keeps what was there.
    for (uint32_t slot = 3; slot < 40; ++slot)
        EXPECT_EQ(allocator.Allocate(), slot);
    EXPECT_EQ(allocator.GetCapacity(), 64u);
    EXPECT_EQ(alive.GetSetBitCount(), 40u);
    EXPECT_TRUE(alive.Test(0) && alive.Test(39));
    EXPECT_FALSE(alive.Test(40));
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(values[39], 7);
    allocator.RemoveElementArray(reinterpret_cast<void**>(&values));
    EXPECT_EQ(values, nullptr);

    uint32_t invalid[3] = {1, 2, 3};
    SlotAllocator::FillInvalid(invalid, 2);
    EXPECT_EQ(invalid[0], 0xFFFFFFFFu);
    EXPECT_EQ(invalid[1], 0xFFFFFFFFu);
    EXPECT_EQ(invalid[2], 3u);
}

TEST(CollisionVoxelCache, NearbyPointsMovingTheSameWayShareAnEntry)
{
    CollisionVoxelCache cache;
    const float kVoxel = 0.5f;
    const Vector3f right(1, 0, 0);
    cache.Store(Vector3f(1.1f, 0.1f, 0.1f), right, Vector3f(1, 2, 3), Vector3f(4, 5, 6), 11, 12, kVoxel);

    struct Case
    {
        Vector3f position;
        Vector3f direction;
        bool found;
    };
    const Case cases[] = {
        {Vector3f(1.2f, 0.3f, 0.2f), right, true},               // same cell (2, 0, 0), same face
        {Vector3f(1.2f, 0.3f, 0.2f), Vector3f(-1, 0, 0), false}, // opposite direction: other face
        {Vector3f(1.1f, 1.9f, 0.1f), right, true},               // cells are four voxels tall
        {Vector3f(1.1f, 2.1f, 0.1f), right, false},
        {Vector3f(0.9f, 0.1f, 0.1f), right, false}, // cell 1 along x
    };
    for (const Case& c : cases)
    {
        Vector3f a(0, 0, 0);
        Vector3f b(0, 0, 0);
        int intA = 0;
        int intB = 0;
        EXPECT_EQ(cache.Find(c.position, c.direction, a, b, intA, intB, kVoxel), c.found)
            << c.position.x << "," << c.position.y << "," << c.position.z;
        if (c.found)
        {
            EXPECT_EQ(a.y, 2.0f);
            EXPECT_EQ(b.z, 6.0f);
            EXPECT_EQ(intA, 11);
            EXPECT_EQ(intB, 12);
        }
    }
    // Storing into the same cell and face overwrites.
    cache.Store(Vector3f(1.2f, 0.3f, 0.2f), right, Vector3f(7, 8, 9), Vector3f(0, 0, 0), 21, 22, kVoxel);
    EXPECT_EQ(cache.GetElementCount(), 1u);
    Vector3f a, b;
    int intA, intB;
    ASSERT_TRUE(cache.Find(Vector3f(1.1f, 0.1f, 0.1f), right, a, b, intA, intB, kVoxel));
    EXPECT_EQ(a.x, 7.0f);
    EXPECT_EQ(intB, 22);
}

TEST(CollisionVoxelCache, DirectionPicksTheFaceOfItsLargestComponent)
{
    struct Case
    {
        Vector3f direction;
        int face;
    };
    const Case cases[] = {{Vector3f(2, 1, 1), 0},  {Vector3f(-2, 1, 1), 1}, {Vector3f(1, 3, 1), 2},
                          {Vector3f(1, -3, 1), 3}, {Vector3f(1, 1, 4), 4},  {Vector3f(0, 0, -1), 5},
                          {Vector3f(1, 1, 1), 0},  {Vector3f(0, 1, 1), 2}};
    for (const Case& c : cases)
        EXPECT_EQ(CollisionVoxelCache::ComputeFace(c.direction), c.face);
}

TEST(CollisionVoxelCache, GrowsToKeepLessThanHalfItsBucketsFullAndLosesNothing)
{
    CollisionVoxelCache cache;
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    const Vector3f up(0, 1, 0);
    for (int i = 0; i < 100; ++i)
        cache.Store(Vector3f(static_cast<float>(i) + 0.5f, 0.5f, 3.5f), up, Vector3f(0, 0, 0),
                    Vector3f(0, 0, 0), i, -i, 1.0f);
    EXPECT_EQ(cache.GetElementCount(), 100u);
    EXPECT_EQ(cache.GetBucketCount(), 256u);
    for (int i = 0; i < 100; ++i)
    {
        Vector3f a, b;
        int intA = -1, intB = 0;
        ASSERT_TRUE(
            cache.Find(Vector3f(static_cast<float>(i) + 0.25f, 0.5f, 3.5f), up, a, b, intA, intB, 1.0f));
        EXPECT_EQ(intA, i);
    }
}
