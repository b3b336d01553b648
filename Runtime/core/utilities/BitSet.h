#pragma once
// Fixed-size bit sets held by the caller as arrays of 32-bit words: bit i lives in word i / 32.
// Pure functions; any thread.
#include <cstddef>
#include <cstdint>

inline size_t BitSetWordCount(size_t bits) noexcept
{
    return (bits + 31) / 32;
}

inline void BitSetClear(uint32_t* words, size_t bits) noexcept
{
    const size_t count = BitSetWordCount(bits);
    for (size_t i = 0; i < count; ++i)
        words[i] = 0;
}

inline void BitSetCopy(const uint32_t* source, size_t bits, uint32_t* destination) noexcept
{
    const size_t count = BitSetWordCount(bits);
    for (size_t i = 0; i < count; ++i)
        destination[i] = source[i];
}

// Takes every bit that is set in source out of destination.
inline void BitSetRemove(const uint32_t* source, size_t bits, uint32_t* destination) noexcept
{
    const size_t count = BitSetWordCount(bits);
    for (size_t i = 0; i < count; ++i)
        destination[i] &= ~source[i];
}
