#pragma once
// The device's sensors for the engine: the motion manager (gyroscope and device-motion readings
// polled once per frame, accelerometer samples queued as they arrive on the motion queue's thread),
// the game controllers (polled every frame into joystick axes and buttons, and named), the device's
// orientation, and a location delegate. Every sensor value is turned with the engine view's content
// orientation, so that it reads the same whichever way the interface is turned.
//
// Main thread only, except what the accelerometer's handler does on the motion queue's thread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/strings/String.h"

enum
{
    BTN_COUNT = 17, // aggregated joystick buttons, "joystick button 0" to "joystick button 16"
};

void StartMotionSensors();
void StopMotionSensors();
void PollMotionSensors();
bool IsGyroAvailable() noexcept;

void PollGameControllers();
int GetJoystickCount();
// "[profile,connection] joystick n by vendor", or "unknown" without a controller at the index; cut
// to the buffer.
void GetJoystickName(int index, char* buffer, int size);
void GetJoystickNames(dynamic_array<core::string>& names);
// Sets the key "joystick j button n" and adds the press to the aggregated button n. A button
// outside 0..16 has no aggregated entry: the call is refused and logged, and nothing is written.
void ReportAggregatedJoystickButton(int joystick, int button, bool pressed);

// The device's orientation (0 unknown, 1 portrait, 2 upside down, 3 landscape left, 4 landscape
// right, 5 face up, 6 face down); starts the device's orientation notifications when they are off.
int GetDeviceOrientation();
void StopDeviceOrientationNotifications();
bool IsHeadingAvailable() noexcept;

// The corrections for the content orientation o (1 to 4), applied while the compensation flag is on.
Vector3f OrientationCorrectedVector(const Vector3f& v, int32_t orientation) noexcept;
Quaternionf OrientationCorrectedAttitude(const Quaternionf& q, int32_t orientation) noexcept;
float OrientationCorrectedHeading(float heading, int32_t orientation) noexcept;
// On at start. Any thread.
bool IsOrientationCompensationEnabled() noexcept;
void SetOrientationCompensationEnabled(bool enabled) noexcept;

// The shortest rotation that turns gravity g into (0, 0, -1); the identity for a vector too short or
// already there, a half turn for the opposite direction.
Quaternionf AttitudeFromGravity(const Vector3f& gravity) noexcept;

// The location service's results, as its delegate stores them.
struct LocationRecord
{
    double timestamp; // seconds since 1970
    float latitude;
    float longitude;
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
};
struct HeadingRecord
{
    float magneticHeading;
    float trueHeading;
    float rawX;
    float rawY;
    float rawZ;
    double timestamp; // seconds since 1970
};
struct LocationState
{
    int32_t locationStatus; // 0 stopped, 2 running, 3 failed
    int32_t headingStatus;
    float desiredAccuracy;
    float distanceFilter;
    LocationRecord lastLocation;
    HeadingRecord lastHeading;
};
const LocationState& GetLocationState() noexcept;

// The location manager's delegate. Nothing starts location updates yet; the delegate stores what it
// is told.
class LocationServiceDelegate
{
public:
    void didUpdateLocations(const std::vector<LocationRecord>& locations);
    void didUpdateHeading(const HeadingRecord& heading);
    bool shouldDisplayHeadingCalibration() const { return false; }
    void didFailWithError();
};

// Back to the state at process start (a new application in the same process): no motion manager,
// no controllers initialised, no location results.
void ResetSensors();

// The Input device-orientation call.
void RegisterSensorInternalCalls() noexcept;
