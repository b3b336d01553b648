#include "Runtime/core/jobs/Jobs.h"

#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
JobFence DependencyFor(const JobFence& dependsOn, int flags) noexcept
{
    if (dependsOn.HasGroup())
        return dependsOn;
    if ((flags & kScheduleJobsNoDefaultDependency) == 0)
        return GetJobQueue().GetDefaultFence();
    return JobFence();
}

int ModeFor(int flags) noexcept
{
    return flags & ~kScheduleJobsNoDefaultDependency;
}

void CompleteHeldJob(JobFence& fence) noexcept
{
    if (fence.HasGroup())
        SyncFence(fence);
}
} // namespace

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int flags) noexcept
{
    ScheduleJobDepends(fence, function, userData, JobFence(), flags);
}

void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn,
                        int flags) noexcept
{
    CompleteHeldJob(fence);
    const JobFence dependency = DependencyFor(dependsOn, flags);
    fence = GetJobQueue().ScheduleJob(function, userData, dependency.group, dependency.fenceValue,
                                      ModeFor(flags));
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, unsigned count,
                        JobFunc completion, int flags) noexcept
{
    ScheduleJobForEachDepends(fence, function, userData, count, JobFence(), completion, flags);
}

void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, unsigned count,
                               const JobFence& dependsOn, JobFunc completion, int flags) noexcept
{
    CompleteHeldJob(fence);
    const JobFence dependency = DependencyFor(dependsOn, flags);
    fence = GetJobQueue().ScheduleJobForEach(function, userData, count, completion, dependency.group,
                                             dependency.fenceValue, ModeFor(flags));
}

void ScheduleDifferentJobsConcurrent(JobFence& fence, const JobFuncAndData* jobs, unsigned count,
                                     const JobFence& dependsOn, int flags) noexcept
{
    if (count == 0)
        return;
    CompleteHeldJob(fence);
    const JobFence dependency = DependencyFor(dependsOn, flags);
    JobQueue& queue = GetJobQueue();
    JobGroup* group = queue.CreateJobGroup(count, dependency.group, dependency.fenceValue);
    unsigned index = 0;
    for (JobInfo* job = JobQueue::GetFirstJob(group); job != nullptr; job = job->GetNext(), ++index)
        job->Set(jobs[index].function, jobs[index].userData, JobInfo::kMultiJobFlag);
    fence = queue.ScheduleGroup(group, ModeFor(flags));
}

void ScheduleDifferentJobs(JobFence& fence, const JobFuncAndData* jobs, unsigned count, int flags) noexcept
{
    ScheduleDifferentJobsConcurrent(fence, jobs, count, JobFence(), flags);
}

void SyncFence(JobFence& fence) noexcept
{
    if (!fence.HasGroup())
        return;
    GetJobQueue().WaitForJobGroup(fence.group, fence.fenceValue);
    fence = JobFence();
}

void WaitForFence(JobFence fence) noexcept
{
    if (fence.HasGroup())
        GetJobQueue().WaitForJobGroup(fence.group, fence.fenceValue);
}

bool IsFenceDone(const JobFence& fence) noexcept
{
    return !fence.HasGroup() || GetJobQueue().IsGroupDone(fence.group, fence.fenceValue);
}

void BeginCombinedFence(JobFence& fence, unsigned capacity) noexcept
{
    CompleteHeldJob(fence);
    const size_t size =
        offsetof(CombinedFenceList, entries) + sizeof(JobFence) * (capacity == 0 ? 1 : capacity);
    CombinedFenceList* list =
        static_cast<CombinedFenceList*>(VEMRO_MALLOC_ALIGNED(kMemTempJobAlloc, size, 16));
    list->capacity = capacity;
    list->count = 0;
    list->scheduled = 0;
    fence = JobFence(reinterpret_cast<JobGroup*>(list), 0);
}

void AddForEachToCombinedFence(JobFence& fence, JobForEachFunc function, void* userData, unsigned count,
                               const JobFence& dependsOn, JobFunc completion, int flags) noexcept
{
    CombinedFenceList* list = reinterpret_cast<CombinedFenceList*>(fence.group);
    JobFence entry;
    ScheduleJobForEachDepends(entry, function, userData, count, dependsOn, completion, flags);
    if (list->count < list->capacity)
    {
        list->entries[list->count++] = entry;
        return;
    }
    // No room to remember it: the combined fence can only stay correct if this one is done first.
    ErrorString("Combined fence is full; waiting for the added job before going on");
    SyncFence(entry);
}

void FinishCombinedFence(JobFence& fence, int flags) noexcept
{
    CombinedFenceList* list = reinterpret_cast<CombinedFenceList*>(fence.group);
    fence = JobFence();
    if (list == nullptr)
        return;
    if (list->count == 0)
    {
        // Nothing was added: the fence is complete as it is.
        FreeWithLabel(list, kMemTempJobAlloc);
        return;
    }
    list->scheduled = 1;
    const JobFence first = list->entries[0];
    ScheduleJobDepends(fence, CombinedFenceJob, list, first, flags);
}

void CombinedFenceJob(void* userData) noexcept
{
    // Blocking here while helping with other jobs could run a job that waits for this one, so an
    // entry still running makes the job come back once it is done. Entries already waited for are
    // skipped: their fences stay complete, and the list is only read here.
    CombinedFenceList* list = static_cast<CombinedFenceList*>(userData);
    JobQueue& queue = GetJobQueue();
    for (uint32_t i = 0; i < list->count; ++i)
    {
        const JobFence& entry = list->entries[i];
        if (!queue.IsGroupDone(entry.group, entry.fenceValue))
        {
            if (queue.RescheduleCurrentJobAfter(entry.group, entry.fenceValue))
                return;
            queue.WaitForJobGroup(entry.group, entry.fenceValue);
        }
    }
    FreeWithLabel(list, kMemTempJobAlloc);
}

void CreateJobQueues() noexcept
{
    CreateJobQueue("Vemro Job System", "Worker Thread", -1);
    CreateBackgroundJobQueue();
}

void DestroyJobQueues() noexcept
{
    DestroyBackgroundJobQueue();
    DestroyJobQueue();
}

bool ExecuteOneJobIfQueueExists() noexcept
{
    return JobQueueExists() && GetJobQueue().ExecuteOneJob();
}
