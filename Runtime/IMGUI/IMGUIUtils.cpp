#include "Runtime/IMGUI/IMGUIUtils.h"

#include "Platform/morlat/Exception.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/objects/Object.h"
#include "Runtime/player/GUIEventManager.h"

namespace
{
// GUIUtility's entry points of a GUI call. GUI calls come several times a frame, so a managed API
// without them is reported once, not at every event; a missing entry point is skipped.
ScriptingInvocation GUIUtilityCall(const char* methodName) noexcept
{
    static bool reportedMissing = false;
    ScriptingMethodPtr method =
        FindScriptingMethod(GetScriptingImages(), "VemroEngine.dll", "VemroEngine", "GUIUtility", methodName);
    if (method.IsNull() && !reportedMissing)
    {
        reportedMissing = true;
        method = FindScriptingMethodOrLog(GetScriptingImages(), "VemroEngine.dll", "VemroEngine",
                                          "GUIUtility", methodName);
    }
    return ScriptingInvocation(method);
}
} // namespace

bool DoBehaviourGUI(int32_t displayIndex, InputEvent& event, bool useLayout, int32_t skinMode,
                    ScriptingMethodPtr method, int32_t instanceID) noexcept
{
    if (GetGUIGlobalSettings().disableGUI)
        return false;

    // A behaviour destroyed since the GUI module listed it has nothing left to call.
    MorlatObject* twin = ScriptingWrapperFor(Object::ResolveInstanceID(instanceID));
    if (twin == nullptr || method.IsNull())
        return false;

    GUIState& state = GetGUIState(displayIndex);
    InputEvent* previousEvent = state.m_CurrentEvent;
    state.m_ClipState.BeginOnGUI(event);
    state.SetEvent(event);

    ScriptingInvocation begin = GUIUtilityCall("BeginGUI");
    if (!begin.method.IsNull())
    {
        begin.AddInt(skinMode);
        begin.AddInt(instanceID);
        begin.AddInt(useLayout ? 1 : 0);
        begin.objectInstanceIDContextForException = instanceID;
        begin.Invoke();
    }

    ScriptingInvocation gui(twin, method);
    gui.logException = false;
    gui.objectInstanceIDContextForException = instanceID;
    MorlatException* exception = nullptr;
    gui.Invoke(&exception);

    if (exception != nullptr)
    {
        bool accepted = false;
        ScriptingInvocation end = GUIUtilityCall("EndGUIFromException");
        if (!end.method.IsNull())
        {
            end.AddObject(exception);
            end.objectInstanceIDContextForException = instanceID;
            MorlatException* endException = nullptr;
            accepted = end.InvokeBool(&endException);
        }
        state.m_ClipState.EndThroughException();
        state.RestoreEvent(previousEvent);
        if (!accepted)
        {
            LogManagedException(exception, instanceID, nullptr);
            return false;
        }
        return event.type == InputEvent::kUsed;
    }

    ScriptingInvocation end = GUIUtilityCall("EndGUI");
    if (!end.method.IsNull())
    {
        end.AddInt(useLayout ? 1 : 0);
        end.objectInstanceIDContextForException = instanceID;
        end.Invoke();
    }
    state.RestoreEvent(previousEvent);
    state.m_ClipState.EndOnGUI(event);
    return event.type == InputEvent::kUsed;
}

void SetNameOfNextControl(GUIState& state, const core::string& name, int32_t controlID,
                          const GUIWindow* window) noexcept
{
    GUIState::NamedControlList& controls = state.GetOrCreateNamedControls();
    const int32_t windowID = window != nullptr ? window->m_ID : -1;
    for (auto it = controls.begin(); it != controls.end(); ++it)
    {
        if (it->second.first == controlID)
        {
            controls.erase(it);
            break;
        }
    }
    controls[name] = std::make_pair(controlID, windowID);
}
