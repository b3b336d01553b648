#include "Runtime/core/jobs/BackgroundJobQueue.h"

#include <atomic>
#include <new>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/AtomicQueue.h"
#include "Runtime/core/threads/AtomicStack.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
std::atomic<BackgroundJobQueue*> g_BackgroundJobQueue{nullptr};
}

BackgroundJobQueue::BackgroundJobQueue() noexcept
    : m_Queue(VEMRO_NEW(JobQueue, kMemJobScheduler)(kThreadCount, kTempAllocatorSize, -1, 2,
                                                    "BackgroundWorker", "BackgroundWorker")),
      m_MainThreadJobs(CreateAtomicQueue()), m_FreeNodes(CreateAtomicStack())
{
    m_Queue->SetThreadPriority(kLowPriority);
}

BackgroundJobQueue::~BackgroundJobQueue() noexcept
{
    m_Queue->Shutdown(JobQueue::kQuitWhenIdle);
    DeleteWithLabel(m_Queue, kMemJobScheduler);
    // Callbacks nobody will run any more are dropped, not called.
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
        m_FreeNodes->Push(node);
    while (AtomicNode* node = m_FreeNodes->Pop())
        FreeWithLabel(node, kMemThread);
    DestroyAtomicQueue(m_MainThreadJobs);
    DestroyAtomicStack(m_FreeNodes);
}

JobFence BackgroundJobQueue::ScheduleJob(JobFunc function, void* userData, const JobFence& dependsOn) noexcept
{
    return m_Queue->ScheduleJob(function, userData, dependsOn.group, dependsOn.fenceValue,
                                JobQueue::kScheduleQueued);
}

void BackgroundJobQueue::ScheduleMainThreadJob(JobFunc function, void* userData) noexcept
{
    AtomicNode* node = m_FreeNodes->Pop();
    if (node == nullptr)
        node = new (VEMRO_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16)) AtomicNode();
    node->SetData(0, reinterpret_cast<void*>(function));
    node->SetData(1, userData);
    m_MainThreadJobs->Enqueue(node);
}

void BackgroundJobQueue::ExecuteMainThreadJobs() noexcept
{
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
    {
        JobFunc function = reinterpret_cast<JobFunc>(node->GetData(0));
        void* userData = node->GetData(1);
        function(userData);
        m_FreeNodes->Push(node);
    }
}

void CreateBackgroundJobQueue() noexcept
{
    if (g_BackgroundJobQueue.load(std::memory_order_acquire) != nullptr)
        return;
    g_BackgroundJobQueue.store(VEMRO_NEW(BackgroundJobQueue, kMemJobScheduler)(), std::memory_order_release);
}

void DestroyBackgroundJobQueue() noexcept
{
    BackgroundJobQueue* queue = g_BackgroundJobQueue.exchange(nullptr, std::memory_order_acq_rel);
    if (queue != nullptr)
        DeleteWithLabel(queue, kMemJobScheduler);
}

BackgroundJobQueue* GetBackgroundJobQueue() noexcept
{
    return g_BackgroundJobQueue.load(std::memory_order_acquire);
}
