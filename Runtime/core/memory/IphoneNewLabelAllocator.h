#pragma once
// The system-heap allocator behind plain operator new and delete ("IOS new_delete"). Blocks come
// straight from malloc / posix_memalign; their addresses are kept in a set, so that ownership is
// answered without asking the platform heap about pointers it never served.
//
// Thread rules: any thread; the address set is guarded by a mutex. It keeps no counters.
#include <cstddef>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/PointerSet.h"
#include "Runtime/core/threads/Mutex.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name) noexcept;
    ~IphoneNewLabelAllocator() noexcept override;

    void* Allocate(size_t size, int align) noexcept override;
    void* Reallocate(void* p, size_t size, int align) noexcept override;
    void Deallocate(void* p) noexcept override;
    bool Contains(const void* p) noexcept override;
    size_t GetPtrSize(const void* p) noexcept override;

private:
    PointerSet m_Blocks;
    Mutex m_Mutex;
};
