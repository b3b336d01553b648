#include "Platform/ios/Motion.h"

#include <algorithm>
#include <vector>

#include "Platform/ios/RunLoop.h"

namespace host
{
namespace
{
// The motion managers that exist now, for the hardware to reach. Kept past the exit's destructors,
// which may release a manager after this list would have gone.
std::vector<MotionManager*>& LiveManagers()
{
    static std::vector<MotionManager*>* managers = new std::vector<MotionManager*>();
    return *managers;
}
} // namespace

OperationQueue::OperationQueue() : m_Thread([this] { Run(); }) {}

OperationQueue::~OperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

void OperationQueue::AddOperation(std::function<void()> operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Operations.push_back(std::move(operation));
    }
    m_Changed.notify_all();
}

void OperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Operations.empty() && !m_Busy; });
}

void OperationQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Changed.wait(lock, [this] { return m_Quit || !m_Operations.empty(); });
        if (m_Operations.empty())
            return;
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        m_Busy = true;
        lock.unlock();
        operation();
        lock.lock();
        m_Busy = false;
        m_Changed.notify_all();
    }
}

MotionHardware& MotionHardware::Main() noexcept
{
    static MotionHardware hardware;
    return hardware;
}

void MotionHardware::DeliverAccelerometerSample(const Vector3d& acceleration)
{
    const AccelerometerData data{acceleration, RunLoop::Main().GetClock().Now()};
    std::vector<OperationQueue*> queues;
    for (MotionManager* manager : LiveManagers())
    {
        if (!manager->m_AccelerometerQueue || !hasAccelerometer)
            continue;
        // The handler is shared with the operation, so stopping the updates meanwhile is safe.
        std::shared_ptr<AccelerometerHandler> handler = manager->m_AccelerometerHandler;
        manager->m_AccelerometerQueue->AddOperation([handler, data] { (*handler)(data); });
        queues.push_back(manager->m_AccelerometerQueue);
    }
    for (OperationQueue* queue : queues)
        queue->WaitUntilAllOperationsAreFinished();
}

void MotionHardware::Reset()
{
    hasAccelerometer = hasGyroscope = hasDeviceMotion = true;
    gyroscopeRate.reset();
    deviceMotion.reset();
}

MotionManager::MotionManager()
{
    LiveManagers().push_back(this);
}

MotionManager::~MotionManager()
{
    std::vector<MotionManager*>& managers = LiveManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

void MotionManager::StartAccelerometerUpdatesToQueue(OperationQueue& queue, AccelerometerHandler handler)
{
    if (!IsAccelerometerAvailable() || !handler)
        return;
    m_AccelerometerQueue = &queue;
    m_AccelerometerHandler = std::make_shared<AccelerometerHandler>(std::move(handler));
}

void MotionManager::StopAccelerometerUpdates() noexcept
{
    m_AccelerometerQueue = nullptr;
    m_AccelerometerHandler.reset();
}

std::optional<Vector3d> MotionManager::GyroData() const
{
    if (!m_GyroActive)
        return std::nullopt;
    return MotionHardware::Main().gyroscopeRate;
}

std::optional<DeviceMotion> MotionManager::GetDeviceMotion() const
{
    if (!m_DeviceMotionActive)
        return std::nullopt;
    return MotionHardware::Main().deviceMotion;
}

} // namespace host
