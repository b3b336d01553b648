#pragma once
// The two places where the immediate-mode GUI meets behaviours: running one behaviour's GUI
// method for one event, inside the managed GUIUtility's begin and end of a GUI call, and naming
// the control that script code is about to make. Main thread only.
#include <cstdint>

#include "Runtime/Mono/ScriptingClassLookup.h"

struct InputEvent;
class GUIState;
struct GUIWindow;

// True when the behaviour's GUI code used the event. A managed exception from the GUI method
// never escapes: it ends the GUI call through GUIUtility.EndGUIFromException and is logged
// against the behaviour unless that call accepts it.
bool DoBehaviourGUI(int32_t displayIndex, InputEvent& event, bool useLayout, int32_t skinMode,
                    ScriptingMethodPtr method, int32_t instanceID) noexcept;

// Names the control with that identifier: a name keeps the latest identifier given to it, and an
// identifier keeps only the latest name given to it. The window is the owning window, or null.
void SetNameOfNextControl(GUIState& state, const core::string& name, int32_t controlID,
                          const GUIWindow* window = nullptr) noexcept;
