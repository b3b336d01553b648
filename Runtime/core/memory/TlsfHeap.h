#pragma once
// A two-level segregated-fit heap over one caller-given memory area: constant-time allocate and
// free with bounded fragmentation. The control data sits at the start of the area; every block
// payload is 16-byte aligned. The heap takes no lock: its owner serialises access.
#include <cstddef>
#include <cstdint>

namespace tlsf
{
struct Control;
using Heap = Control*;

// Smallest area CreateHeap accepts: the control data plus room for one small block.
size_t MinimumAreaSize() noexcept;
// Largest block payload a heap can hold.
size_t MaximumBlockSize() noexcept;

// Null when the area is too small or too large.
Heap CreateHeap(void* area, size_t bytes) noexcept;
void DestroyHeap(Heap heap) noexcept;

// Null when no free block can hold the request. alignment is a power of two. (TlsfHeapCore.h.)
inline void* Allocate(Heap heap, size_t size, size_t alignment) noexcept;
// Grows or shrinks the block without moving it; false (the block untouched) when it cannot.
bool ReallocateInPlace(Heap heap, void* p, size_t size) noexcept;
inline void Free(Heap heap, void* p) noexcept; // TlsfHeapCore.h
// Usable bytes of a live block (at least the requested size, a multiple of 16): the word before the
// payload holds the size and two flag bits.
inline size_t BlockSize(const void* p) noexcept
{
    if (p == nullptr)
        return 0;
    size_t sizeAndFlags;
    __builtin_memcpy(&sizeAndFlags, static_cast<const char*>(p) - sizeof(size_t), sizeof(size_t));
    return sizeAndFlags & ~size_t(3);
}

// Walks the free lists and the physical block chain; false at the first inconsistency.
bool CheckHeap(Heap heap) noexcept;
using Walker = void (*)(void* p, size_t size, bool used, void* user);
void WalkHeap(Heap heap, Walker walker, void* user) noexcept;
} // namespace tlsf

#include "Runtime/core/memory/TlsfHeapCore.h"
