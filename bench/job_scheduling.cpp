// What scheduling costs per job: the same small pieces of work run by a plain loop on one thread,
// as one for-each group on the main job queue, and as one scheduled job each. The per-job overhead
// is (job time - loop time) / jobs, reported as the "overhead_ns" counter of the job benchmarks.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
const bool s_ManagerReady = []
{
    SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize();
    return GetMemoryManager().IsActive();
}();

// The queue lives for the whole program and is shut down before static destruction.
struct QueueOwner
{
    QueueOwner() { CreateJobQueue("Vemro Job System", "Worker Thread", -1); }
    ~QueueOwner() { DestroyJobQueue(); }
};

void EnsureQueue()
{
    static QueueOwner owner;
}

// A piece of work a little larger than nothing, so that the loop itself is not what is measured.
struct WorkItems
{
    explicit WorkItems(size_t count) : inputs(count * kFloatsPerItem, 1.0001f), outputs(count, 0.0f) {}
    static const size_t kFloatsPerItem = 64;
    std::vector<float> inputs;
    std::vector<float> outputs;
};

void DoItem(void* userData, unsigned index)
{
    WorkItems* items = static_cast<WorkItems*>(userData);
    const float* in = items->inputs.data() + size_t(index) * WorkItems::kFloatsPerItem;
    float sum = 0.0f;
    for (size_t i = 0; i < WorkItems::kFloatsPerItem; ++i)
        sum = sum * 0.5f + in[i];
    items->outputs[index] = sum;
}

struct SingleJob
{
    WorkItems* items;
    unsigned index;
};

void DoSingleJob(void* userData)
{
    SingleJob* job = static_cast<SingleJob*>(userData);
    DoItem(job->items, job->index);
}

double LoopNanosecondsPerItem(WorkItems& items, unsigned count)
{
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 20; ++round)
        for (unsigned i = 0; i < count; ++i)
            DoItem(&items, i);
    benchmark::DoNotOptimize(items.outputs.data());
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / (20.0 * count);
}

void BM_PlainLoop(benchmark::State& state)
{
    const unsigned count = unsigned(state.range(0));
    WorkItems items(count);
    for (auto _ : state)
    {
        for (unsigned i = 0; i < count; ++i)
            DoItem(&items, i);
        benchmark::DoNotOptimize(items.outputs.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

void BM_ForEachJob(benchmark::State& state)
{
    EnsureQueue();
    const unsigned count = unsigned(state.range(0));
    WorkItems items(count);
    const double loopPerItem = LoopNanosecondsPerItem(items, count);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, DoItem, &items, count);
        SyncFence(fence);
    }
    const auto end = std::chrono::steady_clock::now();
    const double perItem =
        std::chrono::duration<double, std::nano>(end - start).count() / (double(state.iterations()) * count);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["overhead_ns"] = perItem - loopPerItem;
    state.counters["ratio_to_loop"] = perItem / loopPerItem;
}

void BM_SingleJobs(benchmark::State& state)
{
    EnsureQueue();
    const unsigned count = unsigned(state.range(0));
    WorkItems items(count);
    std::vector<SingleJob> jobs(count);
    std::vector<JobFence> fences(count);
    for (unsigned i = 0; i < count; ++i)
        jobs[i] = {&items, i};
    const double loopPerItem = LoopNanosecondsPerItem(items, count);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (unsigned i = 0; i < count; ++i)
            ScheduleJob(fences[i], DoSingleJob, &jobs[i]);
        for (JobFence& fence : fences)
            SyncFence(fence);
    }
    const auto end = std::chrono::steady_clock::now();
    const double perItem =
        std::chrono::duration<double, std::nano>(end - start).count() / (double(state.iterations()) * count);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["overhead_ns"] = perItem - loopPerItem;
    state.counters["ratio_to_loop"] = perItem / loopPerItem;
}
} // namespace

BENCHMARK(BM_PlainLoop)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_ForEachJob)->Arg(64)->Arg(1024)->Arg(16384)->UseRealTime();
BENCHMARK(BM_SingleJobs)->Arg(64)->Arg(1024)->UseRealTime();
