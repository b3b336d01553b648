#pragma once
// The managed ends of a GUI call that native code opens and closes around every GUI method: the
// pass's skin mode and owner, and the decision which exceptions end a pass quietly. Least form:
// the layout, skin and control services these will drive arrive with the GUI module. Main thread.
#include <cstdint>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"

namespace VemroEngine
{

// Thrown by GUI code to leave a pass early; not an error.
MORLAT_EXCEPTION_CLASS(ExitGUIException, System::Exception, "VemroEngine.dll", "VemroEngine");

// The immediate-mode slider's state of one control; it holds nothing yet.
class SliderState final : public System::Object
{
    MORLAT_CLASS(SliderState, System::Object, "VemroEngine.dll", "VemroEngine", "SliderState")
    SliderState() = default;
};

class GUIUtility final : public System::Object
{
    MORLAT_CLASS(GUIUtility, System::Object, "VemroEngine.dll", "VemroEngine", "GUIUtility")
    MORLAT_MEMBERS(GUIUtility);
    GUIUtility() = default;

    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    static void EndGUI(int32_t layoutType);
    // Whether the exception that escaped the GUI method only meant to leave the pass.
    static bool EndGUIFromException(morlat::Ref<System::Exception> exception);
    // An ExitGUIException, also inside any number of reflection-invocation wrappers; null is not.
    static bool ShouldRethrowException(morlat::Ref<System::Exception> exception);

    static int32_t s_SkinMode;
    static int32_t s_OriginalID;
};

} // namespace VemroEngine
