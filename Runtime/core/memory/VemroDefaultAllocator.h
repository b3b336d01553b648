#pragma once
// The default allocator: every block straight from the platform heap with a size header, and every
// served pointer recorded, so that ownership questions are answered exactly.
//
// The record (AddressRecord.h) keeps a mark per 16-byte granule in up to five address regions keyed
// by the pointer's high 32 bits, each a four-level radix tree over the low 32 bits. Pointers that would
// need a further region (the platform heap on 64-bit Linux spreads over many) are kept in an address
// set, so no served pointer ever goes unrecorded.
//
// Thread rules: any thread. Allocating and freeing take no lock: the counters are per-thread shares
// and the record is changed with plain stores; only making or giving back record nodes locks.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/AddressRecord.h"
#include "Runtime/core/memory/BaseAllocator.h"

class VemroDefaultAllocator : public BaseAllocator
{
public:
    explicit VemroDefaultAllocator(const char* name) noexcept;
    ~VemroDefaultAllocator() noexcept override;

    void* Allocate(size_t size, int align) noexcept override;
    void* Reallocate(void* p, size_t size, int align) noexcept override;
    void Deallocate(void* p) noexcept override;
    // The ownership question and the free in one look at the record.
    bool TryDeallocate(void* p) noexcept override;
    bool Contains(const void* p) noexcept override;
    size_t GetPtrSize(const void* p) noexcept override;
    size_t GetReservedMemorySize() const noexcept override;
    // Headers plus the record's nodes; empty nodes are given back first, so the answer is exact.
    size_t GetBookKeepingMemorySize() const noexcept override;

    enum
    {
        kBookkeepingPerBlock = 23,
    };

private:
    void Release(void* p) noexcept;

    mutable AddressRecord m_Record;
};
