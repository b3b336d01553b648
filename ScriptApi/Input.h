#pragma once
// The managed input and screen in their least form: static reads of the engine's input manager,
// the frame's touches and the screen manager. Key codes, mouse buttons and touch indices are
// checked by the engine, which raises for those outside their ranges. Main thread.
#include <cstddef>
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{

// Key codes 1 to 569 name keys; the names arrive with the rest of the managed API.
enum class KeyCode : int32_t
{
    None = 0,
};

enum class DeviceOrientation : int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

enum class IMECompositionMode : int32_t
{
    Auto = 0,
    On = 1,
    Off = 2,
};

enum class ScreenOrientation : int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

enum class TouchType : int32_t
{
    Direct = 0,
    Indirect = 1,
    Stylus = 2,
};

// One finger of the frame, 68 bytes as the platform records it and copies it in one block. The
// last six fields travel with the record but scripts have no accessors for them.
struct Touch
{
    MORLAT_MEMBERS(Touch);
    int32_t m_FingerId;              // 4 bytes, offset 0
    Vector2 m_Position;              // 8 bytes, offset 4
    Vector2 m_RawPosition;           // 8 bytes, offset 12
    Vector2 m_PositionDelta;         // 8 bytes, offset 20
    float m_TimeDelta;               // 4 bytes, offset 28
    int32_t m_TapCount;              // 4 bytes, offset 32
    int32_t m_Phase;                 // 4 bytes, offset 36
    int32_t m_Type;                  // 4 bytes, offset 40
    float m_Pressure;                // 4 bytes, offset 44; 1 when the device reports none
    float m_maximumPossiblePressure; // 4 bytes, offset 48; 1 when the device reports none
    float m_Radius;                  // 4 bytes, offset 52
    float m_RadiusVariance;          // 4 bytes, offset 56
    float m_AltitudeAngle;           // 4 bytes, offset 60
    float m_AzimuthAngle;            // 4 bytes, offset 64

    int32_t get_fingerId() const noexcept { return m_FingerId; }
    Vector2 get_position() const noexcept { return m_Position; }
    Vector2 get_rawPosition() const noexcept { return m_RawPosition; }
    Vector2 get_deltaPosition() const noexcept { return m_PositionDelta; }
    float get_deltaTime() const noexcept { return m_TimeDelta; }
    int32_t get_tapCount() const noexcept { return m_TapCount; }
    TouchPhase get_phase() const noexcept { return TouchPhase(m_Phase); }
    TouchType get_type() const noexcept { return TouchType(m_Type); }
};
static_assert(sizeof(Touch) == 68);
static_assert(offsetof(Touch, m_FingerId) == 0 && offsetof(Touch, m_Position) == 4 &&
              offsetof(Touch, m_RawPosition) == 12 && offsetof(Touch, m_PositionDelta) == 20 &&
              offsetof(Touch, m_TimeDelta) == 28 && offsetof(Touch, m_TapCount) == 32 &&
              offsetof(Touch, m_Phase) == 36 && offsetof(Touch, m_Type) == 40 &&
              offsetof(Touch, m_Pressure) == 44 && offsetof(Touch, m_maximumPossiblePressure) == 48 &&
              offsetof(Touch, m_Radius) == 52 && offsetof(Touch, m_RadiusVariance) == 56 &&
              offsetof(Touch, m_AltitudeAngle) == 60 && offsetof(Touch, m_AzimuthAngle) == 64);

// A gyroscope of the device, named by the index the input manager gave it.
class Gyroscope final : public System::Object
{
    MORLAT_CLASS(Gyroscope, System::Object, "VemroEngine.dll", "VemroEngine", "Gyroscope")
    MORLAT_MEMBERS(Gyroscope);
    explicit Gyroscope(int32_t index) noexcept : m_GyroIndex(index) {}

    int32_t m_GyroIndex;
};

class Input final : public System::Object
{
    MORLAT_CLASS(Input, System::Object, "VemroEngine.dll", "VemroEngine", "Input")
    MORLAT_MEMBERS(Input);
    Input() = default;

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static float GetAxis(morlat::Ref<System::String> axisName);
    static float GetAxisRaw(morlat::Ref<System::String> axisName);
    static bool GetButtonDown(morlat::Ref<System::String> buttonName);
    static Vector3 get_mousePosition();
    static Vector2 get_mouseScrollDelta();
    static bool get_mousePresent();
    static bool get_anyKeyDown();
    static morlat::Ref<System::String> get_inputString();
    static Touch GetTouch(int32_t index);
    static int32_t get_touchCount();
    static bool get_touchSupported();
    static DeviceOrientation get_deviceOrientation();
    static int32_t mainGyroIndex_Internal();
    static IMECompositionMode get_imeCompositionMode();
    static void set_imeCompositionMode(IMECompositionMode value);
    static morlat::Ref<System::String> get_compositionString();
    static Vector2 get_compositionCursorPos();
    static void set_compositionCursorPos(Vector2 value);
    // Made on first use from the input manager's main gyroscope index, then the same object.
    static morlat::Ref<Gyroscope> get_gyro();

    // Filled without a lock: input is read on the main thread.
    static morlat::Ref<Gyroscope> m_MainGyro;
};

class Screen final : public System::Object
{
    MORLAT_CLASS(Screen, System::Object, "VemroEngine.dll", "VemroEngine", "Screen")
    MORLAT_MEMBERS(Screen);
    Screen() = default;

    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
    static ScreenOrientation get_orientation();
    static void set_orientation(ScreenOrientation value);
    static void set_sleepTimeout(int32_t value);
    static void set_autorotateToPortrait(bool value);
    static void set_autorotateToPortraitUpsideDown(bool value);
    static void set_autorotateToLandscapeLeft(bool value);
    static void set_autorotateToLandscapeRight(bool value);
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::KeyCode, "VemroEngine.dll", "VemroEngine", "KeyCode");
MORLAT_ENUM(VemroEngine::DeviceOrientation, "VemroEngine.dll", "VemroEngine", "DeviceOrientation");
MORLAT_ENUM(VemroEngine::IMECompositionMode, "VemroEngine.dll", "VemroEngine", "IMECompositionMode");
MORLAT_ENUM(VemroEngine::ScreenOrientation, "VemroEngine.dll", "VemroEngine", "ScreenOrientation");
MORLAT_ENUM(VemroEngine::TouchPhase, "VemroEngine.dll", "VemroEngine", "TouchPhase");
MORLAT_ENUM(VemroEngine::TouchType, "VemroEngine.dll", "VemroEngine", "TouchType");
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::Touch, "VemroEngine.dll", "VemroEngine", "Touch", true);
