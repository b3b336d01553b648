// Small-block churn on our heap allocators beside glibc malloc: a working set of live blocks in
// which each step frees one block and allocates another of a random small size. Read the results
// as ratios against BM_Churn_GlibcMalloc; the /threads:8 runs share one allocator among eight threads,
// each with its own working set, and are read by items_per_second over wall time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "Runtime/core/memory/DynamicHeapAllocator.h"
#include "Runtime/core/memory/VemroDefaultAllocator.h"

namespace
{
constexpr size_t kLiveBlocks = 4096;
constexpr size_t kSteps = 1 << 16; // the step pattern repeats after this many

struct Step
{
    uint32_t slot;
    uint32_t size;
};

const std::vector<Step>& Pattern()
{
    static const std::vector<Step> steps = []
    {
        std::mt19937 random(42);
        std::vector<Step> s(kSteps);
        for (Step& step : s)
            step = {uint32_t(random() % kLiveBlocks), uint32_t(8 + random() % 249)};
        return s;
    }();
    return steps;
}

template <class Alloc, class Free>
void Churn(benchmark::State& state, Alloc allocate, Free release)
{
    const std::vector<Step>& steps = Pattern();
    std::vector<void*> live(kLiveBlocks);
    for (size_t i = 0; i < kLiveBlocks; ++i)
        live[i] = allocate(steps[i].size);
    // Threads start at different places of the pattern, so that they do not move in step.
    size_t at = (size_t(state.thread_index()) * 7919) & (kSteps - 1);
    for (auto _ : state)
    {
        const Step& step = steps[at];
        at = (at + 1) & (kSteps - 1);
        release(live[step.slot]);
        live[step.slot] = allocate(step.size);
        benchmark::DoNotOptimize(live[step.slot]);
    }
    for (void* p : live)
        release(p);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_Churn_GlibcMalloc(benchmark::State& state)
{
    Churn(
        state, [](size_t size) { return malloc(size); }, [](void* p) { free(p); });
}

void BM_Churn_DynamicHeapAllocator(benchmark::State& state)
{
    DynamicHeapAllocator heap(1024 * 1024, 0, state.range(0) != 0, "BENCH_HEAP");
    Churn(
        state, [&heap](size_t size) { return heap.Allocate(size, 16); },
        [&heap](void* p) { heap.Deallocate(p); });
}

void BM_Churn_VemroDefaultAllocator(benchmark::State& state)
{
    VemroDefaultAllocator alloc("BENCH_DEFAULT");
    Churn(
        state, [&alloc](size_t size) { return alloc.Allocate(size, 16); },
        [&alloc](void* p) { alloc.Deallocate(p); });
}

// One allocator for all threads of a run; it lives as long as the program, as the engine's do.
DynamicHeapAllocator& SharedHeap()
{
    static DynamicHeapAllocator* heap = new DynamicHeapAllocator(1024 * 1024, 0, true, "BENCH_SHARED_HEAP");
    return *heap;
}

VemroDefaultAllocator& SharedDefault()
{
    static VemroDefaultAllocator* alloc = new VemroDefaultAllocator("BENCH_SHARED_DEFAULT");
    return *alloc;
}

void BM_Churn_SharedDynamicHeapAllocator(benchmark::State& state)
{
    DynamicHeapAllocator& heap = SharedHeap();
    Churn(
        state, [&heap](size_t size) { return heap.Allocate(size, 16); },
        [&heap](void* p) { heap.Deallocate(p); });
}

void BM_Churn_SharedVemroDefaultAllocator(benchmark::State& state)
{
    VemroDefaultAllocator& alloc = SharedDefault();
    Churn(
        state, [&alloc](size_t size) { return alloc.Allocate(size, 16); },
        [&alloc](void* p) { alloc.Deallocate(p); });
}
} // namespace

BENCHMARK(BM_Churn_GlibcMalloc);
BENCHMARK(BM_Churn_DynamicHeapAllocator)->Arg(1)->ArgName("locking");
BENCHMARK(BM_Churn_DynamicHeapAllocator)->Arg(0)->ArgName("locking");
BENCHMARK(BM_Churn_VemroDefaultAllocator);
BENCHMARK(BM_Churn_GlibcMalloc)->Threads(8)->UseRealTime();
BENCHMARK(BM_Churn_SharedDynamicHeapAllocator)->Threads(8)->UseRealTime();
BENCHMARK(BM_Churn_SharedVemroDefaultAllocator)->Threads(8)->UseRealTime();
