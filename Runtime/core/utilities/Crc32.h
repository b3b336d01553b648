#pragma once
// CRC-32 as zlib computes it: reflected polynomial 0xEDB88320, start value 0xFFFFFFFF, final complement.
// Pure functions; any thread.
#include <cstddef>
#include <cstdint>

inline uint32_t Crc32Begin() noexcept
{
    return 0xFFFFFFFFu;
}

// Folds length bytes into a running checksum; a buffer may be fed in any number of pieces.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length) noexcept;

inline uint32_t Crc32End(uint32_t crc) noexcept
{
    return ~crc;
}
