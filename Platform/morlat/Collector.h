#pragma once
// The collector the runtime sits on (bdwgc), behind the small interface the GC handle table needs,
// so handle behaviour can be tested against a collector whose reclaiming a test controls.
#include <cstddef>

namespace morlat
{

class Collector
{
public:
    virtual ~Collector() = default;

    // Makes `*link` drop to 0 when `object` becomes unreachable, before any finalizer runs.
    // `*link` holds a hidden pointer, so the link itself keeps nothing alive.
    virtual void RegisterWeakLink(void** link, void* object) noexcept = 0;
    virtual void UnregisterWeakLink(void** link) noexcept = 0;
    // Reads a weak link without racing the collector's clearing of it.
    virtual void* ReadWeakLink(void* const* link) noexcept = 0;
    // Memory outside the collected heap whose words are references (the strong-handle chunks).
    virtual void AddRoots(void* begin, void* end) noexcept = 0;
    virtual void RemoveRoots(void* begin, void* end) noexcept = 0;
    // A full collection.
    virtual void Collect() noexcept = 0;
};

// The process's collector (bdwgc).
Collector& DefaultCollector() noexcept;

// Start and stop of the collector and of the "Finalizer" thread. InitializeCollector is called
// by morlat_init on the main thread; returns false when the collector cannot run.
bool InitializeCollector() noexcept;
void ShutdownCollector() noexcept;

// Blocks until every finalizer that was pending when called has run.
void WaitForPendingFinalizers() noexcept;

// Work a finalizer hands to the main thread (releasing main-thread engine state); the embedder
// runs the queue on the main thread, once per frame.
void PostToMainThread(void (*callback)(void* userData), void* userData) noexcept;
// Runs and removes every posted callback; returns how many ran.
int RunMainThreadPosts() noexcept;

} // namespace morlat
