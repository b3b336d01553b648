#include "Runtime/core/jobs/JobQueue.h"

#include <new>
#include <unistd.h>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/AtomicQueue.h"
#include "Runtime/core/threads/AtomicStack.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
inline void CpuPause() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// How long a thread that ran out of work keeps looking before it sleeps, in pause instructions
// (some tens of microseconds). Waking a sleeper costs the scheduling thread a system call and the
// sleeper its wake-up latency, both longer than a small job; work that follows within this window
// finds the thread still awake.
const int kSpinTurnsBeforeSleep = 1024;

// One turn of such a look: a pause, and now and then a yield, so that on a machine with more
// ready threads than processors the spinning thread hands its processor to one with work (often
// the very thread it waits for).
inline void SpinTurn(int turn) noexcept
{
    if ((turn & 63) == 63)
        Thread::Sleep(0);
    else
        CpuPause();
}

// The two free lists every queue shares. They are created with the first queue and freed with the
// last one, so shutting one queue down never pulls records from under another.
std::atomic<AtomicStack*> g_GroupFreeList{nullptr};
std::atomic<AtomicStack*> g_JobFreeList{nullptr};
int g_FreeListUsers = 0;

Mutex& FreeListMutex() noexcept
{
    static Mutex mutex;
    return mutex;
}

void AcquireFreeLists() noexcept
{
    MutexAutoLock lock(FreeListMutex());
    if (g_FreeListUsers++ == 0)
    {
        g_GroupFreeList.store(CreateAtomicStack(), std::memory_order_release);
        g_JobFreeList.store(CreateAtomicStack(), std::memory_order_release);
    }
}

void ReleaseFreeLists() noexcept
{
    MutexAutoLock lock(FreeListMutex());
    if (--g_FreeListUsers != 0)
        return;
    AtomicStack* groups = g_GroupFreeList.exchange(nullptr, std::memory_order_acq_rel);
    AtomicStack* jobs = g_JobFreeList.exchange(nullptr, std::memory_order_acq_rel);
    while (AtomicNode* node = groups->Pop())
    {
        JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
        group->~JobGroup();
        FreeWithLabel(group, kMemThread);
        FreeWithLabel(node, kMemThread);
    }
    while (AtomicNode* node = jobs->Pop())
        FreeWithLabel(JobInfo::FromNode(node), kMemThread);
    DestroyAtomicStack(groups);
    DestroyAtomicStack(jobs);
}

JobInfo* AllocateJobRecord() noexcept
{
    if (AtomicNode* node = g_JobFreeList.load(std::memory_order_acquire)->Pop())
        return JobInfo::FromNode(node);
    void* memory = VEMRO_MALLOC_ALIGNED(kMemThread, sizeof(JobInfo), 16);
    return new (memory) JobInfo();
}

void FreeJobRecords(JobInfo* first, JobInfo* last) noexcept
{
    g_JobFreeList.load(std::memory_order_acquire)->PushAll(&first->node, &last->node);
}

JobGroup* AllocateGroup() noexcept
{
    if (AtomicNode* node = g_GroupFreeList.load(std::memory_order_acquire)->Pop())
    {
        JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
        // A group goes back a moment before its completion shows (see CompleteGroup): it is only
        // used again once its tag says done.
        for (int turn = 0; (group->LoadTag() & 1) != 0; ++turn)
            SpinTurn(turn);
        group->SetNode(node);
        return group;
    }
    void* nodeMemory = VEMRO_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16);
    AtomicNode* node = new (nodeMemory) AtomicNode();
    // Whole cache lines: groups in flight at once are changed by different threads.
    const size_t groupSize = (sizeof(JobGroup) + kCacheLineSize - 1) / kCacheLineSize * kCacheLineSize;
    void* memory = VEMRO_MALLOC_ALIGNED(kMemThread, groupSize, kCacheLineSize);
    JobGroup* group = new (memory) JobGroup();
    group->head.list = nullptr;
    group->head.tag = 0;
    group->isDefaultGroup.store(false, std::memory_order_relaxed);
    node->SetData(0, group);
    group->SetNode(node);
    return group;
}

void RecycleGroup(JobGroup* group) noexcept
{
    AtomicNode* node = group->GetNode();
    node->SetData(0, group);
    g_GroupFreeList.load(std::memory_order_acquire)->Push(node);
}

// Jobs a group adds to the pending count: the completion function is not a job.
unsigned CountGroupJobs(const JobGroup* group) noexcept
{
    const uint32_t count = group->remaining.load(std::memory_order_acquire) & JobGroup::kCountMask;
    return group->completionFunction != nullptr && count > 0 ? count - 1 : count;
}

void CallJob(const JobInfo* job) noexcept
{
    const uint32_t flags = job->GetFlags();
    if (flags & JobInfo::kForEachFlag)
        reinterpret_cast<JobForEachFunc>(job->GetFunction())(job->GetUserData(), flags & JobInfo::kIndexMask);
    else
        reinterpret_cast<JobFunc>(job->GetFunction())(job->GetUserData());
}

// The semaphore the main thread sleeps on while it waits for a group; only that thread sleeps, so
// one per thread that ever was the main thread.
struct WaitSemaphoreSlot
{
    Semaphore* semaphore = nullptr;
    ~WaitSemaphoreSlot()
    {
        if (semaphore != nullptr)
            DeleteWithLabel(semaphore, kMemThread);
    }
};

Semaphore* GetThreadWaitSemaphore() noexcept
{
    static thread_local WaitSemaphoreSlot slot;
    if (slot.semaphore == nullptr)
        slot.semaphore = VEMRO_NEW(Semaphore, kMemThread)();
    return slot.semaphore;
}

std::atomic<JobQueue*> g_MainJobQueue{nullptr};

// The job this thread is running (innermost, when a wait ran another job inside it), and the
// for-each index it is running, which differs from the record's own once it claims more.
thread_local JobInfo* t_CurrentJob = nullptr;
thread_local uint32_t t_CurrentIndex = 0;
} // namespace

void SignalWaiterSemaphore(void* semaphore) noexcept
{
    static_cast<Semaphore*>(semaphore)->Signal();
}

unsigned JobQueue::ComputeWorkerCount(int requested, int processorCount) noexcept
{
    int count = requested == -1 ? processorCount - 1 : requested;
    if (count < 0)
        count = 0;
    if (count > kMaxWorkerThreads)
        count = kMaxWorkerThreads;
    return count == 0 ? 1u : static_cast<unsigned>(count);
}

JobQueue::JobQueue(unsigned threadCount, size_t tempAllocatorSize, int firstProcessor, int /*flags*/,
                   const char* queueName, const char* threadName) noexcept
    : m_ReadyStack(nullptr), m_GroupQueue(nullptr), m_DefaultGroup(nullptr), m_DefaultFenceValue(0),
      m_WorkerCount(threadCount), m_Workers(nullptr), m_WorkerSemaphore(threadCount), m_PendingJobCount(0),
      m_AwakeWorkerCount(0), m_QuitMode(kQuitRunning), m_IsShutDown(false), m_QueueName(queueName),
      m_ThreadName(threadName)
{
    AcquireFreeLists();
    m_ReadyStack = CreateAtomicStack();
    m_GroupQueue = CreateAtomicQueue();
    m_DefaultGroup = CreateJobGroup(0, nullptr, 0);
    m_DefaultGroup->isDefaultGroup.store(true, std::memory_order_release);
    m_DefaultFenceValue = static_cast<uint32_t>(m_DefaultGroup->LoadTag()) + 2;

    if (m_WorkerCount == 0)
        return;
    m_Workers = static_cast<Thread*>(VEMRO_MALLOC_ALIGNED(kMemThread, sizeof(Thread) * m_WorkerCount, 16));
    for (unsigned i = 0; i < m_WorkerCount; ++i)
    {
        Thread* worker = new (m_Workers + i) Thread();
        worker->SetName(threadName);
        worker->SetTempAllocatorSize(tempAllocatorSize);
        const uint32_t mask = firstProcessor < 0 ? ~0u : 1u << ((firstProcessor + i) % 32);
        worker->Run(WorkerLoop, this, 0, mask);
    }
}

JobQueue::~JobQueue() noexcept
{
    Shutdown(kQuitNow);
}

bool JobQueue::HasRealDependency(const JobGroup* group) const noexcept
{
    const JobGroup* dependency = group->dependency;
    return dependency != nullptr && !dependency->isDefaultGroup.load(std::memory_order_acquire);
}

void JobQueue::WakeWorkers(unsigned jobs) noexcept
{
    if (jobs == 0)
        return;
    m_WorkerSemaphore.Release(static_cast<int32_t>(jobs < m_WorkerCount ? jobs : m_WorkerCount));
}

void JobQueue::PushReady(JobInfo* first, JobInfo* last) noexcept
{
    m_ReadyStack->PushAll(&first->node, &last->node);
}

namespace
{
// Records taken from the free list in one swap: enough that a large for-each pays little per
// record, few enough that the walk is rarely overtaken by another thread.
const unsigned kRecordsPerTake = 128;

// Takes count records, from the job-record free list while it has any, links them in order and
// lets fill set each one up with its position. Returns the first; last gets the last.
template <class Fill>
JobInfo* TakeJobRecords(unsigned count, JobInfo*& last, Fill fill) noexcept
{
    AtomicStack* freeList = g_JobFreeList.load(std::memory_order_acquire);
    JobInfo* first = nullptr;
    last = nullptr;
    unsigned index = 0;
    while (index < count)
    {
        const unsigned wanted = count - index < kRecordsPerTake ? count - index : kRecordsPerTake;
        unsigned taken = 0;
        AtomicNode* node = freeList->PopChain(wanted, taken);
        if (node == nullptr)
        {
            node = &(new (VEMRO_MALLOC_ALIGNED(kMemThread, sizeof(JobInfo), 16)) JobInfo())->node;
            taken = 1;
        }
        for (unsigned i = 0; i < taken; ++i)
        {
            // The last one of a taken chain still links into the free list.
            AtomicNode* const next = i + 1 < taken ? node->Next() : nullptr;
            JobInfo* job = JobInfo::FromNode(node);
            fill(job, index++);
            if (last != nullptr)
                last->Link(job);
            else
                first = job;
            last = job;
            node = next;
        }
    }
    if (last != nullptr)
        last->Link(nullptr);
    return first;
}

// Every field of a group's new use but its jobs; the tag stays, so a reused group starts where
// its last use ended.
void ResetGroup(JobGroup* group, JobInfo* last, unsigned jobCount, JobGroup* dependency,
                uint32_t dependencyFenceValue) noexcept
{
    group->lastJob = last;
    group->lastEntryJob = last;
    group->parkedJobs = nullptr;
    group->entryJobCount = jobCount;
    group->indexCount = 0;
    group->nextIndex.store(0, std::memory_order_relaxed);
    group->indicesGivenUp.store(false, std::memory_order_relaxed);
    group->remaining.store(jobCount, std::memory_order_relaxed);
    group->completionFunction = nullptr;
    group->completionUserData = nullptr;
    group->dependency = dependency;
    group->dependencyFenceValue = dependencyFenceValue;
    group->schedulingMode = 0;
}
} // namespace

JobGroup* JobQueue::CreateJobGroup(unsigned jobCount, JobGroup* dependency,
                                   uint32_t dependencyFenceValue) noexcept
{
    JobGroup* group = AllocateGroup();
    JobInfo* last;
    JobInfo* first = TakeJobRecords(jobCount, last,
                                    [group](JobInfo* job, unsigned)
                                    {
                                        job->SetRaw(nullptr, nullptr, 0);
                                        job->SetGroup(group);
                                    });
    ResetGroup(group, last, jobCount, dependency, dependencyFenceValue);
    __atomic_store_n(&group->head.list, first, __ATOMIC_RELEASE);
    return group;
}

JobGroup* JobQueue::CreateJobGroupForEach(JobForEachFunc function, void* userData, unsigned count,
                                          JobFunc completion, JobGroup* dependency,
                                          uint32_t dependencyFenceValue) noexcept
{
    JobGroup* group = AllocateGroup();
    // One entry per thread that can help: the workers and the thread that waits.
    const unsigned entries = count < m_WorkerCount + 1 ? count : m_WorkerCount + 1;
    JobInfo* lastEntry = nullptr;
    JobInfo* last;
    JobInfo* first = TakeJobRecords(count, last,
                                    [&](JobInfo* job, unsigned index)
                                    {
                                        job->Set(function, userData,
                                                 (index & JobInfo::kIndexMask) | JobInfo::kMultiJobFlag);
                                        job->SetGroup(group);
                                        if (index + 1 == entries)
                                            lastEntry = job;
                                    });
    ResetGroup(group, last, count, dependency, dependencyFenceValue);
    if (entries < count)
    {
        group->lastEntryJob = lastEntry;
        group->parkedJobs = lastEntry->GetNext();
    }
    group->entryJobCount = entries;
    group->indexCount = count;
    group->nextIndex.store(entries, std::memory_order_relaxed);
    if (completion != nullptr)
    {
        group->completionFunction = completion;
        group->completionUserData = userData;
        group->remaining.store(count + 1, std::memory_order_relaxed);
    }
    __atomic_store_n(&group->head.list, first, __ATOMIC_RELEASE);
    return group;
}

JobFence JobQueue::ScheduleGroup(JobGroup* group, int mode) noexcept
{
    JobInfo* list = group->LoadList();
    if (list == nullptr)
    {
        // Nothing to run: nobody can hold a fence of it yet, so the record goes straight back.
        if (!group->isDefaultGroup.load(std::memory_order_acquire))
            RecycleGroup(group);
        return JobFence();
    }
    const uint64_t tag = group->LoadTag();
    const JobFence fence(group, static_cast<uint32_t>(tag) + 2);
    const unsigned jobs = CountGroupJobs(group);
    const unsigned entries = group->entryJobCount;
    m_PendingJobCount.fetch_add(static_cast<int32_t>(jobs), std::memory_order_acq_rel);
    group->schedulingMode = mode;

    if (mode == kScheduleImmediate)
    {
        // No fence of this group has left this call, so nothing else can take the list.
        group->CompareAndSwapHead(list, tag, nullptr, tag + 1);
        if (HasRealDependency(group))
            AttachJobs(list, group->lastEntryJob, entries, group->dependency, group->dependencyFenceValue);
        else
            PushReady(list, group->lastEntryJob);
    }
    else
    {
        group->remaining.fetch_or(JobGroup::kHeldBit, std::memory_order_acq_rel);
        AtomicNode* node = group->GetNode();
        node->SetData(0, group);
        m_GroupQueue->Enqueue(node);
    }
    // More threads than the group has entries would find nothing to do.
    WakeWorkers(entries);
    return fence;
}

JobFence JobQueue::ScheduleJob(JobFunc function, void* userData, JobGroup* dependency,
                               uint32_t dependencyFenceValue, int mode) noexcept
{
    JobGroup* group = CreateJobGroup(1, dependency, dependencyFenceValue);
    group->LoadList()->Set(function, userData, 0);
    return ScheduleGroup(group, mode);
}

JobFence JobQueue::ScheduleJobForEach(JobForEachFunc function, void* userData, unsigned count,
                                      JobFunc completion, JobGroup* dependency, uint32_t dependencyFenceValue,
                                      int mode) noexcept
{
    if (count == 0)
    {
        // A loop over nothing is done at once. Its completion still runs, after the dependency, so
        // that whatever it releases is not lost.
        if (completion != nullptr)
        {
            if (dependency != nullptr)
                WaitForJobGroup(dependency, dependencyFenceValue);
            completion(userData);
        }
        return JobFence();
    }
    JobGroup* group =
        CreateJobGroupForEach(function, userData, count, completion, dependency, dependencyFenceValue);
    return ScheduleGroup(group, mode);
}

void JobQueue::ScheduleGroupChain(JobGroup* first, JobGroup* last) noexcept
{
    // Counted before the chain is published: once queued, dequeuers relink the nodes.
    unsigned sum = 0;
    unsigned entries = 0;
    for (JobGroup* group = first;;)
    {
        sum += CountGroupJobs(group);
        entries += group->entryJobCount;
        AtomicNode* node = group->GetNode();
        node->SetData(0, group);
        if (group == last)
            break;
        group = static_cast<JobGroup*>(node->Next()->GetData(0));
    }
    m_PendingJobCount.fetch_add(static_cast<int32_t>(sum), std::memory_order_acq_rel);
    m_GroupQueue->EnqueueAll(first->GetNode(), last->GetNode());
    WakeWorkers(entries);
}

void JobQueue::AttachJobs(JobInfo* first, JobInfo* last, unsigned count, JobGroup* dependency,
                          uint32_t value) noexcept
{
    for (;;)
    {
        JobInfo* list = dependency->LoadList();
        const uint64_t tag = dependency->LoadTag();
        const uint32_t state = static_cast<uint32_t>(tag);
        if (state == value - 2 && list != nullptr)
        {
            // Never started: start it now, with our jobs as its first waiters.
            if (!dependency->CompareAndSwapHead(list, tag, nullptr, tag + 1))
                continue;
            for (;;)
            {
                JobInfo* waiting = dependency->LoadList();
                const uint64_t runningTag = dependency->LoadTag();
                if (runningTag != tag + 1)
                {
                    PushReady(first, last);
                    WakeWorkers(count);
                    break;
                }
                last->Link(waiting);
                if (dependency->CompareAndSwapHead(waiting, runningTag, first, runningTag))
                    break;
            }
            // Go on with the dependency's own jobs, against its own dependency.
            first = list;
            last = dependency->lastEntryJob;
            count = dependency->entryJobCount;
            if (!HasRealDependency(dependency))
            {
                PushReady(first, last);
                WakeWorkers(count);
                return;
            }
            value = dependency->dependencyFenceValue;
            dependency = dependency->dependency;
            continue;
        }
        if (state == value - 1)
        {
            last->Link(list);
            if (dependency->CompareAndSwapHead(list, tag, first, tag))
                return;
            continue;
        }
        // Done (or an empty group that never runs): nothing to wait for.
        PushReady(first, last);
        WakeWorkers(count);
        return;
    }
}

bool JobQueue::RescheduleCurrentJobAfter(JobGroup* dependency, uint32_t dependencyFenceValue) noexcept
{
    JobInfo* current = t_CurrentJob;
    if (current == nullptr)
        return false;
    JobGroup* group = current->GetGroup();
    group->remaining.fetch_add(1, std::memory_order_acq_rel);
    m_PendingJobCount.fetch_add(1, std::memory_order_acq_rel);
    JobInfo* again = AllocateJobRecord();
    uint32_t flags = current->GetFlags();
    if (flags & JobInfo::kForEachFlag)
        flags = (flags & ~JobInfo::kIndexMask) | t_CurrentIndex;
    again->SetRaw(current->GetFunction(), current->GetUserData(), flags);
    again->SetGroup(group);
    again->Link(nullptr);
    if (dependency == nullptr || dependency->isDefaultGroup.load(std::memory_order_acquire))
    {
        PushReady(again, again);
        WakeWorkers(1);
        return true;
    }
    AttachJobs(again, again, 1, dependency, dependencyFenceValue);
    return true;
}

void JobQueue::RunTakenList(JobGroup* group, JobInfo* first, uint32_t firstDecrement, bool run) noexcept
{
    JobInfo* const lastEntry = group->lastEntryJob;
    if (run && HasRealDependency(group))
    {
        AttachJobs(first, lastEntry, group->entryJobCount, group->dependency, group->dependencyFenceValue);
        if (firstDecrement & JobGroup::kHeldBit)
            ClearHeldBit(group);
        return;
    }
    if (first != lastEntry)
    {
        // The group cannot complete before the first job has run, so its fields stay readable.
        const unsigned restCount = group->entryJobCount - 1;
        PushReady(first->GetNext(), lastEntry);
        if (run)
            WakeWorkers(restCount);
    }
    ExecuteJob(first, firstDecrement, run);
}

void JobQueue::ClearHeldBit(JobGroup* group) noexcept
{
    const uint32_t after =
        group->remaining.fetch_sub(JobGroup::kHeldBit, std::memory_order_acq_rel) - JobGroup::kHeldBit;
    if (after != 0)
        return;
    // Every job has finished; the last one may still be detaching the waiters.
    while (group->LoadTag() & 1)
        CpuPause();
    RecycleGroup(group);
}

bool JobQueue::ExecuteJob(JobInfo* job, uint32_t decrement, bool run) noexcept
{
    m_PendingJobCount.fetch_sub(1, std::memory_order_acq_rel);
    JobGroup* group = job->GetGroup();
    // Read before this job's share is given back: after that the group may complete and be reused.
    const JobFunc completion = group->completionFunction;
    void* const completionUserData = group->completionUserData;
    JobInfo* const parkedJobs = group->parkedJobs;
    JobInfo* const lastJob = group->lastJob;
    const bool claimsIndices = group->indexCount != 0 && (job->GetFlags() & JobInfo::kForEachFlag) != 0;

    if (run)
    {
        if (HasRealDependency(group) && !IsGroupDone(group->dependency, group->dependencyFenceValue))
            WaitForJobGroupInternal(group->dependency, group->dependencyFenceValue, false);
        JobInfo* const outer = t_CurrentJob;
        const uint32_t outerIndex = t_CurrentIndex;
        t_CurrentJob = job;
        t_CurrentIndex = job->GetFlags() & JobInfo::kIndexMask;
        CallJob(job);
        if (claimsIndices)
            decrement += RunClaimedIndices(group, job, true);
        t_CurrentJob = outer;
        t_CurrentIndex = outerIndex;
    }
    else if (claimsIndices)
    {
        decrement += RunClaimedIndices(group, job, false);
    }
    // Given back before the group can complete, so that whoever sees its fence complete and
    // schedules again finds every record of the group on the free list.
    job->Link(nullptr);
    FreeJobRecords(job, job);

    uint32_t after = group->remaining.fetch_sub(decrement, std::memory_order_acq_rel) - decrement;
    if (completion != nullptr && (after & JobGroup::kCountMask) == 1)
    {
        // Indices given up by a quick stop leave the completion out, as jobs given up do.
        if (run && !group->indicesGivenUp.load(std::memory_order_relaxed))
            completion(completionUserData);
        after = group->remaining.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    const bool completed = (after & JobGroup::kCountMask) == 0;
    if (completed)
    {
        // Every index was claimed and run, so nothing reads the parked records any more.
        if (parkedJobs != nullptr)
            FreeJobRecords(parkedJobs, lastJob);
        CompleteGroup(group, after);
    }
    return completed;
}

uint32_t JobQueue::RunClaimedIndices(JobGroup* group, const JobInfo* job, bool run) noexcept
{
    const uint64_t count = group->indexCount;
    // Chunks shrink with what is left, so the last ones are small and every helper finishes at
    // about the same time, while the first ones are large enough that claiming costs little.
    const uint64_t shares = 2 * uint64_t(group->entryJobCount);
    const JobForEachFunc function = reinterpret_cast<JobForEachFunc>(job->GetFunction());
    void* const userData = job->GetUserData();
    uint32_t claimed = 0;
    for (;;)
    {
        uint64_t start = group->nextIndex.load(std::memory_order_relaxed);
        if (start >= count)
            break;
        // A queue told to stop now gives the rest up, as it does with jobs still on its stack.
        const bool giveUp = !run || m_QuitMode.load(std::memory_order_relaxed) == kQuitNow;
        uint64_t size = giveUp ? count - start : (count - start) / shares;
        if (size == 0)
            size = 1;
        start = group->nextIndex.fetch_add(size, std::memory_order_relaxed);
        if (start >= count)
            break;
        const uint64_t end = count - start < size ? count : start + size;
        m_PendingJobCount.fetch_sub(static_cast<int32_t>(end - start), std::memory_order_acq_rel);
        claimed += static_cast<uint32_t>(end - start);
        if (giveUp)
        {
            group->indicesGivenUp.store(true, std::memory_order_relaxed);
            continue;
        }
        for (uint64_t index = start; index < end; ++index)
        {
            t_CurrentIndex = static_cast<uint32_t>(index) & JobInfo::kIndexMask;
            function(userData, t_CurrentIndex);
        }
    }
    return claimed;
}

void JobQueue::CompleteGroup(JobGroup* group, uint32_t remainingAfter) noexcept
{
    // A group nobody holds any more goes back before its completion shows, so that whoever sees
    // its fence complete and schedules again takes this group rather than allocating another.
    if (remainingAfter == 0)
        RecycleGroup(group);

    JobInfo* list;
    for (;;)
    {
        list = group->LoadList();
        const uint64_t tag = group->LoadTag();
        if (group->CompareAndSwapHead(list, tag, nullptr, tag + 1))
            break;
    }

    JobInfo* jobsFirst = nullptr;
    JobInfo* jobsLast = nullptr;
    JobInfo* waiters = nullptr;
    unsigned jobCount = 0;
    for (JobInfo* record = list; record != nullptr;)
    {
        JobInfo* next = record->GetNext();
        if (record->GetGroup() == nullptr)
        {
            record->Link(waiters);
            waiters = record;
        }
        else
        {
            record->Link(jobsFirst);
            jobsFirst = record;
            if (jobsLast == nullptr)
                jobsLast = record;
            ++jobCount;
        }
        record = next;
    }
    if (jobsFirst != nullptr)
    {
        PushReady(jobsFirst, jobsLast);
        WakeWorkers(jobCount);
    }
    // Waiters are let go last: one that schedules again at once finds the records it used back
    // on the free list, instead of allocating new ones.
    while (waiters != nullptr)
    {
        JobInfo* next = waiters->GetNext();
        void* semaphore = waiters->GetUserData();
        waiters->Link(nullptr);
        FreeJobRecords(waiters, waiters);
        SignalWaiterSemaphore(semaphore);
        waiters = next;
    }
}

bool JobQueue::ExecuteJobFromQueue(bool run) noexcept
{
    AtomicNode* node = m_GroupQueue->Dequeue();
    if (node == nullptr)
        return false;
    JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
    group->SetNode(node);
    for (;;)
    {
        JobInfo* list = group->LoadList();
        const uint64_t tag = group->LoadTag();
        if (list == nullptr || (tag & 1) != 0)
            break;
        if (group->CompareAndSwapHead(list, tag, nullptr, tag + 1))
        {
            RunTakenList(group, list, JobGroup::kHeldBit | 1u, run);
            return true;
        }
    }
    // Somebody waiting for it took its jobs already.
    ClearHeldBit(group);
    return true;
}

bool JobQueue::ExecuteOneJob() noexcept
{
    if (AtomicNode* node = m_ReadyStack->Pop())
    {
        ExecuteJob(JobInfo::FromNode(node), 1);
        return true;
    }
    return ExecuteJobFromQueue();
}

bool JobQueue::IsGroupDone(JobGroup* group, uint32_t fenceValue) const noexcept
{
    if (group == nullptr || group->isDefaultGroup.load(std::memory_order_acquire))
        return true;
    const uint32_t state = static_cast<uint32_t>(group->LoadTag());
    return state != fenceValue - 2 && state != fenceValue - 1;
}

void JobQueue::WaitForJobGroup(JobGroup* group, uint32_t fenceValue) noexcept
{
    WaitForJobGroupInternal(group, fenceValue, true);
}

void JobQueue::WaitForJobGroupInternal(JobGroup* group, uint32_t fenceValue, bool mayBlock) noexcept
{
    if (group == nullptr || group->isDefaultGroup.load(std::memory_order_acquire))
        return;
    for (;;)
    {
        JobInfo* list = group->LoadList();
        const uint64_t tag = group->LoadTag();
        const uint32_t state = static_cast<uint32_t>(tag);
        if (state == fenceValue - 2)
        {
            if (list == nullptr)
                return;
            if (group->CompareAndSwapHead(list, tag, nullptr, tag + 1))
                RunTakenList(group, list, 1);
            continue;
        }
        if (state != fenceValue - 1)
            return;
        if (AtomicNode* node = m_ReadyStack->Pop())
        {
            ExecuteJob(JobInfo::FromNode(node), 1);
            continue;
        }
        if (mayBlock && Thread::CurrentThreadIsMainThread())
        {
            Semaphore* semaphore = GetThreadWaitSemaphore();
            JobInfo* waiter = AllocateJobRecord();
            waiter->Set(SignalWaiterSemaphore, semaphore, 0);
            waiter->SetGroup(nullptr);
            waiter->Link(list);
            if (group->CompareAndSwapHead(list, tag, waiter, tag))
            {
                // The last jobs are usually about to finish: taking the signal while still awake
                // spares both the sleep and the completing thread's wake-up call.
                bool signaled = false;
                for (int turn = 0; turn < kSpinTurnsBeforeSleep && !signaled; ++turn)
                {
                    SpinTurn(turn);
                    signaled = semaphore->TryWaitForSignal();
                }
                if (!signaled)
                    semaphore->WaitForSignal();
            }
            else
            {
                FreeJobRecords(waiter, waiter);
            }
            continue;
        }
        CpuPause();
    }
}

intptr_t JobQueue::WorkerLoop(void* userData) noexcept
{
    JobQueue* queue = static_cast<JobQueue*>(userData);
    queue->m_AwakeWorkerCount.fetch_add(1, std::memory_order_acq_rel);
    while (queue->m_QuitMode.load(std::memory_order_acquire) != kQuitNow)
    {
        if (AtomicNode* node = queue->m_ReadyStack->Pop())
        {
            queue->ExecuteJob(JobInfo::FromNode(node), 1);
            continue;
        }
        if (queue->ExecuteJobFromQueue())
            continue;
        if (queue->m_QuitMode.load(std::memory_order_acquire) == kQuitWhenIdle)
            break;
        if (queue->m_PendingJobCount.load(std::memory_order_acquire) <
            queue->m_AwakeWorkerCount.load(std::memory_order_acquire))
        {
            if (queue->SpinForWork())
                continue;
            queue->m_AwakeWorkerCount.fetch_sub(1, std::memory_order_acq_rel);
            queue->m_WorkerSemaphore.WaitForSignal();
            queue->m_AwakeWorkerCount.fetch_add(1, std::memory_order_acq_rel);
        }
        else
        {
            // Work was promised but is not visible yet.
            Thread::Sleep(0);
        }
    }
    queue->m_AwakeWorkerCount.fetch_sub(1, std::memory_order_acq_rel);
    return 0;
}

bool JobQueue::SpinForWork() const noexcept
{
    for (int turn = 0; turn < kSpinTurnsBeforeSleep; ++turn)
    {
        SpinTurn(turn);
        if (!m_ReadyStack->IsEmpty() || !m_GroupQueue->IsEmpty() ||
            m_QuitMode.load(std::memory_order_relaxed) != kQuitRunning)
            return true;
    }
    return false;
}

Thread* JobQueue::GetWorkerThread(unsigned index) const noexcept
{
    return index < m_WorkerCount && m_Workers != nullptr ? m_Workers + index : nullptr;
}

void JobQueue::SetThreadPriority(int priority) noexcept
{
    for (unsigned i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].SetPriority(priority);
}

void JobQueue::Shutdown(int quitMode) noexcept
{
    if (m_IsShutDown)
        return;
    m_IsShutDown = true;
    m_QuitMode.store(quitMode, std::memory_order_release);
    for (unsigned i = 0; i < m_WorkerCount; ++i)
        m_WorkerSemaphore.Release(1);
    for (unsigned i = 0; i < m_WorkerCount; ++i)
    {
        m_Workers[i].WaitForExit(true);
        m_Workers[i].~Thread();
    }
    if (m_Workers != nullptr)
        FreeWithLabel(m_Workers, kMemThread);
    m_Workers = nullptr;

    // Work abandoned by a quick stop is given up, not run: its records and groups go back to the
    // shared free lists, and anybody still waiting on it is released.
    for (;;)
    {
        if (AtomicNode* node = m_ReadyStack->Pop())
            ExecuteJob(JobInfo::FromNode(node), 1, false);
        else if (!ExecuteJobFromQueue(false))
            break;
    }

    m_DefaultGroup->isDefaultGroup.store(false, std::memory_order_release);
    RecycleGroup(m_DefaultGroup);
    m_DefaultGroup = nullptr;
    DestroyAtomicStack(m_ReadyStack);
    m_ReadyStack = nullptr;
    DestroyAtomicQueue(m_GroupQueue);
    m_GroupQueue = nullptr;
    ReleaseFreeLists();
}

void CreateJobQueue(const char* queueName, const char* threadName, int threadCount) noexcept
{
    if (g_MainJobQueue.load(std::memory_order_acquire) != nullptr)
        return;
    const int processors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    const unsigned workers = JobQueue::ComputeWorkerCount(threadCount, processors);
    JobQueue* queue = VEMRO_NEW(JobQueue, kMemJobScheduler)(workers, 262144, -1, 3, queueName, threadName);
    g_MainJobQueue.store(queue, std::memory_order_release);
}

void DestroyJobQueue() noexcept
{
    JobQueue* queue = g_MainJobQueue.exchange(nullptr, std::memory_order_acq_rel);
    if (queue == nullptr)
        return;
    queue->Shutdown(JobQueue::kQuitNow);
    DeleteWithLabel(queue, kMemJobScheduler);
}

JobQueue& GetJobQueue() noexcept
{
    return *g_MainJobQueue.load(std::memory_order_acquire);
}

bool JobQueueExists() noexcept
{
    return g_MainJobQueue.load(std::memory_order_acquire) != nullptr;
}
