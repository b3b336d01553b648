#pragma once
// The heap allocator the memory manager falls back to ("ALLOC_FALLBACK"), also used under other
// names.
//
// This is the interim platform-heap form: every block comes straight from malloc (posix_memalign
// above 16-byte alignment) and is recorded in an open-addressing address set, so that Contains
// answers exactly for the blocks this allocator served and never touches memory it does not own.
// The pooled heap replaces the inside of this class without changing its interface.
//
// Thread rules: any thread. Every operation holds the mutex, since all of them share the address
// set (the locking flag is kept for the pooled form).
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/threads/Mutex.h"

class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(uint32_t poolIncrementSize, size_t splitLimit, bool useLocking,
                         const char* name) noexcept;
    ~DynamicHeapAllocator() noexcept override;

    void* Allocate(size_t size, int align) noexcept override;
    void* Reallocate(void* p, size_t size, int align) noexcept override;
    void Deallocate(void* p) noexcept override;
    bool TryDeallocate(void* p) noexcept override;
    bool Contains(const void* p) noexcept override;
    size_t GetPtrSize(const void* p) noexcept override;
    bool CheckIntegrity() noexcept override;

private:
    struct Block
    {
        const void* ptr; // 8 bytes; null = empty, kTombstone = removed
        size_t size;     // 8 bytes: the requested size
    };
    static_assert(sizeof(Block) == 16, "address set entries are a pointer and a size");

    Block* Find(const void* p) noexcept;
    // Makes room for one more entry, so that a following Insert cannot fail.
    bool EnsureRoom() noexcept;
    void Insert(const void* p, size_t size) noexcept;
    void Erase(Block* block) noexcept;
    bool Rehash(size_t capacity) noexcept;

    Block* m_Blocks;     // the address set; its memory comes from the platform heap
    size_t m_Capacity;   // a power of two, or 0 before the first block
    size_t m_Live;       // recorded blocks
    size_t m_Tombstones; // removed entries still in probe chains
    Mutex m_Mutex;
};
