#pragma once
// Hands out 32-bit handles made of a 24-bit index and an 8-bit version, so that a stale handle can
// be told from a live one. Entry 0 is reserved, so a valid handle is never 0.
//
// Not thread-safe: it belongs to one owner thread or is used under the owner's lock.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

class VersionedHandleAllocator
{
public:
    enum : uint32_t
    {
        kIndexMask = 0x00FFFFFFu,
        kVersionShift = 24,
        kReservedEntry = 0x00FFFFFFu,
        kClearedHead = 0xFFFFFFFFu
    };

    explicit VersionedHandleAllocator(MemLabelIdentifier label = kMemDefault) noexcept;
    VersionedHandleAllocator(const VersionedHandleAllocator&) = delete;
    VersionedHandleAllocator& operator=(const VersionedHandleAllocator&) = delete;

    // Frees the entries. Allocating afterwards starts over with a new reserved entry.
    void Clear() noexcept;

    uint32_t Allocate() noexcept;
    uint32_t AllocateIndex() noexcept { return Allocate() & kIndexMask; }
    // A handle or index that is not live is ignored, so a double free cannot corrupt the free list.
    void Free(uint32_t handle) noexcept;
    void FreeIndex(uint32_t index) noexcept;
    bool IsValid(uint32_t handle) const noexcept;
    // Frees every live entry; the highest index is handed out first afterwards.
    void FreeAll() noexcept;

    static uint32_t GetIndex(uint32_t handle) noexcept { return handle & kIndexMask; }
    static uint32_t GetVersion(uint32_t handle) noexcept { return handle >> kVersionShift; }
    size_t GetEntryCount() const noexcept { return m_Entries.size(); }

private:
    void PushFree(uint32_t index) noexcept;

    dynamic_array<uint32_t> m_Entries; // in use: the own handle; free: version | next free index
    uint32_t m_FreeListHead;           // the entry count when no freed entry is available
};
