#pragma once
// Routes TempAlloc to the calling thread's stack allocator ("ALLOC_TEMP_THREAD").
//
// Interim form: per-thread stack allocators do not exist yet, so no thread has one. Every request
// therefore answers "no stack allocator" (null, not owned, not available) and the memory manager
// serves TempAlloc as TempOverflow. The thread-bound stacks replace the inside of this class without
// changing its interface.
#include "Runtime/core/memory/BaseAllocator.h"

class TLSAllocator : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name) noexcept;
    ~TLSAllocator() noexcept override;

    void* Allocate(size_t size, int align) noexcept override;
    void* Reallocate(void* p, size_t size, int align) noexcept override;
    void Deallocate(void* p) noexcept override;
    bool TryDeallocate(void* p) noexcept override;
    bool Contains(const void* p) noexcept override;
    size_t GetPtrSize(const void* p) noexcept override;
    // Whether the calling thread has a stack allocator.
    bool IsAvailable() noexcept override;
};
