#pragma once
// A block taken straight from the platform heap with its size in an 8-byte header before the user
// pointer. The platform block is size + alignment + 7 bytes; when the user pointer needs a gap
// before the header, the gap is filled with 0xAA, its length sits in the 4 bytes just before the
// header and bit 0 of the header is set.
//
// The common operations are inline: the default allocator makes one of these per request.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/core/memory/LowLevelAllocator.h"

namespace DirectBlock
{
constexpr uint8_t kGapFill = 0xAA;
constexpr size_t kHeaderSize = 8;

// Platform bytes a block of this size takes.
inline size_t PlatformSize(size_t size, size_t alignment) noexcept
{
    return size + alignment + 7;
}

inline uint64_t* Header(const void* p) noexcept
{
    return reinterpret_cast<uint64_t*>(const_cast<char*>(static_cast<const char*>(p)) - kHeaderSize);
}

inline size_t Size(const void* p) noexcept
{
    return p != nullptr ? size_t(*Header(p) >> 1) : 0;
}

inline size_t GapOf(const void* p) noexcept
{
    if ((*Header(p) & 1) == 0)
        return 0;
    int32_t gap;
    memcpy(&gap, reinterpret_cast<char*>(Header(p)) - 4, 4);
    return size_t(gap);
}

inline char* PlatformBlock(const void* p) noexcept
{
    return reinterpret_cast<char*>(Header(p)) - GapOf(p);
}

// Places the header and the gap inside a platform block; returns the user pointer.
inline char* Place(char* platform, size_t size, size_t alignment) noexcept
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(platform);
    char* user = reinterpret_cast<char*>((start + kHeaderSize + alignment - 1) & ~uintptr_t(alignment - 1));
    const size_t gap = size_t(user - kHeaderSize - platform);
    uint64_t header = uint64_t(size) << 1;
    if (gap != 0)
    {
        // A 16-byte aligned platform block and a 16-byte alignment leave 8 bytes: the usual case.
        if (gap == 8)
        {
            const uint64_t fill = 0x0101010101010101ull * kGapFill;
            memcpy(platform, &fill, 8);
        }
        else
            memset(platform, kGapFill, gap);
        const int32_t length = int32_t(gap);
        memcpy(user - kHeaderSize - 4, &length, 4);
        header |= 1;
    }
    *Header(user) = header;
    return user;
}

inline bool Fits(size_t size, size_t alignment) noexcept
{
    // The header keeps size << 1; the platform size must not wrap.
    return size < (size_t(1) << 62) && alignment < (size_t(1) << 31);
}

// Null when the platform heap has nothing, or the size cannot be expressed.
inline void* Allocate(size_t size, size_t alignment) noexcept
{
    if (!Fits(size, alignment))
        return nullptr;
    char* platform = static_cast<char*>(LowLevelAllocator::Malloc(PlatformSize(size, alignment)));
    return platform != nullptr ? Place(platform, size, alignment) : nullptr;
}

// Null (the old block as it was) when the platform heap has nothing. p is not null.
void* Reallocate(void* p, size_t size, size_t alignment) noexcept;

inline void Free(void* p) noexcept
{
    if (p != nullptr)
        LowLevelAllocator::Free(PlatformBlock(p));
}
} // namespace DirectBlock
