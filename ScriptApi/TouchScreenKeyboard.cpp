#include "ScriptApi/TouchScreenKeyboard.h"

#include "Runtime/platform/KeyboardInternalCalls.h"
#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)(System::Object*, const TouchScreenKeyboardConstructorArguments*, System::String*,
                     System::String*)>
    gKeyboardCallConstruct(
        "VemroEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper("
        "VemroEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,"
        "System.String)");
WrapperSlot<void (*)(System::Object*)> gKeyboardCallDestroy("VemroEngine.TouchScreenKeyboard::Destroy()");
WrapperSlot<System::String* (*)(System::Object*)>
    gKeyboardCallText("VemroEngine.TouchScreenKeyboard::get_text()");
WrapperSlot<void (*)(System::Object*, System::String*)>
    gKeyboardCallSetText("VemroEngine.TouchScreenKeyboard::set_text(System.String)");
WrapperSlot<void (*)(bool)>
    gKeyboardCallHideInput("VemroEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)");
WrapperSlot<bool (*)(System::Object*)> gKeyboardCallActive("VemroEngine.TouchScreenKeyboard::get_active()");
WrapperSlot<void (*)(System::Object*, bool)>
    gKeyboardCallSetActive("VemroEngine.TouchScreenKeyboard::set_active(System.Boolean)");
WrapperSlot<bool (*)(System::Object*)> gKeyboardCallDone("VemroEngine.TouchScreenKeyboard::get_done()");
WrapperSlot<bool (*)(System::Object*)>
    gKeyboardCallCanceled("VemroEngine.TouchScreenKeyboard::get_wasCanceled()");
WrapperSlot<bool (*)()>
    gKeyboardCallCanGetSelection("VemroEngine.TouchScreenKeyboard::get_canGetSelection()");
WrapperSlot<void (*)(int32_t*, int32_t*)> gKeyboardCallSelection(
    "VemroEngine.TouchScreenKeyboard::GetSelectionInternal(System.Int32&,System.Int32&)");
} // namespace

TouchScreenKeyboard::TouchScreenKeyboard(morlat::Ref<System::String> text,
                                         TouchScreenKeyboardType keyboardType, bool autocorrection,
                                         bool multiline, bool secure, bool alert,
                                         morlat::Ref<System::String> textPlaceholder)
{
    const TouchScreenKeyboardConstructorArguments arguments{int32_t(keyboardType), autocorrection ? 1 : 0,
                                                            multiline ? 1 : 0, secure ? 1 : 0, alert ? 1 : 0};
    gKeyboardCallConstruct.Get()(this, &arguments, text.Get(), textPlaceholder.Get());
}

morlat::Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(morlat::Ref<System::String> text,
                                                           TouchScreenKeyboardType keyboardType,
                                                           bool autocorrection, bool multiline, bool secure,
                                                           bool alert,
                                                           morlat::Ref<System::String> textPlaceholder)
{
    return morlat::New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert,
                                            textPlaceholder);
}

void TouchScreenKeyboard::Destroy()
{
    gKeyboardCallDestroy.Get()(this);
}

void TouchScreenKeyboard::Finalize()
{
    Destroy();
}

morlat::Ref<System::String> TouchScreenKeyboard::get_text()
{
    return morlat::Ref<System::String>(gKeyboardCallText.Get()(this));
}
void TouchScreenKeyboard::set_text(morlat::Ref<System::String> value)
{
    gKeyboardCallSetText.Get()(this, value.Get());
}
void TouchScreenKeyboard::set_hideInput(bool value)
{
    gKeyboardCallHideInput.Get()(value);
}
bool TouchScreenKeyboard::get_active()
{
    return gKeyboardCallActive.Get()(this);
}
void TouchScreenKeyboard::set_active(bool value)
{
    gKeyboardCallSetActive.Get()(this, value);
}
bool TouchScreenKeyboard::get_done()
{
    return gKeyboardCallDone.Get()(this);
}
bool TouchScreenKeyboard::get_wasCanceled()
{
    return gKeyboardCallCanceled.Get()(this);
}
bool TouchScreenKeyboard::get_canGetSelection()
{
    return gKeyboardCallCanGetSelection.Get()();
}
void TouchScreenKeyboard::GetSelectionInternal(int32_t& start, int32_t& length)
{
    gKeyboardCallSelection.Get()(&start, &length);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::TouchScreenKeyboard, r)
{
    r.field("m_Ptr", &TouchScreenKeyboard::m_Ptr, morlat::kFieldPrivate);
    r.method("Open", &TouchScreenKeyboard::Open);
    r.method("Destroy", &TouchScreenKeyboard::Destroy);
    r.property("text", &TouchScreenKeyboard::get_text, &TouchScreenKeyboard::set_text);
    r.method("set_hideInput", &TouchScreenKeyboard::set_hideInput);
    r.property("active", &TouchScreenKeyboard::get_active, &TouchScreenKeyboard::set_active);
    r.property("done", &TouchScreenKeyboard::get_done);
    r.property("wasCanceled", &TouchScreenKeyboard::get_wasCanceled);
    r.property("canGetSelection", &TouchScreenKeyboard::get_canGetSelection);
    r.method("GetSelectionInternal", &TouchScreenKeyboard::GetSelectionInternal);
}
