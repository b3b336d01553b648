// The engine core's own steps of the player loop's table. Each step carries its own condition
// (playing, rendering, batch mode) so that the walking order is the same every frame.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/utilities/CommandLine.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/platform/ApplicationMessages.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/MessageQueue.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/platform/StreamedBundleDownload.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/InputSteps.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/shaders/Shader.h"

namespace PlayerLoopStep
{
namespace
{
GfxDevice* GetGlobalGfxDeviceOrNull()
{
    return IsGfxDevice() ? &GetGfxDevice() : nullptr;
}

void CallHook(size_t slot)
{
    if (PlayerLoopStepFunction hook = PlayerLoopCallbacks[slot])
        hook();
}

bool IsRenderingFrame()
{
    return IsPlayerLoopRendering() && !IsBatchmode();
}

void RunDelayedCalls(int32_t modeMask)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->Update(modeMask);
}

void Present()
{
    if (GfxDevice* device = GetGlobalGfxDeviceOrNull())
        device->PresentFrameWithSync(-1);
    SetFrameUnpresented(false);
}
} // namespace

void UpdateTime()
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->Update();
}

// Tells the screen manager whether the pointer lies on the screen.
void UpdateCursorInsideScreen()
{
    ScreenManager* screen = GetScreenManagerPtr();
    const InputManager* input = GetInputManagerPtr();
    if (IsBatchmode() || screen == nullptr || input == nullptr)
        return;
    const Vector2f& position = input->GetMousePosition();
    screen->SetCursorInsideScreen(position.x >= 0.f && position.y >= 0.f &&
                                  position.x <= float(screen->GetWidth()) &&
                                  position.y <= float(screen->GetHeight()));
}

void ExecuteMainThreadJobs()
{
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ExecuteMainThreadJobs();
    // Finalized script objects give their native records back here, among the other main-thread
    // work of other threads.
    RunScriptingMainThreadPosts();
}

void PresentBeforeUpdate()
{
    if (IsBatchmode())
        return;
    GfxDevice* device = GetGlobalGfxDeviceOrNull();
    if (device != nullptr && device->GetPresentTiming() == kGfxPresentAtStartOfNextFrame &&
        GetFrameUnpresented())
        Present();
}

void ResetFrameStatsBeforeUpdate()
{
    GfxDevice* device = GetGlobalGfxDeviceOrNull();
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

void DelayedCallsBeforeUpdate()
{
    RunDelayedCalls(DelayedCallManager::kRunStartupFrame);
}

void FixedUpdateBehaviours()
{
    if (!IsWorldPlayingThisFrame())
        return;
    if (BaseBehaviourManager* manager = GetFixedBehaviourManager())
        manager->Update();
}

void DelayedCallsAfterFixedUpdate()
{
    if (IsWorldPlayingThisFrame())
        RunDelayedCalls(DelayedCallManager::kRunFixedFrameRate);
}

void UpdateBehaviours()
{
    if (BaseBehaviourManager* manager = GetBehaviourManager())
        manager->Update();
}

void DelayedCallsAfterUpdate()
{
    RunDelayedCalls(DelayedCallManager::kRunDynamicFrameRate);
}

void LateUpdateBehaviours()
{
    if (BaseBehaviourManager* manager = GetLateBehaviourManager())
        manager->Update();
}

void DelayedCallsAfterLateUpdate()
{
    RunDelayedCalls(DelayedCallManager::kRunDynamicFrameRate);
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

// Renderers moved by this frame's scripts carry their new bounds into the scene before cameras cull.
void UpdateAllRenderers()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->UpdateAllRenderers();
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
    RunDelayedCalls(DelayedCallManager::kEndOfFrame);
    CallHook(118);
}

void PresentFrame()
{
    if (!IsRenderingFrame())
        return;
    GfxDevice* device = GetGlobalGfxDeviceOrNull();
    const int32_t timing = device != nullptr ? device->GetPresentTiming() : kGfxPresentAtEndOfFrame;
    if (device != nullptr && device->IsInsideFrame())
        device->EndFrame();
    if (timing == kGfxPresentAtEndOfFrame ||
        (timing == kGfxPresentAtStartOfNextFrame && GetPresentAfterScreenChange()))
        Present();
    SetPresentAfterScreenChange(false);
}

// A resolution the scripts asked for takes effect here, once per frame; the frame it changes is
// presented anew.
void UpdateScreenManager()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr || !screen->ApplyRequestedResolution())
        return;
    SetFrameUnpresented(false);
    SetPresentAfterScreenChange(true);
}

void InputEndOfFrame()
{
    InputEndOfFrameStep();
}

void InputStateEndOfFrame()
{
    ClearGUIEventsStep();
}

// Shaders found unusable while drawing this frame are replaced once it is over, not in the middle
// of it.
void UpdatePendingMaterials()
{
    Shader::ProcessQueuedShaderChanges();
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
    GfxDevice* device = GetGlobalGfxDeviceOrNull();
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
    table[13] = &UpdateCursorInsideScreen;
    table[16] = &PresentBeforeUpdate;
    table[17] = &ResetFrameStatsBeforeUpdate;
    table[18] = &UpdateStreamedBundleDownloads;
    table[19] = &UpdatePreloadIntegration;
    table[21] = &CollectTemporaryRenderTextures;
    table[24] = &PlayerLoopStep::ProcessInput;
    table[27] = &DelayedCallsBeforeUpdate;
    table[29] = &ApplicationEvents;
    table[37] = &FixedUpdateBehaviours;
    table[44] = &DelayedCallsAfterFixedUpdate;
    table[49] = &RecordInputResetRequest;
    table[56] = &UpdateBehaviours;
    table[58] = &DelayedCallsAfterUpdate;
    table[63] = &NetworkManagerUpdate;
    table[64] = &MasterServerUpdate;
    table[68] = &LateUpdateBehaviours;
    table[69] = &HookAfterLateUpdate;
    table[71] = &HooksBeforeRendering;
    table[75] = &DelayedCallsAfterLateUpdate;
    table[81] = &PlayerLoopStep::UpdateAllRenderers;
    table[84] = &DrainSendMessageQueue;
    table[89] = &HooksAfterRendering;
    table[90] = &PlayerLoopStep::RenderFrame;
    table[92] = &EndOfFrameCoroutines;
    table[94] = &PresentFrame;
    table[97] = &UpdateScreenManager;
    table[98] = &InputEndOfFrame;
    table[99] = &InputStateEndOfFrame;
    table[100] = &UpdatePendingMaterials;
    table[101] = &ApplyInputResetRequest;
    table[104] = &MemoryFrameMaintenance;
    table[106] = &ResetFrameStatsAfterPresent;
    table[107] = &VRHook;
}
