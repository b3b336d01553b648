#pragma once
// The particle collision cache: remembers the result of a world collision query per coarse cell of
// space (four times taller than wide) and per direction face, so nearby particles moving the same
// way reuse it. An open-addressing hash map that only grows; entries are never removed.
//
// Not thread-safe: it belongs to its particle system.
#include <cstdint>

#include "Runtime/core/math/Vector3.h"

class CollisionVoxelCache
{
public:
    enum : uint32_t
    {
        kMinimumBucketCount = 32
    };

    CollisionVoxelCache() noexcept;
    ~CollisionVoxelCache() noexcept;
    CollisionVoxelCache(const CollisionVoxelCache&) = delete;
    CollisionVoxelCache& operator=(const CollisionVoxelCache&) = delete;

    // Inserts or overwrites the entry of the position's cell and the direction's face. A key equal
    // to one of the two bucket markers cannot be stored.
    void Store(const Vector3f& position, const Vector3f& direction, const Vector3f& a, const Vector3f& b,
               int intA, int intB, float voxelSize) noexcept;
    bool Find(const Vector3f& position, const Vector3f& direction, Vector3f& a, Vector3f& b, int& intA,
              int& intB, float voxelSize) const noexcept;

    // hash(cell) XOR face.
    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float voxelSize) noexcept;
    static int ComputeFace(const Vector3f& direction) noexcept;

    uint32_t GetBucketCount() const noexcept { return m_BucketCount; }
    uint32_t GetElementCount() const noexcept { return m_ElementCount; }

private:
    struct Entry
    {
        uint64_t key; // 8 bytes
        Vector3f a;   // 12 bytes
        Vector3f b;   // 12 bytes
        int32_t intA; // 4 bytes
        int32_t intB; // 4 bytes
    };
    static_assert(sizeof(Entry) == 40, "key, two vectors and two ints");

    // The bucket holding the key, or the first free one on its probe path; -1 when neither.
    int64_t Probe(uint64_t key, bool forInsert) const noexcept;
    void Rehash(uint32_t bucketCount) noexcept;

    Entry* m_Buckets;
    uint32_t m_BucketCount; // a power of two, at least 32
    uint32_t m_ElementCount;
    uint32_t m_GrowThreshold; // half the bucket count
    uint64_t m_EmptyKey;
    uint64_t m_DeletedKey;
};
