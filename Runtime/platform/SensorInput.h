#pragma once
// The input layer's side of the motion sensors: the accelerometer samples of the current touch
// frame, queued by the accelerometer's handler on the motion queue's thread, and the gyroscope and
// device-motion readings the shell stores once per frame on the main thread.
//
// The acceleration queue keeps only the samples of one touch frame: the first sample of a new frame
// empties it. Every reader and writer of the queue takes its mutex; the touch frame it compares
// with is read atomically, since the main thread advances it meanwhile.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"

struct AccelerationEvent
{
    float x;
    float y;
    float z;
    float deltaTime; // seconds since the sample before; 0 for the first
};
static_assert(sizeof(AccelerationEvent) == 16, "four floats");

enum : size_t
{
    kMaxAccelerationEventsPerFrame = 120,
};

// Any thread. More than 120 samples in one frame are dropped from the list; the current
// acceleration still follows the latest.
void QueueAccelerationEvent(float x, float y, float z, double time) noexcept;
// Empties the list and zeroes the current acceleration; the time of the previous sample is kept.
void ClearAccelerationEvents() noexcept;
// Any thread.
Vector3f GetAcceleration() noexcept;
size_t GetAccelerationEventCount() noexcept;
bool GetAccelerationEvent(size_t index, AccelerationEvent& out) noexcept;
// Back to the state at process start (a new run in the same process).
void ResetAccelerationQueue() noexcept;

// The motion readings of the current frame. Main thread only.
struct MotionReadings
{
    Vector3f rotationRate;
    Vector3f rotationRateUnbiased;
    Vector3f userAcceleration;
    Vector3f gravity;
    Quaternionf attitude;
};
const MotionReadings& GetMotionReadings() noexcept;
void SetGyroRotationRate(const Vector3f& rate) noexcept;
void SetGyroRotationRateUnbiased(const Vector3f& rate) noexcept;
void SetUserAcceleration(const Vector3f& acceleration) noexcept;
void SetGravity(const Vector3f& gravity) noexcept;
void SetAttitude(const Quaternionf& attitude) noexcept;
