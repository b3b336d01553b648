#include "Runtime/graphics/VertexWelding.h"

#include <cmath>
#include <cstring>

namespace
{
uint32_t FloatBitsForWelding(float value) noexcept
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

uint32_t WeldBucket(const Vector3f& position, uint32_t mask) noexcept
{
    const uint32_t x = FloatBitsForWelding(position.x);
    const uint32_t y = FloatBitsForWelding(position.y);
    const uint32_t z = FloatBitsForWelding(position.z);
    const uint32_t h = (x + 11u * y - 17u * z) & 0x7fffffffu;
    return (h ^ (h >> 12) ^ (h >> 22)) & mask;
}

bool SameWeldedSkin(const BoneInfluence4& a, const BoneInfluence4& b) noexcept
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a.weight[i] - b.weight[i]) <= 0.000001f) || a.boneIndex[i] != b.boneIndex[i])
            return false;
    return true;
}

bool WeldVerticesImpl(dynamic_array<Vector3f>& positions, dynamic_array<BoneInfluence4>* skin,
                      dynamic_array<uint16_t>& indices, dynamic_array<int32_t>& remap) noexcept
{
    const size_t count = positions.size();
    for (uint16_t index : indices)
        if (index >= count)
            return false;
    const bool hasSkin = skin != nullptr && !skin->empty() && skin->size() == count;
    remap.resize_uninitialized(count);
    size_t buckets = 1;
    while (buckets < count)
        buckets <<= 1;
    const uint32_t mask = uint32_t(buckets - 1);
    dynamic_array<int32_t> heads(kMemTempAlloc);
    heads.resize_initialized(buckets, -1);
    dynamic_array<int32_t> chain(kMemTempAlloc);
    chain.resize_uninitialized(count);

    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f vertex = positions[i];
        const uint32_t bucket = WeldBucket(vertex, mask);
        int32_t match = -1;
        for (int32_t f = heads[bucket]; f >= 0; f = chain[size_t(f)])
        {
            const Vector3f& other = positions[size_t(f)];
            if (other.x == vertex.x && other.y == vertex.y && other.z == vertex.z &&
                (!hasSkin || SameWeldedSkin((*skin)[size_t(f)], (*skin)[i])))
            {
                match = f;
                break;
            }
        }
        if (match >= 0)
        {
            remap[i] = match;
            continue;
        }
        remap[i] = int32_t(kept);
        positions[kept] = vertex;
        if (hasSkin)
            (*skin)[kept] = (*skin)[i];
        chain[kept] = heads[bucket];
        heads[bucket] = int32_t(kept);
        ++kept;
    }
    if (kept == count)
        return false;
    positions.resize_uninitialized(kept);
    if (hasSkin)
        skin->resize_uninitialized(kept);
    for (uint16_t& index : indices)
        index = uint16_t(remap[index]);
    return true;
}
} // namespace

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                  dynamic_array<int32_t>& remap) noexcept
{
    return WeldVerticesImpl(positions, nullptr, indices, remap);
}

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<BoneInfluence4>& skin,
                  dynamic_array<uint16_t>& indices, dynamic_array<int32_t>& remap) noexcept
{
    return WeldVerticesImpl(positions, &skin, indices, remap);
}
