#include "Platform/morlat/Collector.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#include <utility>
#include <vector>

#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/ManagedThread.h"
#include "Platform/morlat/RuntimeInternal.h"

namespace morlat
{
namespace
{

class BdwCollector final : public Collector
{
public:
    void RegisterWeakLink(void** link, void* object) noexcept override
    {
        GC_general_register_disappearing_link(link, object);
    }
    void UnregisterWeakLink(void** link) noexcept override { GC_unregister_disappearing_link(link); }
    void* ReadWeakLink(void* const* link) noexcept override
    {
        // Under the collector's lock, so a link is never read between the collector deciding the
        // object is dead and clearing the link.
        return GC_call_with_alloc_lock(&ReadLocked, const_cast<void**>(link));
    }
    void AddRoots(void* begin, void* end) noexcept override { GC_add_roots(begin, end); }
    void RemoveRoots(void* begin, void* end) noexcept override { GC_remove_roots(begin, end); }
    void Collect() noexcept override { GC_gcollect(); }

private:
    static void* ReadLocked(void* link)
    {
        return reinterpret_cast<std::atomic<void*>*>(link)->load(std::memory_order_acquire);
    }
};

// The "Finalizer" thread: the collector only notes finalizable objects; this thread runs them.
struct FinalizerState
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    bool running = false;
    bool stop = false;
    bool notified = false;
    uint64_t requested = 0;
    uint64_t completed = 0;
    pthread_t thread{};
};

FinalizerState& Finalizers() noexcept
{
    static FinalizerState* state = new FinalizerState;
    return *state;
}

std::atomic<bool> g_CollectorReady{false};
thread_local bool t_IsFinalizerThread = false;

void RunPendingFinalizers() noexcept
{
    while (GC_should_invoke_finalizers())
        GC_invoke_finalizers();
}

void NotifyFinalizers()
{
    FinalizerState& s = Finalizers();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.notified = true;
    s.wake.notify_one();
}

void FinalizerThreadBody(void*)
{
    t_IsFinalizerThread = true;
    FinalizerState& s = Finalizers();
    std::unique_lock<std::mutex> lock(s.mutex);
    while (true)
    {
        s.wake.wait(lock, [&] { return s.stop || s.notified || s.requested > s.completed; });
        if (s.stop)
            break;
        uint64_t target = s.requested;
        s.notified = false;
        lock.unlock();
        RunPendingFinalizers();
        lock.lock();
        s.completed = target;
        s.done.notify_all();
    }
}

void FinalizeThunk(void* object, void*)
{
    RunCatchingUnhandled([&] { static_cast<System::Object*>(object)->Finalize(); });
}

struct MainThreadPosts
{
    std::mutex mutex;
    std::vector<std::pair<void (*)(void*), void*>> callbacks;
};

MainThreadPosts& Posts() noexcept
{
    static MainThreadPosts* posts = new MainThreadPosts;
    return *posts;
}

const char* ReadEnvironment(const char* name)
{
    return std::getenv(name);
}

} // namespace

unsigned UsableProcessorCount() noexcept
{
    // The affinity mask, which a container or taskset narrows, before the processors online.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1u;
}

CollectorSettings ChooseCollectorSettings(unsigned processorCount,
                                          const char* (*lookup)(const char*)) noexcept
{
    CollectorSettings settings{};
    if (lookup == nullptr || lookup("GC_INITIAL_HEAP_SIZE") == nullptr)
        settings.initialHeapBytes = kDefaultInitialHeapBytes;
    // The collector sizes its markers by GC_NPROCS too when GC_MARKERS is not set.
    if (lookup == nullptr || (lookup("GC_MARKERS") == nullptr && lookup("GC_NPROCS") == nullptr))
    {
        // Half the processors: the main, render and job threads keep the rest while a
        // collection marks, and a small heap is not worth waking many markers for.
        settings.markerThreads = std::clamp(processorCount / 2, 1u, kMaxDefaultMarkerThreads);
    }
    return settings;
}

Collector& DefaultCollector() noexcept
{
    static BdwCollector collector;
    return collector;
}

bool InitializeCollector() noexcept
{
    if (g_CollectorReady.load(std::memory_order_acquire))
        return true;
    CollectorSettings settings = ChooseCollectorSettings(UsableProcessorCount(), &ReadEnvironment);
    // The marker count only counts before the collector initialises.
    if (settings.markerThreads != 0)
        GC_set_markers_count(settings.markerThreads);
    GC_INIT();
    // A heap that cannot grow now still grows on demand later, so a refusal is not a failure.
    size_t heapBytes = GC_get_heap_size();
    if (settings.initialHeapBytes > heapBytes)
        GC_expand_hp(settings.initialHeapBytes - heapBytes);
    GC_allow_register_threads();
    GC_set_finalize_on_demand(1);
    GC_set_finalizer_notifier(&NotifyFinalizers);
    if (AttachCurrentThread() == nullptr)
        return false;

    FinalizerState& s = Finalizers();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stop = false;
    }
    if (!StartManagedThread(&s.thread, "Finalizer", &FinalizerThreadBody, nullptr))
        return false;
    s.running = true;
    g_CollectorReady.store(true, std::memory_order_release);
    return true;
}

void ShutdownCollector() noexcept
{
    if (!g_CollectorReady.exchange(false))
        return;
    FinalizerState& s = Finalizers();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stop = true;
        s.wake.notify_all();
        s.done.notify_all();
    }
    pthread_join(s.thread, nullptr);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.running = false;
    s.completed = s.requested;
}

void WaitForPendingFinalizers() noexcept
{
    if (t_IsFinalizerThread)
    {
        RunPendingFinalizers();
        return;
    }
    FinalizerState& s = Finalizers();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.running || s.stop)
    {
        lock.unlock();
        RunPendingFinalizers();
        return;
    }
    uint64_t ticket = ++s.requested;
    s.wake.notify_one();
    s.done.wait(lock, [&] { return s.completed >= ticket || s.stop; });
}

void RegisterFinalizer(void* object) noexcept
{
    GC_register_finalizer_no_order(object, &FinalizeThunk, nullptr, nullptr, nullptr);
}

void SuppressObjectFinalizer(void* object) noexcept
{
    if (object != nullptr)
        GC_register_finalizer_no_order(object, nullptr, nullptr, nullptr, nullptr);
}

void ReRegisterObjectFinalizer(void* object) noexcept
{
    if (object != nullptr && (static_cast<System::Object*>(object)->GetClass()->flags & kClassHasFinalizer))
        RegisterFinalizer(object);
}

void* HeapBlockBase(const void* address) noexcept
{
    return GC_base(const_cast<void*>(address));
}

void PostToMainThread(void (*callback)(void*), void* userData) noexcept
{
    MainThreadPosts& p = Posts();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.callbacks.emplace_back(callback, userData);
}

int RunMainThreadPosts() noexcept
{
    std::vector<std::pair<void (*)(void*), void*>> run;
    {
        MainThreadPosts& p = Posts();
        std::lock_guard<std::mutex> lock(p.mutex);
        run.swap(p.callbacks);
    }
    for (auto& post : run)
        RunCatchingUnhandled([&] { post.first(post.second); });
    return static_cast<int>(run.size());
}

} // namespace morlat
