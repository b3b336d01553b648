#pragma once
// The system-heap allocator behind plain operator new and delete ("IOS new_delete"). Blocks come
// straight from malloc / posix_memalign; their addresses are kept in an address record, so that
// ownership is answered without asking the platform heap about pointers it never served.
//
// Thread rules: any thread; no lock on the common paths (see AddressRecord.h). It keeps no counters.
#include <cstddef>

#include "Runtime/core/memory/AddressRecord.h"
#include "Runtime/core/memory/BaseAllocator.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name) noexcept;
    ~IphoneNewLabelAllocator() noexcept override;

    void* Allocate(size_t size, int align) noexcept override;
    void* Reallocate(void* p, size_t size, int align) noexcept override;
    void Deallocate(void* p) noexcept override;
    // The ownership question and the free in one look at the record.
    bool TryDeallocate(void* p) noexcept override;
    bool Contains(const void* p) noexcept override;
    size_t GetPtrSize(const void* p) noexcept override;

private:
    AddressRecord m_Blocks;
};
