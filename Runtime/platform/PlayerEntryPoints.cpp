#include "Runtime/platform/PlayerEntryPoints.h"

#include "Runtime/camera/IntermediateRenderers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Classes/UI/Keyboard.h"
#include "Classes/Vemro/DisplayManager.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/ios/AutoreleasePool.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInitialization.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/content/AssetCatalogFileSystem.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/CommandLine.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/platform/ApplicationMessages.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/PlatformInternalCalls.h"
#include "Runtime/platform/PlayerPrefs.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/platform/SensorInput.h"
#include "Runtime/platform/TouchInput.h"
#include "Runtime/player/AsyncOperation.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerLoopFrameEntry.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/TimeSinceStartup.h"

namespace
{
AssetCatalogFileSystemHandler* gAssetCatalogHandler = nullptr;
AsyncOperation* gFirstSceneOperation = nullptr;
bool gPauseEventQueued = false;
bool gPausePending = false;
bool gResumePending = false;
bool gKeyboardShowPending = false;
bool gDisplaysChangedPending = false;
bool gInputStarted = false;

VemroDisplayRecord gDisplays[kMaxVemroDisplays] = {};
int gDisplayCount = 0;
bool gDisplayRenderingInitialized[kMaxVemroDisplays] = {};

// Scripts learn of the new list when the engine's display class is there to hear it.
void SendDisplayListToScripts()
{
    if (!ScriptingIsAvailable())
        return;
    const ScriptingMethodPtr method = GetCoreScriptingClasses().recreateDisplayList;
    ScriptingClass* intptr = GetCommonScriptingClasses().intptr;
    if (method.IsNull() || intptr == nullptr)
        return;
    MorlatArray* array = morlat_array_new(intptr, uintptr_t(gDisplayCount));
    if (array == nullptr)
        return;
    for (int i = 0; i < gDisplayCount; ++i)
    {
        void* element = gDisplays[i].display;
        std::memcpy(morlat_array_addr_with_size(array, int32_t(sizeof(void*)), uintptr_t(i)), &element,
                    sizeof(void*));
    }
    ScriptingInvocation invocation(method);
    invocation.AddArray(array);
    invocation.Invoke();
}

void QuitProcess()
{
    exit(0);
}

PlayerQuitPathFunction gQuitPath = &QuitProcess;
PlayerQuitPathFunction gStopPath = nullptr;

[[noreturn]] void FailStartup(const char* reason)
{
    PrintfConsole("   %s\n", reason);
    exit(1);
}

// Runs after the frame in which a script asked to quit: never inside the pass.
void ShutDownAfterFrame(bool quitRequested)
{
    VemroShutdown();
    if (quitRequested)
    {
        if (gQuitPath != nullptr)
            gQuitPath();
    }
    else if (gStopPath != nullptr)
        gStopPath();
}

bool IsBuildSettingsLoaded()
{
    return IsGameManagerLoaded(ManagerContext::kBuildSettings);
}
} // namespace

void SetPausePending(bool pending) noexcept
{
    gPausePending = pending;
}
bool IsPausePending() noexcept
{
    return gPausePending;
}
void SetResumePending(bool pending) noexcept
{
    gResumePending = pending;
}
bool IsResumePending() noexcept
{
    return gResumePending;
}
bool IsPauseEventQueued() noexcept
{
    return gPauseEventQueued;
}
void SetKeyboardShowPending(bool pending) noexcept
{
    gKeyboardShowPending = pending;
}
bool IsKeyboardShowPending() noexcept
{
    return gKeyboardShowPending;
}
void SetDisplaysChangedPending(bool pending) noexcept
{
    gDisplaysChangedPending = pending;
}
bool IsDisplaysChangedPending() noexcept
{
    return gDisplaysChangedPending;
}

void SetPlayerQuitPaths(PlayerQuitPathFunction quit, PlayerQuitPathFunction stop) noexcept
{
    gQuitPath = quit;
    gStopPath = stop;
}

void VemroInitNoGraphics(const char* appPath)
{
    const core::string app(appPath != nullptr ? appPath : "");
    const core::string dataPath = AppendPathName(app, "Data");
    const core::string managedPath = AppendPathName(dataPath, "Managed");

    RegisterPlatformInternalCalls();
    if (!InitializeScripting(managedPath))
        FailStartup("Morlat intialization failed");

    gAssetCatalogHandler = VEMRO_NEW(AssetCatalogFileSystemHandler, kMemPermanent)("res:", nullptr);
    GetFileSystem()->Mount(gAssetCatalogHandler);

    // The frame entry hands a quit asked for during a frame back to this layer.
    SetPlayerQuitFunction(&ShutDownAfterFrame);

    if (!PlayerInitEngineNoGraphics(dataPath.c_str(), app.c_str()))
        FailStartup("engine intialization failed");

    // The player settings do not carry the four auto-rotation switches yet: every orientation may be
    // reached by auto-rotation, as in a new project.
    const bool autorotate[4] = {true, true, true, true};
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    ApplyScreenStartupSettings(autorotate,
                               settings != nullptr ? settings->GetDefaultScreenOrientation() : -1);
}

void VemroInitGraphics(bool forceDirectGraphics)
{
    if (forceDirectGraphics)
        SetGfxThreadingOption(kGfxThreadingOptionDirect);
    if (InitializeGfxDevice(0) == nullptr)
        FailStartup("gfx device intialization failed");
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
    StartMotionSensors();
    InitTouchInput();
    SetJoystickNameSources(&GetJoystickNames, &GetTimeSinceStartup);
}

void VemroLoadFirstScene()
{
    // Without a splash screen the first scene loads at once.
    AsyncOperation* operation = BeginFirstSceneLoad(false);
    if (operation != nullptr)
    {
        gFirstSceneOperation = operation;
        operation->SetAllowSceneActivation(false);
    }
    if (IsGfxDevice())
        GetGfxDevice().BeginFrameStats();
}

void VemroRunFrame()
{
    VemroRunFrameWithMode(false);
}

void VemroRunFrameWithMode(bool noRendering)
{
    SetIsBatchmode(noRendering);
    PlayerFrame(noRendering);
}

void VemroProcessInput()
{
    if (GetPlayerPauseState() != kPlayerRunning)
        return;
    if (!gInputStarted)
    {
        InitTouchInput();
        gInputStarted = true;
    }
    PollMotionSensors();
    UpdateTouchesForFrame();
}

void VemroKeyboardUpdate()
{
    if (!gKeyboardShowPending)
        return;
    ShowKeyboard();
    gKeyboardShowPending = false;
}

void VemroSetFocus(bool focused)
{
    if (!IsBuildSettingsLoaded())
        return;
    BroadcastApplicationFocus(focused);
}

void SetPlayerPause(int32_t state, bool notify) noexcept
{
    const int32_t before = GetPlayerPauseState();
    SetPlayerPause(state);
    if (GetPlayerPauseState() == before || state == kPlayerPausedByVRDevice)
        return;
    if (notify)
        GetGlobalCallbacks().playerPauseChanged.Invoke(state == kPlayerPaused);
}

void VemroPause(int pause)
{
    VemroCheckMainThread();
    if (!gPauseEventQueued)
        BroadcastApplicationPause(pause == 1);
    gPauseEventQueued = false;
    SetPlayerPause(pause != 0 ? kPlayerPaused : kPlayerRunning, true);
    // The application may be ended at any moment once it is in the background.
    PlayerPrefs::Sync();
}

bool VemroIsPaused()
{
    return GetPlayerPauseState() == kPlayerPaused;
}

void VemroQueuePauseEvent()
{
    VemroCheckMainThread();
    if (GetPlayerPauseState() == kPlayerPaused)
        return;
    if (!gResumePending)
    {
        gPauseEventQueued = true;
        gPausePending = true;
    }
}

void VemroQueueResumeEvent()
{
    VemroCheckMainThread();
    if (GetPlayerPauseState() != kPlayerPaused)
        return;
    if (!gPausePending)
    {
        gPauseEventQueued = true;
        gResumePending = true;
    }
}

void VemroLowMemory()
{
    GetGlobalCallbacks().lowMemory.Invoke();
}

void VemroShutdown()
{
    if (gAssetCatalogHandler != nullptr)
    {
        if (FileSystem* fileSystem = GetFileSystem())
            fileSystem->Unmount(gAssetCatalogHandler);
        VEMRO_DELETE(gAssetCatalogHandler, kMemPermanent);
    }
    SetPlayerQuitFunction(nullptr);
    gInputStarted = false;
    // Each part goes only when it is up: the host may terminate before the engine started, or after
    // a quit during a frame already took everything down.
    if (IsEngineInitialized())
        PlayerShutdown(true);
    PlayerPrefs::Sync();
    // The displays' engine records belong to the device.
    ReleaseDisplaysEngineSurfaces();
    DestroyGfxDevice();
    RuntimeCleanup();
}

void VemroCheckMainThread()
{
    if (uint64_t(Thread::GetCurrentThreadID()) != GetMainThreadID())
    {
        printf("Warning: Calling VemroPause functions should be done on the main thread!");
        fflush(stdout);
    }
}

int VemroSelectRenderingAPIs(int capacity, int* apis)
{
    if (capacity <= 0 || apis == nullptr)
        return 0;
    int count = 0;
    if (const BuildSettings* settings = GetBuildSettingsPtr())
        for (int32_t code : settings->GetGraphicsAPIs())
        {
            if (count == capacity)
                break;
            // Renderer codes of the build settings to the shell's API values; others are not ours.
            if (code == 16)
                apis[count++] = 4;
            else if (code == 11)
                apis[count++] = 3;
            else if (code == 8)
                apis[count++] = 2;
        }
    if (count == 0)
        apis[count++] = 2;
    return count;
}

void RenderFrame(bool presentAfter) noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice* device = &GetGfxDevice();
    while (!device->IsValidState())
    {
        if (!device->HandleInvalidState())
        {
            LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0, "",
                       0, kLog, 0, 0, nullptr);
            return;
        }
    }
    if (!device->IsInsideFrame())
        device->BeginFrame();
    if (RenderManager* cameras = GetRenderManagerPtr())
    {
        cameras->RenderOffscreenCameras();
        // Only display 0 is rendered.
        if (VemroIsDisplayActive(0))
            cameras->RenderCameras(0);
    }
    // The scene's intermediate renderers live for one frame: every camera has drawn them now.
    GetGlobalIntermediateRenderers().Clear(0);
    // Every frame ends its geometry jobs and moves the dynamic VBO on, whatever the device's fence
    // sync: otherwise its chunks would never be recycled.
    device->EndGeometryJobFrame();
    device->SetDynamicVBOFrame(DynamicVBO::AdvanceMainFrame());
    SetFrameUnpresented(true);
    if (presentAfter)
    {
        device->EndFrame();
        device->PresentFrameWithSync(-1);
        SetFrameUnpresented(false);
    }
}

void VemroSetLogHook(bool (*hook)(int consoleType, const char* format, va_list args), void* unused)
{
    (void)unused;
    SetConsoleLogHook(hook);
}

bool VemroIsDisplayActive(int index)
{
    return index == 0;
}

void VemroUpdateDisplayList(host::Screen* const* displays, int count)
{
    gDisplaysChangedPending = true;
    if (displays == nullptr || count < 0)
        count = 0;
    for (int slot = 0; slot < gDisplayCount; ++slot)
    {
        if (gDisplays[slot].display == nullptr)
            continue;
        if (std::find(displays, displays + count, gDisplays[slot].display) == displays + count)
            gDisplays[slot] = VemroDisplayRecord{};
    }
    for (int i = 0; i < count; ++i)
    {
        host::Screen* display = displays[i];
        if (display == nullptr)
            continue;
        const auto listed = [display](const VemroDisplayRecord& record) { return record.display == display; };
        if (std::any_of(gDisplays, gDisplays + gDisplayCount, listed))
            continue;
        const auto empty = [](const VemroDisplayRecord& record) { return record.display == nullptr; };
        VemroDisplayRecord* slot = std::find_if(gDisplays, gDisplays + gDisplayCount, empty);
        if (slot == gDisplays + gDisplayCount)
        {
            if (gDisplayCount == kMaxVemroDisplays)
                continue;
            ++gDisplayCount;
        }
        *slot = VemroDisplayRecord{display, 0, 0};
    }
    for (int slot = 0; slot < gDisplayCount; ++slot)
        gDisplayRenderingInitialized[slot] = false;
    SendDisplayListToScripts();
}

VemroDisplayRecord* VemroGetDisplay(int index)
{
    if (index < 0 || index >= gDisplayCount || gDisplays[index].display == nullptr)
        return nullptr;
    VemroDisplayRecord& record = gDisplays[index];
    if (!gDisplayRenderingInitialized[index])
    {
        gDisplayRenderingInitialized[index] = true;
        GetDisplayRenderingSize(*record.display, record.renderingWidth, record.renderingHeight);
    }
    return &record;
}

void VemroDisplaySurfaceLost(host::Screen* display)
{
    if (display == nullptr)
        return;
    for (int slot = 0; slot < gDisplayCount; ++slot)
        if (gDisplays[slot].display == display)
            gDisplayRenderingInitialized[slot] = false;
}

void VemroClearDisplayList()
{
    AutoreleasePoolScope pool;
    gDisplayCount = 0;
    for (VemroDisplayRecord& record : gDisplays)
        record = VemroDisplayRecord{};
}

int VemroDisplayListCount() noexcept
{
    return gDisplayCount;
}

void VemroSetJoystickAxis(int joystick, int axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(joystick, axis, value);
}

void VemroSetJoystickButton(int buttonCode, bool pressed)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(buttonCode, pressed);
}

int VemroLookupInputName(const char* name)
{
    return name != nullptr ? StringToKey(name) : 0;
}

int VemroMainGyroIndex()
{
    return 0;
}

int VemroRelativeMouseAt(float x, float y, float* outX, float* outY)
{
    (void)x;
    (void)y;
    if (outX != nullptr)
        *outX = 0.f;
    if (outY != nullptr)
        *outY = 0.f;
    return 0;
}

void VemroGetRenderingResolution(int32_t* width, int32_t* height)
{
    const ScreenRecordIPhone& record = GetScreenRecordIPhone();
    if (width != nullptr)
        *width = record.requestedWidth > 0 ? record.requestedWidth : record.width;
    if (height != nullptr)
        *height = record.requestedHeight > 0 ? record.requestedHeight : record.height;
}

bool VemroIsOrientationEnabled(int32_t orientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsOrientationEnabled(orientation);
}

bool VemroHasOrientationRequest()
{
    return GetScreenRecordIPhone().requestPending != 0;
}

int32_t VemroRequestedOrientation()
{
    return GetRequestedOrientationOrCurrent();
}

bool VemroIsAutoRotation()
{
    return GetScreenRecordIPhone().autoRotation != 0;
}

void VemroOrientationRequestHandled()
{
    ScreenRecordIPhone& record = GetScreenRecordIPhone();
    record.requestPending = 0;
    record.requestedOrientation = kOrientationUnknown;
}

int32_t VemroReportScreenSize(uint32_t width, uint32_t height, int32_t orientation)
{
    return ReportScreenSize(int32_t(width), int32_t(height), orientation);
}

void VemroOrientInterface()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishCommands();
}

void VemroSetGyroRotationRate(float x, float y, float z)
{
    SetGyroRotationRate(Vector3f(x, y, z));
}

void VemroSetGyroRotationRateUnbiased(float x, float y, float z)
{
    SetGyroRotationRateUnbiased(Vector3f(x, y, z));
}

void VemroSetUserAcceleration(float x, float y, float z)
{
    SetUserAcceleration(Vector3f(x, y, z));
}

void VemroSetGravity(float x, float y, float z)
{
    SetGravity(Vector3f(x, y, z));
}

void VemroSetAttitude(float x, float y, float z, float w)
{
    SetAttitude(Quaternionf(x, y, z, w));
}

void VemroQueueAccelerationEvent(float x, float y, float z, double time)
{
    QueueAccelerationEvent(x, y, z, time);
}

bool VemroIsGyroAvailable()
{
    return IsGyroAvailable();
}
