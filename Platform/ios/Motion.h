#pragma once
// The motion hardware and the system's motion manager: accelerometer samples delivered to a
// handler on an operation queue of the caller's (a thread of its own), and the latest gyroscope
// and device-motion readings, which the caller polls.
//
// The host plays the hardware: scripted input and tests feed accelerometer samples (each delivered
// to every running accelerometer update before the call returns) and set the gyroscope's rate and
// the device motion.
//
// MotionManager and MotionHardware: main thread only. OperationQueue::AddOperation: any thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace host
{

struct Vector3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct Quaterniond
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

// Runs its operations one after another on a thread of its own.
class OperationQueue
{
public:
    OperationQueue();
    // Runs what is queued, then ends the thread.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    void WaitUntilAllOperationsAreFinished();

private:
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Operations; // guarded by m_Mutex
    bool m_Busy = false;                            // guarded by m_Mutex
    bool m_Quit = false;                            // guarded by m_Mutex
    std::thread m_Thread;
};

struct AccelerometerData
{
    Vector3d acceleration; // in units of gravity
    double timestamp = 0.0;
};

struct DeviceMotion
{
    Quaterniond attitude;
    Vector3d rotationRate;
    Vector3d userAcceleration;
    Vector3d gravity;
};

// What the device's sensors have and read now.
class MotionHardware
{
public:
    static MotionHardware& Main() noexcept;

    bool hasAccelerometer = true;
    bool hasGyroscope = true;
    bool hasDeviceMotion = true;

    // The gyroscope's latest rate; none until it has read one.
    std::optional<Vector3d> gyroscopeRate;
    // The fused motion; none until it has been computed once.
    std::optional<DeviceMotion> deviceMotion;

    // Delivers one accelerometer sample, stamped with the main run loop's clock, to every motion
    // manager whose accelerometer updates run, and waits until their handlers have run.
    void DeliverAccelerometerSample(const Vector3d& acceleration);

    // Back to a device with every sensor and no readings.
    void Reset();

private:
    MotionHardware() = default;
};

using AccelerometerHandler = std::function<void(const AccelerometerData& data)>;

class MotionManager
{
public:
    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool IsAccelerometerAvailable() const noexcept { return MotionHardware::Main().hasAccelerometer; }
    bool IsGyroAvailable() const noexcept { return MotionHardware::Main().hasGyroscope; }
    bool IsDeviceMotionAvailable() const noexcept { return MotionHardware::Main().hasDeviceMotion; }

    // The queue must outlive the updates.
    void StartAccelerometerUpdatesToQueue(OperationQueue& queue, AccelerometerHandler handler);
    void StopAccelerometerUpdates() noexcept;
    bool IsAccelerometerActive() const noexcept { return m_AccelerometerQueue != nullptr; }
    void SetAccelerometerUpdateInterval(double seconds) noexcept { m_AccelerometerInterval = seconds; }
    double AccelerometerUpdateInterval() const noexcept { return m_AccelerometerInterval; }

    void StartGyroUpdates() noexcept { m_GyroActive = IsGyroAvailable(); }
    void StopGyroUpdates() noexcept { m_GyroActive = false; }
    bool IsGyroActive() const noexcept { return m_GyroActive; }
    void SetGyroUpdateInterval(double seconds) noexcept { m_GyroInterval = seconds; }
    double GyroUpdateInterval() const noexcept { return m_GyroInterval; }
    // The latest gyroscope rate while its updates run; none otherwise.
    std::optional<Vector3d> GyroData() const;

    void StartDeviceMotionUpdates() noexcept { m_DeviceMotionActive = IsDeviceMotionAvailable(); }
    void StopDeviceMotionUpdates() noexcept { m_DeviceMotionActive = false; }
    bool IsDeviceMotionActive() const noexcept { return m_DeviceMotionActive; }
    void SetDeviceMotionUpdateInterval(double seconds) noexcept { m_DeviceMotionInterval = seconds; }
    std::optional<DeviceMotion> GetDeviceMotion() const;

private:
    friend class MotionHardware;

    OperationQueue* m_AccelerometerQueue = nullptr;
    std::shared_ptr<AccelerometerHandler> m_AccelerometerHandler;
    double m_AccelerometerInterval = 0.0;
    double m_GyroInterval = 0.0;
    double m_DeviceMotionInterval = 0.0;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
};

} // namespace host
