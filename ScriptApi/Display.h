#pragma once
// The displays scripts can render to. The list starts with one display whose native pointer is
// zero; native code replaces the whole list (and the main display with it) when displays are
// connected, then tells listeners separately. Main thread.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

class Display final : public System::Object
{
    MORLAT_CLASS(Display, System::Object, "VemroEngine.dll", "VemroEngine", "Display")
    MORLAT_MEMBERS(Display);
    Display() = default;
    explicit Display(intptr_t nativeDisplay) noexcept : nativeDisplay(nativeDisplay) {}

    class DisplaysUpdatedDelegate;

    int32_t get_renderingWidth();
    int32_t get_renderingHeight();
    int32_t get_systemWidth();
    int32_t get_systemHeight();
    // (x, y) relative to the display under the mouse and that display's index, all as floats.
    static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates);
    static morlat::Ref<morlat::Array<morlat::Ref<Display>>> get_displays();
    static morlat::Ref<Display> get_main();

    // Entry points of native code. A null or empty list raises before anything changes, so the
    // list never lacks the main display it names.
    static void RecreateDisplayList(morlat::Ref<morlat::Array<void*>> nativeDisplay);
    static void FireDisplaysUpdated();

    intptr_t nativeDisplay; // 8 bytes

    static morlat::Ref<morlat::Array<morlat::Ref<Display>>> displays;
    static morlat::Ref<Display> _mainDisplay;
    static morlat::Ref<DisplaysUpdatedDelegate> onDisplaysUpdated;

private:
    // The class's static initialiser: runs once, before the first use of the list.
    static void EnsureDisplayList();
};

// No arguments, no result.
class Display::DisplaysUpdatedDelegate final : public System::MulticastDelegate
{
    MORLAT_NESTED_CLASS(DisplaysUpdatedDelegate, System::MulticastDelegate, Display,
                        "DisplaysUpdatedDelegate")
    DisplaysUpdatedDelegate() = default;
    void Invoke() { morlat::Invoke(morlat::Ref<System::Delegate>(this)); }
};

} // namespace VemroEngine
