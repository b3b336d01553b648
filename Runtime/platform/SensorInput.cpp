#include "Runtime/platform/SensorInput.h"

#include "Runtime/core/threads/Mutex.h"
#include "Runtime/platform/TouchInput.h"

namespace
{
// A fixed block: the accelerometer's thread never allocates.
struct AccelerationQueue
{
    Mutex mutex;
    AccelerationEvent events[kMaxAccelerationEventsPerFrame];
    size_t count = 0;
    Vector3f current = Vector3f(0.f, 0.f, 0.f);
    double previousTime = -1.0;
    uint32_t frameOfLastSample = 0;
};

AccelerationQueue& Queue() noexcept
{
    static AccelerationQueue queue;
    return queue;
}

void ClearLocked(AccelerationQueue& queue) noexcept
{
    queue.count = 0;
    queue.current = Vector3f(0.f, 0.f, 0.f);
}

MotionReadings gReadings = {Vector3f(0.f, 0.f, 0.f), Vector3f(0.f, 0.f, 0.f), Vector3f(0.f, 0.f, 0.f),
                            Vector3f(0.f, 0.f, 0.f), Quaternionf::identity()};
} // namespace

void QueueAccelerationEvent(float x, float y, float z, double time) noexcept
{
    AccelerationQueue& queue = Queue();
    const uint32_t frame = GetTouchFrameNumber();
    MutexAutoLock lock(queue.mutex);
    if (queue.frameOfLastSample != frame)
        ClearLocked(queue);
    if (queue.count < kMaxAccelerationEventsPerFrame)
    {
        const float deltaTime = queue.previousTime > 0.0 ? float(time - queue.previousTime) : 0.f;
        queue.events[queue.count++] = AccelerationEvent{x, y, z, deltaTime};
    }
    queue.current = Vector3f(x, y, z);
    queue.previousTime = time;
    queue.frameOfLastSample = frame;
}

void ClearAccelerationEvents() noexcept
{
    AccelerationQueue& queue = Queue();
    MutexAutoLock lock(queue.mutex);
    ClearLocked(queue);
}

Vector3f GetAcceleration() noexcept
{
    AccelerationQueue& queue = Queue();
    MutexAutoLock lock(queue.mutex);
    return queue.current;
}

size_t GetAccelerationEventCount() noexcept
{
    AccelerationQueue& queue = Queue();
    MutexAutoLock lock(queue.mutex);
    return queue.count;
}

bool GetAccelerationEvent(size_t index, AccelerationEvent& out) noexcept
{
    AccelerationQueue& queue = Queue();
    MutexAutoLock lock(queue.mutex);
    if (index >= queue.count)
        return false;
    out = queue.events[index];
    return true;
}

void ResetAccelerationQueue() noexcept
{
    AccelerationQueue& queue = Queue();
    MutexAutoLock lock(queue.mutex);
    ClearLocked(queue);
    queue.previousTime = -1.0;
    queue.frameOfLastSample = 0;
}

const MotionReadings& GetMotionReadings() noexcept
{
    return gReadings;
}

void SetGyroRotationRate(const Vector3f& rate) noexcept
{
    gReadings.rotationRate = rate;
}

void SetGyroRotationRateUnbiased(const Vector3f& rate) noexcept
{
    gReadings.rotationRateUnbiased = rate;
}

void SetUserAcceleration(const Vector3f& acceleration) noexcept
{
    gReadings.userAcceleration = acceleration;
}

void SetGravity(const Vector3f& gravity) noexcept
{
    gReadings.gravity = gravity;
}

void SetAttitude(const Quaternionf& attitude) noexcept
{
    gReadings.attitude = attitude;
}
