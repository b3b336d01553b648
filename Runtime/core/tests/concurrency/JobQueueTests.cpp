#include <algorithm>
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

TEST_F(SingleWorkerQueueTest, AGroupSeenCompleteIsTheOneTheNextScheduleTakes)
{
    // Whether the worker or the waiting thread ran the job, and whether the wait slept or found
    // the group already done: the group is back on the free list before its fence shows complete.
    std::atomic<int> count{0};
    for (int round = 0; round < 200; ++round)
    {
        const JobFence fence =
            m_Queue.ScheduleJob(CountJob, &count, nullptr, 0, JobQueue::kScheduleImmediate);
        if (round % 2 == 0)
            m_Queue.WaitForJobGroup(fence.group, fence.fenceValue);
        else
            while (!m_Queue.IsGroupDone(fence.group, fence.fenceValue))
                Thread::Sleep(0);
        const JobFence next = m_Queue.ScheduleJob(CountJob, &count, nullptr, 0, JobQueue::kScheduleImmediate);
        EXPECT_EQ(next.group, fence.group) << "round " << round;
        EXPECT_EQ(next.fenceValue, fence.fenceValue + 2) << "round " << round;
        m_Queue.WaitForJobGroup(next.group, next.fenceValue);
    }
    EXPECT_EQ(count.load(), 400);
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

namespace
{
// How often each index of a for-each ran, and what its completion saw.
struct IndexHits
{
    explicit IndexHits(unsigned count) : hits(count) {}

    std::vector<std::atomic<int>> hits;
    std::atomic<int> outOfRange{0};
    std::atomic<int> total{0};
    std::atomic<int> completions{0};
    std::atomic<int> totalSeenByCompletion{-1};

    // The first index that did not run exactly `times` times, or -1.
    int FirstIndexNotRun(int times) const
    {
        for (size_t i = 0; i < hits.size(); ++i)
            if (hits[i].load() != times)
                return static_cast<int>(i);
        return -1;
    }
};

void HitIndex(void* userData, unsigned index)
{
    IndexHits* hits = static_cast<IndexHits*>(userData);
    if (index < hits->hits.size())
        hits->hits[index].fetch_add(1);
    else
        hits->outOfRange.fetch_add(1);
    hits->total.fetch_add(1);
}

void HitCompletion(void* userData)
{
    IndexHits* hits = static_cast<IndexHits*>(userData);
    hits->totalSeenByCompletion.store(hits->total.load());
    hits->completions.fetch_add(1);
}
} // namespace

TEST(JobQueueForEach, EveryIndexRunsOnceAroundTheEntryAndChunkBoundaries)
{
    for (unsigned workers : {1u, 3u, 7u})
    {
        JobQueue queue(workers, 262144, -1, 2, "Test Jobs", "Worker Thread");
        // A for-each makes one record ready per thread that can help (the workers and the waiter);
        // the rest of its indices are claimed in chunks of what is left over twice that, at
        // least 1: counts around each of those sizes, then large ones.
        const unsigned entries = workers + 1;
        const unsigned counts[] = {1,           entries - 1,     entries,     entries + 1, 3 * entries - 1,
                                   3 * entries, 3 * entries + 1, 5 * entries, 1000,        4099};
        for (unsigned count : counts)
        {
            for (int mode : {JobQueue::kScheduleQueued, JobQueue::kScheduleImmediate})
            {
                IndexHits hits(count);
                const JobFence fence =
                    queue.ScheduleJobForEach(HitIndex, &hits, count, HitCompletion, nullptr, 0, mode);
                queue.WaitForJobGroup(fence.group, fence.fenceValue);
                SCOPED_TRACE(testing::Message()
                             << count << " items on " << workers << " workers, mode " << mode);
                EXPECT_EQ(hits.FirstIndexNotRun(1), -1);
                EXPECT_EQ(hits.outOfRange.load(), 0);
                EXPECT_EQ(hits.completions.load(), 1);
                EXPECT_EQ(hits.totalSeenByCompletion.load(), static_cast<int>(count));
                EXPECT_TRUE(queue.IsGroupDone(fence.group, fence.fenceValue));
                // Every index was counted as started exactly once.
                EXPECT_EQ(queue.GetPendingJobCount(), 0);
            }
        }
    }
}

namespace
{
struct DependencyRun
{
    Gate* gate = nullptr; // index 0 waits here when set
    std::atomic<int> items{0};
    std::atomic<bool> done{false};
};

void DependencyItem(void* userData, unsigned index)
{
    DependencyRun* run = static_cast<DependencyRun*>(userData);
    if (index == 0 && run->gate != nullptr)
        GateJob(run->gate);
    run->items.fetch_add(1);
}

void DependencyDone(void* userData)
{
    static_cast<DependencyRun*>(userData)->done.store(true);
}

struct DependentRun
{
    explicit DependentRun(unsigned count) : hits(count) {}
    DependencyRun* dependency = nullptr;
    IndexHits hits;
    std::atomic<int> ranEarly{0};
};

void DependentItem(void* userData, unsigned index)
{
    DependentRun* run = static_cast<DependentRun*>(userData);
    if (!run->dependency->done.load())
        run->ranEarly.fetch_add(1);
    HitIndex(&run->hits, index);
}

void DependentCompletion(void* userData)
{
    HitCompletion(&static_cast<DependentRun*>(userData)->hits);
}
} // namespace

TEST(JobQueueForEach, NoIndexRunsBeforeItsDependencyCompleted)
{
    enum DependencyState
    {
        kNeverStarted,
        kRunning,
        kDone
    };
    JobQueue queue(3, 262144, -1, 2, "Test Jobs", "Worker Thread");
    for (DependencyState state : {kNeverStarted, kRunning, kDone})
    {
        for (int mode : {JobQueue::kScheduleQueued, JobQueue::kScheduleImmediate})
        {
            SCOPED_TRACE(testing::Message() << "dependency state " << state << ", mode " << mode);
            Gate gate;
            DependencyRun dependency;
            if (state == kRunning)
                dependency.gate = &gate;
            JobGroup* dependencyGroup =
                queue.CreateJobGroupForEach(DependencyItem, &dependency, 40, DependencyDone, nullptr, 0);
            const uint32_t dependencyValue = static_cast<uint32_t>(dependencyGroup->LoadTag()) + 2;
            if (state != kNeverStarted)
                queue.ScheduleGroup(dependencyGroup, JobQueue::kScheduleImmediate);
            if (state == kRunning)
                WaitUntilEntered(gate);
            if (state == kDone)
                queue.WaitForJobGroup(dependencyGroup, dependencyValue);

            DependentRun dependent(100);
            dependent.dependency = &dependency;
            const JobFence fence = queue.ScheduleJobForEach(
                DependentItem, &dependent, 100, DependentCompletion, dependencyGroup, dependencyValue, mode);
            gate.open.store(true);
            queue.WaitForJobGroup(fence.group, fence.fenceValue);

            EXPECT_EQ(dependent.ranEarly.load(), 0);
            EXPECT_EQ(dependency.items.load(), 40);
            EXPECT_EQ(dependent.hits.FirstIndexNotRun(1), -1);
            EXPECT_EQ(dependent.hits.completions.load(), 1);
            EXPECT_TRUE(queue.IsGroupDone(dependencyGroup, dependencyValue));
        }
    }
}

namespace
{
struct RescheduledItems
{
    explicit RescheduledItems(unsigned count) : hits(count) {}
    JobQueue* queue = nullptr;
    unsigned rescheduledIndex = 0;
    std::atomic<bool> rescheduled{false};
    IndexHits hits;
};

void RescheduleOnce(void* userData, unsigned index)
{
    RescheduledItems* items = static_cast<RescheduledItems*>(userData);
    HitIndex(&items->hits, index);
    if (index == items->rescheduledIndex && !items->rescheduled.exchange(true))
        items->queue->RescheduleCurrentJobAfter(nullptr, 0);
}

void RescheduledCompletion(void* userData)
{
    HitCompletion(&static_cast<RescheduledItems*>(userData)->hits);
}
} // namespace

TEST_F(SingleWorkerQueueTest, AnIndexClaimedInAChunkThatReschedulesItselfRunsAgainWithItsOwnIndex)
{
    // One worker: two records are made ready, indices 2 and up are claimed in chunks.
    RescheduledItems items(10);
    items.queue = &m_Queue;
    items.rescheduledIndex = 7;
    const JobFence fence = m_Queue.ScheduleJobForEach(RescheduleOnce, &items, 10, RescheduledCompletion,
                                                      nullptr, 0, JobQueue::kScheduleImmediate);
    m_Queue.WaitForJobGroup(fence.group, fence.fenceValue);

    EXPECT_EQ(items.hits.hits[7].load(), 2);
    items.hits.hits[7].store(1);
    EXPECT_EQ(items.hits.FirstIndexNotRun(1), -1);
    EXPECT_EQ(items.hits.completions.load(), 1);
    EXPECT_EQ(items.hits.totalSeenByCompletion.load(), 11);
}

namespace
{
struct GatedItems
{
    explicit GatedItems(unsigned count) : hits(count) {}
    Gate gate;
    IndexHits hits;
};

// Index 0 holds its thread at the gate; the others just count.
void GatedItem(void* userData, unsigned index)
{
    GatedItems* items = static_cast<GatedItems*>(userData);
    if (index == 0)
        GateJob(&items->gate);
    HitIndex(&items->hits, index);
}

void GatedCompletion(void* userData)
{
    HitCompletion(&static_cast<GatedItems*>(userData)->hits);
}
} // namespace

TEST(JobQueueForEach, ShutdownModeTwoRunsEveryIndexAndModeOneGivesUpTheUnclaimedOnes)
{
    for (int mode : {JobQueue::kQuitWhenIdle, JobQueue::kQuitNow})
    {
        GatedItems items(200);
        {
            JobQueue queue(1, 262144, -1, 2, "Test Jobs", "Worker Thread");
            items.gate.openWhenQuitSignaled = queue.GetWorkerThread(0);
            // Index 0's record is on top of the ready stack: the worker takes it and waits at the
            // gate, which opens once the quit mode is set, before it claims any other index.
            queue.ScheduleJobForEach(GatedItem, &items, 200, GatedCompletion, nullptr, 0,
                                     JobQueue::kScheduleImmediate);
            WaitUntilEntered(items.gate);
            queue.Shutdown(mode);
        }
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        if (mode == JobQueue::kQuitWhenIdle)
        {
            EXPECT_EQ(items.hits.FirstIndexNotRun(1), -1);
            EXPECT_EQ(items.hits.completions.load(), 1);
        }
        else
        {
            // Only the index that was running when the stop came.
            EXPECT_EQ(items.hits.total.load(), 1);
            EXPECT_EQ(items.hits.hits[0].load(), 1);
            EXPECT_EQ(items.hits.completions.load(), 0);
        }
    }
}

namespace
{
std::vector<const JobInfo*> RecordsOf(JobGroup* group)
{
    std::vector<const JobInfo*> records;
    for (const JobInfo* job = JobQueue::GetFirstJob(group); job != nullptr; job = job->GetNext())
        records.push_back(job);
    std::sort(records.begin(), records.end());
    return records;
}
} // namespace

TEST(JobQueueForEach, ACompletedForEachHasGivenEveryRecordBackForTheNextOne)
{
    JobQueue queue(2, 262144, -1, 2, "Test Jobs", "Worker Thread");
    IndexHits first(300);
    JobGroup* firstGroup = queue.CreateJobGroupForEach(HitIndex, &first, 300, nullptr, nullptr, 0);
    const std::vector<const JobInfo*> firstRecords = RecordsOf(firstGroup);
    ASSERT_EQ(firstRecords.size(), 300u);
    const JobFence fence = queue.ScheduleGroup(firstGroup, JobQueue::kScheduleImmediate);
    // Polled rather than waited for: a waiting main thread would take a record of its own.
    while (!queue.IsGroupDone(fence.group, fence.fenceValue))
        Thread::Sleep(0);
    EXPECT_EQ(first.FirstIndexNotRun(1), -1);

    // The records the workers never ran one by one went back too: nothing new is allocated.
    IndexHits second(300);
    JobGroup* secondGroup = queue.CreateJobGroupForEach(HitIndex, &second, 300, nullptr, nullptr, 0);
    EXPECT_EQ(RecordsOf(secondGroup), firstRecords);
    const JobFence secondFence = queue.ScheduleGroup(secondGroup, JobQueue::kScheduleQueued);
    queue.WaitForJobGroup(secondFence.group, secondFence.fenceValue);
    EXPECT_EQ(second.FirstIndexNotRun(1), -1);
}
