#pragma once
// The managed input and screen in their least form: static reads of the engine's input manager,
// the frame's touches and the screen manager. Key codes, mouse buttons and touch indices are
// checked by the engine, which raises for those outside their ranges. Main thread.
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

// One finger of the frame, 68 bytes as the platform records it.
struct Touch
{
    int32_t m_FingerId;
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta;
    int32_t m_TapCount;
    int32_t m_Phase;
    int32_t m_Type;
    float m_Pressure;
    float m_maximumPossiblePressure;
    float m_Radius;
    float m_RadiusVariance;
    float m_AltitudeAngle;
    float m_AzimuthAngle;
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
MORLAT_VALUE_TYPE(VemroEngine::Touch, "VemroEngine.dll", "VemroEngine", "Touch", true);
