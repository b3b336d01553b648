#include "Runtime/player/InputSteps.h"

#include "Runtime/player/GUIEventManager.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/TimeManager.h"

namespace
{
bool gResetRequestAtSnapshot = false;
} // namespace

void InputProcessStep()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !IsWorldPlayingThisFrame())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    input->ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.f);
}

void InputSnapshotStep()
{
    const InputManager* input = GetInputManagerPtr();
    gResetRequestAtSnapshot = input != nullptr && input->GetResetRequest();
}

void InputEndOfFrameStep()
{
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndOfFrame();
}

void ClearGUIEventsStep()
{
    GetGUIEventManager().ClearEvents();
}

void InputResetIfRequestedStep()
{
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->GetResetRequest() && !gResetRequestAtSnapshot)
        input->ResetInput();
}
