#pragma once
// The job functions most modules call: schedule one job, a for-each job or a set of different jobs
// on the main job queue, optionally after another fence; test, wait for and combine fences; and
// create and destroy the engine's job queues.
//
// Any thread may call these. Each JobFence belongs to one thread at a time: scheduling into a
// fence first completes the job it still held.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/jobs/JobQueue.h"

// Schedule flags.
enum JobScheduleFlags : int
{
    kScheduleJobsQueued = 0,
    // The jobs go straight onto the ready stack, ahead of queued groups.
    kScheduleJobsImmediately = 1,
    // No implicit dependency on the queue's default fence.
    kScheduleJobsNoDefaultDependency = 2,
};

struct JobFuncAndData
{
    JobFunc function; // 8 bytes
    void* userData;   // 8 bytes
};

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int flags = 0) noexcept;
// An empty dependency means the default dependency (or none with kScheduleJobsNoDefaultDependency).
void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn,
                        int flags = 0) noexcept;
// Calls function (user data, index) for every index below count, then completion (user data).
// Nothing to do gives a fence that is already complete.
void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, unsigned count,
                        JobFunc completion = nullptr, int flags = 0) noexcept;
void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, unsigned count,
                               const JobFence& dependsOn, JobFunc completion = nullptr,
                               int flags = 0) noexcept;
// One group whose jobs are the given pairs; a count of 0 leaves the fence as it was.
void ScheduleDifferentJobsConcurrent(JobFence& fence, const JobFuncAndData* jobs, unsigned count,
                                     const JobFence& dependsOn, int flags = 0) noexcept;
void ScheduleDifferentJobs(JobFence& fence, const JobFuncAndData* jobs, unsigned count,
                           int flags = 0) noexcept;

// Waits for the fence and clears it.
void SyncFence(JobFence& fence) noexcept;
// Waits without clearing.
void WaitForFence(JobFence fence) noexcept;
bool IsFenceDone(const JobFence& fence) noexcept;

// Combined fences: a fence that completes when every for-each added between Begin and Finish has.
// While it is being filled the fence holds the list, so it may only be passed to these calls.
void BeginCombinedFence(JobFence& fence, unsigned capacity) noexcept;
void AddForEachToCombinedFence(JobFence& fence, JobForEachFunc function, void* userData, unsigned count,
                               const JobFence& dependsOn, JobFunc completion = nullptr,
                               int flags = 0) noexcept;
void FinishCombinedFence(JobFence& fence, int flags = 0) noexcept;
// The job behind a finished combined fence: waits for every entry in order, then frees the list.
void CombinedFenceJob(void* list) noexcept;

// The list a combined fence fills: one TempJobAlloc allocation, 16-byte aligned.
struct CombinedFenceList
{
    uint32_t capacity;   // 4 bytes
    uint32_t count;      // 4 bytes
    uint32_t scheduled;  // 4 bytes (+4 padding)
    JobFence entries[1]; // capacity entries of 16 bytes
};
static_assert(sizeof(JobFence) == 16, "a fence entry is a group pointer and a 32-bit value");
static_assert(offsetof(CombinedFenceList, entries) == 16, "three 32-bit header fields, then the entries");

// The main job queue ("Vemro Job System", "Worker Thread", one fewer than the processors) and the
// background worker pool.
void CreateJobQueues() noexcept;
// The background pool goes first, finishing what is queued on it, then the main queue.
void DestroyJobQueues() noexcept;

// When the main queue exists, runs one of its jobs; false when there was nothing or no queue.
bool ExecuteOneJobIfQueueExists() noexcept;
