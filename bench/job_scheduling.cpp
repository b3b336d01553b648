// What scheduling costs per job: the same pieces of work run by a plain loop on one thread, as one
// for-each group on the main job queue, and as one scheduled job each. The per-job overhead is
// (job time - loop time) / jobs, reported as the "overhead_ns" counter of the job benchmarks;
// "speedup" is loop time / job time (above 1: the jobs finish sooner than the loop).
//
// The queue gets one worker fewer than the processors this process may run on, so a run under
// taskset measures that many cores, the waiting main thread included.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <sched.h>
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
    QueueOwner()
    {
        cpu_set_t cpus;
        const int usable = sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
        CreateJobQueue("Vemro Job System", "Worker Thread", usable > 1 ? usable - 1 : -1);
    }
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

float SumItem(const WorkItems& items, unsigned index, float seed)
{
    const float* in = items.inputs.data() + size_t(index) * WorkItems::kFloatsPerItem;
    float sum = seed;
    for (size_t i = 0; i < WorkItems::kFloatsPerItem; ++i)
        sum = sum * 0.5f + in[i];
    return sum;
}

// Some 80 ns: a small item, where scheduling costs show.
void DoItem(void* userData, unsigned index)
{
    WorkItems* items = static_cast<WorkItems*>(userData);
    items->outputs[index] = SumItem(*items, index, 0.0f);
}

// Some 50 us: a long item, where only how evenly the work is spread shows.
void DoLongItem(void* userData, unsigned index)
{
    WorkItems* items = static_cast<WorkItems*>(userData);
    float sum = 0.0f;
    for (int round = 0; round < 640; ++round)
        sum = SumItem(*items, index, sum);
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

double LoopNanosecondsPerItem(WorkItems& items, unsigned count, JobForEachFunc item = DoItem, int rounds = 20)
{
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round)
        for (unsigned i = 0; i < count; ++i)
            item(&items, i);
    benchmark::DoNotOptimize(items.outputs.data());
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / (double(rounds) * count);
}

// The loop is timed before and after the jobs and the faster time kept: on a machine that others
// load now and then, the baseline is what the loop costs, not what a busy moment cost it.
void ReportAgainstLoop(benchmark::State& state, WorkItems& items, unsigned count, double loopPerItem,
                       std::chrono::steady_clock::duration elapsed, JobForEachFunc item = DoItem,
                       int rounds = 20)
{
    const double loopAfter = LoopNanosecondsPerItem(items, count, item, rounds);
    if (loopAfter < loopPerItem)
        loopPerItem = loopAfter;
    const double perItem =
        std::chrono::duration<double, std::nano>(elapsed).count() / (double(state.iterations()) * count);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["overhead_ns"] = perItem - loopPerItem;
    state.counters["ratio_to_loop"] = perItem / loopPerItem;
    state.counters["speedup"] = loopPerItem / perItem;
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
    ReportAgainstLoop(state, items, count, loopPerItem, std::chrono::steady_clock::now() - start);
}

void DoNothing(void*, unsigned) {}

// What a for-each costs per index when its items do nothing: the part of the job system's work
// that more threads do not spread (records made one per index by the scheduling thread, claims).
// "ratio_to_item" puts it beside the loop's cost of one small item: a for-each of small items
// cannot beat the loop by more than about its inverse.
void BM_ForEachEmptyItems(benchmark::State& state)
{
    EnsureQueue();
    const unsigned count = unsigned(state.range(0));
    WorkItems items(count);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, DoNothing, &items, count);
        SyncFence(fence);
    }
    const double perIndex =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        (double(state.iterations()) * count);
    const double loopPerItem = LoopNanosecondsPerItem(items, count);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["ns_per_index"] = perIndex;
    state.counters["ratio_to_item"] = perIndex / loopPerItem;
}

// The scheduling thread makes one record per index before any helper can start: a part that more
// threads do not shorten. Only the making is timed; running the group gives the records back.
void BM_ForEachRecordMaking(benchmark::State& state)
{
    EnsureQueue();
    const unsigned count = unsigned(state.range(0));
    WorkItems items(count);
    JobQueue& queue = GetJobQueue();
    std::chrono::steady_clock::duration making{};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        JobGroup* group = queue.CreateJobGroupForEach(DoNothing, &items, count, nullptr, nullptr, 0);
        making += std::chrono::steady_clock::now() - start;
        const JobFence fence = queue.ScheduleGroup(group, JobQueue::kScheduleImmediate);
        queue.WaitForJobGroup(fence.group, fence.fenceValue);
    }
    const double perIndex =
        std::chrono::duration<double, std::nano>(making).count() / (double(state.iterations()) * count);
    const double loopPerItem = LoopNanosecondsPerItem(items, count);
    state.counters["ns_per_index"] = perIndex;
    state.counters["ratio_to_item"] = perIndex / loopPerItem;
}

void BM_ForEachLongJobs(benchmark::State& state)
{
    EnsureQueue();
    const unsigned count = unsigned(state.range(0));
    WorkItems items(count);
    const double loopPerItem = LoopNanosecondsPerItem(items, count, DoLongItem, 2);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, DoLongItem, &items, count);
        SyncFence(fence);
    }
    ReportAgainstLoop(state, items, count, loopPerItem, std::chrono::steady_clock::now() - start, DoLongItem,
                      2);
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
    ReportAgainstLoop(state, items, count, loopPerItem, std::chrono::steady_clock::now() - start);
}

// A worker with promised but not yet visible work backs off with a zero sleep, which should cost
// what a plain yield costs, not a timer's slack.
void BM_ZeroSleep(benchmark::State& state)
{
    for (auto _ : state)
        Thread::Sleep(0);
}

void BM_Yield(benchmark::State& state)
{
    for (auto _ : state)
        sched_yield();
}
} // namespace

BENCHMARK(BM_PlainLoop)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_ForEachJob)->Arg(64)->Arg(1024)->Arg(16384)->UseRealTime();
BENCHMARK(BM_ForEachEmptyItems)->Arg(1024)->Arg(16384)->UseRealTime();
BENCHMARK(BM_ForEachRecordMaking)->Arg(1024)->Arg(16384);
BENCHMARK(BM_ForEachLongJobs)->Arg(1000)->UseRealTime();
BENCHMARK(BM_SingleJobs)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(BM_ZeroSleep)->UseRealTime();
BENCHMARK(BM_Yield)->UseRealTime();
