#pragma once
// The interface every allocator of the memory manager implements. Allocator objects are
// placement-constructed in the manager's static reserve and live as long as the manager routes to
// them, so they are identity objects: never copied or moved.
//
// Thread rules: every operation may be called from any thread; each allocator guards its own state.
// The counters are read without a lock (reports, statistics) and are therefore atomic.
#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name) noexcept;
    virtual ~BaseAllocator() noexcept;

    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;
    BaseAllocator(BaseAllocator&&) = delete;
    BaseAllocator& operator=(BaseAllocator&&) = delete;

    // The virtual operations keep the order of the allocator operations table; the two slots that
    // no allocator gives an effect to are left out.
    virtual void* Allocate(size_t size, int align) noexcept = 0;
    // Null when no block can be had; the old block then stays as it was.
    virtual void* Reallocate(void* p, size_t size, int align) noexcept = 0;
    virtual void Deallocate(void* p) noexcept = 0;
    // Frees the block when this allocator owns it; false (nothing done) otherwise.
    virtual bool TryDeallocate(void* p) noexcept;
    virtual bool Contains(const void* p) noexcept = 0;
    virtual size_t GetPtrSize(const void* p) noexcept = 0;
    virtual bool IsAvailable() noexcept { return true; }
    virtual bool CheckIntegrity() noexcept { return true; }
    virtual size_t GetAllocatedMemorySize() const noexcept
    {
        return m_TotalAllocatedBytes.load(std::memory_order_relaxed);
    }
    virtual size_t GetReservedMemorySize() const noexcept
    {
        return m_TotalReservedBytes.load(std::memory_order_relaxed);
    }
    virtual size_t GetPeakAllocatedMemorySize() const noexcept
    {
        return m_PeakAllocatedBytes.load(std::memory_order_relaxed);
    }
    virtual size_t GetBookKeepingMemorySize() const noexcept
    {
        return m_BookKeepingMemoryUsage.load(std::memory_order_relaxed);
    }
    virtual int GetNumberOfAllocations() const noexcept
    {
        return m_NumAllocations.load(std::memory_order_relaxed);
    }
    // Binds a per-thread stack allocator to the calling thread (only the TLS allocator cares).
    virtual void ThreadInitialize(BaseAllocator* stackAllocator) noexcept {}
    virtual void ThreadCleanup() noexcept {}
    virtual void FrameMaintenance(bool cleanup) noexcept {}

    const char* GetName() const noexcept { return m_Name; }
    int GetAllocatorIdentifier() const noexcept { return m_AllocatorIdentifier; }

protected:
    // Counter updates for one block; callers that lock do so around these.
    void RegisterAllocationData(size_t requestedSize, size_t overhead) noexcept;
    void RegisterDeallocationData(size_t requestedSize, size_t overhead) noexcept;
    // Raises the peak to used when used is higher.
    void UpdatePeak(uint64_t used) noexcept;

    const char* m_Name;                             // 8 bytes
    int32_t m_AllocatorIdentifier;                  // 4 bytes
    std::atomic<int32_t> m_NumAllocations;          // 4 bytes
    std::atomic<uint64_t> m_TotalAllocatedBytes;    // 8 bytes: used
    std::atomic<uint64_t> m_TotalReservedBytes;     // 8 bytes: reserved
    std::atomic<uint64_t> m_PeakAllocatedBytes;     // 8 bytes: peak of used
    std::atomic<uint64_t> m_BookKeepingMemoryUsage; // 8 bytes: headers and tables
};

static_assert(sizeof(std::atomic<uint64_t>) == 8 && std::atomic<uint64_t>::is_always_lock_free,
              "allocator counters are plain 64-bit words");
static_assert(sizeof(BaseAllocator) == 56,
              "BaseAllocator is a table pointer, name, id, count and four counters");
