#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <pthread.h>

#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

#include "Platform/morlat/Collector.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/RuntimeInternal.h"
#include "Platform/morlat/String.h"

using namespace morlat;

namespace Lab
{

class Payload : public System::Object
{
    MORLAT_CLASS(Payload, System::Object, "MorlatTests", "Lab", "Payload")
    Payload() = default;
    int64_t stamp;
    Ref<Payload> next;
};

std::atomic<int> g_Finalized{0};
std::atomic<int> g_FinalizedOffFinalizerThread{0};
std::atomic<int> g_MainThreadReleases{0};
pthread_t g_MainThread;

void ReleaseOnMainThread(void*)
{
    if (pthread_equal(pthread_self(), g_MainThread))
        g_MainThreadReleases.fetch_add(1);
}

// Holds a native resource that only the main thread may release.
class NativeHolder : public System::Object
{
    MORLAT_CLASS(NativeHolder, System::Object, "MorlatTests", "Lab", "NativeHolder")
    NativeHolder() = default;
    void Finalize() override
    {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        if (std::strcmp(name, "Finalizer") != 0)
            g_FinalizedOffFinalizerThread.fetch_add(1);
        g_Finalized.fetch_add(1);
        morlat_post_to_main_thread(&ReleaseOnMainThread, nullptr);
    }
};

class ThrowingFinalizer : public System::Object
{
    MORLAT_CLASS(ThrowingFinalizer, System::Object, "MorlatTests", "Lab", "ThrowingFinalizer")
    ThrowingFinalizer() = default;
    void Finalize() override
    {
        RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"from a finalizer"));
    }
};

} // namespace Lab

namespace
{

std::atomic<int> g_Unhandled{0};
std::atomic<morlat::Class*> g_UnhandledClass{nullptr};

void CountUnhandled(MorlatException* e)
{
    g_Unhandled.fetch_add(1);
    g_UnhandledClass.store(e != nullptr ? e->GetClass() : nullptr);
}

// Overwrites the stack below the caller so no stale copy of a pointer survives there.
__attribute__((noinline)) void ScrubStack()
{
    volatile char scratch[16384];
    for (size_t i = 0; i < sizeof(scratch); ++i)
        scratch[i] = 0;
}

__attribute__((noinline)) uint32_t MakeObjectHeldOnlyByHandle(uint32_t* weak)
{
    Ref<Lab::Payload> object = New<Lab::Payload>();
    object->stamp = 0x5EED;
    object->next = New<Lab::Payload>();
    object->next->stamp = 0xB0B;
    *weak = morlat_gchandle_new_weakref(object.Get(), false);
    return morlat_gchandle_new(object.Get(), false);
}

__attribute__((noinline)) bool WeakTargetGone(uint32_t weak)
{
    return morlat_gchandle_get_target(weak) == nullptr;
}

// Kept out of the test body, whose frame outlives the check.
__attribute__((noinline)) bool HeldObjectIntact(uint32_t strong)
{
    auto* object = static_cast<Lab::Payload*>(morlat_gchandle_get_target(strong));
    return object != nullptr && object->stamp == 0x5EED && object->next->stamp == 0xB0B;
}

__attribute__((noinline)) void MakeGarbage(int holders, int throwers)
{
    for (int i = 0; i < holders; ++i)
        New<Lab::NativeHolder>();
    for (int i = 0; i < throwers; ++i)
        New<Lab::ThrowingFinalizer>();
}

TEST(Collector, StrongHandleKeepsItsObjectAcrossFullCollections)
{
    uint32_t weak = 0;
    uint32_t strong = MakeObjectHeldOnlyByHandle(&weak);
    ScrubStack();
    for (int i = 0; i < 3; ++i)
    {
        morlat_gc_collect(0);
        EXPECT_TRUE(HeldObjectIntact(strong));
        EXPECT_FALSE(WeakTargetGone(weak));
    }

    // Once the strong handle goes, the weak handle reads null. Conservative scanning may still
    // see a stale copy, so this may take a few rounds.
    morlat_gchandle_free(strong);
    bool gone = false;
    for (int attempt = 0; attempt < 20 && !gone; ++attempt)
    {
        ScrubStack();
        morlat_gc_collect(0);
        gone = WeakTargetGone(weak);
    }
    EXPECT_TRUE(gone);
    morlat_gchandle_free(weak);
}

TEST(Collector, FinalizersRunOnTheFinalizerThreadAndNeverEndTheProcess)
{
    Lab::g_MainThread = pthread_self();
    morlat_install_unhandled_exception_hook(&CountUnhandled);
    for (int attempt = 0; attempt < 20 && (Lab::g_Finalized.load() == 0 || g_Unhandled.load() == 0);
         ++attempt)
    {
        MakeGarbage(8, 2);
        ScrubStack();
        morlat_gc_collect(0);
        morlat_gc_wait_for_pending_finalizers();
    }
    morlat_install_unhandled_exception_hook(nullptr);
    EXPECT_GT(Lab::g_Finalized.load(), 0);
    EXPECT_EQ(Lab::g_FinalizedOffFinalizerThread.load(), 0);
    EXPECT_GT(g_Unhandled.load(), 0);
    EXPECT_EQ(g_UnhandledClass.load(), System::InvalidOperationException::StaticClass());

    // The releases the finalizers posted run when the main thread drains its queue.
    EXPECT_EQ(Lab::g_MainThreadReleases.load(), 0);
    EXPECT_GT(morlat_run_main_thread_posts(), 0);
    EXPECT_EQ(Lab::g_MainThreadReleases.load(), Lab::g_Finalized.load());
}

// The environment a settings case runs in: the collector's own variables, null when unset.
struct Environment
{
    const char* initialHeapSize;
    const char* markers;
    const char* processors;
};

const Environment* g_Environment = nullptr;

const char* LookUpVariable(const char* name)
{
    if (std::strcmp(name, "GC_INITIAL_HEAP_SIZE") == 0)
        return g_Environment->initialHeapSize;
    if (std::strcmp(name, "GC_MARKERS") == 0)
        return g_Environment->markers;
    if (std::strcmp(name, "GC_NPROCS") == 0)
        return g_Environment->processors;
    return nullptr;
}

TEST(CollectorSettings, MarkersFollowTheProcessorsAndTheCollectorsOwnVariablesWin)
{
    constexpr size_t kHeap = kDefaultInitialHeapBytes;
    struct Case
    {
        unsigned processors;
        Environment environment;
        size_t heap;
        unsigned markers;
    };
    const Case cases[] = {
        {0, {}, kHeap, 1}, // the count could not be read
        {1, {}, kHeap, 1},
        {3, {}, kHeap, 1},
        {6, {}, kHeap, 3},
        {8, {}, kHeap, kMaxDefaultMarkerThreads},
        {128, {}, kHeap, kMaxDefaultMarkerThreads},
        {8, {"128M", nullptr, nullptr}, 0, kMaxDefaultMarkerThreads},
        {8, {nullptr, "7", nullptr}, kHeap, 0},
        {8, {nullptr, nullptr, "2"}, kHeap, 0},
        // Set but empty is still the collector's to judge (it warns and picks its own value).
        {8, {"", "", nullptr}, 0, 0},
    };
    for (const Case& c : cases)
    {
        g_Environment = &c.environment;
        CollectorSettings settings = ChooseCollectorSettings(c.processors, &LookUpVariable);
        EXPECT_EQ(settings.initialHeapBytes, c.heap) << c.processors << " processors";
        EXPECT_EQ(settings.markerThreads, c.markers) << c.processors << " processors";
    }
    g_Environment = nullptr;
}

TEST(CollectorSettings, StartUpHandsTheSettingsToTheCollector)
{
    CollectorSettings chosen = ChooseCollectorSettings(
        UsableProcessorCount(), [](const char* name) -> const char* { return std::getenv(name); });
    // Blocks left unused for a few collections go back to the system and leave the heap size.
    if (chosen.initialHeapBytes != 0)
    {
        EXPECT_GE(GC_get_heap_size() + GC_get_unmapped_bytes(), chosen.initialHeapBytes);
    }
    // A marker count given after the collector initialised would be ignored without a word.
    if (chosen.markerThreads != 0)
    {
        EXPECT_EQ(static_cast<unsigned>(GC_get_parallel()) + 1, chosen.markerThreads);
    }
}

TEST(Collector, StartUpIsIdempotentAndNamesTheDomain)
{
    MorlatDomain* domain = morlat_domain_get();
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(morlat_init("Morlat Root Domain"), domain);
    EXPECT_STREQ(morlat_domain_get_friendly_name(domain), "Morlat Root Domain");
    EXPECT_NE(morlat_thread_current(), nullptr);
}

} // namespace
