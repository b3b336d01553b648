#include "Classes/iPhone_Sensors.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "Classes/ShellEntry.h"
#include "Classes/UI/VemroViewControllerBaseiOS.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/ios/Device.h"
#include "Platform/ios/GameController.h"
#include "Platform/ios/Motion.h"
#include "Platform/ios/RunLoop.h"
#include "Platform/morlat/InternalCall.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/platform/BridgeHelpers.h"
#include "Runtime/platform/PlayerEntryPoints.h"

namespace
{
const char* const kSensorsFile = "Classes/iPhone_Sensors";

// Motion. Released by StopMotionSensors, never by the exit's destructors: a frame may end the
// process while the queue's thread runs.
host::OperationQueue* s_MotionQueue = nullptr;
host::MotionManager* s_MotionManager = nullptr;
float s_GyroUpdateInterval = 0.f;
// Read by the accelerometer's handler on the motion queue's thread.
std::atomic<bool> s_OrientationCompensation{true};

// Game controllers.
struct AggregatedButton
{
    int32_t keyCode;
    uint8_t pressed;
};
const host::HostClass* s_ControllerClass = nullptr;
bool s_ControllersInitialized = false;
AggregatedButton s_AggregatedButtons[BTN_COUNT] = {};
uint8_t s_PauseFlags[4] = {};
Quaternionf s_PreviousGravityAttitude = Quaternionf::identity();
double s_PreviousGravitySampleTime = 0.0;

// Location.
// The system's "kilometer" accuracy, in metres, and a filter of 500 m.
LocationState s_Location = {0, 0, 1000.f, 500.f, {}, {}};

Vector3f ToVector(const host::Vector3d& v) noexcept
{
    return Vector3f(float(v.x), float(v.y), float(v.z));
}

Quaternionf ToQuaternion(const host::Quaterniond& q) noexcept
{
    return Quaternionf(float(q.x), float(q.y), float(q.z), float(q.w));
}

// The content orientation, read at the moment of the correction; 0 when compensation is off.
int32_t CompensatedOrientation() noexcept
{
    return s_OrientationCompensation.load(std::memory_order_relaxed) ? GetAppContentOrientation() : 0;
}

void OnAccelerometerSample(const host::AccelerometerData& data)
{
    const Vector3f corrected =
        OrientationCorrectedVector(ToVector(data.acceleration), CompensatedOrientation());
    VemroQueueAccelerationEvent(corrected.x, corrected.y, corrected.z, data.timestamp);
}

host::GameControllerCenter* ControllerCenter() noexcept
{
    if (s_ControllerClass == nullptr)
        return nullptr;
    return dynamic_cast<host::GameControllerCenter*>(s_ControllerClass->SharedInstance());
}

std::vector<std::shared_ptr<host::GameController>> ControllerList()
{
    host::GameControllerCenter* center = ControllerCenter();
    return center != nullptr ? center->Controllers() : std::vector<std::shared_ptr<host::GameController>>();
}

void InitializeControllers()
{
    if (host::Framework* framework = host::Framework::WithPath(host::kGameControllerFrameworkPath))
    {
        framework->Load();
        const host::HostClass* cls = host::ClassFromName(host::kGameControllerClassName);
        // Only a class whose shared instance lists the controllers will do.
        if (cls != nullptr && dynamic_cast<host::GameControllerCenter*>(cls->SharedInstance()) != nullptr)
            s_ControllerClass = cls;
    }
    for (int n = 0; n < BTN_COUNT; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "joystick button %d", n);
        s_AggregatedButtons[n] = AggregatedButton{VemroLookupInputName(name), 0};
    }
    s_ControllersInitialized = true;
}

void OnControllerPaused(host::GameController& controller)
{
    const std::vector<std::shared_ptr<host::GameController>> list = ControllerList();
    for (size_t i = 0; i < list.size() && i < 4; ++i)
        if (list[i].get() == &controller)
            s_PauseFlags[i] = s_PauseFlags[i] != 0 ? 0 : 1;
}

void ReportButton(int joystick, int number, const host::ControllerButton& button)
{
    ReportAggregatedJoystickButton(joystick, number, button.pressed);
    VemroSetJoystickAxis(joystick, number, button.value != 0.f ? 1.f : 0.f);
}

void ReportGamepadButtons(int j, const host::Gamepad& pad)
{
    ReportButton(j, 4, pad.dpad.up);
    ReportButton(j, 5, pad.dpad.right);
    ReportButton(j, 6, pad.dpad.down);
    ReportButton(j, 7, pad.dpad.left);
    ReportButton(j, 8, pad.leftShoulder);
    ReportButton(j, 9, pad.rightShoulder);
}

void ReportFaceButtons(int j, const host::Gamepad& pad)
{
    ReportButton(j, 12, pad.buttonY);
    ReportButton(j, 13, pad.buttonB);
    ReportButton(j, 14, pad.buttonA);
    ReportButton(j, 15, pad.buttonX);
}

// The rotation between two attitudes as three angles a second; 0 without time between them.
Vector3f RotationRateBetween(const Quaternionf& previous, const Quaternionf& next, double seconds) noexcept
{
    if (!(seconds > 0.0))
        return Vector3f(0.f, 0.f, 0.f);
    const Vector3f angles = QuaternionToEuler(Conjugate(previous) * next, kOrderZXY);
    return angles / float(seconds);
}

void ReportControllerMotion(int j, const host::ControllerMotion& motion)
{
    Vector3f rotationRate;
    Quaternionf attitude;
    if (!motion.hasAttitudeAndRotationRate.has_value() || *motion.hasAttitudeAndRotationRate)
    {
        rotationRate = ToVector(motion.rotationRate);
        attitude = ToQuaternion(motion.attitude);
    }
    else
    {
        attitude = AttitudeFromGravity(ToVector(motion.gravity));
        const double now = host::RunLoop::Main().GetClock().Now();
        rotationRate =
            RotationRateBetween(s_PreviousGravityAttitude, attitude, now - s_PreviousGravitySampleTime);
        s_PreviousGravityAttitude = attitude;
        s_PreviousGravitySampleTime = now;
    }
    const Vector3f gravity = ToVector(motion.gravity);
    const Vector3f user = ToVector(motion.userAcceleration);
    const float values[13] = {gravity.x,  gravity.y,      gravity.z,      user.x,         user.y,
                              user.z,     rotationRate.x, rotationRate.y, rotationRate.z, attitude.x,
                              attitude.y, attitude.z,     attitude.w};
    for (int k = 0; k < 13; ++k)
        VemroSetJoystickAxis(j, 15 + k, values[k]);
}

int32_t Input_get_deviceOrientation()
{
    return GetDeviceOrientation();
}

const morlat::InternalCallEntry kSensorInternalCalls[] = {
    morlat::InternalCall("VemroEngine.Input::get_deviceOrientation", &Input_get_deviceOrientation),
};
} // namespace

Vector3f OrientationCorrectedVector(const Vector3f& v, int32_t orientation) noexcept
{
    switch (orientation)
    {
    case 2:
        return Vector3f(-v.x, -v.y, v.z);
    case 3:
        return Vector3f(-v.y, v.x, v.z);
    case 4:
        return Vector3f(v.y, -v.x, v.z);
    default:
        return v;
    }
}

Quaternionf OrientationCorrectedAttitude(const Quaternionf& q, int32_t orientation) noexcept
{
    constexpr float kHalfSqrt2 = 0.7071068f;
    switch (orientation)
    {
    case 2:
        return q * Quaternionf(0.f, 0.f, 1.f, 0.f);
    case 3:
        return q * Quaternionf(0.f, 0.f, kHalfSqrt2, -kHalfSqrt2);
    case 4:
        return q * Quaternionf(0.f, 0.f, -kHalfSqrt2, -kHalfSqrt2);
    default:
        return q;
    }
}

float OrientationCorrectedHeading(float heading, int32_t orientation) noexcept
{
    const float turn = orientation == 2 ? -180.f : orientation == 3 ? -270.f : orientation == 4 ? -90.f : 0.f;
    return std::fmod(heading + 360.f + turn, 360.f);
}

bool IsOrientationCompensationEnabled() noexcept
{
    return s_OrientationCompensation.load(std::memory_order_relaxed);
}

void SetOrientationCompensationEnabled(bool enabled) noexcept
{
    s_OrientationCompensation.store(enabled, std::memory_order_relaxed);
}

Quaternionf AttitudeFromGravity(const Vector3f& gravity) noexcept
{
    constexpr float kTiny = 1.1920929e-7f;
    const Vector3f target(0.f, 0.f, -1.f);
    const float length = Magnitude(gravity);
    if (length < kTiny)
        return Quaternionf::identity();
    const Vector3f g = gravity / length;
    const float c = Dot(g, target);
    if (c >= 0.999999f)
        return Quaternionf::identity();
    if (c < -0.999999f)
        return Quaternionf(0.f, 0.f, 1.f, 0.f);
    const float s = std::sqrt(2.f * (1.f + c));
    const Vector3f axis = Cross(g, target) / s;
    return Normalize(Quaternionf(axis.x, axis.y, axis.z, s / 2.f));
}

void StartMotionSensors()
{
    if (!s_MotionQueue)
        s_MotionQueue = new host::OperationQueue();
    const bool existed = s_MotionManager != nullptr;
    if (!existed)
        s_MotionManager = new host::MotionManager();

    if (IsGyroscopeUpdateAllowed() && s_MotionManager->IsGyroAvailable())
    {
        s_MotionManager->StartGyroUpdates();
        s_MotionManager->SetGyroUpdateInterval(s_GyroUpdateInterval);
    }
    if (IsGyroscopeUpdateAllowed() && s_MotionManager->IsDeviceMotionAvailable())
    {
        s_MotionManager->StartDeviceMotionUpdates();
        s_MotionManager->SetDeviceMotionUpdateInterval(s_GyroUpdateInterval);
    }

    // Only the call that made the manager starts the accelerometer.
    const int32_t frequency = GetAccelerometerFrequency();
    if (!existed && s_MotionManager->IsAccelerometerAvailable() && frequency >= 1)
    {
        s_MotionManager->StartAccelerometerUpdatesToQueue(*s_MotionQueue, &OnAccelerometerSample);
        s_MotionManager->SetAccelerometerUpdateInterval(1.0f / float(frequency));
    }
}

void StopMotionSensors()
{
    if (s_MotionManager)
    {
        s_MotionManager->StopGyroUpdates();
        s_MotionManager->StopDeviceMotionUpdates();
        s_MotionManager->StopAccelerometerUpdates();
        delete s_MotionManager;
        s_MotionManager = nullptr;
    }
    delete s_MotionQueue;
    s_MotionQueue = nullptr;
}

void PollMotionSensors()
{
    Vector3f gyroRate(0.f, 0.f, 0.f);
    Vector3f motionRate(0.f, 0.f, 0.f);
    Vector3f userAcceleration(0.f, 0.f, 0.f);
    Vector3f gravity(0.f, 0.f, 0.f);
    Quaternionf attitude = Quaternionf::identity();
    if (s_MotionManager)
    {
        if (const std::optional<host::Vector3d> gyro = s_MotionManager->GyroData())
            gyroRate = ToVector(*gyro);
        if (const std::optional<host::DeviceMotion> motion = s_MotionManager->GetDeviceMotion())
        {
            attitude = ToQuaternion(motion->attitude);
            motionRate = ToVector(motion->rotationRate);
            userAcceleration = ToVector(motion->userAcceleration);
            gravity = ToVector(motion->gravity);
        }
    }
    const int32_t orientation = CompensatedOrientation();
    gyroRate = OrientationCorrectedVector(gyroRate, orientation);
    motionRate = OrientationCorrectedVector(motionRate, orientation);
    userAcceleration = OrientationCorrectedVector(userAcceleration, orientation);
    gravity = OrientationCorrectedVector(gravity, orientation);
    attitude = OrientationCorrectedAttitude(attitude, orientation);
    VemroSetGyroRotationRate(gyroRate.x, gyroRate.y, gyroRate.z);
    VemroSetGyroRotationRateUnbiased(motionRate.x, motionRate.y, motionRate.z);
    VemroSetUserAcceleration(userAcceleration.x, userAcceleration.y, userAcceleration.z);
    VemroSetGravity(gravity.x, gravity.y, gravity.z);
    VemroSetAttitude(attitude.x, attitude.y, attitude.z, attitude.w);
}

bool IsGyroAvailable() noexcept
{
    return s_MotionManager != nullptr && s_MotionManager->IsGyroAvailable();
}

void ReportAggregatedJoystickButton(int joystick, int button, bool pressed)
{
    if (button < 0 || button >= BTN_COUNT)
    {
        LogMessage("buttonNum < BTN_COUNT", 0, kSensorsFile, __LINE__, kError, 0, 0, nullptr);
        return;
    }
    char name[48];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    VemroSetJoystickButton(VemroLookupInputName(name), pressed);
    s_AggregatedButtons[button].pressed |= pressed ? 1 : 0;
}

void PollGameControllers()
{
    if (!s_ControllersInitialized)
        InitializeControllers();
    for (AggregatedButton& button : s_AggregatedButtons)
        button.pressed = 0;

    const std::vector<std::shared_ptr<host::GameController>> list = ControllerList();
    for (size_t i = 0; i < list.size(); ++i)
    {
        host::GameController& controller = *list[i];
        const int j = int(i) + 1;
        if (!controller.controllerPausedHandler)
            controller.controllerPausedHandler = &OnControllerPaused;
        if (controller.extendedGamepad)
        {
            const host::ExtendedGamepad& pad = *controller.extendedGamepad;
            VemroSetJoystickAxis(j, 0, pad.leftThumbstick.x);
            VemroSetJoystickAxis(j, 1, -pad.leftThumbstick.y);
            VemroSetJoystickAxis(j, 2, pad.rightThumbstick.x);
            VemroSetJoystickAxis(j, 3, -pad.rightThumbstick.y);
            ReportGamepadButtons(j, pad);
            ReportButton(j, 10, pad.leftTrigger);
            ReportButton(j, 11, pad.rightTrigger);
            ReportFaceButtons(j, pad);
        }
        else if (controller.gamepad)
        {
            const host::Gamepad& pad = *controller.gamepad;
            VemroSetJoystickAxis(j, 0, pad.dpad.x);
            VemroSetJoystickAxis(j, 1, -pad.dpad.y);
            ReportGamepadButtons(j, pad);
            ReportFaceButtons(j, pad);
        }
        if (controller.motion)
            ReportControllerMotion(j, *controller.motion);
        if (i < 4)
        {
            ReportAggregatedJoystickButton(j, 0, s_PauseFlags[i] != 0);
            s_PauseFlags[i] = 0;
        }
        else
            ReportAggregatedJoystickButton(j, 0, false);
    }
    for (const AggregatedButton& button : s_AggregatedButtons)
        VemroSetJoystickButton(button.keyCode, button.pressed != 0);
}

int GetJoystickCount()
{
    return int(ControllerList().size());
}

void GetJoystickName(int index, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    const std::vector<std::shared_ptr<host::GameController>> list = ControllerList();
    if (index < 0 || size_t(index) >= list.size())
    {
        std::snprintf(buffer, size_t(size), "%s", "unknown");
        return;
    }
    const host::GameController& controller = *list[size_t(index)];
    const char* connection = controller.vendorName.find("Forwarded") != std::string::npos ? "unknown"
                             : controller.attachedToDevice                                ? "wired"
                                                                                          : "wireless";
    const char* profile = controller.extendedGamepad ? "extended" : "basic";
    std::snprintf(buffer, size_t(size), "[%s,%s] joystick %d by %s", profile, connection, index + 1,
                  controller.vendorName.c_str());
}

void GetJoystickNames(dynamic_array<core::string>& names)
{
    names.clear();
    const int count = GetJoystickCount();
    for (int i = 0; i < count; ++i)
    {
        char buffer[128] = {};
        GetJoystickName(i, buffer, sizeof(buffer));
        names.push_back(core::string(buffer));
    }
}

int GetDeviceOrientation()
{
    host::Device& device = host::Device::Current();
    if (!device.IsGeneratingDeviceOrientationNotifications())
        device.BeginGeneratingDeviceOrientationNotifications();
    return device.Orientation();
}

void StopDeviceOrientationNotifications()
{
    host::Device& device = host::Device::Current();
    if (device.IsGeneratingDeviceOrientationNotifications())
        device.EndGeneratingDeviceOrientationNotifications();
}

bool IsHeadingAvailable() noexcept
{
    // This host has no compass.
    return false;
}

const LocationState& GetLocationState() noexcept
{
    return s_Location;
}

void LocationServiceDelegate::didUpdateLocations(const std::vector<LocationRecord>& locations)
{
    s_Location.locationStatus = 2;
    if (!locations.empty())
        s_Location.lastLocation = locations.back();
}

void LocationServiceDelegate::didUpdateHeading(const HeadingRecord& heading)
{
    s_Location.headingStatus = 2;
    HeadingRecord stored = heading;
    const int32_t orientation = CompensatedOrientation();
    if (IsOrientationCompensationEnabled())
    {
        const Vector3f raw =
            OrientationCorrectedVector(Vector3f(heading.rawX, heading.rawY, heading.rawZ), orientation);
        stored.rawX = raw.x;
        stored.rawY = raw.y;
        stored.magneticHeading = OrientationCorrectedHeading(heading.magneticHeading, orientation);
        stored.trueHeading = OrientationCorrectedHeading(heading.trueHeading, orientation);
    }
    s_Location.lastHeading = stored;
}

void LocationServiceDelegate::didFailWithError()
{
    s_Location.locationStatus = 3;
    s_Location.headingStatus = 3;
}

void ResetSensors()
{
    StopMotionSensors();
    s_ControllerClass = nullptr;
    s_ControllersInitialized = false;
    std::fill(std::begin(s_PauseFlags), std::end(s_PauseFlags), uint8_t(0));
    s_PreviousGravityAttitude = Quaternionf::identity();
    s_PreviousGravitySampleTime = 0.0;
    s_Location = LocationState{0, 0, 1000.f, 500.f, {}, {}};
}

void RegisterSensorInternalCalls() noexcept
{
    morlat::RegisterInternalCalls(kSensorInternalCalls, std::size(kSensorInternalCalls));
}
