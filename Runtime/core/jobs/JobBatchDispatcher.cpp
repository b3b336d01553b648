#include "Runtime/core/jobs/JobBatchDispatcher.h"

#include "Runtime/core/jobs/Jobs.h"

JobBatchDispatcher::JobBatchDispatcher(int options, int jobsPerBatch) noexcept
    : m_FirstGroup(nullptr), m_LastGroup(nullptr), m_JobsPerBatch(jobsPerBatch), m_PendingJobCount(0)
{
    if ((options & kScheduleJobsNoDefaultDependency) == 0)
        m_DefaultDependency = GetJobQueue().GetDefaultFence();
    if (m_JobsPerBatch == kJobsPerBatchWorkerCount)
    {
        const int workers = static_cast<int>(GetJobQueue().GetWorkerThreadCount());
        m_JobsPerBatch = workers < 1 ? 1 : workers;
    }
}

JobBatchDispatcher::~JobBatchDispatcher() noexcept
{
    KickJobs();
}

void JobBatchDispatcher::ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData,
                                            const JobFence& dependsOn) noexcept
{
    SyncFence(fence);
    const JobFence dependency = dependsOn.HasGroup() ? dependsOn : m_DefaultDependency;
    JobGroup* group = GetJobQueue().CreateJobGroup(1, dependency.group, dependency.fenceValue);
    JobQueue::GetFirstJob(group)->Set(function, userData, 0);
    AddGroup(group, 1, fence);
}

void JobBatchDispatcher::ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData,
                                            unsigned count, JobFunc completion,
                                            const JobFence& dependsOn) noexcept
{
    SyncFence(fence);
    const JobFence dependency = dependsOn.HasGroup() ? dependsOn : m_DefaultDependency;
    if (count == 0)
    {
        // A group without jobs would never be submitted, so its fence would never complete.
        fence = GetJobQueue().ScheduleJobForEach(function, userData, 0, completion, dependency.group,
                                                 dependency.fenceValue, JobQueue::kScheduleQueued);
        return;
    }
    JobGroup* group = GetJobQueue().CreateJobGroupForEach(function, userData, count, completion,
                                                          dependency.group, dependency.fenceValue);
    AddGroup(group, count, fence);
}

void JobBatchDispatcher::AddGroup(JobGroup* group, unsigned jobCount, JobFence& fence) noexcept
{
    // Held until a worker takes it from the group queue, even when a waiter runs it before that.
    group->remaining.fetch_or(JobGroup::kHeldBit, std::memory_order_acq_rel);
    AtomicNode* node = group->GetNode();
    node->SetData(0, group);
    node->Link(nullptr);
    if (m_LastGroup != nullptr)
        m_LastGroup->GetNode()->Link(node);
    else
        m_FirstGroup = group;
    m_LastGroup = group;
    fence = JobFence(group, static_cast<uint32_t>(group->LoadTag()) + 2);
    m_PendingJobCount += static_cast<int>(jobCount);
    if (m_JobsPerBatch != kNeverSubmitAutomatically && m_PendingJobCount >= m_JobsPerBatch)
        KickJobs();
}

void JobBatchDispatcher::KickJobs() noexcept
{
    if (m_FirstGroup == nullptr || m_PendingJobCount <= 0)
        return;
    GetJobQueue().ScheduleGroupChain(m_FirstGroup, m_LastGroup);
    m_FirstGroup = nullptr;
    m_LastGroup = nullptr;
    m_PendingJobCount = 0;
}
