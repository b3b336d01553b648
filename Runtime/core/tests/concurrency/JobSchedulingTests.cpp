#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <pthread.h>
#include <random>
#include <vector>

#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/jobs/JobBatchDispatcher.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/tests/concurrency/JobTestHelpers.h"

using jobtest::CountJob;
using jobtest::Gate;
using jobtest::GateJob;
using jobtest::WaitUntilEntered;

namespace
{
// The main job queue with a chosen number of workers, for one test.
class MainQueueTest : public ::testing::Test
{
protected:
    void StartQueue(int workers) { CreateJobQueue("Vemro Job System", "Worker Thread", workers); }
    void TearDown() override { DestroyJobQueue(); }

    // Outlives the workers, which may still be leaving a gate job when a test body ends.
    Gate m_Gate;

    // Holds the first worker; with one worker nothing else runs except on the waiting thread.
    void Block(Gate& gate)
    {
        JobFence fence;
        ScheduleJob(fence, GateJob, &gate, kScheduleJobsImmediately);
        WaitUntilEntered(gate);
    }
};

struct Flag
{
    std::atomic<bool> done{false};
};

void SetFlag(void* userData)
{
    static_cast<Flag*>(userData)->done.store(true);
}

struct ForEachRecord
{
    std::atomic<int> items{0};
    std::atomic<int> completions{0};
};

void CountItem(void* userData, unsigned)
{
    static_cast<ForEachRecord*>(userData)->items.fetch_add(1);
}

void CountCompletion(void* userData)
{
    static_cast<ForEachRecord*>(userData)->completions.fetch_add(1);
}
} // namespace

TEST_F(MainQueueTest, SchedulingIntoAFenceThatStillHoldsAJobWaitsForThatJobFirst)
{
    StartQueue(1);
    Gate& gate = m_Gate;
    Block(gate);
    Flag first;
    Flag second;
    JobFence fence;
    ScheduleJob(fence, SetFlag, &first);
    EXPECT_FALSE(first.done.load());
    ScheduleJob(fence, SetFlag, &second);
    // The worker is still held: the first job ran on this thread before the second was scheduled.
    EXPECT_TRUE(first.done.load());
    SyncFence(fence);
    EXPECT_FALSE(fence.HasGroup());
    EXPECT_TRUE(second.done.load());
    EXPECT_TRUE(IsFenceDone(fence));
    gate.open.store(true);
}

TEST_F(MainQueueTest, AForEachOfZeroItemsIsDoneAtOnceAndStillCompletes)
{
    StartQueue(2);
    ForEachRecord record;
    JobFence fence;
    ScheduleJobForEach(fence, CountItem, &record, 0, CountCompletion);
    EXPECT_TRUE(IsFenceDone(fence));
    SyncFence(fence);
    EXPECT_EQ(record.items.load(), 0);
    EXPECT_EQ(record.completions.load(), 1);
}

TEST_F(MainQueueTest, DifferentJobsRunOnceEachAndAnEmptySetLeavesTheFence)
{
    StartQueue(2);
    std::atomic<int> counts[3] = {};
    const JobFuncAndData jobs[3] = {{CountJob, &counts[0]}, {CountJob, &counts[1]}, {CountJob, &counts[2]}};
    JobFence fence;
    ScheduleDifferentJobs(fence, jobs, 3);
    const JobFence held = fence;
    ScheduleDifferentJobs(fence, jobs, 0);
    EXPECT_EQ(fence.group, held.group);
    EXPECT_EQ(fence.fenceValue, held.fenceValue);
    SyncFence(fence);
    for (const std::atomic<int>& count : counts)
        EXPECT_EQ(count.load(), 1);
}

namespace
{
struct CombinedCheck
{
    ForEachRecord* records;
    int recordCount;
    std::atomic<bool> allDoneBefore{false};
};

void CheckAllDone(void* userData)
{
    CombinedCheck* check = static_cast<CombinedCheck*>(userData);
    bool allDone = true;
    for (int i = 0; i < check->recordCount; ++i)
        allDone = allDone && check->records[i].completions.load() == 1;
    check->allDoneBefore.store(allDone);
}
} // namespace

TEST_F(MainQueueTest, ACombinedFenceCompletesWhenEveryEntryHas)
{
    StartQueue(3);
    ForEachRecord records[3];
    JobFence combined;
    BeginCombinedFence(combined, 3);
    for (int i = 0; i < 3; ++i)
        AddForEachToCombinedFence(combined, CountItem, &records[i], 10 + i * 7, JobFence(), CountCompletion);
    FinishCombinedFence(combined);

    CombinedCheck check = {records, 3};
    JobFence after;
    ScheduleJobDepends(after, CheckAllDone, &check, combined);
    SyncFence(after);
    EXPECT_TRUE(check.allDoneBefore.load());
    EXPECT_TRUE(IsFenceDone(combined));

    JobFence empty;
    BeginCombinedFence(empty, 2);
    FinishCombinedFence(empty);
    EXPECT_FALSE(empty.HasGroup());
}

TEST_F(MainQueueTest, ABatchDispatcherSubmitsWhenTheBatchIsFullOrWhenKicked)
{
    StartQueue(1);
    Gate& gate = m_Gate;
    Block(gate);
    std::atomic<int> count{0};
    struct Case
    {
        int jobsPerBatch;
        int pendingAfterFour;
    };
    for (const Case c : {Case{4, 0}, Case{-1, 4}})
    {
        JobFence fences[4];
        {
            JobBatchDispatcher dispatcher(0, c.jobsPerBatch);
            const int32_t queued = GetJobQueue().GetPendingJobCount();
            for (int i = 0; i < 3; ++i)
                dispatcher.ScheduleJobDepends(fences[i], CountJob, &count);
            EXPECT_EQ(GetJobQueue().GetPendingJobCount(), queued);
            dispatcher.ScheduleJobDepends(fences[3], CountJob, &count);
            EXPECT_EQ(dispatcher.GetPendingJobCount(), c.pendingAfterFour) << c.jobsPerBatch;
            EXPECT_EQ(GetJobQueue().GetPendingJobCount(), queued + 4 - c.pendingAfterFour) << c.jobsPerBatch;
        }
        // The destructor submitted the rest.
        for (JobFence& fence : fences)
            SyncFence(fence);
    }
    EXPECT_EQ(count.load(), 8);
    gate.open.store(true);
}

TEST_F(MainQueueTest, ABatchDispatcherGroupAWaiterRanBeforeTheKickIsStillCleanedUp)
{
    StartQueue(2);
    std::atomic<int> count{0};
    ForEachRecord record;
    JobFence a;
    JobFence b;
    {
        JobBatchDispatcher dispatcher(0, -1);
        dispatcher.ScheduleJobDepends(a, CountJob, &count);
        dispatcher.ScheduleJobForEach(b, CountItem, &record, 5, CountCompletion, a);
        SyncFence(b); // runs both before they were ever submitted
        EXPECT_EQ(count.load(), 1);
        EXPECT_EQ(record.completions.load(), 1);
    }
    SyncFence(a);
    // The records went back: many more rounds reuse them without growing or losing work.
    for (int round = 0; round < 200; ++round)
    {
        JobBatchDispatcher dispatcher;
        dispatcher.ScheduleJobDepends(a, CountJob, &count);
        dispatcher.KickJobs();
        SyncFence(a);
    }
    EXPECT_EQ(count.load(), 201);
    EXPECT_EQ(record.items.load(), 5);
}

namespace
{
struct MainThreadPost
{
    std::atomic<int> calls{0};
    std::atomic<int> callsOnMainThread{0};
};

void OnMainThread(void* userData)
{
    MainThreadPost* post = static_cast<MainThreadPost*>(userData);
    post->calls.fetch_add(1);
    if (Thread::CurrentThreadIsMainThread())
        post->callsOnMainThread.fetch_add(1);
}

void PostFromWorker(void* userData)
{
    GetBackgroundJobQueue()->ScheduleMainThreadJob(OnMainThread, userData);
}
} // namespace

TEST(BackgroundJobQueue, AMainThreadJobPostedFromAWorkerRunsOnceOnTheMainThread)
{
    CreateJobQueues();
    ASSERT_NE(GetBackgroundJobQueue(), nullptr);
    EXPECT_EQ(GetBackgroundJobQueue()->GetQueue().GetWorkerThreadCount(), 16u);
    EXPECT_STREQ(GetBackgroundJobQueue()->GetQueue().GetThreadName(), "BackgroundWorker");
    EXPECT_STREQ(GetJobQueue().GetThreadName(), "Worker Thread");

    MainThreadPost post;
    JobFence fence = GetBackgroundJobQueue()->ScheduleJob(PostFromWorker, &post);
    GetBackgroundJobQueue()->GetQueue().WaitForJobGroup(fence.group, fence.fenceValue);
    EXPECT_EQ(post.calls.load(), 0);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(post.calls.load(), 1);
    EXPECT_EQ(post.callsOnMainThread.load(), 1);

    // Callbacks still queued at shutdown are dropped, and queued background work still runs.
    std::atomic<int> count{0};
    for (int i = 0; i < 20; ++i)
        GetBackgroundJobQueue()->ScheduleJob(CountJob, &count);
    GetBackgroundJobQueue()->ScheduleMainThreadJob(OnMainThread, &post);
    DestroyJobQueues();
    EXPECT_EQ(count.load(), 20);
    EXPECT_EQ(post.calls.load(), 1);
    EXPECT_EQ(GetBackgroundJobQueue(), nullptr);
    EXPECT_FALSE(JobQueueExists());
    EXPECT_FALSE(ExecuteOneJobIfQueueExists());
}

// A seeded mix of every kind of scheduling, waiting and combining over several workers. Every task
// checks, when it runs, that whatever it depends on has finished; at the end every task must have
// run exactly as often as it should.
namespace
{
struct StressTask
{
    bool single = false;
    int itemCount = 0;
    bool hasCompletion = false;
    std::vector<StressTask*> dependsOn;
    std::atomic<int> items{0};
    std::atomic<int> completions{0};
    std::atomic<int> singleRuns{0};
    std::atomic<int>* violations = nullptr;

    bool IsDone() const
    {
        if (single)
            return singleRuns.load() == 1;
        return items.load() == itemCount && (!hasCompletion || completions.load() == 1);
    }
    void CheckDependencies()
    {
        for (StressTask* dependency : dependsOn)
            if (!dependency->IsDone())
                violations->fetch_add(1);
    }
};

void StressSingle(void* userData)
{
    StressTask* task = static_cast<StressTask*>(userData);
    task->CheckDependencies();
    task->singleRuns.fetch_add(1);
}

void StressItem(void* userData, unsigned index)
{
    StressTask* task = static_cast<StressTask*>(userData);
    task->CheckDependencies();
    if (index >= static_cast<unsigned>(task->itemCount))
        task->violations->fetch_add(1);
    task->items.fetch_add(1);
}

void StressCompletion(void* userData)
{
    StressTask* task = static_cast<StressTask*>(userData);
    if (task->items.load() != task->itemCount)
        task->violations->fetch_add(1);
    task->completions.fetch_add(1);
}
} // namespace

TEST_F(MainQueueTest, TenThousandSeededRandomOperationsKeepEveryOrderAndCount)
{
    StartQueue(4);
    std::mt19937 random(20261216);
    std::atomic<int> violations{0};
    std::deque<StressTask> tasks;
    const int kFenceSlots = 16;
    JobFence fences[kFenceSlots];
    StressTask* fenceTasks[kFenceSlots][4] = {};
    int fenceTaskCounts[kFenceSlots] = {};

    // items < 0: a single job.
    auto newTask = [&](int items, bool completion) -> StressTask*
    {
        tasks.emplace_back();
        StressTask* task = &tasks.back();
        task->single = items < 0;
        task->itemCount = items;
        task->hasCompletion = completion;
        task->violations = &violations;
        return task;
    };
    auto setSlot = [&](int slot, std::initializer_list<StressTask*> slotTasks)
    {
        fenceTaskCounts[slot] = 0;
        for (StressTask* task : slotTasks)
            fenceTasks[slot][fenceTaskCounts[slot]++] = task;
    };
    auto dependOnSlot = [&](StressTask* task, int slot)
    {
        for (int i = 0; i < fenceTaskCounts[slot]; ++i)
            task->dependsOn.push_back(fenceTasks[slot][i]);
    };

    for (int op = 0; op < 10000; ++op)
    {
        const int slot = static_cast<int>(random() % kFenceSlots);
        const int other = static_cast<int>(random() % kFenceSlots);
        const int flags = static_cast<int>(random() % 2);
        switch (random() % 8)
        {
        case 0:
        {
            StressTask* task = newTask(-1, false);
            ScheduleJob(fences[slot], StressSingle, task, flags);
            setSlot(slot, {task});
            break;
        }
        case 1:
        {
            StressTask* task = newTask(static_cast<int>(random() % 20), random() % 2 == 0);
            ScheduleJobForEach(fences[slot], StressItem, task, task->itemCount,
                               task->hasCompletion ? StressCompletion : nullptr, flags);
            setSlot(slot, {task});
            break;
        }
        case 2:
        {
            if (slot == other)
                break;
            StressTask* task = newTask(-1, false);
            dependOnSlot(task, other);
            ScheduleJobDepends(fences[slot], StressSingle, task, fences[other], flags);
            setSlot(slot, {task});
            break;
        }
        case 3:
        {
            if (slot == other)
                break;
            StressTask* task = newTask(1 + static_cast<int>(random() % 12), random() % 2 == 0);
            dependOnSlot(task, other);
            ScheduleJobForEachDepends(fences[slot], StressItem, task, task->itemCount, fences[other],
                                      task->hasCompletion ? StressCompletion : nullptr, flags);
            setSlot(slot, {task});
            break;
        }
        case 4:
            SyncFence(fences[slot]);
            for (int i = 0; i < fenceTaskCounts[slot]; ++i)
                if (!fenceTasks[slot][i]->IsDone())
                    violations.fetch_add(1);
            fenceTaskCounts[slot] = 0;
            break;
        case 5:
        {
            if (slot == other)
                break;
            StressTask* a = newTask(1 + static_cast<int>(random() % 8), true);
            StressTask* b = newTask(1 + static_cast<int>(random() % 8), random() % 2 == 0);
            dependOnSlot(b, other);
            JobFence combined;
            BeginCombinedFence(combined, 2);
            AddForEachToCombinedFence(combined, StressItem, a, a->itemCount, JobFence(), StressCompletion,
                                      flags);
            AddForEachToCombinedFence(combined, StressItem, b, b->itemCount, fences[other],
                                      b->hasCompletion ? StressCompletion : nullptr, flags);
            FinishCombinedFence(combined, flags);
            SyncFence(fences[slot]);
            fences[slot] = combined;
            setSlot(slot, {a, b});
            break;
        }
        case 6:
        {
            const bool done = IsFenceDone(fences[slot]);
            for (int i = 0; done && i < fenceTaskCounts[slot]; ++i)
                if (!fenceTasks[slot][i]->IsDone())
                    violations.fetch_add(1);
            break;
        }
        case 7:
        {
            if (slot == other)
                break;
            JobBatchDispatcher dispatcher(0, static_cast<int>(random() % 3) + 1);
            StressTask* a = newTask(-1, false);
            dependOnSlot(a, other);
            dispatcher.ScheduleJobDepends(fences[slot], StressSingle, a, fences[other]);
            setSlot(slot, {a});
            StressTask* b = newTask(1 + static_cast<int>(random() % 6), true);
            b->dependsOn.push_back(a);
            dispatcher.ScheduleJobForEach(fences[other], StressItem, b, b->itemCount, StressCompletion,
                                          fences[slot]);
            setSlot(other, {b});
            break;
        }
        }
    }
    for (JobFence& fence : fences)
        SyncFence(fence);
    // Jobs whose fences were overwritten were waited for by the schedule call that replaced them.
    for (const StressTask& task : tasks)
    {
        EXPECT_TRUE(task.IsDone());
        EXPECT_EQ(task.completions.load(), task.hasCompletion ? 1 : 0);
    }
    EXPECT_EQ(violations.load(), 0);
}
