// Not in a "concurrency" group: the thread sanitizer holds back the signals the collector stops
// threads with, so collections cannot run under it.
#include <atomic>
#include <gtest/gtest.h>
#include <pthread.h>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/ManagedThread.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"

using namespace morlat;

namespace Threads
{
class Cell : public System::Object
{
    MORLAT_CLASS(Cell, System::Object, "MorlatTests", "Threads", "Cell")
    Cell() = default;
    int64_t value;
    Ref<Cell> next;
};
} // namespace Threads

namespace
{

void* AttachAndDetach(void* result)
{
    auto* seen = static_cast<int*>(result);
    seen[0] = morlat_thread_current() == nullptr;
    MorlatThread* thread = morlat_thread_attach(morlat_domain_get());
    seen[1] = thread != nullptr && morlat_thread_current() == thread;
    seen[2] = New<Threads::Cell>()->GetClass() == Threads::Cell::StaticClass();
    morlat_thread_detach(thread);
    seen[3] = morlat_thread_current() == nullptr;
    return nullptr;
}

TEST(Threads, AThreadIsAttachedOnlyBetweenAttachAndDetach)
{
    int seen[4] = {};
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, &AttachAndDetach, seen), 0);
    pthread_join(thread, nullptr);
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[2], 1);
    EXPECT_EQ(seen[3], 1);
}

std::atomic<int> g_Unhandled{0};

TEST(Threads, AnExceptionEscapingABackgroundThreadIsReportedNotFatal)
{
    morlat_install_unhandled_exception_hook(
        [](MorlatException* e)
        {
            if (e != nullptr && e->GetClass() == System::NotSupportedException::StaticClass())
                g_Unhandled.fetch_add(1);
        });
    pthread_t thread;
    ASSERT_TRUE(StartManagedThread(
        &thread, "Raiser",
        [](void*) { RaiseNew<System::NotSupportedException>(MORLAT_LITERAL(u"background")); }, nullptr));
    pthread_join(thread, nullptr);
    morlat_install_unhandled_exception_hook(nullptr);
    EXPECT_EQ(g_Unhandled.load(), 1);
}

struct Worker
{
    int64_t seed;
    bool ok = true;
};

// Builds lists held only by its own stack and fields while other threads force collections.
void BuildAndCheck(void* data)
{
    auto& w = *static_cast<Worker*>(data);
    for (int round = 0; round < 40; ++round)
    {
        Ref<Threads::Cell> head;
        for (int i = 0; i < 500; ++i)
        {
            Ref<Threads::Cell> cell = New<Threads::Cell>();
            cell->value = w.seed * 1000 + i;
            cell->next = head;
            head = cell;
        }
        if (round % 8 == 0)
            morlat_gc_collect(0);
        int64_t expect = w.seed * 1000 + 499;
        for (Ref<Threads::Cell> c = head; !c.IsNull(); c = c->next)
            w.ok &= c->value == expect--;
    }
}

TEST(Threads, AttachedThreadsAllocateSafelyWhileOthersCollect)
{
    constexpr int kThreads = 4;
    Worker workers[kThreads];
    pthread_t threads[kThreads];
    for (int i = 0; i < kThreads; ++i)
    {
        workers[i].seed = i + 1;
        ASSERT_TRUE(StartManagedThread(&threads[i], "Builder", &BuildAndCheck, &workers[i]));
    }
    for (int i = 0; i < 10; ++i)
        morlat_gc_collect(0);
    for (int i = 0; i < kThreads; ++i)
    {
        pthread_join(threads[i], nullptr);
        EXPECT_TRUE(workers[i].ok) << i;
    }
}

TEST(Threads, HandlesAreSharedSafelyBetweenThreads)
{
    constexpr int kThreads = 4;
    pthread_t threads[kThreads];
    static std::atomic<int> failures{0};
    for (auto& t : threads)
        ASSERT_TRUE(StartManagedThread(
            &t, "Handles",
            [](void*)
            {
                for (int i = 0; i < 2000; ++i)
                {
                    Ref<Threads::Cell> cell = New<Threads::Cell>();
                    cell->value = i;
                    uint32_t strong = morlat_gchandle_new(cell.Get(), false);
                    uint32_t weak = morlat_gchandle_new_weakref(cell.Get(), false);
                    if (morlat_gchandle_get_target(strong) != cell.Get() ||
                        morlat_gchandle_get_target(weak) != cell.Get())
                        failures.fetch_add(1);
                    morlat_gchandle_free(weak);
                    morlat_gchandle_free(strong);
                }
            },
            nullptr));
    for (auto& t : threads)
        pthread_join(t, nullptr);
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
