#pragma once
// The background worker pool: a second JobQueue of 16 low-priority threads for long-running work
// (web-request stages, bundle and video work, online services), and the queue of callbacks such
// work posts back to the main thread, which the player loop drains once per frame.
//
// Any thread may schedule background jobs and main-thread callbacks; only the main thread runs
// ExecuteMainThreadJobs.
#include "Runtime/core/jobs/JobQueue.h"

class AtomicQueue;
class AtomicStack;

class BackgroundJobQueue
{
public:
    enum
    {
        kThreadCount = 16,
        kTempAllocatorSize = 32768
    };

    BackgroundJobQueue() noexcept;
    // Lets the workers finish everything queued, then drops main-thread callbacks still queued.
    ~BackgroundJobQueue() noexcept;
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    // Joins the queue in order; an empty dependency means none.
    JobFence ScheduleJob(JobFunc function, void* userData, const JobFence& dependsOn = JobFence()) noexcept;
    void ScheduleMainThreadJob(JobFunc function, void* userData) noexcept;
    // Main thread only: calls every queued callback, in the order they were posted.
    void ExecuteMainThreadJobs() noexcept;

    JobQueue& GetQueue() noexcept { return *m_Queue; }

private:
    JobQueue* m_Queue;
    // Each node carries a callback in its data words: function, user data.
    AtomicQueue* m_MainThreadJobs;
    AtomicStack* m_FreeNodes;
};

void CreateBackgroundJobQueue() noexcept;
void DestroyBackgroundJobQueue() noexcept;
// Null before CreateJobQueues and after DestroyJobQueues.
BackgroundJobQueue* GetBackgroundJobQueue() noexcept;
