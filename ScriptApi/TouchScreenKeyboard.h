#pragma once
// The managed on-screen keyboard in its least form. It owns one native keyboard request, whose
// address it keeps in its first field; the finalizer releases the request (memory only, so it needs
// no trip to the main thread). Queries go to the system's one keyboard. Main thread.
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"

namespace VemroEngine
{

enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};

class TouchScreenKeyboard final : public System::Object
{
    MORLAT_CLASS(TouchScreenKeyboard, System::Object, "VemroEngine.dll", "VemroEngine", "TouchScreenKeyboard")
    MORLAT_MEMBERS(TouchScreenKeyboard);
    TouchScreenKeyboard(morlat::Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                        bool autocorrection, bool multiline, bool secure, bool alert,
                        morlat::Ref<System::String> textPlaceholder);

    static morlat::Ref<TouchScreenKeyboard> Open(morlat::Ref<System::String> text,
                                                 TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                 bool multiline, bool secure, bool alert,
                                                 morlat::Ref<System::String> textPlaceholder);
    void Destroy();
    void Finalize() override;

    morlat::Ref<System::String> get_text();
    void set_text(morlat::Ref<System::String> value);
    static void set_hideInput(bool value);
    bool get_active();
    void set_active(bool value);
    bool get_done();
    bool get_wasCanceled();
    static bool get_canGetSelection();
    static void GetSelectionInternal(int32_t& start, int32_t& length);

    void* m_Ptr; // 8 bytes: the native keyboard request, null once destroyed
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::TouchScreenKeyboardType, "VemroEngine.dll", "VemroEngine",
            "TouchScreenKeyboardType");
