// The rendering side of the application delegate: the choice of graphics API, the display link that
// drives every frame, and the engine's graphics call-backs.
#include <algorithm>

#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/VemroView.h"
#include "Classes/Vemro/DeviceInfo.h"
#include "Classes/Vemro/DisplayManager.h"
#include "Classes/Vemro/GlesHelper.h"
#include "Classes/Vemro/MetalHelper.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/AssertionHandler.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/ios/GLContext.h"
#include "Platform/ios/GLLayer.h"
#include "Platform/ios/RunLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/platform/BridgeHelpers.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerLoopFrameEntry.h"

namespace
{
const char* const kSourceFile = "Classes/VemroAppController+Rendering";
const char* const kMetalFrameworkPath = "/System/Library/Frameworks/Metal.framework";

int32_t s_SelectedRenderingApi = apiNone;
host::Framework* s_MetalFrameworkBundle = nullptr;
void* s_MetalSystemDevice = nullptr;
void* s_MainEaglContext = nullptr;
bool s_PumpInputEachFrame = false;
bool s_GraphicsReady = false;
bool s_PresentSuppressed = false;
bool s_MultisampleSupported = false;
// Display-link firings of this shell: the number of the frame each one runs.
uint64_t s_DisplayLinkFrames = 0;

// The API is available when the host can make a context of its version. A context lives as long
// as the process: a shell started again in the same process takes the one it made before.
bool CreateMainEaglContext(int api) noexcept
{
    static void* s_ProcessContexts[2] = {};
    void*& context = s_ProcessContexts[api >= 3 ? 1 : 0];
    if (context == nullptr)
        context = host::CreateGLESContext(api, nullptr);
    s_MainEaglContext = context;
    return s_MainEaglContext != nullptr;
}

bool CreateMetalSystemDevice() noexcept
{
    host::Framework* framework = host::Framework::WithPath(kMetalFrameworkPath);
    if (!framework)
        return false;
    framework->Load();
    s_MetalFrameworkBundle = framework;
    using CreateDeviceFunction = void* (*)();
    const auto create =
        reinterpret_cast<CreateDeviceFunction>(host::FunctionFromName("MTLCreateSystemDefaultDevice"));
    s_MetalSystemDevice = create ? create() : nullptr;
    if (s_MetalSystemDevice)
        return true;
    framework->Unload();
    return false;
}
} // namespace

int FrameIntervalForTargetFrameRate(int32_t framesPerSecond) noexcept
{
    int n = 1;
    if (framesPerSecond >= 1)
        n = static_cast<int>(60.0f / static_cast<float>(framesPerSecond));
    return std::max(1, n);
}

void VemroAppController::selectRenderingAPI()
{
    if (s_SelectedRenderingApi != apiNone)
        host::AssertionHandler::Current().HandleFailure(
            "-[VemroAppController selectRenderingAPI]", kSourceFile, __LINE__,
            "[VemroAppController selectRenderingApi] called twice");

    int apis[3] = {};
    const int count = VemroSelectRenderingAPIs(3, apis);
    const OSVersionState& os = GetOSVersionState();
    int32_t selected = apiNone;
    for (int i = 0; i < count && selected == apiNone; ++i)
    {
        switch (apis[i])
        {
        case apiOpenGLES2:
            if (CreateMainEaglContext(2))
                selected = apiOpenGLES2;
            break;
        case apiOpenGLES3:
            if (os.atLeast7_0 && CreateMainEaglContext(3))
                selected = apiOpenGLES3;
            break;
        case apiMetal:
            if (os.atLeast8_0 && CreateMetalSystemDevice())
                selected = apiMetal;
            break;
        default:
            break;
        }
    }
    s_SelectedRenderingApi = selected;
}

int32_t VemroAppController::renderingAPI()
{
    if (s_SelectedRenderingApi == apiNone)
        host::AssertionHandler::Current().HandleFailure(
            "-[VemroAppController renderingAPI]", kSourceFile, __LINE__,
            "[VemroAppController renderingAPI] called before [VemroAppController selectRenderingApi]");
    return s_SelectedRenderingApi;
}

void VemroAppController::createDisplayLink()
{
    destroyDisplayLink();
    m_DisplayLink = host::DisplayLink::Create([this]() { repaintDisplayLink(); });
    callbackFramerateChange(GetDisplayLinkFrameRate());
    SetDisplayTimerRetimeFunction(&NotifyTargetFrameRateChanged);
    m_DisplayLink->AddToRunLoop(host::RunLoop::Main());
}

void VemroAppController::destroyDisplayLink() noexcept
{
    if (!m_DisplayLink)
        return;
    m_DisplayLink->Invalidate();
    m_DisplayLink.reset();
}

void VemroAppController::callbackFramerateChange(int32_t framesPerSecond)
{
    const int interval = FrameIntervalForTargetFrameRate(framesPerSecond);
    s_PumpInputEachFrame = interval == 1 && GetCPUCount() > 1;
    if (m_DisplayLink)
        m_DisplayLink->SetFrameInterval(interval);
}

void VemroAppController::repaintDisplayLink()
{
    // The frame may stop the player and destroy the link; keep it alive until the frame is over.
    const std::shared_ptr<host::DisplayLink> link = m_DisplayLink;
    if (link)
        link->SetPaused(true);
    // What this firing presents belongs to its frame, and the frame dump names its file after it;
    // what the shell presents while it sets up its views belongs to no frame.
    const host::PresentingFrameScope frame(++s_DisplayLinkFrames);
    if (!GetShellState().appInactive)
    {
        repaint();
        processTouchEvents();
    }
    if (link)
        link->SetPaused(false);
}

void VemroAppController::repaint()
{
    checkOrientationRequest();
    if (m_VemroView)
        m_VemroView->recreateGLESSurfaceIfNeeded();
    VemroKeyboardUpdate();
    if (!VemroIsPaused())
        RunPlayerLoopPass();
}

void VemroAppController::processTouchEvents()
{
    if (!s_PumpInputEachFrame)
        return;
    host::Application* application = host::Application::Shared();
    if (application && application->IsIgnoringInteractionEvents())
        return;
    host::RunLoop::Main().AcceptInput();
}

void VemroAppController::callbackGfxInited()
{
    if (s_SelectedRenderingApi == apiMetal)
        DetectTextureDescriptorUsage();
    else if (s_SelectedRenderingApi != apiNone)
        InitRenderingGLES();
    s_GraphicsReady = true;
    shouldAttachRenderDelegate();
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (m_RenderDelegate)
        m_RenderDelegate->mainDisplayInited(main != nullptr ? main->surface() : nullptr);
    if (m_VemroView)
        m_VemroView->recreateGLESSurface();
    if (main != nullptr && main->surface() != nullptr)
        main->surface()->allowScreenshot = 1;
}

void VemroAppController::callbackPresent(const VemroFrameStats*)
{
    if (s_PresentSuppressed || GetShellState().appInactive)
        return;
    DisplayManager::Instance().present();
}

void RunPlayerLoopPass(bool suppressPresent)
{
    const bool wasSuppressed = s_PresentSuppressed;
    s_PresentSuppressed = wasSuppressed || suppressPresent;
    VemroProcessInput();
    VemroRunFrame();
    // A render thread presents after the pass returns; the suppression must hold until it has.
    if (suppressPresent && IsGfxDevice())
        GetGfxDevice().FinishCommands();
    s_PresentSuppressed = wasSuppressed;
}

void NotifyGraphicsInitialized()
{
    if (VemroAppController* controller = VemroAppController::Shared())
        controller->callbackGfxInited();
}

void NotifyFramePresent(const VemroFrameStats* stats)
{
    if (VemroAppController* controller = VemroAppController::Shared())
        controller->callbackPresent(stats);
}

void NotifyTargetFrameRateChanged(int32_t framesPerSecond)
{
    if (VemroAppController* controller = VemroAppController::Shared())
        controller->callbackFramerateChange(framesPerSecond);
}

void* GetMetalFrameworkBundle() noexcept
{
    return s_MetalFrameworkBundle;
}

void* GetMetalSystemDevice() noexcept
{
    return s_MetalSystemDevice;
}

void* GetMainEaglContext() noexcept
{
    return s_MainEaglContext;
}

int32_t GetSelectedRenderingApi() noexcept
{
    return s_SelectedRenderingApi;
}

bool IsInputPumpedEachFrame() noexcept
{
    return s_PumpInputEachFrame;
}

bool IsGraphicsReady() noexcept
{
    return s_GraphicsReady;
}

bool IsMultisampleSupported() noexcept
{
    return s_MultisampleSupported;
}

void SetMultisampleSupported(bool supported) noexcept
{
    s_MultisampleSupported = supported;
}

void OverrideSelectedRenderingApi(int32_t api, void* metalDevice) noexcept
{
    s_SelectedRenderingApi = api;
    s_MetalSystemDevice = metalDevice;
}

bool IsPresentSuppressed() noexcept
{
    return s_PresentSuppressed;
}

void ResetRenderingState() noexcept
{
    s_SelectedRenderingApi = apiNone;
    s_MetalFrameworkBundle = nullptr;
    s_MetalSystemDevice = nullptr;
    s_MainEaglContext = nullptr;
    s_PumpInputEachFrame = false;
    s_GraphicsReady = false;
    s_PresentSuppressed = false;
    s_MultisampleSupported = false;
    s_DisplayLinkFrames = 0;
}
