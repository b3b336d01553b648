#pragma once
// GC handles: 32-bit names by which native memory (never scanned) holds managed objects.
//
// Strong handles are slots in fixed chunks registered as collector roots; weak handles are slots
// in unscanned chunks registered as disappearing links, so they read null once their object is
// unreachable (cleared before finalization, no resurrection tracking). "Pinned" changes nothing:
// this collector never moves objects. Handle values are ((slot + 1) << 2) | kind; 0 and all ones
// are never handed out. Any thread may use handles.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/morlat/Collector.h"

namespace System
{
class Object;
}

namespace morlat
{

enum GCHandleKind : uint32_t
{
    kGCHandleWeak = 1,
    kGCHandleNormal = 2,
    kGCHandlePinned = 3,
};

class GCHandleTable
{
public:
    static constexpr uint32_t kChunkSlots = 1024;
    static constexpr uint32_t kMaxChunks = 4096;

    explicit GCHandleTable(Collector& collector) noexcept;
    ~GCHandleTable();
    GCHandleTable(const GCHandleTable&) = delete;
    GCHandleTable& operator=(const GCHandleTable&) = delete;

    // 0 when the table is full or memory is exhausted.
    uint32_t NewStrong(System::Object* object, bool pinned) noexcept;
    uint32_t NewWeak(System::Object* object) noexcept;
    // Null for a weak handle whose object is gone and for handles not in use.
    System::Object* GetTarget(uint32_t handle) const noexcept;
    void Free(uint32_t handle) noexcept;

    // Handles in use, per family.
    uint32_t StrongCount() const noexcept;
    uint32_t WeakCount() const noexcept;

    // Whether `address` lies in one of the strong-handle chunks.
    bool InStrongChunks(const void* address) const noexcept;

private:
    struct Family
    {
        std::atomic<void*>* chunks[kMaxChunks] = {};
        std::atomic<uint32_t> chunkCount{0};
        std::vector<uint32_t> freeSlots;
        std::vector<uint8_t> inUse; // one byte per slot, so a double free is ignored
        uint32_t used = 0;
    };

    uint32_t Allocate(Family& family, bool roots) noexcept;
    std::atomic<void*>* Slot(const Family& family, uint32_t slot) const noexcept;

    Collector& collector_;
    mutable std::mutex mutex_;
    Family strong_;
    Family weak_;
};

// The process's table, on the default collector.
GCHandleTable& GlobalGCHandles() noexcept;

} // namespace morlat
