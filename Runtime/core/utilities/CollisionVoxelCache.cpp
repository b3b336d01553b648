#include "Runtime/core/utilities/CollisionVoxelCache.h"

#include <cmath>
#include <cstring>

#include "Runtime/core/hash/CityHash.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
uint64_t HashCell(const int32_t cell[3]) noexcept
{
    return CityHash64(cell, 12);
}

uint64_t DeletedMarker() noexcept
{
    const int32_t zeroCell[3] = {0, 0, 0};
    return HashCell(zeroCell);
}
} // namespace

CollisionVoxelCache::CollisionVoxelCache() noexcept
    : m_Buckets(nullptr), m_BucketCount(0), m_ElementCount(0), m_GrowThreshold(0),
      m_DeletedKey(DeletedMarker())
{
    m_EmptyKey = ~m_DeletedKey;
    Rehash(kMinimumBucketCount);
}

CollisionVoxelCache::~CollisionVoxelCache() noexcept
{
    FreeWithLabel(m_Buckets, kMemSTL);
}

int CollisionVoxelCache::ComputeFace(const Vector3f& d) noexcept
{
    const float ax = std::fabs(d.x);
    const float ay = std::fabs(d.y);
    const float az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

uint64_t CollisionVoxelCache::ComputeKey(const Vector3f& p, const Vector3f& direction, float s) noexcept
{
    const int32_t cell[3] = {static_cast<int32_t>(std::floor(p.x / s)),
                             static_cast<int32_t>(std::floor(p.y / (4.0f * s))),
                             static_cast<int32_t>(std::floor(p.z / s))};
    return HashCell(cell) ^ static_cast<uint64_t>(ComputeFace(direction));
}

int64_t CollisionVoxelCache::Probe(uint64_t key, bool forInsert) const noexcept
{
    const uint32_t mask = m_BucketCount - 1;
    uint32_t position = static_cast<uint32_t>(key >> 32) & mask;
    int64_t firstFree = -1;
    for (uint32_t i = 1; i <= m_BucketCount; ++i)
    {
        const uint64_t bucketKey = m_Buckets[position].key;
        if (bucketKey == key)
            return position;
        if (bucketKey == m_EmptyKey)
            return forInsert ? (firstFree >= 0 ? firstFree : position) : -1;
        if (bucketKey == m_DeletedKey && firstFree < 0)
            firstFree = position;
        position = (position + i) & mask;
    }
    return forInsert ? firstFree : -1;
}

void CollisionVoxelCache::Rehash(uint32_t bucketCount) noexcept
{
    Entry* old = m_Buckets;
    const uint32_t oldCount = m_BucketCount;
    m_Buckets = static_cast<Entry*>(VEMRO_MALLOC_ALIGNED(kMemSTL, sizeof(Entry) * bucketCount, 16));
    m_BucketCount = bucketCount;
    m_GrowThreshold = bucketCount / 2;
    for (uint32_t i = 0; i < bucketCount; ++i)
        m_Buckets[i].key = m_EmptyKey;
    for (uint32_t i = 0; i < oldCount; ++i)
    {
        if (old[i].key == m_EmptyKey || old[i].key == m_DeletedKey)
            continue;
        m_Buckets[Probe(old[i].key, true)] = old[i];
    }
    if (old != nullptr)
        FreeWithLabel(old, kMemSTL);
}

void CollisionVoxelCache::Store(const Vector3f& position, const Vector3f& direction, const Vector3f& a,
                                const Vector3f& b, int intA, int intB, float voxelSize) noexcept
{
    const uint64_t key = ComputeKey(position, direction, voxelSize);
    if (key == m_EmptyKey || key == m_DeletedKey)
        return;
    int64_t bucket = Probe(key, false);
    if (bucket < 0)
    {
        uint32_t wanted = kMinimumBucketCount;
        while (wanted / 2 <= m_ElementCount + 1)
            wanted *= 2;
        if (wanted > m_BucketCount)
            Rehash(wanted);
        bucket = Probe(key, true);
        m_Buckets[bucket].key = key;
        ++m_ElementCount;
    }
    Entry& entry = m_Buckets[bucket];
    entry.a = a;
    entry.b = b;
    entry.intA = intA;
    entry.intB = intB;
}

bool CollisionVoxelCache::Find(const Vector3f& position, const Vector3f& direction, Vector3f& a, Vector3f& b,
                               int& intA, int& intB, float voxelSize) const noexcept
{
    const uint64_t key = ComputeKey(position, direction, voxelSize);
    if (key == m_EmptyKey || key == m_DeletedKey)
        return false;
    const int64_t bucket = Probe(key, false);
    if (bucket < 0)
        return false;
    const Entry& entry = m_Buckets[bucket];
    a = entry.a;
    b = entry.b;
    intA = entry.intA;
    intB = entry.intB;
    return true;
}
