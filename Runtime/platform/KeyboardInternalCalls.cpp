#include "Runtime/platform/KeyboardInternalCalls.h"

#include <iterator>
#include <string>

#include "Classes/UI/Keyboard.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/platform/PlayerEntryPoints.h"

namespace
{
// The engine side of one managed keyboard: what it was opened with. The system has one keyboard,
// so every request reads and drives that one.
struct ScriptKeyboardRequest
{
    int32_t keyboardType;
    bool autocorrection;
    bool multiline;
    bool secure;
    bool alert;
    core::string placeholder;
};

// Null for a null managed keyboard, one never constructed and one destroyed.
ScriptKeyboardRequest* NativeKeyboard(MorlatObject* self)
{
    return static_cast<ScriptKeyboardRequest*>(ScriptingObjectGetCachedPtr(self));
}

System::String* ManagedText(const std::string& text)
{
    return System::String::FromUtf8(text.c_str(), text.size()).Get();
}

void TouchScreenKeyboard_InternalConstructorHelper(MorlatObject* self,
                                                   const TouchScreenKeyboardConstructorArguments* arguments,
                                                   System::String* text, System::String* placeholder)
{
    if (self == nullptr || arguments == nullptr)
        return;
    ScriptKeyboardRequest* request = VEMRO_NEW(ScriptKeyboardRequest, kMemDefault)();
    request->keyboardType = arguments->keyboardType;
    request->autocorrection = arguments->autocorrection != 0;
    request->multiline = arguments->multiline != 0;
    request->secure = arguments->secure != 0;
    request->alert = arguments->alert != 0;
    request->placeholder = ScriptingStringToCoreString(placeholder);
    const core::string initialText = ScriptingStringToCoreString(text);
    OpenKeyboardWithParams(request->keyboardType, request->autocorrection ? 1 : 0, request->multiline,
                           request->secure, request->alert ? 1 : 0, initialText.c_str(),
                           request->placeholder.c_str());
    SetKeyboardShowPending(true);
    // A second construction of the same managed keyboard must not leak the first request.
    if (ScriptKeyboardRequest* previous = NativeKeyboard(self))
        VEMRO_DELETE(previous, kMemDefault);
    ScriptingObjectSetCachedPtr(self, request);
}

void TouchScreenKeyboard_Destroy(MorlatObject* self)
{
    ScriptKeyboardRequest* request = NativeKeyboard(self);
    if (request == nullptr)
        return;
    ScriptingObjectSetCachedPtr(self, nullptr);
    VEMRO_DELETE(request, kMemDefault);
}

System::String* TouchScreenKeyboard_get_text(MorlatObject* self)
{
    return NativeKeyboard(self) != nullptr ? ManagedText(GetKeyboardText()) : ManagedText(std::string());
}

void TouchScreenKeyboard_set_text(MorlatObject* self, System::String* text)
{
    if (NativeKeyboard(self) == nullptr)
        return;
    const core::string converted = ScriptingStringToCoreString(text);
    SetKeyboardText(converted.c_str());
}

void TouchScreenKeyboard_set_hideInput(bool hidden)
{
    SetKeyboardInputHidden(hidden);
}

bool TouchScreenKeyboard_get_active(MorlatObject* self)
{
    return NativeKeyboard(self) != nullptr && IsKeyboardActive();
}

void TouchScreenKeyboard_set_active(MorlatObject* self, bool active)
{
    if (NativeKeyboard(self) == nullptr)
        return;
    if (active)
        ShowKeyboard();
    else
        HideKeyboard();
}

bool TouchScreenKeyboard_get_done(MorlatObject* self)
{
    return NativeKeyboard(self) != nullptr && IsKeyboardDone();
}

bool TouchScreenKeyboard_get_wasCanceled(MorlatObject* self)
{
    return NativeKeyboard(self) != nullptr && IsKeyboardCanceled();
}

bool TouchScreenKeyboard_get_canGetSelection()
{
    return KeyboardExists();
}

void TouchScreenKeyboard_GetSelectionInternal(int32_t* start, int32_t* length)
{
    GetKeyboardSelection(start, length);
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
