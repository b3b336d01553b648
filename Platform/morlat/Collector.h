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

// How the collector starts. Its own start-up heap is a few hundred kilobytes: a program that
// allocates steadily would then stop every thread for a collection every few thousand objects,
// and wake one marking thread per processor each time.
struct CollectorSettings
{
    size_t initialHeapBytes; // 0: the collector's own
    unsigned markerThreads;  // marking threads, the collecting one included; 0: the collector's own
};

constexpr size_t kDefaultInitialHeapBytes = size_t(32) << 20;
constexpr unsigned kMaxDefaultMarkerThreads = 4;

// The settings for a process that may run on `processorCount` processors. The collector's own
// environment variables (GC_INITIAL_HEAP_SIZE; GC_MARKERS or GC_NPROCS) decide whenever they are
// set, so the setting each covers is then 0. `lookup` reads the environment (getenv, or a test's).
CollectorSettings ChooseCollectorSettings(unsigned processorCount,
                                          const char* (*lookup)(const char* name)) noexcept;

// Start and stop of the collector and of the "Finalizer" thread. InitializeCollector is called
// by morlat_init on the main thread, with the settings ChooseCollectorSettings gives for this
// process; returns false when the collector cannot run.
bool InitializeCollector() noexcept;
void ShutdownCollector() noexcept;

// Withdraws the object's finalizer (nothing happens when it has none), and restores it for an
// object whose class has one.
void SuppressObjectFinalizer(void* object) noexcept;
void ReRegisterObjectFinalizer(void* object) noexcept;

// Blocks until every finalizer that was pending when called has run.
void WaitForPendingFinalizers() noexcept;

// Work a finalizer hands to the main thread (releasing main-thread engine state); the embedder
// runs the queue on the main thread, once per frame.
void PostToMainThread(void (*callback)(void* userData), void* userData) noexcept;
// Runs and removes every posted callback; returns how many ran.
int RunMainThreadPosts() noexcept;

} // namespace morlat
