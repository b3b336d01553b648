#pragma once
// A 128-bit content hash, the value that SpookyHash::Hash128 produces.
#include <cstdint>

struct Hash128
{
    // u64[0] is the word SpookyHash returns as its first hash, u64[1] the second. Serialized data and
    // the text form see the sixteen bytes in memory order.
    uint64_t u64[2] = {0, 0}; // 16 bytes

    constexpr Hash128() noexcept = default;
    constexpr Hash128(uint64_t first, uint64_t second) noexcept : u64{first, second} {}

    friend constexpr bool operator==(const Hash128& a, const Hash128& b) noexcept = default;
};

static_assert(sizeof(Hash128) == 16, "Hash128 is serialized as exactly sixteen bytes");
static_assert(alignof(Hash128) == 8);
