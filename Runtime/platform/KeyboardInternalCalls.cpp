#include "Runtime/platform/KeyboardInternalCalls.h"

#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/platform/KeyboardRequest.h"

namespace
{
// Null for a null managed keyboard, one never constructed and one destroyed.
KeyboardRequest* NativeKeyboard(MorlatObject* self)
{
    return static_cast<KeyboardRequest*>(ScriptingObjectGetCachedPtr(self));
}

System::String* ManagedKeyboardText(const core::string& text)
{
    return System::String::FromUtf8(text.c_str(), text.size()).Get();
}

void TouchScreenKeyboard_InternalConstructorHelper(MorlatObject* self,
                                                   const TouchScreenKeyboardConstructorArguments* arguments,
                                                   System::String* text, System::String* placeholder)
{
    if (self == nullptr || arguments == nullptr)
        return;
    KeyboardRequest* request = KeyboardRequest::Create(
        ScriptingStringToCoreString(text), arguments->keyboardType, arguments->autocorrection != 0,
        arguments->multiline != 0, arguments->secure != 0, arguments->alert != 0,
        ScriptingStringToCoreString(placeholder));
    // A second construction of the same managed keyboard must not leak the first request.
    KeyboardRequest::Destroy(NativeKeyboard(self));
    ScriptingObjectSetCachedPtr(self, request);
}

void TouchScreenKeyboard_Destroy(MorlatObject* self)
{
    KeyboardRequest* request = NativeKeyboard(self);
    if (request == nullptr)
        return;
    ScriptingObjectSetCachedPtr(self, nullptr);
    KeyboardRequest::Destroy(request);
}

System::String* TouchScreenKeyboard_get_text(MorlatObject* self)
{
    const KeyboardRequest* request = NativeKeyboard(self);
    return ManagedKeyboardText(request != nullptr ? request->GetText() : core::string());
}

void TouchScreenKeyboard_set_text(MorlatObject* self, System::String* text)
{
    if (KeyboardRequest* request = NativeKeyboard(self))
        request->SetText(ScriptingStringToCoreString(text));
}

void TouchScreenKeyboard_set_hideInput(bool hidden)
{
    KeyboardRequest::SetHideInput(hidden);
}

bool TouchScreenKeyboard_get_active(MorlatObject* self)
{
    const KeyboardRequest* request = NativeKeyboard(self);
    return request != nullptr && request->IsActive();
}

void TouchScreenKeyboard_set_active(MorlatObject* self, bool active)
{
    if (KeyboardRequest* request = NativeKeyboard(self))
        request->SetActive(active);
}

bool TouchScreenKeyboard_get_done(MorlatObject* self)
{
    const KeyboardRequest* request = NativeKeyboard(self);
    return request != nullptr && request->IsDone();
}

bool TouchScreenKeyboard_get_wasCanceled(MorlatObject* self)
{
    const KeyboardRequest* request = NativeKeyboard(self);
    return request != nullptr && request->WasCanceled();
}

bool TouchScreenKeyboard_get_canGetSelection()
{
    return KeyboardRequest::CanGetSelection();
}

void TouchScreenKeyboard_GetSelectionInternal(int32_t* start, int32_t* length)
{
    KeyboardRequest::GetSelection(start, length);
}

#define VEMRO_KEYBOARD_CALL(name)                                                                            \
    morlat::InternalCall("VemroEngine.TouchScreenKeyboard::" #name, &TouchScreenKeyboard_##name)
const morlat::InternalCallEntry kKeyboardInternalCalls[] = {
    morlat::InternalCall("VemroEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
                         &TouchScreenKeyboard_InternalConstructorHelper),
    VEMRO_KEYBOARD_CALL(Destroy),
    VEMRO_KEYBOARD_CALL(get_text),
    VEMRO_KEYBOARD_CALL(set_text),
    VEMRO_KEYBOARD_CALL(set_hideInput),
    VEMRO_KEYBOARD_CALL(get_active),
    VEMRO_KEYBOARD_CALL(set_active),
    VEMRO_KEYBOARD_CALL(get_done),
    VEMRO_KEYBOARD_CALL(get_wasCanceled),
    VEMRO_KEYBOARD_CALL(get_canGetSelection),
    VEMRO_KEYBOARD_CALL(GetSelectionInternal),
};
#undef VEMRO_KEYBOARD_CALL
} // namespace

void RegisterKeyboardInternalCalls() noexcept
{
    morlat::RegisterInternalCalls(kKeyboardInternalCalls, std::size(kKeyboardInternalCalls));
}
