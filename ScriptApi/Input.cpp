#include "ScriptApi/Input.h"

#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/player/TouchFeed.h"
#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<bool (*)(int)> gInputCallGetKey("VemroEngine.Input::GetKeyInt(System.Int32)");
WrapperSlot<bool (*)(int)> gInputCallGetKeyDown("VemroEngine.Input::GetKeyDownInt(System.Int32)");
WrapperSlot<bool (*)(int)> gInputCallGetKeyUp("VemroEngine.Input::GetKeyUpInt(System.Int32)");
WrapperSlot<bool (*)(int)> gInputCallMouseButton("VemroEngine.Input::GetMouseButton(System.Int32)");
WrapperSlot<bool (*)(int)> gInputCallMouseButtonDown("VemroEngine.Input::GetMouseButtonDown(System.Int32)");
WrapperSlot<bool (*)(int)> gInputCallMouseButtonUp("VemroEngine.Input::GetMouseButtonUp(System.Int32)");
WrapperSlot<float (*)(System::String*)> gInputCallAxis("VemroEngine.Input::GetAxis(System.String)");
WrapperSlot<float (*)(System::String*)> gInputCallAxisRaw("VemroEngine.Input::GetAxisRaw(System.String)");
WrapperSlot<bool (*)(System::String*)>
    gInputCallButtonDown("VemroEngine.Input::GetButtonDown(System.String)");
WrapperSlot<void (*)(Vector3f*)>
    gInputCallMousePosition("VemroEngine.Input::INTERNAL_get_mousePosition(VemroEngine.Vector3&)");
WrapperSlot<void (*)(Vector2f*)>
    gInputCallScrollDelta("VemroEngine.Input::INTERNAL_get_mouseScrollDelta(VemroEngine.Vector2&)");
WrapperSlot<bool (*)()> gInputCallMousePresent("VemroEngine.Input::get_mousePresent()");
WrapperSlot<bool (*)()> gInputCallAnyKeyDown("VemroEngine.Input::get_anyKeyDown()");
WrapperSlot<System::String* (*)()> gInputCallInputString("VemroEngine.Input::get_inputString()");
WrapperSlot<void (*)(int32_t, ::Touch*)>
    gInputCallGetTouch("VemroEngine.Input::INTERNAL_CALL_GetTouch(System.Int32,VemroEngine.Touch&)");
WrapperSlot<int32_t (*)()> gInputCallTouchCount("VemroEngine.Input::get_touchCount()");
WrapperSlot<bool (*)()> gInputCallTouchSupported("VemroEngine.Input::get_touchSupported()");
WrapperSlot<int32_t (*)()> gInputCallDeviceOrientation("VemroEngine.Input::get_deviceOrientation()");
WrapperSlot<int32_t (*)()> gInputCallMainGyroIndex("VemroEngine.Input::mainGyroIndex_Internal()");
WrapperSlot<int (*)()> gInputCallImeMode("VemroEngine.Input::get_imeCompositionMode()");
WrapperSlot<void (*)(int)>
    gInputCallSetImeMode("VemroEngine.Input::set_imeCompositionMode(VemroEngine.IMECompositionMode)");
WrapperSlot<System::String* (*)()> gInputCallCompositionString("VemroEngine.Input::get_compositionString()");
WrapperSlot<void (*)(Vector2f*)>
    gInputCallCursorPos("VemroEngine.Input::INTERNAL_get_compositionCursorPos(VemroEngine.Vector2&)");
WrapperSlot<void (*)(const Vector2f*)>
    gInputCallSetCursorPos("VemroEngine.Input::INTERNAL_set_compositionCursorPos(VemroEngine.Vector2&)");

WrapperSlot<int32_t (*)()> gScreenCallWidth("VemroEngine.Screen::get_width()");
WrapperSlot<int32_t (*)()> gScreenCallHeight("VemroEngine.Screen::get_height()");
WrapperSlot<float (*)()> gScreenCallDpi("VemroEngine.Screen::get_dpi()");
WrapperSlot<int32_t (*)()> gScreenCallOrientation("VemroEngine.Screen::get_orientation()");
WrapperSlot<void (*)(int32_t)>
    gScreenCallSetOrientation("VemroEngine.Screen::set_orientation(VemroEngine.ScreenOrientation)");
WrapperSlot<void (*)(int32_t)> gScreenCallSleepTimeout("VemroEngine.Screen::set_sleepTimeout(System.Int32)");
WrapperSlot<void (*)(bool)>
    gScreenCallPortrait("VemroEngine.Screen::set_autorotateToPortrait(System.Boolean)");
WrapperSlot<void (*)(bool)>
    gScreenCallUpsideDown("VemroEngine.Screen::set_autorotateToPortraitUpsideDown(System.Boolean)");
WrapperSlot<void (*)(bool)>
    gScreenCallLandscapeLeft("VemroEngine.Screen::set_autorotateToLandscapeLeft(System.Boolean)");
WrapperSlot<void (*)(bool)>
    gScreenCallLandscapeRight("VemroEngine.Screen::set_autorotateToLandscapeRight(System.Boolean)");

morlat::Ref<System::String> InputTextResult(System::String* text)
{
    return morlat::Ref<System::String>(text);
}
} // namespace

bool Input::GetKey(KeyCode key)
{
    return gInputCallGetKey.Get()(int(key));
}
bool Input::GetKeyDown(KeyCode key)
{
    return gInputCallGetKeyDown.Get()(int(key));
}
bool Input::GetKeyUp(KeyCode key)
{
    return gInputCallGetKeyUp.Get()(int(key));
}
bool Input::GetMouseButton(int32_t button)
{
    return gInputCallMouseButton.Get()(button);
}
bool Input::GetMouseButtonDown(int32_t button)
{
    return gInputCallMouseButtonDown.Get()(button);
}
bool Input::GetMouseButtonUp(int32_t button)
{
    return gInputCallMouseButtonUp.Get()(button);
}
float Input::GetAxis(morlat::Ref<System::String> axisName)
{
    return gInputCallAxis.Get()(axisName.Get());
}
float Input::GetAxisRaw(morlat::Ref<System::String> axisName)
{
    return gInputCallAxisRaw.Get()(axisName.Get());
}
bool Input::GetButtonDown(morlat::Ref<System::String> buttonName)
{
    return gInputCallButtonDown.Get()(buttonName.Get());
}
Vector3 Input::get_mousePosition()
{
    Vector3f position(0.f, 0.f, 0.f);
    gInputCallMousePosition.Get()(&position);
    return SameLayout<Vector3>(position);
}
Vector2 Input::get_mouseScrollDelta()
{
    Vector2f delta(0.f, 0.f);
    gInputCallScrollDelta.Get()(&delta);
    return SameLayout<Vector2>(delta);
}
bool Input::get_mousePresent()
{
    return gInputCallMousePresent.Get()();
}
bool Input::get_anyKeyDown()
{
    return gInputCallAnyKeyDown.Get()();
}
morlat::Ref<System::String> Input::get_inputString()
{
    return InputTextResult(gInputCallInputString.Get()());
}
Touch Input::GetTouch(int32_t index)
{
    ::Touch touch{};
    gInputCallGetTouch.Get()(index, &touch);
    return SameLayout<Touch>(touch);
}
int32_t Input::get_touchCount()
{
    return gInputCallTouchCount.Get()();
}
bool Input::get_touchSupported()
{
    return gInputCallTouchSupported.Get()();
}
DeviceOrientation Input::get_deviceOrientation()
{
    return DeviceOrientation(gInputCallDeviceOrientation.Get()());
}
int32_t Input::mainGyroIndex_Internal()
{
    return gInputCallMainGyroIndex.Get()();
}
IMECompositionMode Input::get_imeCompositionMode()
{
    return IMECompositionMode(gInputCallImeMode.Get()());
}
void Input::set_imeCompositionMode(IMECompositionMode value)
{
    gInputCallSetImeMode.Get()(int(value));
}
morlat::Ref<System::String> Input::get_compositionString()
{
    return InputTextResult(gInputCallCompositionString.Get()());
}
Vector2 Input::get_compositionCursorPos()
{
    Vector2f position(0.f, 0.f);
    gInputCallCursorPos.Get()(&position);
    return SameLayout<Vector2>(position);
}
void Input::set_compositionCursorPos(Vector2 value)
{
    const Vector2f position = SameLayout<Vector2f>(value);
    gInputCallSetCursorPos.Get()(&position);
}

morlat::Ref<Gyroscope> Input::m_MainGyro;

morlat::Ref<Gyroscope> Input::get_gyro()
{
    if (m_MainGyro.IsNull())
        m_MainGyro = morlat::New<Gyroscope>(mainGyroIndex_Internal());
    return m_MainGyro;
}

int32_t Screen::get_width()
{
    return gScreenCallWidth.Get()();
}
int32_t Screen::get_height()
{
    return gScreenCallHeight.Get()();
}
float Screen::get_dpi()
{
    return gScreenCallDpi.Get()();
}
ScreenOrientation Screen::get_orientation()
{
    return ScreenOrientation(gScreenCallOrientation.Get()());
}
void Screen::set_orientation(ScreenOrientation value)
{
    gScreenCallSetOrientation.Get()(int32_t(value));
}
void Screen::set_sleepTimeout(int32_t value)
{
    gScreenCallSleepTimeout.Get()(value);
}
void Screen::set_autorotateToPortrait(bool value)
{
    gScreenCallPortrait.Get()(value);
}
void Screen::set_autorotateToPortraitUpsideDown(bool value)
{
    gScreenCallUpsideDown.Get()(value);
}
void Screen::set_autorotateToLandscapeLeft(bool value)
{
    gScreenCallLandscapeLeft.Get()(value);
}
void Screen::set_autorotateToLandscapeRight(bool value)
{
    gScreenCallLandscapeRight.Get()(value);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Input, r)
{
    r.method("GetKey", &Input::GetKey);
    r.method("GetKeyDown", &Input::GetKeyDown);
    r.method("GetKeyUp", &Input::GetKeyUp);
    r.method("GetMouseButton", &Input::GetMouseButton);
    r.method("GetMouseButtonDown", &Input::GetMouseButtonDown);
    r.method("GetMouseButtonUp", &Input::GetMouseButtonUp);
    r.method("GetAxis", &Input::GetAxis);
    r.method("GetAxisRaw", &Input::GetAxisRaw);
    r.method("GetButtonDown", &Input::GetButtonDown);
    r.method("GetTouch", &Input::GetTouch);
    r.property("mousePosition", &Input::get_mousePosition);
    r.property("mouseScrollDelta", &Input::get_mouseScrollDelta);
    r.property("mousePresent", &Input::get_mousePresent);
    r.property("anyKeyDown", &Input::get_anyKeyDown);
    r.property("inputString", &Input::get_inputString);
    r.property("touchCount", &Input::get_touchCount);
    r.property("touchSupported", &Input::get_touchSupported);
    r.property("deviceOrientation", &Input::get_deviceOrientation);
    r.property("imeCompositionMode", &Input::get_imeCompositionMode, &Input::set_imeCompositionMode);
    r.property("compositionString", &Input::get_compositionString);
    r.property("compositionCursorPos", &Input::get_compositionCursorPos, &Input::set_compositionCursorPos);
    r.property("gyro", &Input::get_gyro);
    r.staticField("m_MainGyro", &Input::m_MainGyro);
}
MORLAT_DESCRIBE(VemroEngine::Gyroscope, r)
{
    r.field("m_GyroIndex", &Gyroscope::m_GyroIndex);
}
MORLAT_DESCRIBE(VemroEngine::Touch, r)
{
    r.field("m_FingerId", &Touch::m_FingerId);
    r.field("m_Position", &Touch::m_Position);
    r.field("m_RawPosition", &Touch::m_RawPosition);
    r.field("m_PositionDelta", &Touch::m_PositionDelta);
    r.field("m_TimeDelta", &Touch::m_TimeDelta);
    r.field("m_TapCount", &Touch::m_TapCount);
    r.field("m_Phase", &Touch::m_Phase);
    r.field("m_Type", &Touch::m_Type);
    r.field("m_Pressure", &Touch::m_Pressure);
    r.field("m_maximumPossiblePressure", &Touch::m_maximumPossiblePressure);
    r.field("m_Radius", &Touch::m_Radius);
    r.field("m_RadiusVariance", &Touch::m_RadiusVariance);
    r.field("m_AltitudeAngle", &Touch::m_AltitudeAngle);
    r.field("m_AzimuthAngle", &Touch::m_AzimuthAngle);
    r.property("fingerId", &Touch::get_fingerId);
    r.property("position", &Touch::get_position);
    r.property("rawPosition", &Touch::get_rawPosition);
    r.property("deltaPosition", &Touch::get_deltaPosition);
    r.property("deltaTime", &Touch::get_deltaTime);
    r.property("tapCount", &Touch::get_tapCount);
    r.property("phase", &Touch::get_phase);
    r.property("type", &Touch::get_type);
}
MORLAT_DESCRIBE(VemroEngine::Screen, r)
{
    r.property("width", &Screen::get_width);
    r.property("height", &Screen::get_height);
    r.property("dpi", &Screen::get_dpi);
    r.property("orientation", &Screen::get_orientation, &Screen::set_orientation);
    r.method("set_sleepTimeout", &Screen::set_sleepTimeout);
    r.method("set_autorotateToPortrait", &Screen::set_autorotateToPortrait);
    r.method("set_autorotateToPortraitUpsideDown", &Screen::set_autorotateToPortraitUpsideDown);
    r.method("set_autorotateToLandscapeLeft", &Screen::set_autorotateToLandscapeLeft);
    r.method("set_autorotateToLandscapeRight", &Screen::set_autorotateToLandscapeRight);
}
