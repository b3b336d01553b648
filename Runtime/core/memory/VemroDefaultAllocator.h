#pragma once
// The default allocator: every block straight from the platform heap with a size header, and every
// served pointer recorded, so that ownership questions are answered exactly.
//
// The record is a bit per 16-byte granule in up to five address regions keyed by the pointer's
// high 32 bits, each a four-level radix tree over the low 32 bits. Pointers that would need a
// further region (the platform heap on 64-bit Linux spreads over many) are kept in an address set,
// so no served pointer ever goes unrecorded.
//
// Thread rules: any thread; one mutex guards the counters and the record.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/PointerSet.h"
#include "Runtime/core/threads/Mutex.h"

class VemroDefaultAllocator : public BaseAllocator
{
public:
    explicit VemroDefaultAllocator(const char* name) noexcept;
    ~VemroDefaultAllocator() noexcept override;

    void* Allocate(size_t size, int align) noexcept override;
    void* Reallocate(void* p, size_t size, int align) noexcept override;
    void Deallocate(void* p) noexcept override;
    bool Contains(const void* p) noexcept override;
    size_t GetPtrSize(const void* p) noexcept override;

    enum
    {
        kRegionCount = 5,
        kBookkeepingPerBlock = 23,
        kLevel1Bytes = 1032,
        kLevel2Bytes = 1032,
        kLevel3Bytes = 264,
        kLeafBytes = 136,
    };

    struct Leaf;
    struct Level3;
    struct Level2;
    struct Level1;

private:
    struct Region
    {
        uint32_t key; // 4 bytes: the high word of the pointers below root (+4 padding)
        Level1* root; // 8 bytes: null while the region is empty
    };
    static_assert(sizeof(Region) == 16, "a region is its key and its tree");

    Region* FindRegion(uintptr_t p) noexcept;
    // False when no record could be made (no memory for a node or for the address set).
    bool Record(const void* p) noexcept;
    static bool IsInTree(const Region* region, uintptr_t p) noexcept;
    bool IsRecorded(const void* p) noexcept;
    void Forget(const void* p) noexcept;

    Region m_Regions[kRegionCount];
    PointerSet m_Overflow;
    bool m_ReportedRegionOverflow;
    Mutex m_Mutex;
};
