#include "Platform/ios/ConcurrentOperationQueue.h"

#include <algorithm>
#include <pthread.h>

namespace host
{

ConcurrentOperationQueue::ConcurrentOperationQueue(std::string name, int maxConcurrentOperations)
    : m_Name(std::move(name)), m_Max(std::max(1, maxConcurrentOperations))
{
}

ConcurrentOperationQueue::~ConcurrentOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
        m_Pending.clear();
    }
    m_Ready.notify_all();
    for (std::thread& thread : m_Threads)
        thread.join();
}

void ConcurrentOperationQueue::AddOperation(std::function<void()> operation)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Stopping)
        return;
    m_Pending.push_back(std::move(operation));
    if (m_Idle == 0 && int(m_Threads.size()) < m_Max)
        m_Threads.emplace_back([this] { Run(); });
    else
        m_Ready.notify_one();
}

bool ConcurrentOperationQueue::IsCurrentQueue() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const std::thread::id self = std::this_thread::get_id();
    return std::any_of(m_Threads.begin(), m_Threads.end(),
                       [self](const std::thread& thread) { return thread.get_id() == self; });
}

void ConcurrentOperationQueue::Run()
{
    // Thread names are at most 15 characters; the queue's own name is longer.
    pthread_setname_np(pthread_self(), "OperationQueue");
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        ++m_Idle;
        m_Ready.wait(lock, [this] { return m_Stopping || !m_Pending.empty(); });
        --m_Idle;
        if (m_Stopping)
            return;
        std::function<void()> operation = std::move(m_Pending.front());
        m_Pending.pop_front();
        lock.unlock();
        operation();
        lock.lock();
    }
}

} // namespace host
