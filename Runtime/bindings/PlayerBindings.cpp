#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <iterator>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/String.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/PlayerLoopFrameEntry.h"
#include "Runtime/player/UnicodeConversion.h"

namespace
{
// The input calls answer as an empty input state would while no manager is loaded.
InputManager* Input()
{
    return GetInputManagerPtr();
}

[[noreturn]] void RaiseArgument(const char* message)
{
    morlat::RaiseNew<System::ArgumentException>(System::String::FromUtf8(message));
}

core::string ToCoreString(System::String* text)
{
    core::string result;
    if (text == nullptr || text->get_Length() == 0)
        return result;
    core::string buffer;
    buffer.append(size_t(text->get_Length()) * 4, '\0');
    int written = 0;
    ConvertUTF16toUTF8(text->Chars(), text->get_Length(), buffer.data(), written);
    result.assign(buffer.c_str(), size_t(written));
    return result;
}

System::String* ToManagedString(const core::string& text)
{
    return System::String::FromUtf8(text.c_str(), text.size()).Get();
}

void CheckKeyCode(int key)
{
    if (key < 0 || key >= kKeyCodeCount)
        RaiseArgument("Invalid KeyCode enum.");
}

int MouseButtonKey(int button)
{
    if (button < 0 || button >= kMouseButtonCount)
        RaiseArgument("Invalid mouse button index.");
    return kMouseButtonKeyBase + button;
}

bool Input_GetKeyInt(int key)
{
    CheckKeyCode(key);
    return key != 0 && Input() != nullptr && Input()->GetKey(key);
}
bool Input_GetKeyDownInt(int key)
{
    CheckKeyCode(key);
    return key != 0 && Input() != nullptr && Input()->GetKeyDown(key);
}
bool Input_GetKeyUpInt(int key)
{
    CheckKeyCode(key);
    return key != 0 && Input() != nullptr && Input()->GetKeyUp(key);
}
bool Input_GetMouseButton(int button)
{
    const int key = MouseButtonKey(button);
    return Input() != nullptr && Input()->GetKey(key);
}
bool Input_GetMouseButtonDown(int button)
{
    const int key = MouseButtonKey(button);
    return Input() != nullptr && Input()->GetKeyDown(key);
}
bool Input_GetMouseButtonUp(int button)
{
    const int key = MouseButtonKey(button);
    return Input() != nullptr && Input()->GetKeyUp(key);
}
float Input_GetAxis(System::String* name)
{
    return Input() != nullptr ? Input()->GetAxis(ToCoreString(name)) : 0.f;
}
float Input_GetAxisRaw(System::String* name)
{
    return Input() != nullptr ? Input()->GetAxisRaw(ToCoreString(name)) : 0.f;
}
bool Input_GetButtonDown(System::String* name)
{
    return Input() != nullptr && Input()->GetButtonDown(ToCoreString(name));
}
void Input_INTERNAL_get_mousePosition(Vector3f* result)
{
    const Vector2f position = Input() != nullptr ? Input()->GetMousePosition() : Vector2f(0.f, 0.f);
    *result = Vector3f(position.x, position.y, 0.f);
}
void Input_INTERNAL_get_mouseScrollDelta(Vector2f* result)
{
    *result = Input() != nullptr ? Vector2f(Input()->GetMouseDelta(2), Input()->GetMouseDelta(3))
                                 : Vector2f(0.f, 0.f);
}
bool Input_get_anyKeyDown()
{
    return Input() != nullptr && Input()->AnyKeyDown();
}
System::String* Input_get_inputString()
{
    return Input() != nullptr ? ToManagedString(Input()->GetInputString()) : System::String::Empty().Get();
}
System::String* Input_get_compositionString()
{
    return Input() != nullptr ? ToManagedString(Input()->GetCompositionString())
                              : System::String::Empty().Get();
}
int Input_get_imeCompositionMode()
{
    return Input() != nullptr ? Input()->GetIMECompositionMode() : 0;
}
void Input_set_imeCompositionMode(int mode)
{
    if (Input() != nullptr)
        Input()->SetIMECompositionMode(mode);
}
void Input_INTERNAL_get_compositionCursorPos(Vector2f* result)
{
    *result = Input() != nullptr ? Input()->GetCompositionCursorPos() : Vector2f(0.f, 0.f);
}
void Input_INTERNAL_set_compositionCursorPos(const Vector2f* position)
{
    if (Input() != nullptr)
        Input()->SetCompositionCursorPos(*position);
}
bool Input_get_touchSupported()
{
    return true;
}
// The device has one gyroscope at most.
int32_t Input_mainGyroIndex_Internal()
{
    return 0;
}
void Application_Quit()
{
    if (Input() != nullptr)
        Input()->RequestQuit();
}
// The display timer takes the rate at once; it caps what it cannot show.
void Application_set_targetFrameRate(int32_t rate)
{
    SetTargetFrameRate(rate);
}
void Application_CancelQuit()
{
    if (Input() != nullptr)
        Input()->CancelQuit();
}

const morlat::InternalCallEntry kPlayerInternalCalls[] = {
    morlat::InternalCall("VemroEngine.Input::GetKeyInt", &Input_GetKeyInt),
    morlat::InternalCall("VemroEngine.Input::GetKeyDownInt", &Input_GetKeyDownInt),
    morlat::InternalCall("VemroEngine.Input::GetKeyUpInt", &Input_GetKeyUpInt),
    morlat::InternalCall("VemroEngine.Input::GetMouseButton", &Input_GetMouseButton),
    morlat::InternalCall("VemroEngine.Input::GetMouseButtonDown", &Input_GetMouseButtonDown),
    morlat::InternalCall("VemroEngine.Input::GetMouseButtonUp", &Input_GetMouseButtonUp),
    morlat::InternalCall("VemroEngine.Input::GetAxis", &Input_GetAxis),
    morlat::InternalCall("VemroEngine.Input::GetAxisRaw", &Input_GetAxisRaw),
    morlat::InternalCall("VemroEngine.Input::GetButtonDown", &Input_GetButtonDown),
    morlat::InternalCall("VemroEngine.Input::INTERNAL_get_mousePosition", &Input_INTERNAL_get_mousePosition),
    morlat::InternalCall("VemroEngine.Input::INTERNAL_get_mouseScrollDelta",
                         &Input_INTERNAL_get_mouseScrollDelta),
    morlat::InternalCall("VemroEngine.Input::get_anyKeyDown", &Input_get_anyKeyDown),
    morlat::InternalCall("VemroEngine.Input::get_inputString", &Input_get_inputString),
    morlat::InternalCall("VemroEngine.Input::get_compositionString", &Input_get_compositionString),
    morlat::InternalCall("VemroEngine.Input::get_imeCompositionMode", &Input_get_imeCompositionMode),
    morlat::InternalCall("VemroEngine.Input::set_imeCompositionMode", &Input_set_imeCompositionMode),
    morlat::InternalCall("VemroEngine.Input::INTERNAL_get_compositionCursorPos",
                         &Input_INTERNAL_get_compositionCursorPos),
    morlat::InternalCall("VemroEngine.Input::INTERNAL_set_compositionCursorPos",
                         &Input_INTERNAL_set_compositionCursorPos),
    morlat::InternalCall("VemroEngine.Input::get_touchSupported", &Input_get_touchSupported),
    morlat::InternalCall("VemroEngine.Input::mainGyroIndex_Internal", &Input_mainGyroIndex_Internal),
    morlat::InternalCall("VemroEngine.Application::Quit", &Application_Quit),
    morlat::InternalCall("VemroEngine.Application::CancelQuit", &Application_CancelQuit),
    morlat::InternalCall("VemroEngine.Application::set_targetFrameRate", &Application_set_targetFrameRate),
};
} // namespace

InternalCallTable GetPlayerBindingsTable() noexcept
{
    return InternalCallTable{kPlayerInternalCalls, std::size(kPlayerInternalCalls)};
}
