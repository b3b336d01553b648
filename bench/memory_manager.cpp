// Allocation through the memory manager beside the platform heap it sits on, for a few block
// sizes: a labelled allocation (routed to the default allocator) and a TempAlloc one. The
// /threads:8 runs allocate from eight threads at once; read them by items_per_second over wall time.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
// The runtime sets the manager up first thing on the main thread; so does this program.
const bool s_ManagerReady = []
{
    SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize();
    return GetMemoryManager().IsActive();
}();

void BM_PlatformMalloc(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* p = malloc(size);
        benchmark::DoNotOptimize(p);
        free(p);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_MallocWithLabel(benchmark::State& state)
{
    if (!s_ManagerReady)
        state.SkipWithError("memory manager not set up");
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* p = MallocWithLabel(size, kMemDefault, kDefaultMemoryAlignment, __FILE__, __LINE__);
        benchmark::DoNotOptimize(p);
        FreeWithLabel(p, kMemDefault);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_TempAlloc(benchmark::State& state)
{
    if (!s_ManagerReady)
        state.SkipWithError("memory manager not set up");
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* p = MallocWithLabel(size, kMemTempAlloc, kDefaultMemoryAlignment, __FILE__, __LINE__);
        benchmark::DoNotOptimize(p);
        FreeWithLabel(p, kMemTempAlloc);
    }
}

// Many live blocks at once, so that the allocators' bookkeeping is not always a hit on one entry.
void BM_PlatformMallocBatch(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    void* blocks[256];
    for (auto _ : state)
    {
        for (void*& p : blocks)
            p = malloc(size);
        benchmark::DoNotOptimize(blocks);
        for (void* p : blocks)
            free(p);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}

void BM_MallocWithLabelBatch(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    void* blocks[256];
    for (auto _ : state)
    {
        for (void*& p : blocks)
            p = MallocWithLabel(size, kMemDefault, kDefaultMemoryAlignment, __FILE__, __LINE__);
        benchmark::DoNotOptimize(blocks);
        for (void* p : blocks)
            FreeWithLabel(p, kMemDefault);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
} // namespace

BENCHMARK(BM_PlatformMalloc)->Arg(16)->Arg(128)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MallocWithLabel)->Arg(16)->Arg(128)->Arg(1024)->Arg(16384);
BENCHMARK(BM_TempAlloc)->Arg(16)->Arg(128)->Arg(1024)->Arg(16384);
BENCHMARK(BM_PlatformMallocBatch)->Arg(64)->Arg(4096);
BENCHMARK(BM_MallocWithLabelBatch)->Arg(64)->Arg(4096);
BENCHMARK(BM_PlatformMalloc)->Arg(64)->Threads(8)->UseRealTime();
BENCHMARK(BM_MallocWithLabel)->Arg(64)->Threads(8)->UseRealTime();
