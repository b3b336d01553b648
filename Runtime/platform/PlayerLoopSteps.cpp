// The engine core's own steps of the player loop's table. Each step carries its own condition
// (playing, rendering, batch mode) so that the walking order is the same every frame.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/utilities/CommandLine.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/platform/ApplicationMessages.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/MessageQueue.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/player/InputSteps.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/TimeManager.h"

namespace PlayerLoopStep
{
namespace
{
void CallHook(size_t slot)
{
    if (PlayerLoopStepFunction hook = PlayerLoopCallbacks[slot])
        hook();
}

bool IsRenderingFrame()
{
    return IsPlayerLoopRendering() && !IsBatchmode();
}

void Present()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        device->PresentFrameWithSync(-1);
    SetFrameUnpresented(false);
}
} // namespace

void UpdateTime()
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->Update();
}

void ExecuteMainThreadJobs()
{
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ExecuteMainThreadJobs();
}

void PresentBeforeUpdate()
{
    if (IsBatchmode())
        return;
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr && device->GetPresentTiming() == kGfxPresentAtStartOfNextFrame &&
        GetFrameUnpresented())
        Present();
}

void ResetFrameStatsBeforeUpdate()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr && device->GetPresentTiming() == kGfxPresentAtStartOfNextFrame)
        device->ResetFrameStats();
}

void CollectTemporaryRenderTextures()
{
    CallHook(119);
}

void ProcessInput()
{
    InputProcessStep();
}

// Delivers the deferred application events the shell queued since the last pass.
void ApplicationEvents()
{
    SetDisplaysChangedPending(false);
    if (IsPausePending())
    {
        SetPausePending(false);
        BroadcastApplicationPause(true);
    }
    if (IsResumePending())
    {
        SetResumePending(false);
        BroadcastApplicationPause(false);
    }
}

void RecordInputResetRequest()
{
    InputSnapshotStep();
}

void NetworkManagerUpdate()
{
    if (!IsWorldPlayingThisFrame())
        return;
    if (GameManager* manager = ManagerTableGet(ManagerContext::kNetworkManager))
        manager->NetworkUpdate();
}

void MasterServerUpdate()
{
    if (!IsWorldPlayingThisFrame())
        return;
    if (GameManager* manager = ManagerTableGet(ManagerContext::kMasterServerInterface))
        manager->NetworkUpdate();
}

void HookAfterLateUpdate()
{
    CallHook(117);
}

void HooksBeforeRendering()
{
    CallHook(111);
    CallHook(112);
}

void DrainSendMessageQueue()
{
    DeliverQueuedMessages(GetMessageQueue());
}

void HooksAfterRendering()
{
    CallHook(114);
    CallHook(113);
}

void RenderFrame()
{
    if (!IsRenderingFrame())
        return;
    ::RenderFrame(false);
}

void EndOfFrameCoroutines()
{
    if (!IsPlayerLoopRendering())
        return;
    CallHook(118);
}

void PresentFrame()
{
    if (!IsRenderingFrame())
        return;
    GfxDevice* device = GetGfxDevicePtr();
    const int32_t timing = device != nullptr ? device->GetPresentTiming() : kGfxPresentAtEndOfFrame;
    if (device != nullptr && device->IsInsideFrame())
        device->EndFrame();
    if (timing == kGfxPresentAtEndOfFrame ||
        (timing == kGfxPresentAtStartOfNextFrame && GetPresentAfterScreenChange()))
        Present();
    SetPresentAfterScreenChange(false);
}

void InputEndOfFrame()
{
    InputEndOfFrameStep();
}

void InputStateEndOfFrame()
{
    ClearGUIEventsStep();
}

void ApplyInputResetRequest()
{
    InputResetIfRequestedStep();
}

void MemoryFrameMaintenance()
{
    GetMemoryManager().FrameMaintenance(false);
}

void ResetFrameStatsAfterPresent()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr && device->GetPresentTiming() == kGfxPresentAtEndOfFrame)
        device->ResetFrameStats();
}

void VRHook()
{
    if (IsPlayerLoopRendering())
        CallHook(kPlayerLoopVRSubmitHook);
}
} // namespace PlayerLoopStep

void InitializePlayerLoopSteps() noexcept
{
    using namespace PlayerLoopStep;
    PlayerLoopStepTable& table = PlayerLoopCallbacks;
    table[0] = &UpdateTime;
    table[12] = &ExecuteMainThreadJobs;
    table[16] = &PresentBeforeUpdate;
    table[17] = &ResetFrameStatsBeforeUpdate;
    table[19] = &UpdatePreloadIntegration;
    table[21] = &CollectTemporaryRenderTextures;
    table[24] = &PlayerLoopStep::ProcessInput;
    table[29] = &ApplicationEvents;
    table[49] = &RecordInputResetRequest;
    table[63] = &NetworkManagerUpdate;
    table[64] = &MasterServerUpdate;
    table[69] = &HookAfterLateUpdate;
    table[71] = &HooksBeforeRendering;
    table[84] = &DrainSendMessageQueue;
    table[89] = &HooksAfterRendering;
    table[90] = &PlayerLoopStep::RenderFrame;
    table[92] = &EndOfFrameCoroutines;
    table[94] = &PresentFrame;
    table[98] = &InputEndOfFrame;
    table[99] = &InputStateEndOfFrame;
    table[101] = &ApplyInputResetRequest;
    table[104] = &MemoryFrameMaintenance;
    table[106] = &ResetFrameStatsAfterPresent;
    table[107] = &VRHook;
}
