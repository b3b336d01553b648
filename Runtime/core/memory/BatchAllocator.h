#pragma once
// A plan of sub-allocations made as one labelled allocation: reserve the sub-blocks, then commit once.
// A sub-block may be placed through a pointer field inside an earlier sub-block, so that a root structure
// can point at its own arrays. The plan lives on the caller's stack; the block is freed with the
// label it was committed under.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/MemLabels.h"

class BatchAllocator
{
public:
    enum
    {
        kMaxEntries = 32,
    };

    BatchAllocator() noexcept = default;
    BatchAllocator(const BatchAllocator&) = delete;
    BatchAllocator& operator=(const BatchAllocator&) = delete;

    // Reserves count elements. Without a parent (-1) dstPtr is the address of the pointer to fill;
    // with a parent it is the byte offset of the pointer field inside the parent's sub-block. Returns
    // the entry index (the parent of later entries), or -1 when the plan is full.
    int Reserve(void* dstPtr, int parent, size_t elementSize, size_t count, size_t alignment) noexcept;
    // Sub-blocks placed by address: Reserve(&ptr, count) is the common form.
    template <class T>
    int Reserve(T*& dst, size_t count = 1, size_t alignment = alignof(T)) noexcept
    {
        return Reserve(static_cast<void*>(&dst), -1, sizeof(T), count, alignment);
    }
    void AlignTotalTo64() noexcept;
    // One allocation of the total; every destination is filled. Null (nothing filled) on failure.
    void* Commit(MemLabelIdentifier label) noexcept;

    size_t GetTotalSize() const noexcept { return m_TotalSize; }
    size_t GetAlignment() const noexcept { return m_BlockAlignment; }

private:
    struct Entry
    {
        int32_t parent; // 4 bytes; -1 = none (+4 padding)
        size_t offset;  // 8 bytes
        size_t size;    // 8 bytes
        void* dst;      // 8 bytes: a pointer's address, or a byte offset inside the parent
    };
    static_assert(sizeof(Entry) == 32, "a plan entry is a parent, an offset, a size and a destination");

    size_t m_TotalSize = 0;
    int m_NumEntries = 0;
    size_t m_BlockAlignment = 4;
    Entry m_Entries[kMaxEntries];
};
