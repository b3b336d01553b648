#pragma once
// The integer hash of the engine maps keyed by instance identifier or class ID. Identifiers come in
// runs (even numbers, neighbouring class IDs), so the rounds spread low and high bits alike.
#include <cstddef>
#include <cstdint>

inline uint32_t HashInteger32(uint32_t k) noexcept
{
    k = (k + 0x7ed55d16u) + (k << 12);
    k = (k ^ 0xc761c23cu) ^ (k >> 19);
    k = (k + 0x165667b1u) + (k << 5);
    k = (k + 0xd3a2646cu) ^ (k << 9);
    k = (k + 0xfd7046c5u) + (k << 3);
    k = (k ^ 0xb55a4f09u) ^ (k >> 16);
    return k;
}

struct HashInteger32Functor
{
    size_t operator()(int32_t key) const noexcept { return HashInteger32(uint32_t(key)); }
};
