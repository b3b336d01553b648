#pragma once
// Collects many small job groups and submits them to the main queue in batches, so that a burst of
// groups costs one queue operation and wakes at most min(workers, jobs) workers per batch. Groups
// are started in the order they were added.
//
// Belongs to one thread at a time, like the fences it fills.
#include "Runtime/core/jobs/JobQueue.h"

class JobBatchDispatcher
{
public:
    enum : int
    {
        kNeverSubmitAutomatically = -1,
        kJobsPerBatchWorkerCount = -2
    };

    // options: kScheduleJobsNoDefaultDependency (2) drops the default dependency. jobsPerBatch: a
    // pending count that submits at once, -1 never, -2 the worker count (at least 1).
    explicit JobBatchDispatcher(int options = 0, int jobsPerBatch = kJobsPerBatchWorkerCount) noexcept;
    // Submits what is still pending.
    ~JobBatchDispatcher() noexcept;
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData,
                            const JobFence& dependsOn = JobFence()) noexcept;
    // A count of 0 gives a complete fence (its completion still runs, after the dependency).
    void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, unsigned count,
                            JobFunc completion = nullptr, const JobFence& dependsOn = JobFence()) noexcept;
    void KickJobs() noexcept;

    int GetPendingJobCount() const noexcept { return m_PendingJobCount; }

private:
    void AddGroup(JobGroup* group, unsigned jobCount, JobFence& fence) noexcept;

    JobGroup* m_FirstGroup;
    JobGroup* m_LastGroup;
    JobFence m_DefaultDependency;
    int m_JobsPerBatch;
    int m_PendingJobCount;
};
