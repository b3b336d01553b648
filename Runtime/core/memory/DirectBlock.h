#pragma once
// A block taken straight from the platform heap with its size in an 8-byte header before the user
// pointer. The platform block is size + alignment + 7 bytes; when the user pointer needs a gap
// before the header, the gap is filled with 0xAA, its length sits in the 4 bytes just before the
// header and bit 0 of the header is set.
#include <cstddef>
#include <cstdint>

namespace DirectBlock
{
constexpr uint8_t kGapFill = 0xAA;

// Null when the platform heap has nothing, or the size cannot be expressed.
void* Allocate(size_t size, size_t alignment) noexcept;
// Null (the old block as it was) when the platform heap has nothing. p is not null.
void* Reallocate(void* p, size_t size, size_t alignment) noexcept;
void Free(void* p) noexcept;
size_t Size(const void* p) noexcept;
// Platform bytes a block of this size takes.
inline size_t PlatformSize(size_t size, size_t alignment) noexcept
{
    return size + alignment + 7;
}
} // namespace DirectBlock
