#pragma once
// A named queue that runs operations on threads of its own, at most a fixed number at a time, in
// the order they were added. Threads are started as work arrives, up to the limit, and then wait for
// more; they live as long as the queue.
//
// Any thread may add operations.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host
{

class ConcurrentOperationQueue
{
public:
    ConcurrentOperationQueue(std::string name, int maxConcurrentOperations);
    // Waits for the operations already running; those not started yet are dropped.
    ~ConcurrentOperationQueue();
    ConcurrentOperationQueue(const ConcurrentOperationQueue&) = delete;
    ConcurrentOperationQueue& operator=(const ConcurrentOperationQueue&) = delete;

    const std::string& Name() const noexcept { return m_Name; }
    int MaxConcurrentOperationCount() const noexcept { return m_Max; }
    void AddOperation(std::function<void()> operation);
    // Whether the calling thread is one of this queue's.
    bool IsCurrentQueue() const;

private:
    void Run();

    std::string m_Name;
    int m_Max;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Ready;
    std::deque<std::function<void()>> m_Pending;
    std::vector<std::thread> m_Threads;
    int m_Idle = 0;
    bool m_Stopping = false;
};

} // namespace host
