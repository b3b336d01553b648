#include "Runtime/core/hash/Hash128ToString.h"

#include <cstring>

core::string Hash128ToString(const Hash128& hash) noexcept
{
    static const char kHexDigits[] = "0123456789abcdef";
    unsigned char bytes[sizeof(Hash128)];
    std::memcpy(bytes, &hash, sizeof(bytes));
    char chars[2 * sizeof(Hash128)];
    for (size_t i = 0; i < sizeof(bytes); ++i)
    {
        chars[2 * i] = kHexDigits[bytes[i] >> 4];
        chars[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
    }
    return core::string(chars, sizeof(chars));
}

core::string Hash128FromIntsToString(uint32_t u32_0, uint32_t u32_1, uint32_t u32_2, uint32_t u32_3) noexcept
{
    const uint32_t words[4] = {u32_0, u32_1, u32_2, u32_3};
    Hash128 hash;
    static_assert(sizeof(words) == sizeof(hash));
    std::memcpy(&hash, words, sizeof(hash));
    return Hash128ToString(hash);
}
