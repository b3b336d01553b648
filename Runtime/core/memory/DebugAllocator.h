#pragma once
// The page-guarded debug allocator ("ALLOC_DEBUG"): every block gets its own mapping that ends in
// a guard page, with the block placed so that it ends right before the guard. Guard mode 2 makes
// the guard page inaccessible, mode 1 read-only, mode 0 leaves it.
//
// Thread rules: any thread. The next-address hint is advanced atomically; the counters and the
// set of live blocks are guarded by a mutex.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/PointerSet.h"
#include "Runtime/core/threads/Mutex.h"

class DebugAllocator : public BaseAllocator
{
public:
    explicit DebugAllocator(const char* name, int guardMode = 2) noexcept;
    ~DebugAllocator() noexcept override;

    void* Allocate(size_t size, int align) noexcept override;
    void* Reallocate(void* p, size_t size, int align) noexcept override;
    void Deallocate(void* p) noexcept override;
    bool Contains(const void* p) noexcept override;
    size_t GetPtrSize(const void* p) noexcept override;

    int GetGuardMode() const noexcept { return m_GuardMode; }

    enum : uint32_t
    {
        kMagic = 0xd09f00d,
    };

    struct Header
    {
        uint64_t size;   // 8 bytes
        uint16_t offset; // 2 bytes: user pointer - mapping start
        uint16_t slack;  // 2 bytes: mapping length - size
        uint32_t magic;  // 4 bytes
    };
    static_assert(sizeof(Header) == 16, "the debug block header is 16 bytes");

private:
    size_t m_PageSize;
    size_t m_Granularity;
    int m_GuardMode;
    std::atomic<uintptr_t> m_NextAddress;
    // Live user pointers: Contains must not read memory that may have been unmapped.
    PointerSet m_Blocks;
    Mutex m_Mutex;
};
