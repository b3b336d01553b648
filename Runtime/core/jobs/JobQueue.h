#pragma once
// The engine's worker pool. Work is submitted as job groups: one or more calls of a job function
// with user data (a for-each group calls the same function once per index), optionally followed by
// a completion function, optionally ordered after another group. Each submission returns a
// JobFence that any thread may test or wait for; a waiting thread runs queued jobs itself.
//
// Any thread may schedule, test and wait. Nothing here takes a lock: jobs that may run now sit on
// a lock-free stack, submitted groups in a lock-free queue, and each group's state is one
// {list, tag} pair changed by double-width compare-and-swap. The tag also makes fences safe
// against the recycling of group records: a group created at tag T runs at T + 1 and is done at
// T + 2, which it keeps when it is reused.
//
// Group and job records are recycled through two process-wide free lists shared by every queue.
// They live as long as at least one queue exists; the last queue to shut down frees them.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/core/jobs/CountingSemaphore.h"
#include "Runtime/core/threads/AtomicNode.h"

class AtomicQueue;
class AtomicStack;
class Thread;
struct JobGroup;

typedef void (*JobFunc)(void* userData);
typedef void (*JobForEachFunc)(void* userData, unsigned index);

// {group, value}: complete when the group's tag is neither value - 2 nor value - 1. A fence with a
// null group is complete.
struct JobFence
{
    JobFence() noexcept : group(nullptr), fenceValue(0) {}
    JobFence(JobGroup* g, uint32_t value) noexcept : group(g), fenceValue(value) {}

    JobGroup* group;     // 8 bytes
    uint32_t fenceValue; // 4 bytes

    bool HasGroup() const noexcept { return group != nullptr; }
};

// A job record. It travels through the lock-free stacks as its node, so every word another thread
// may read goes through the node's relaxed accessors.
struct alignas(16) JobInfo
{
    enum : uint32_t
    {
        kIndexMask = 0x3fffffffu,
        kForEachFlag = 0x40000000u, // called with (user data, index)
        kMultiJobFlag = 0x80000000u // record of a for-each or multi-function group; not read
    };

    AtomicNode node; // 32 bytes: next, then function, user data, owning group

    // Which of the two function types the word holds is told by the for-each flag.
    void* GetFunction() const noexcept { return node.GetData(0); }
    void* GetUserData() const noexcept { return node.GetData(1); }
    JobGroup* GetGroup() const noexcept { return static_cast<JobGroup*>(node.GetData(2)); }
    uint32_t GetFlags() const noexcept { return __atomic_load_n(&flags, __ATOMIC_RELAXED); }
    JobInfo* GetNext() const noexcept { return FromNode(node.Next()); }

    void Set(JobFunc function, void* userData, uint32_t jobFlags) noexcept
    {
        SetRaw(reinterpret_cast<void*>(function), userData, jobFlags);
    }
    void Set(JobForEachFunc function, void* userData, uint32_t jobFlags) noexcept
    {
        SetRaw(reinterpret_cast<void*>(function), userData, jobFlags | kForEachFlag);
    }
    void SetRaw(void* function, void* userData, uint32_t jobFlags) noexcept
    {
        node.SetData(0, function);
        node.SetData(1, userData);
        __atomic_store_n(&flags, jobFlags, __ATOMIC_RELAXED);
    }
    void SetGroup(JobGroup* group) noexcept { node.SetData(2, group); }
    void Link(JobInfo* next) noexcept { node.Link(next ? &next->node : nullptr); }

    static JobInfo* FromNode(AtomicNode* n) noexcept { return reinterpret_cast<JobInfo*>(n); }

    uint32_t flags; // 4 bytes: bit 30 for-each call, bits 0..29 the index
};

static_assert(offsetof(JobInfo, node) == 0, "a job record is its node");
static_assert(sizeof(JobInfo) == 48, "node plus flags, 16-byte aligned");

// A group of jobs. Allocated under label Thread, 16-byte aligned, never freed while a queue exists,
// so a fence may test a group long after it was reused.
struct alignas(16) JobGroup
{
    enum : uint32_t
    {
        kHeldBit = 0x80000000u,
        kCountMask = 0x7fffffffu
    };

    // Changed together by double-width compare-and-swap. While created: the group's own jobs;
    // while running: the records waiting for it.
    struct alignas(16) Head
    {
        JobInfo* list; // 8 bytes
        uint64_t tag;  // 8 bytes
    };

    Head head;                       // 16 bytes
    std::atomic<uint32_t> remaining; // low 31 bits: unfinished jobs (+1 for a completion)
    JobInfo* lastJob;                // tail of the own job list
    // A for-each keeps one record per index, but popping them one by one from the shared ready
    // stack costs more than a small item. Only its first records (one per thread that can help)
    // are made ready; a thread running one of them goes on claiming the other indices in chunks
    // from nextIndex, and the records behind stay parked here until the group completes.
    JobInfo* lastEntryJob;            // last record made ready when the group starts
    JobInfo* parkedJobs;              // records after it, never run one by one; null for none
    uint32_t entryJobCount;           // records up to lastEntryJob
    uint32_t indexCount;              // a for-each's index count; 0 in other groups
    std::atomic<uint64_t> nextIndex;  // a for-each's first index nobody claimed yet; may overshoot
    std::atomic<bool> indicesGivenUp; // a quick stop left some of them unrun
    JobFunc completionFunction;       // runs once after all jobs
    void* completionUserData;         //
    AtomicNode* node;                 // links the group into free list, group queue and chains
    JobGroup* dependency;             // must complete first; null or a default group: none
    uint32_t dependencyFenceValue;    //
    int32_t schedulingMode;           //
    std::atomic<bool> isDefaultGroup; // the never-scheduled group behind a queue's default fence

    JobInfo* LoadList() const noexcept { return __atomic_load_n(&head.list, __ATOMIC_ACQUIRE); }
    uint64_t LoadTag() const noexcept { return __atomic_load_n(&head.tag, __ATOMIC_ACQUIRE); }
    bool CompareAndSwapHead(JobInfo* oldList, uint64_t oldTag, JobInfo* newList, uint64_t newTag) noexcept
    {
        return atomic_detail::CompareAndSwapPair(&head, oldList, oldTag, newList, newTag);
    }
    AtomicNode* GetNode() const noexcept { return __atomic_load_n(&node, __ATOMIC_ACQUIRE); }
    void SetNode(AtomicNode* n) noexcept { __atomic_store_n(&node, n, __ATOMIC_RELEASE); }
};

static_assert(offsetof(JobGroup, head) == 0 && alignof(JobGroup) == 16, "the head is a double-width word");

class JobQueue
{
public:
    enum : int32_t
    {
        kQuitRunning = 0,
        kQuitNow = 1,      // stop after the current job; queued jobs are abandoned
        kQuitWhenIdle = 2, // stop once no work is left
        kMaxWorkerThreads = 128
    };

    // Modes of ScheduleGroup: 1 puts the jobs straight onto the ready stack, anything else
    // queues the group behind the groups submitted before it.
    enum : int32_t
    {
        kScheduleQueued = 0,
        kScheduleImmediate = 1
    };

    JobQueue(unsigned threadCount, size_t tempAllocatorSize, int firstProcessor, int flags,
             const char* queueName, const char* threadName) noexcept;
    // Shuts down with mode 1 when the owner did not.
    ~JobQueue() noexcept;
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    JobGroup* CreateJobGroup(unsigned jobCount, JobGroup* dependency, uint32_t dependencyFenceValue) noexcept;
    JobGroup* CreateJobGroupForEach(JobForEachFunc function, void* userData, unsigned count,
                                    JobFunc completion, JobGroup* dependency,
                                    uint32_t dependencyFenceValue) noexcept;
    // The first job record of a group made by CreateJobGroup, to fill in with Set.
    static JobInfo* GetFirstJob(JobGroup* group) noexcept { return group->LoadList(); }

    JobFence ScheduleGroup(JobGroup* group, int mode) noexcept;
    JobFence ScheduleJob(JobFunc function, void* userData, JobGroup* dependency,
                         uint32_t dependencyFenceValue, int mode) noexcept;
    JobFence ScheduleJobForEach(JobForEachFunc function, void* userData, unsigned count, JobFunc completion,
                                JobGroup* dependency, uint32_t dependencyFenceValue, int mode) noexcept;
    // Submits groups already linked first to last through their nodes; each carries the held bit.
    void ScheduleGroupChain(JobGroup* first, JobGroup* last) noexcept;

    // Returns once the fence is complete, running jobs meanwhile.
    void WaitForJobGroup(JobGroup* group, uint32_t fenceValue) noexcept;
    bool IsGroupDone(JobGroup* group, uint32_t fenceValue) const noexcept;
    // Runs one ready job or starts one queued group; true when it did something.
    bool ExecuteOneJob() noexcept;

    // Called from inside a running job of this queue: the same function runs again with the same
    // user data, as one more job of the same group, once the fence is complete; the group cannot
    // complete before that. Lets a job wait for other work without blocking a thread (a blocked
    // job that helps with other jobs could pick up one that waits for itself). False, and nothing
    // scheduled, when the caller is not running a job.
    bool RescheduleCurrentJobAfter(JobGroup* dependency, uint32_t dependencyFenceValue) noexcept;

    // Runs once: 1 stops the workers after their current job, 2 lets them finish what is queued.
    void Shutdown(int quitMode) noexcept;

    void SetThreadPriority(int priority) noexcept;
    unsigned GetWorkerThreadCount() const noexcept { return m_WorkerCount; }
    const char* GetQueueName() const noexcept { return m_QueueName; }
    const char* GetThreadName() const noexcept { return m_ThreadName; }
    // Null group (none) and its value; the dependency schedule calls use unless told otherwise.
    JobFence GetDefaultFence() const noexcept { return JobFence(m_DefaultGroup, m_DefaultFenceValue); }
    Thread* GetWorkerThread(unsigned index) const noexcept;
    int32_t GetPendingJobCount() const noexcept { return m_PendingJobCount.load(std::memory_order_acquire); }

    // How many workers a queue gets for a requested count: -1 asks for one fewer than the
    // processors; the result is clamped to 0..128 and 0 becomes 1.
    static unsigned ComputeWorkerCount(int requested, int processorCount) noexcept;

private:
    static intptr_t WorkerLoop(void* queue) noexcept;

    // With run false the job is given up: its group's bookkeeping is done, its functions are not
    // called (the queue's teardown in mode 1).
    bool ExecuteJob(JobInfo* job, uint32_t decrement, bool run = true) noexcept;
    // Claims the for-each indices nobody has taken yet, chunk by chunk, and runs them; returns how
    // many it claimed. Once the queue is stopping they are claimed without being run.
    uint32_t RunClaimedIndices(JobGroup* group, const JobInfo* job, bool run) noexcept;
    void CompleteGroup(JobGroup* group, uint32_t remainingAfter) noexcept;
    bool ExecuteJobFromQueue(bool run = true) noexcept;
    // Starts a list taken from a created group: attaches it to the group's dependency, or runs its
    // first job here and makes the rest ready.
    void RunTakenList(JobGroup* group, JobInfo* first, uint32_t firstDecrement, bool run = true) noexcept;
    // Makes the chain run once the dependency is complete, starting the dependency (and what it
    // depends on) when it was never started.
    void AttachJobs(JobInfo* first, JobInfo* last, unsigned count, JobGroup* dependency,
                    uint32_t dependencyFenceValue) noexcept;
    void PushReady(JobInfo* first, JobInfo* last) noexcept;
    void ClearHeldBit(JobGroup* group) noexcept;
    void WaitForJobGroupInternal(JobGroup* group, uint32_t fenceValue, bool mayBlock) noexcept;
    bool HasRealDependency(const JobGroup* group) const noexcept;
    // Spins a short while before a worker sleeps: true when work or a quit request showed up.
    bool SpinForWork() const noexcept;
    void WakeWorkers(unsigned jobs) noexcept;

    AtomicStack* m_ReadyStack;
    AtomicQueue* m_GroupQueue;
    JobGroup* m_DefaultGroup;
    uint32_t m_DefaultFenceValue;
    unsigned m_WorkerCount;
    Thread* m_Workers;
    // Every thread changes the counters below and reads the words above on every turn: each
    // counter gets a cache line of its own, so that changing one does not evict the others.
    alignas(kCacheLineSize) CountingSemaphore m_WorkerSemaphore;
    alignas(kCacheLineSize) std::atomic<int32_t> m_PendingJobCount;
    alignas(kCacheLineSize) std::atomic<int32_t> m_AwakeWorkerCount;
    alignas(kCacheLineSize) std::atomic<int32_t> m_QuitMode;
    bool m_IsShutDown;
    const char* m_QueueName;
    const char* m_ThreadName;
};

// The main job queue. A thread count of -1 means one fewer than the processors.
void CreateJobQueue(const char* queueName, const char* threadName, int threadCount) noexcept;
void DestroyJobQueue() noexcept;
JobQueue& GetJobQueue() noexcept;
bool JobQueueExists() noexcept;

// The job of a waiter record: signals the Semaphore given as user data.
void SignalWaiterSemaphore(void* semaphore) noexcept;
