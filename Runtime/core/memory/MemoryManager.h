#pragma once
// The one memory manager of the process: routes every labelled allocation, reallocation and free
// to the allocator serving the label, and reports exhausted memory.
//
// Thread rules: Allocate, Reallocate, Deallocate, the lookups and ThreadInitialize/ThreadCleanup/
// ThreadFrameMaintenance may be called from any thread. The allocators are created by the main
// thread's first ThreadInitialize and torn down by the main thread's ThreadCleanup, while no other
// engine thread runs; routing reads the tables without locks. FrameMaintenance is main-thread only.
// Custom labels may be added and removed from any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/DynamicHeapAllocator.h"
#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/core/threads/Mutex.h"

class BaseAllocator;

class MemoryManager
{
public:
    enum
    {
        kMaxAllocators = 16,
        kMainThreadTempAllocatorSize = 1024 * 1024,
    };

    MemoryManager() noexcept;
    // Never runs for the process's manager: it lives in the static reserve for the whole run, so
    // frees from static destructors still find it.
    ~MemoryManager() noexcept;

    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;
    MemoryManager(MemoryManager&&) = delete;
    MemoryManager& operator=(MemoryManager&&) = delete;

    void* Allocate(size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options,
                   const char* file, int line) noexcept;
    void* Reallocate(void* ptr, size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options,
                     const char* file, int line) noexcept;
    // Allocate with the options word fixed (0, or "may fail"): the entry points' short way in.
    void* AllocateOrReport(size_t size, size_t alignment, MemLabelIdentifier label, const char* file,
                           int line) noexcept;
    void* AllocateMayFail(size_t size, size_t alignment, MemLabelIdentifier label, const char* file,
                          int line) noexcept;
    void Deallocate(void* ptr, MemLabelIdentifier label) noexcept;

    // A custom label's allocator (null while its slot is free); in debug mode the debug allocator;
    // else the label table's allocator. Null for ids outside all label ranges.
    BaseAllocator* GetAllocatorForLabel(MemLabelIdentifier label) noexcept;
    // The label that data owned by an object of this label is allocated under when it may be
    // released on another thread (TempAlloc gives TempJobAlloc); the label itself otherwise.
    MemLabelIdentifier GetSharedLabel(MemLabelIdentifier label) const noexcept;
    // The allocator that owns the pointer, or null.
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr) noexcept;

    void ThreadInitialize(size_t tempAllocatorSize = kMainThreadTempAllocatorSize) noexcept;
    void ThreadCleanup() noexcept;
    void FrameMaintenance(bool cleanup) noexcept;
    void ThreadFrameMaintenance() noexcept;

    // Prints and logs the out-of-memory report; the process goes on.
    void OutOfMemoryError(size_t size, size_t alignment, MemLabelIdentifier label, int line,
                          const char* file) noexcept;

    // A zeroed platform allocation of count * size bytes; null (with an error) when the product
    // does not fit 64 bits. Free it with the platform's free.
    static void* LowLevelCalloc(size_t count, size_t size) noexcept;

    // Binds an allocator to the first free custom label and returns the label, or -1 (with an
    // error) when all custom labels are taken. The allocator must outlive its binding.
    MemLabelIdentifier AddCustomAllocator(BaseAllocator* allocator) noexcept;
    // Frees the custom label again; its allocator is no longer asked for anything.
    void RemoveCustomAllocator(MemLabelIdentifier label) noexcept;

    bool IsActive() const noexcept { return m_IsActive.load(std::memory_order_acquire); }
    bool IsDebugMode() const noexcept { return m_IsDebugMode; }
    // Guard-page mode the debug allocator is created with (0, 1 or 2).
    int GetDebugAllocatorGuardMode() const noexcept { return m_DebugAllocatorGuardMode; }
    int GetNumAllocators() const noexcept { return m_NumAllocators; }
    BaseAllocator* GetAllocator(int index) const noexcept;
    BaseAllocator* GetFallbackAllocator() const noexcept;

private:
    struct LabelInfo
    {
        BaseAllocator* alloc;           // 8 bytes
        MemLabelIdentifier sharedLabel; // 4 bytes; 0 = none (+4 padding)
    };
    static_assert(sizeof(LabelInfo) == 16, "label table entries are an allocator and a shared label");

    void* AllocateCommon(size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options,
                         const char* file, int line) noexcept;
    [[gnu::noinline]] void* AllocateUncommon(size_t size, size_t alignment, MemLabelIdentifier label,
                                             uint32_t options, const char* file, int line) noexcept;
    [[gnu::noinline]] void* AllocationFailed(size_t size, size_t alignment, MemLabelIdentifier label,
                                             uint32_t options, const char* file, int line) noexcept;
    [[gnu::noinline]] void DeallocateUncommon(void* ptr, MemLabelIdentifier label) noexcept;
    void InitializeAllocators() noexcept;
    void InitializeDebugAllocator() noexcept;
    void InitializeDefaultAllocators() noexcept;
    void AddAllocator(BaseAllocator* allocator) noexcept;
    void FreeFallback(void* ptr) noexcept;
    BaseAllocator* CreateStackAllocatorForThread(size_t blockSize, MemLabelIdentifier fallbackLabel) noexcept;

    // The fall-back heap lives inside the manager: constructing the manager needs no heap.
    DynamicHeapAllocator m_FallbackAllocator;
    BaseAllocator* m_TLSAllocator; // null before the allocators exist and after the tear-down
    BaseAllocator* m_Allocators[kMaxAllocators];
    int m_NumAllocators;
    LabelInfo m_LabelInfo[kMemLabelCount];
    // The allocator a label's requests go to on the short paths; null where they take the long way
    // (before set-up, after the tear-down, TempLabels, and in debug mode all but TempAlloc).
    BaseAllocator* m_FastAllocators[kMemLabelCount];

    // A free slot holds the index of the next free slot (kMemCustomLabelSlots ends the chain); a
    // used slot holds the allocator's address, which is never that small.
    std::atomic<uintptr_t> m_CustomAllocators[kMemCustomLabelSlots];
    uint32_t m_NextFreeCustomAllocatorIndex;
    Mutex m_CustomAllocatorMutex;

    bool m_AllocatorsCreated;
    std::atomic<bool> m_IsActive;
    bool m_IsDebugMode;
    int m_DebugAllocatorGuardMode;
};

// The process's manager, constructed in the static reserve on first use.
MemoryManager& GetMemoryManager() noexcept;
