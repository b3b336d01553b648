#include <atomic>
#include <gtest/gtest.h>
#include <pthread.h>
#include <vector>

#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/tests/concurrency/JobTestHelpers.h"
#include "Runtime/core/threads/Thread.h"

using jobtest::CountJob;
using jobtest::Gate;
using jobtest::GateJob;
using jobtest::WaitUntilEntered;

TEST(JobQueueWorkerCount, IsOneFewerThanTheProcessorsClampedToOneThrough128)
{
    struct Case
    {
        int requested;
        int processors;
        unsigned expected;
    };
    const Case cases[] = {{-1, 1, 1}, {-1, 2, 1}, {-1, 8, 7},    {-1, 200, 128},
                          {0, 8, 1},  {5, 1, 5},  {300, 1, 128}, {-7, 4, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(JobQueue::ComputeWorkerCount(c.requested, c.processors), c.expected)
            << c.requested << " requested on " << c.processors << " processors";
}

namespace
{
// One worker, so a gate job takes the whole queue's workforce.
class SingleWorkerQueueTest : public ::testing::Test
{
protected:
    SingleWorkerQueueTest() : m_Queue(1, 262144, -1, 2, "Test Jobs", "Worker Thread") {}
    // The worker may still be leaving the gate job when a test body ends: the queue is shut down
    // before the gate goes away.
    ~SingleWorkerQueueTest() override { m_Queue.Shutdown(JobQueue::kQuitNow); }

    // Occupies the worker until the gate opens.
    JobFence Block(Gate& gate)
    {
        const JobFence fence = m_Queue.ScheduleJob(GateJob, &gate, nullptr, 0, JobQueue::kScheduleImmediate);
        WaitUntilEntered(gate);
        return fence;
    }

    Gate m_Gate;
    JobQueue m_Queue;
};

struct ForEachRecord
{
    std::atomic<int> items{0};
    std::atomic<int> completions{0};
    std::atomic<int> itemsSeenByCompletion{-1};
};

void RecordItem(void* userData, unsigned /*index*/)
{
    static_cast<ForEachRecord*>(userData)->items.fetch_add(1);
}

void RecordCompletion(void* userData)
{
    ForEachRecord* record = static_cast<ForEachRecord*>(userData);
    record->itemsSeenByCompletion.store(record->items.load());
    record->completions.fetch_add(1);
}
} // namespace

TEST_F(SingleWorkerQueueTest, ForEachWithCompletionCountsTenJobsAndCompletesOnceAfterTheTenth)
{
    Gate& gate = m_Gate;
    Block(gate);
    ForEachRecord record;
    JobGroup* group = m_Queue.CreateJobGroupForEach(RecordItem, &record, 10, RecordCompletion, nullptr, 0);
    EXPECT_EQ(group->remaining.load(), 11u);
    const int32_t pendingBefore = m_Queue.GetPendingJobCount();
    const JobFence fence = m_Queue.ScheduleGroup(group, JobQueue::kScheduleQueued);
    EXPECT_EQ(m_Queue.GetPendingJobCount(), pendingBefore + 10);
    EXPECT_FALSE(m_Queue.IsGroupDone(fence.group, fence.fenceValue));

    gate.open.store(true);
    m_Queue.WaitForJobGroup(fence.group, fence.fenceValue);
    EXPECT_TRUE(m_Queue.IsGroupDone(fence.group, fence.fenceValue));
    EXPECT_EQ(record.items.load(), 10);
    EXPECT_EQ(record.completions.load(), 1);
    EXPECT_EQ(record.itemsSeenByCompletion.load(), 10);
}

namespace
{
struct OrderLog
{
    std::atomic<int> next{0};
    int firstOrder = -1;
    int secondOrder = -1;
};

void RunsFirst(void* userData)
{
    OrderLog* log = static_cast<OrderLog*>(userData);
    log->firstOrder = log->next.fetch_add(1);
}

void RunsSecond(void* userData)
{
    OrderLog* log = static_cast<OrderLog*>(userData);
    log->secondOrder = log->next.fetch_add(1);
}
} // namespace

TEST_F(SingleWorkerQueueTest, DependingOnANeverStartedGroupStartsItAndRunsAfterIt)
{
    OrderLog log;
    JobGroup* dependency = m_Queue.CreateJobGroup(1, nullptr, 0);
    JobQueue::GetFirstJob(dependency)->Set(RunsFirst, &log, 0);
    const uint32_t dependencyValue = static_cast<uint32_t>(dependency->LoadTag()) + 2;

    const JobFence fence =
        m_Queue.ScheduleJob(RunsSecond, &log, dependency, dependencyValue, JobQueue::kScheduleImmediate);
    m_Queue.WaitForJobGroup(fence.group, fence.fenceValue);

    EXPECT_EQ(log.firstOrder, 0);
    EXPECT_EQ(log.secondOrder, 1);
    EXPECT_TRUE(m_Queue.IsGroupDone(dependency, dependencyValue));
}

TEST_F(SingleWorkerQueueTest, AFenceOfARecycledAndReusedGroupStaysComplete)
{
    std::atomic<int> count{0};
    const JobFence old = m_Queue.ScheduleJob(CountJob, &count, nullptr, 0, JobQueue::kScheduleImmediate);
    m_Queue.WaitForJobGroup(old.group, old.fenceValue);

    // Records are reused last-in first-out; keep the worker busy so that the reuse stays running.
    Gate& gate = m_Gate;
    JobFence reused;
    for (int attempt = 0; attempt < 64 && reused.group != old.group; ++attempt)
    {
        gate.entered.store(false);
        reused = m_Queue.ScheduleJob(GateJob, &gate, nullptr, 0, JobQueue::kScheduleImmediate);
        if (reused.group != old.group)
        {
            gate.open.store(true);
            m_Queue.WaitForJobGroup(reused.group, reused.fenceValue);
            gate.open.store(false);
        }
    }
    ASSERT_EQ(reused.group, old.group);
    EXPECT_EQ(reused.fenceValue, old.fenceValue + 2);
    WaitUntilEntered(gate);
    EXPECT_FALSE(m_Queue.IsGroupDone(reused.group, reused.fenceValue));
    EXPECT_TRUE(m_Queue.IsGroupDone(old.group, old.fenceValue));
    m_Queue.WaitForJobGroup(old.group, old.fenceValue); // returns at once
    gate.open.store(true);
    m_Queue.WaitForJobGroup(reused.group, reused.fenceValue);
}

TEST_F(SingleWorkerQueueTest, ATagPastTwoToTheThirtySecondComparesByItsLowBits)
{
    Gate& gate = m_Gate;
    Block(gate);
    std::atomic<int> count{0};
    JobGroup* group = m_Queue.CreateJobGroup(1, nullptr, 0);
    JobQueue::GetFirstJob(group)->Set(CountJob, &count, 0);
    group->head.tag = (uint64_t(1) << 32) + 4; // not yet published: no other thread sees it
    const JobFence fence = m_Queue.ScheduleGroup(group, JobQueue::kScheduleQueued);
    EXPECT_EQ(fence.fenceValue, 6u);
    EXPECT_FALSE(m_Queue.IsGroupDone(fence.group, fence.fenceValue));
    gate.open.store(true);
    m_Queue.WaitForJobGroup(fence.group, fence.fenceValue);
    EXPECT_EQ(count.load(), 1);
    EXPECT_TRUE(m_Queue.IsGroupDone(fence.group, fence.fenceValue));
    EXPECT_EQ(group->LoadTag() >> 32, 1u);
}

namespace
{
struct ThreadLog
{
    std::atomic<int> ranOnCaller{0};
    pthread_t caller;
};

void RecordThread(void* userData)
{
    ThreadLog* log = static_cast<ThreadLog*>(userData);
    if (pthread_equal(pthread_self(), log->caller))
        log->ranOnCaller.fetch_add(1);
}
} // namespace

TEST_F(SingleWorkerQueueTest, AWaitingThreadRunsOtherReadyJobsItsGroupDependsOn)
{
    Gate& gate = m_Gate;
    const JobFence gateFence = Block(gate);
    ThreadLog log;
    log.caller = pthread_self();
    const JobFence first = m_Queue.ScheduleJob(RecordThread, &log, nullptr, 0, JobQueue::kScheduleImmediate);
    const JobFence second =
        m_Queue.ScheduleJob(RecordThread, &log, first.group, first.fenceValue, JobQueue::kScheduleImmediate);
    m_Queue.WaitForJobGroup(second.group, second.fenceValue);
    // The only worker is still held at the gate: the waiter ran both.
    EXPECT_EQ(log.ranOnCaller.load(), 2);
    EXPECT_FALSE(m_Queue.IsGroupDone(gateFence.group, gateFence.fenceValue));
    gate.open.store(true);
}

namespace
{
struct WaitFromThread
{
    JobQueue* queue;
    JobFence fence;
};

intptr_t WaitForFenceOnThread(void* userData)
{
    WaitFromThread* wait = static_cast<WaitFromThread*>(userData);
    wait->queue->WaitForJobGroup(wait->fence.group, wait->fence.fenceValue);
    return 0;
}
} // namespace

TEST_F(SingleWorkerQueueTest, MainAndOtherThreadsWaitingOnARunningGroupAreReleasedByTheWorker)
{
    Gate& gate = m_Gate;
    const JobFence fence = Block(gate);
    WaitFromThread wait = {&m_Queue, fence};
    Thread other;
    other.Run(WaitForFenceOnThread, &wait);
    // The main thread has nothing to pop: it parks on its semaphore until the worker completes.
    Thread opener;
    opener.Run(
        [](void* g) -> intptr_t
        {
            Thread::Sleep(0.01);
            static_cast<Gate*>(g)->open.store(true);
            return 0;
        },
        &gate);
    ASSERT_TRUE(Thread::CurrentThreadIsMainThread());
    m_Queue.WaitForJobGroup(fence.group, fence.fenceValue);
    EXPECT_TRUE(m_Queue.IsGroupDone(fence.group, fence.fenceValue));
    other.WaitForExit();
    opener.WaitForExit();
}

TEST(JobQueueShutdown, ModeTwoRunsEverythingQueuedAndModeOneAbandonsIt)
{
    for (int mode : {JobQueue::kQuitWhenIdle, JobQueue::kQuitNow})
    {
        std::atomic<int> count{0};
        {
            JobQueue queue(1, 262144, -1, 2, "Test Jobs", "Worker Thread");
            Gate gate;
            gate.openWhenQuitSignaled = queue.GetWorkerThread(0);
            queue.ScheduleJob(GateJob, &gate, nullptr, 0, JobQueue::kScheduleImmediate);
            WaitUntilEntered(gate);
            for (int i = 0; i < 5; ++i)
                queue.ScheduleJob(CountJob, &count, nullptr, 0, JobQueue::kScheduleQueued);
            // The gate opens only once the quit mode is set, so the worker sees it next turn.
            queue.Shutdown(mode);
            queue.Shutdown(JobQueue::kQuitNow); // a second call does nothing
        }
        EXPECT_EQ(count.load(), mode == JobQueue::kQuitWhenIdle ? 5 : 0) << "mode " << mode;
    }
}

TEST(JobQueueShutdown, ShuttingOneQueueDownLeavesTheSharedRecordsOfAnotherUsable)
{
    JobQueue survivor(2, 262144, -1, 2, "Survivor", "Worker Thread");
    std::atomic<int> count{0};
    {
        JobQueue first(2, 262144, -1, 2, "First", "Worker Thread");
        for (int i = 0; i < 50; ++i)
            first.ScheduleJob(CountJob, &count, nullptr, 0, JobQueue::kScheduleQueued);
        JobFence last = first.ScheduleJob(CountJob, &count, nullptr, 0, JobQueue::kScheduleQueued);
        first.WaitForJobGroup(last.group, last.fenceValue);
        first.Shutdown(JobQueue::kQuitWhenIdle);
    }
    EXPECT_EQ(count.load(), 51);
    std::vector<JobFence> fences;
    for (int i = 0; i < 100; ++i)
        fences.push_back(survivor.ScheduleJob(CountJob, &count, nullptr, 0, i % 2));
    for (const JobFence& fence : fences)
        survivor.WaitForJobGroup(fence.group, fence.fenceValue);
    EXPECT_EQ(count.load(), 151);
}
