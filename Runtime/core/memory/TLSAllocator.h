#pragma once
// Routes TempAlloc to the calling thread's stack allocator ("ALLOC_TEMP_THREAD"). Each engine
// thread binds its own StackAllocator at start; a thread without one gets null from every request,
// which the memory manager turns into a TempOverflow request.
//
// Only one instance may exist: the thread binding is process-wide.
//
// Thread rules: any thread; each thread only reaches its own stack. The table of bound stacks
// (read for the counters) is guarded by a mutex.
#include <cstddef>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/StackAllocator.h"
#include "Runtime/core/threads/Mutex.h"

// The calling thread's stack allocator; it belongs to the one TLS allocator of the process.
extern thread_local constinit StackAllocator* t_ThreadStackAllocator;

class TLSAllocator final : public BaseAllocator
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
    bool CheckIntegrity() noexcept override;
    size_t GetAllocatedMemorySize() const noexcept override;
    size_t GetReservedMemorySize() const noexcept override;
    size_t GetBookKeepingMemorySize() const noexcept override;
    // Binds a StackAllocator (made with label Manager) to the calling thread.
    void ThreadInitialize(BaseAllocator* stackAllocator) noexcept override;
    // Unbinds, destroys and frees (label Manager) the calling thread's stack allocator.
    void ThreadCleanup() noexcept override;
    void FrameMaintenance(bool cleanup) noexcept override;

    // The calling thread's stack allocator, or null.
    StackAllocator* GetCurrentAllocator() noexcept { return t_ThreadStackAllocator; }

    // The memory manager's short paths: Allocate and TryDeallocate without the virtual calls.
    void* AllocateOnThisThread(size_t size, int align) noexcept
    {
        StackAllocator* stack = t_ThreadStackAllocator;
        return stack != nullptr ? stack->Allocate(size, align) : nullptr;
    }
    bool DeallocateOnThisThread(void* p) noexcept
    {
        StackAllocator* stack = t_ThreadStackAllocator;
        if (stack == nullptr)
            return false;
        stack->TryDeallocate(p);
        return true;
    }

    enum
    {
        kMaxThreads = 128,
    };

private:
    template <class F>
    size_t SumOverStacks(F f) const noexcept;

    StackAllocator* m_ThreadStacks[kMaxThreads];
    mutable Mutex m_StacksMutex;
};
