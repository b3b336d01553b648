#include "Runtime/player/PlayerSettings.h"

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferConversions.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI PlayerSettings::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* PlayerSettingsFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(PlayerSettings, label)(label);
}

// Only the class name is read: it makes the pointers' stored type names.
TypeRTTI MakePlayerSettingsPointerTarget(const char* className) noexcept
{
    TypeRTTI type = TYPE_RTTI_UNREGISTERED;
    type.className = className;
    return type;
}

// Files written under older field names still fill the current fields.
void RegisterPlayerSettingsNameConversions()
{
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterAllowNameConversion("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterAllowNameConversion("PlayerSettings", "enableHWStatistics", "submitAnalytics");
    RegisterAllowNameConversion("PlayerSettings", "Override IPod Music", "muteOtherAudioSources");
    RegisterAllowNameConversion("PlayerSettings", "singlePassStereoRendering", "m_StereoRenderingPath");
}

// Runs once the graphics device exists: the cursor needs it.
void ApplyPlayerSettingsCursor()
{
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        SetDefaultCursor(settings->GetDefaultCursor(),
                         Vector2f(settings->GetCursorHotspot().x, settings->GetCursorHotspot().y));
}
} // namespace

const TypeRTTI* PlayerSettingsTexture2D::GetTypeStatic() noexcept
{
    static const TypeRTTI type = MakePlayerSettingsPointerTarget("Texture2D");
    return &type;
}

const TypeRTTI* PlayerSettingsSprite::GetTypeStatic() noexcept
{
    static const TypeRTTI type = MakePlayerSettingsPointerTarget("Sprite");
    return &type;
}

// Everything starts empty or zero (the aspect ratios allowed); Reset gives the defaults. An object
// read from a file is not reset first, so a field the file lacks keeps this value.
PlayerSettings::PlayerSettings(MemLabelIdentifier label) noexcept
    : GlobalGameManager(label), m_ProductGUID(), m_AndroidProfiler(false), m_DefaultScreenOrientation(0),
      m_TargetDevice(0), m_UseOnDemandResources(false), m_AccelerometerFrequency(0),
      m_CompanyName(kMemString),
      m_ProductName(kMemString), m_CursorHotspot{0.0f, 0.0f}, m_SplashScreenBackgroundColor{0.0f, 0.0f, 0.0f,
                                                                                            0.0f},
      m_ShowSplashScreen(false), m_ShowSplashLogo(false), m_SplashScreenOverlayOpacity(0.0f),
      m_SplashScreenAnimation(0), m_SplashScreenLogoStyle(0), m_SplashScreenDrawMode(0),
      m_SplashScreenBackgroundAnimationZoom(0.0f), m_SplashScreenLogoAnimationZoom(0.0f),
      m_SplashScreenBackgroundLandscapeAspect(0.0f),
      m_SplashScreenBackgroundPortraitAspect(0.0f), m_SplashScreenBackgroundLandscapeUvs{0.0f, 0.0f, 0.0f,
                                                                                         0.0f},
      m_SplashScreenBackgroundPortraitUvs{0.0f, 0.0f, 0.0f, 0.0f}, m_SplashScreenLogos(label),
      m_DefaultScreenWidth(0), m_DefaultScreenHeight(0), m_DefaultScreenWidthWeb(0),
      m_DefaultScreenHeightWeb(0), m_StereoRenderingPath(0), m_ActiveColorSpace(0), m_MTRendering(false),
      m_MobileMTRendering(false), m_StackTraceTypes(label), m_IosShowActivityIndicatorOnLoading(0),
      m_AndroidShowActivityIndicatorOnLoading(0), m_TizenShowActivityIndicatorOnLoading(0),
      m_IosAppInBackgroundBehavior(0), m_DisplayResolutionDialog(0), m_IosAllowHTTPDownload(false),
      m_AllowedAutorotateToPortrait(false), m_AllowedAutorotateToPortraitUpsideDown(false),
      m_AllowedAutorotateToLandscapeRight(false), m_AllowedAutorotateToLandscapeLeft(false),
      m_UseOSAutorotation(false), m_Use32BitDisplayBuffer(false), m_DisableDepthAndStencilBuffers(false),
      m_DefaultIsFullScreen(false), m_DefaultIsNativeResolution(false), m_RunInBackground(false),
      m_CaptureSingleScreen(false), m_MuteOtherAudioSources(false), m_PrepareIOSForRecording(false),
      m_DeferSystemGesturesMode(0), m_HideHomeButton(false), m_SubmitAnalytics(false), m_UsePlayerLog(false),
      m_BakeCollisionMeshes(false), m_ForceSingleInstance(false), m_ResizableWindow(false),
      m_UseMacAppStoreValidation(false), m_MacAppStoreCategory(kMemString), m_GpuSkinning(false),
      m_GraphicsJobs(false), m_XboxPIXTextureCapture(false), m_XboxEnableAvatar(false),
      m_XboxEnableKinect(false), m_XboxEnableKinectAutoTracking(false), m_XboxEnableFitness(false),
      m_VisibleInBackground(false), m_AllowFullscreenSwitch(false), m_GraphicsJobMode(0),
      m_MacFullscreenMode(0), m_D3D9FullscreenMode(0), m_D3D11FullscreenMode(0), m_XboxSpeechDB(0),
      m_XboxEnableHeadOrientation(false), m_XboxEnableGuest(false), m_XboxEnablePIXSampling(false),
      m_N3dsDisableStereoscopicView(false), m_N3dsEnableSharedListOpt(false), m_N3dsEnableVSync(false),
      m_IgnoreAlphaClear(false), m_XboxOneResolution(0), m_XboxOneSResolution(0), m_XboxOneXResolution(0),
      m_XboxOneMonoLoggingLevel(0), m_XboxOneLoggingLevel(0), m_VideoMemoryForVertexBuffers(0),
      m_Psp2PowerMode(0), m_Psp2AcquireBGM(false), m_WiiUTVResolution(0), m_WiiUGamePadMSAA(0),
      m_WiiUSupportsNunchuk(false), m_WiiUSupportsClassicController(false), m_WiiUSupportsBalanceBoard(false),
      m_WiiUSupportsMotionPlus(false), m_WiiUSupportsProController(false), m_WiiUAllowScreenCapture(false),
      m_WiiUControllerCount(0), m_BundleVersion(kMemString), m_PreloadedAssets(label), m_MetroInputSource(0),
      m_HolographicPauseOnTrackingLoss(false), m_XboxOneDisableKinectGpuReservation(false),
      m_XboxOneEnable7thCore(false), m_ProtectGraphicsMemory(false), m_UseHDRDisplay(false),
      m_CloudProjectId(kMemString), m_ProjectName(kMemString), m_OrganizationId(kMemString),
      m_CloudEnabled(false), m_EnableNewInputSystem(false)
{
    m_VRSettings.hololens.depthFormat = 0;
}

void PlayerSettings::Reset() noexcept
{
    GlobalGameManager::Reset();
    m_AndroidProfiler = false;
    m_DefaultScreenOrientation = 4;
    m_TargetDevice = 2;
    m_UseOnDemandResources = false;
    m_AccelerometerFrequency = 60;
    m_DefaultCursor = PPtr<PlayerSettingsTexture2D>();
    m_CursorHotspot = PlayerSettingsVector2{0.0f, 0.0f};
    m_SplashScreenBackgroundColor = PlayerSettingsColor{0.13333334f, 0.17254902f, 0.21176471f, 1.0f};
    m_ShowSplashScreen = true;
    m_ShowSplashLogo = true;
    m_SplashScreenOverlayOpacity = 1.0f;
    m_SplashScreenAnimation = 1;
    m_SplashScreenLogoStyle = 1;
    m_SplashScreenDrawMode = 0;
    m_SplashScreenBackgroundAnimationZoom = 1.0f;
    m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    m_SplashScreenBackgroundPortraitAspect = 1.0f;
    m_SplashScreenBackgroundLandscapeUvs = PlayerSettingsRect{0.0f, 0.0f, 1.0f, 1.0f};
    m_SplashScreenBackgroundPortraitUvs = PlayerSettingsRect{0.0f, 0.0f, 1.0f, 1.0f};
    m_SplashScreenLogos.clear();
    m_SplashScreenBackgroundLandscape = PPtr<PlayerSettingsTexture2D>();
    m_SplashScreenBackgroundPortrait = PPtr<PlayerSettingsTexture2D>();
    m_VirtualRealitySplashScreen = PPtr<PlayerSettingsTexture2D>();
    m_HolographicTrackingLossScreen = PPtr<PlayerSettingsTexture2D>();
    m_DefaultScreenWidth = 1024;
    m_DefaultScreenHeight = 768;
    m_DefaultScreenWidthWeb = 960;
    m_DefaultScreenHeightWeb = 600;
    m_StereoRenderingPath = 0;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    m_MobileMTRendering = false;
    m_StackTraceTypes.clear();
    m_StackTraceTypes.resize_initialized(kLogTypeCount, 1);
    m_IosShowActivityIndicatorOnLoading = -1;
    m_AndroidShowActivityIndicatorOnLoading = -1;
    m_TizenShowActivityIndicatorOnLoading = -1;
    m_IosAppInBackgroundBehavior = 0;
    m_DisplayResolutionDialog = 1;
    m_IosAllowHTTPDownload = true;
    m_AllowedAutorotateToPortrait = true;
    m_AllowedAutorotateToPortraitUpsideDown = true;
    m_AllowedAutorotateToLandscapeRight = true;
    m_AllowedAutorotateToLandscapeLeft = true;
    m_UseOSAutorotation = true;
    m_Use32BitDisplayBuffer = true;
    m_DisableDepthAndStencilBuffers = false;
    m_DefaultIsFullScreen = true;
    m_DefaultIsNativeResolution = true;
    m_RunInBackground = false;
    m_CaptureSingleScreen = false;
    m_MuteOtherAudioSources = false;
    m_PrepareIOSForRecording = false;
    m_DeferSystemGesturesMode = 0;
    m_HideHomeButton = false;
    m_SubmitAnalytics = true;
    m_UsePlayerLog = true;
    m_BakeCollisionMeshes = false;
    m_ForceSingleInstance = false;
    m_ResizableWindow = false;
    m_UseMacAppStoreValidation = false;
    m_MacAppStoreCategory = core::string("public.app-category.games");
    m_GpuSkinning = false;
    m_GraphicsJobs = false;
    m_XboxPIXTextureCapture = false;
    m_XboxEnableAvatar = false;
    m_XboxEnableKinect = false;
    m_XboxEnableKinectAutoTracking = false;
    m_XboxEnableFitness = false;
    m_VisibleInBackground = false;
    m_AllowFullscreenSwitch = true;
    m_GraphicsJobMode = 0;
    m_MacFullscreenMode = 2;
    m_D3D9FullscreenMode = 1;
    m_D3D11FullscreenMode = 1;
    m_XboxSpeechDB = 0;
    m_XboxEnableHeadOrientation = false;
    m_XboxEnableGuest = false;
    m_XboxEnablePIXSampling = false;
    m_N3dsDisableStereoscopicView = false;
    m_N3dsEnableSharedListOpt = true;
    m_N3dsEnableVSync = false;
    m_IgnoreAlphaClear = false;
    m_XboxOneResolution = 0;
    m_XboxOneSResolution = 0;
    m_XboxOneXResolution = 3;
    m_XboxOneMonoLoggingLevel = 0;
    m_XboxOneLoggingLevel = 1;
    m_VideoMemoryForVertexBuffers = 0;
    m_Psp2PowerMode = 0;
    m_Psp2AcquireBGM = true;
    m_WiiUTVResolution = 0;
    m_WiiUGamePadMSAA = 1;
    m_WiiUSupportsNunchuk = false;
    m_WiiUSupportsClassicController = false;
    m_WiiUSupportsBalanceBoard = false;
    m_WiiUSupportsMotionPlus = false;
    m_WiiUSupportsProController = false;
    m_WiiUAllowScreenCapture = true;
    m_WiiUControllerCount = 0;
    m_SupportedAspectRatios = AspectRatios();
    m_BundleVersion = core::string("1.0");
    m_PreloadedAssets.clear_dealloc();
    m_MetroInputSource = 0;
    m_HolographicPauseOnTrackingLoss = true;
    m_XboxOneDisableKinectGpuReservation = false;
    m_XboxOneEnable7thCore = false;
    m_VRSettings = VRSettings();
    m_ProtectGraphicsMemory = false;
    m_UseHDRDisplay = false;
    m_CloudEnabled = false;
    m_EnableNewInputSystem = false;
}

void PlayerSettings::CheckConsistency() noexcept
{
    GlobalGameManager::CheckConsistency();
    if (m_ActiveColorSpace < 0)
        m_ActiveColorSpace = 0;
    else if (m_ActiveColorSpace > 1)
        m_ActiveColorSpace = 1;
    if (m_StackTraceTypes.size() != kLogTypeCount)
        m_StackTraceTypes.resize_initialized(kLogTypeCount, 1);
}

void PlayerSettings::AfterLoad(int mode) noexcept
{
    GlobalGameManager::AfterLoad(mode);
    for (int type = 0; type < kLogTypeCount && size_t(type) < m_StackTraceTypes.size(); ++type)
        SetStackTraceLogType(LogType(type), m_StackTraceTypes[size_t(type)]);
}

bool PlayerSettings::GetAutorotationAllowed(int orientation) const noexcept
{
    switch (orientation)
    {
    case 0:
        return m_AllowedAutorotateToPortrait;
    case 1:
        return m_AllowedAutorotateToPortraitUpsideDown;
    case 2:
        return m_AllowedAutorotateToLandscapeRight;
    case 3:
        return m_AllowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer) noexcept
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(11);
    transfer.Transfer(m_ProductGUID, "productGUID");
    transfer.Transfer(m_AndroidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(m_DefaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(m_TargetDevice, "targetDevice");
    transfer.Transfer(m_UseOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(m_AccelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(m_CompanyName, "companyName");
    transfer.Transfer(m_ProductName, "productName");
    transfer.Transfer(m_DefaultCursor, "defaultCursor");
    transfer.Transfer(m_CursorHotspot, "cursorHotspot", kJsonVectorValue);
    transfer.Transfer(m_SplashScreenBackgroundColor, "m_SplashScreenBackgroundColor");
    transfer.Transfer(m_ShowSplashScreen, "m_ShowVemroSplashScreen");
    transfer.Transfer(m_ShowSplashLogo, "m_ShowVemroSplashLogo");
    transfer.Align();
    transfer.Transfer(m_SplashScreenOverlayOpacity, "m_SplashScreenOverlayOpacity");
    transfer.Transfer(m_SplashScreenAnimation, "m_SplashScreenAnimation");
    transfer.Transfer(m_SplashScreenLogoStyle, "m_SplashScreenLogoStyle");
    transfer.Transfer(m_SplashScreenDrawMode, "m_SplashScreenDrawMode");
    transfer.Align();
    transfer.Transfer(m_SplashScreenBackgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
    transfer.Transfer(m_SplashScreenLogoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeAspect, "m_SplashScreenBackgroundLandscapeAspect");
    transfer.Transfer(m_SplashScreenBackgroundPortraitAspect, "m_SplashScreenBackgroundPortraitAspect");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
    transfer.Transfer(m_SplashScreenBackgroundPortraitUvs, "m_SplashScreenBackgroundPortraitUvs");
    transfer.Transfer(m_SplashScreenLogos, "m_SplashScreenLogos");
    transfer.Transfer(m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape");
    transfer.Transfer(m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait");
    transfer.Transfer(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
    transfer.Transfer(m_HolographicTrackingLossScreen, "m_HolographicTrackingLossScreen");
    transfer.Transfer(m_DefaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(m_DefaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(m_DefaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(m_DefaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_StereoRenderingPath, "m_StereoRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Align();
    transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
    transfer.Transfer(m_IosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(m_AndroidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(m_TizenShowActivityIndicatorOnLoading, "tizenShowActivityIndicatorOnLoading");
    transfer.Transfer(m_IosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(m_DisplayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(m_IosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(m_AllowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(m_AllowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(m_AllowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(m_AllowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(m_UseOSAutorotation, "useOSAutorotation");
    transfer.Transfer(m_Use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(m_DisableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();
    transfer.Transfer(m_DefaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(m_DefaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(m_RunInBackground, "runInBackground");
    transfer.Transfer(m_CaptureSingleScreen, "captureSingleScreen");
    transfer.Transfer(m_MuteOtherAudioSources, "muteOtherAudioSources");
    transfer.Transfer(m_PrepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Align();
    transfer.Transfer(m_DeferSystemGesturesMode, "deferSystemGesturesMode");
    transfer.Transfer(m_HideHomeButton, "hideHomeButton");
    transfer.Transfer(m_SubmitAnalytics, "submitAnalytics");
    transfer.Transfer(m_UsePlayerLog, "usePlayerLog");
    transfer.Transfer(m_BakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(m_ForceSingleInstance, "forceSingleInstance");
    transfer.Transfer(m_ResizableWindow, "resizableWindow");
    transfer.Transfer(m_UseMacAppStoreValidation, "useMacAppStoreValidation");
    transfer.Align();
    transfer.Transfer(m_MacAppStoreCategory, "macAppStoreCategory");
    transfer.Transfer(m_GpuSkinning, "gpuSkinning");
    transfer.Transfer(m_GraphicsJobs, "graphicsJobs");
    transfer.Transfer(m_XboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(m_XboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(m_XboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(m_XboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(m_XboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(m_VisibleInBackground, "visibleInBackground");
    transfer.Transfer(m_AllowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(m_GraphicsJobMode, "graphicsJobMode");
    transfer.Transfer(m_MacFullscreenMode, "macFullscreenMode");
    // Zero is no mode of its own; every pass reads and keeps it as 1.
    if (m_MacFullscreenMode == 0)
        m_MacFullscreenMode = 1;
    transfer.Transfer(m_D3D9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(m_D3D11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(m_XboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(m_XboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(m_XboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(m_XboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(m_N3dsDisableStereoscopicView, "n3dsDisableStereoscopicView");
    transfer.Transfer(m_N3dsEnableSharedListOpt, "n3dsEnableSharedListOpt");
    transfer.Transfer(m_N3dsEnableVSync, "n3dsEnableVSync");
    transfer.Transfer(m_IgnoreAlphaClear, "ignoreAlphaClear");
    transfer.Align();
    transfer.Transfer(m_XboxOneResolution, "xboxOneResolution");
    transfer.Transfer(m_XboxOneSResolution, "xboxOneSResolution");
    transfer.Transfer(m_XboxOneXResolution, "xboxOneXResolution");
    transfer.Transfer(m_XboxOneMonoLoggingLevel, "xboxOneMonoLoggingLevel");
    transfer.Transfer(m_XboxOneLoggingLevel, "xboxOneLoggingLevel");
    transfer.Transfer(m_VideoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(m_Psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(m_Psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(m_WiiUTVResolution, "wiiUTVResolution");
    transfer.Transfer(m_WiiUGamePadMSAA, "wiiUGamePadMSAA");
    transfer.Transfer(m_WiiUSupportsNunchuk, "wiiUSupportsNunchuk");
    transfer.Transfer(m_WiiUSupportsClassicController, "wiiUSupportsClassicController");
    transfer.Transfer(m_WiiUSupportsBalanceBoard, "wiiUSupportsBalanceBoard");
    transfer.Transfer(m_WiiUSupportsMotionPlus, "wiiUSupportsMotionPlus");
    transfer.Transfer(m_WiiUSupportsProController, "wiiUSupportsProController");
    transfer.Transfer(m_WiiUAllowScreenCapture, "wiiUAllowScreenCapture");
    transfer.Align();
    transfer.Transfer(m_WiiUControllerCount, "wiiUControllerCount");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(m_BundleVersion, "bundleVersion");
    transfer.Transfer(m_PreloadedAssets, "preloadedAssets");
    transfer.Transfer(m_MetroInputSource, "metroInputSource");
    transfer.Transfer(m_HolographicPauseOnTrackingLoss, "m_HolographicPauseOnTrackingLoss");
    transfer.Transfer(m_XboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Transfer(m_XboxOneEnable7thCore, "xboxOneEnable7thCore");
    transfer.Align();
    transfer.Transfer(m_VRSettings, "vrSettings");
    transfer.Align();
    transfer.Transfer(m_ProtectGraphicsMemory, "protectGraphicsMemory");
    transfer.Align();
    transfer.Transfer(m_UseHDRDisplay, "useHDRDisplay");
    transfer.Align();
    transfer.Align();
    transfer.Transfer(m_CloudProjectId, "cloudProjectId");
    transfer.Transfer(m_ProjectName, "projectName");
    transfer.Transfer(m_OrganizationId, "organizationId");
    transfer.Transfer(m_CloudEnabled, "cloudEnabled");
    transfer.Transfer(m_EnableNewInputSystem, "enableNewInputSystem");
}

void PlayerSettings::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void PlayerSettings::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void PlayerSettings::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void PlayerSettings::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void PlayerSettings::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void PlayerSettings::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RegisterPlayerSettingsClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {GlobalGameManager::GetTypeStorage(), &PlayerSettingsFactory, "PlayerSettings", "", 129,
         int32_t(sizeof(PlayerSettings)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<PlayerSettings>(),
        {&RegisterPlayerSettingsNameConversions, &ApplyPlayerSettingsCursor, nullptr}});
}

PlayerSettings* GetPlayerSettingsPtr() noexcept
{
    return static_cast<PlayerSettings*>(ManagerTableGet(ManagerContext::kPlayerSettings));
}

int32_t GetActiveColorSpace() noexcept
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetActiveColorSpace() : -1;
}
