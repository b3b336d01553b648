#pragma once
// The project-wide settings of the built player: identity and names, the default screen and the
// orientations allowed for automatic rotation, the accelerometer rate, the splash screen, the
// stack-trace setting of each log type, the rendering options and the VR devices' settings, and the
// settings of other platforms, which are read and kept. Entry 0 of the manager table and the first
// manager start-up loads; after loading only the graphics-jobs override of the command line writes it.
//
// Main thread only.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/BuildSettings.h"

// Name the classes the settings point at, for the pointers' stored type names; the classes live in
// modules above this one.
struct PlayerSettingsTexture2D
{
    static const TypeRTTI* GetTypeStatic() noexcept;
};
struct PlayerSettingsSprite
{
    static const TypeRTTI* GetTypeStatic() noexcept;
};

struct PlayerSettingsVector2
{
    float x, y;
    static const char* GetTypeString() noexcept { return "Vector2f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

struct PlayerSettingsColor
{
    float r, g, b, a;
    static const char* GetTypeString() noexcept { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

struct PlayerSettingsRect
{
    float x, y, width, height;
    static const char* GetTypeString() noexcept { return "Rectf"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

// One logo of the splash screen, shown for its duration in seconds.
struct SplashScreenLogo
{
    PPtr<PlayerSettingsSprite> logo;
    float duration = 0.0f;
    static const char* GetTypeString() noexcept { return "SplashScreenLogo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(logo, "logo");
        transfer.Transfer(duration, "duration");
        transfer.Align();
    }
};

// Other platforms' window aspect ratios; all allowed from construction on.
struct AspectRatios
{
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;
    bool others = true;
    static const char* GetTypeString() noexcept { return "AspectRatios"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(ratio4x3, "4:3");
        transfer.Transfer(ratio5x4, "5:4");
        transfer.Transfer(ratio16x10, "16:10");
        transfer.Transfer(ratio16x9, "16:9");
        transfer.Transfer(others, "Others");
        transfer.Align();
    }
};

struct VRDeviceNone
{
    static const char* GetTypeString() noexcept { return "DeviceNone"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
    }
};

struct VRCardboardSettings
{
    int32_t depthFormat = 0;
    bool enableTransitionView = false;
    static const char* GetTypeString() noexcept { return "Google"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(depthFormat, "depthFormat");
        transfer.Align();
        transfer.Transfer(enableTransitionView, "enableTransitionView");
    }
};

struct VRDaydreamSettings
{
    int32_t depthFormat = 0;
    bool useSustainedPerformanceMode = false;
    static const char* GetTypeString() noexcept { return "Google"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(depthFormat, "depthFormat");
        transfer.Transfer(useSustainedPerformanceMode, "useSustainedPerformanceMode");
        transfer.Align();
    }
};

struct VRHoloLensSettings
{
    int32_t depthFormat = 1;
    static const char* GetTypeString() noexcept { return "HoloLens"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(depthFormat, "depthFormat");
    }
};

struct VRSettings
{
    VRDeviceNone none;
    VRCardboardSettings cardboard;
    VRDaydreamSettings daydream;
    VRHoloLensSettings hololens;
    static const char* GetTypeString() noexcept { return "VRSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(none, "none");
        transfer.Align();
        transfer.Transfer(cardboard, "cardboard");
        transfer.Align();
        transfer.Transfer(daydream, "daydream");
        transfer.Align();
        transfer.Transfer(hololens, "hololens");
        transfer.Align();
    }
};

class PlayerSettings : public GlobalGameManager
{
public:
    enum : int
    {
        kLogTypeCount = 6, // one stack-trace setting per log type
    };

    explicit PlayerSettings(MemLabelIdentifier label) noexcept;
    ~PlayerSettings() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // The settings a new project starts with; the identity strings and the product GUID stay.
    void Reset() noexcept override;
    // Repairs a colour space outside 0..1 and a stack-trace list that is not six long.
    void CheckConsistency() noexcept override;
    // Hands the stack-trace settings to the log.
    void AfterLoad(int mode) noexcept override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    const VemroGUID& GetProductGUID() const noexcept { return m_ProductGUID; }
    // 0 portrait, 1 upside down, 2 landscape right, 3 landscape left, 4 automatic rotation.
    int32_t GetDefaultScreenOrientation() const noexcept { return m_DefaultScreenOrientation; }
    int32_t GetTargetDevice() const noexcept { return m_TargetDevice; }
    // Updates per second; 0 leaves the accelerometer off.
    int32_t GetAccelerometerFrequency() const noexcept { return m_AccelerometerFrequency; }
    const core::string& GetCompanyName() const noexcept { return m_CompanyName; }
    const core::string& GetProductName() const noexcept { return m_ProductName; }
    const core::string& GetBundleVersion() const noexcept { return m_BundleVersion; }
    const core::string& GetCloudProjectId() const noexcept { return m_CloudProjectId; }
    int32_t GetIosAppInBackgroundBehavior() const noexcept { return m_IosAppInBackgroundBehavior; }
    // What the shell reads of the phone's interface: animated rotations, the edges whose system
    // gestures wait for a second swipe (bits 1 top, 2 left, 4 bottom, 8 right) and the home
    // indicator. Loading writes them; the setters are for tests that need other values.
    bool GetUseOSAutorotation() const noexcept { return m_UseOSAutorotation; }
    int32_t GetDeferSystemGesturesMode() const noexcept { return m_DeferSystemGesturesMode; }
    bool GetHideHomeButton() const noexcept { return m_HideHomeButton; }
    void SetIosAppInBackgroundBehavior(int32_t behavior) noexcept { m_IosAppInBackgroundBehavior = behavior; }
    void SetUseOSAutorotation(bool use) noexcept { m_UseOSAutorotation = use; }
    void SetDeferSystemGesturesMode(int32_t mode) noexcept { m_DeferSystemGesturesMode = mode; }
    void SetHideHomeButton(bool hide) noexcept { m_HideHomeButton = hide; }
    int32_t GetMacFullscreenMode() const noexcept { return m_MacFullscreenMode; }
    const dynamic_array<int32_t>& GetStackTraceTypes() const noexcept { return m_StackTraceTypes; }
    const AspectRatios& GetSupportedAspectRatios() const noexcept { return m_SupportedAspectRatios; }
    const VRSettings& GetVRSettings() const noexcept { return m_VRSettings; }
    int32_t GetDefaultCursor() const noexcept { return m_DefaultCursor.GetInstanceID(); }
    const PlayerSettingsVector2& GetCursorHotspot() const noexcept { return m_CursorHotspot; }

    // Orientation 0 to 3; any other logs "orientation out of range" and answers false.
    bool GetAutorotationAllowed(int orientation) const noexcept;

    bool GetShowSplashScreen() const noexcept { return m_ShowSplashScreen; }
    float GetSplashScreenBackgroundLandscapeAspect() const noexcept
    {
        return m_SplashScreenBackgroundLandscapeAspect;
    }
    float GetSplashScreenBackgroundPortraitAspect() const noexcept
    {
        return m_SplashScreenBackgroundPortraitAspect;
    }
    const PlayerSettingsRect& GetSplashScreenBackgroundLandscapeUvs() const noexcept
    {
        return m_SplashScreenBackgroundLandscapeUvs;
    }
    const PlayerSettingsRect& GetSplashScreenBackgroundPortraitUvs() const noexcept
    {
        return m_SplashScreenBackgroundPortraitUvs;
    }
    int32_t GetSplashScreenBackgroundLandscape() const noexcept
    {
        return m_SplashScreenBackgroundLandscape.GetInstanceID();
    }
    int32_t GetSplashScreenBackgroundPortrait() const noexcept
    {
        return m_SplashScreenBackgroundPortrait.GetInstanceID();
    }
    // The stored opacity, never below 0.
    float GetSplashScreenOverlayOpacity() const noexcept
    {
        return m_SplashScreenOverlayOpacity < 0.0f ? 0.0f : m_SplashScreenOverlayOpacity;
    }
    const PlayerSettingsColor& GetSplashScreenBackgroundColor() const noexcept
    {
        return m_SplashScreenBackgroundColor;
    }
    int32_t GetSplashScreenAnimation() const noexcept { return m_SplashScreenAnimation; }
    float GetSplashScreenBackgroundAnimationZoom() const noexcept
    {
        return m_SplashScreenBackgroundAnimationZoom;
    }
    float GetSplashScreenLogoAnimationZoom() const noexcept { return m_SplashScreenLogoAnimationZoom; }
    int32_t GetSplashScreenLogoStyle() const noexcept { return m_SplashScreenLogoStyle; }
    const dynamic_array<SplashScreenLogo>& GetSplashScreenLogos() const noexcept
    {
        return m_SplashScreenLogos;
    }

    // Graphics jobs and their mode (0 native, 1 legacy), and the project's colour space (0 gamma,
    // 1 linear); the command line may override the graphics jobs before the device exists.
    bool GetGraphicsJobs() const noexcept { return m_GraphicsJobs; }
    void SetGraphicsJobs(bool enabled) noexcept { m_GraphicsJobs = enabled; }
    int32_t GetGraphicsJobMode() const noexcept { return m_GraphicsJobMode; }
    void SetGraphicsJobMode(int32_t mode) noexcept { m_GraphicsJobMode = mode; }
    // The colour space after its consistency clamp: 0 or 1.
    int32_t GetActiveColorSpace() const noexcept { return m_ActiveColorSpace == 1 ? 1 : 0; }
    void SetActiveColorSpace(int32_t colorSpace) noexcept { m_ActiveColorSpace = colorSpace; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    VemroGUID m_ProductGUID;
    bool m_AndroidProfiler;
    int32_t m_DefaultScreenOrientation;
    int32_t m_TargetDevice;
    bool m_UseOnDemandResources;
    int32_t m_AccelerometerFrequency;
    core::string m_CompanyName;
    core::string m_ProductName;
    PPtr<PlayerSettingsTexture2D> m_DefaultCursor;
    PlayerSettingsVector2 m_CursorHotspot;
    PlayerSettingsColor m_SplashScreenBackgroundColor;
    bool m_ShowSplashScreen;
    bool m_ShowSplashLogo;
    float m_SplashScreenOverlayOpacity;
    int32_t m_SplashScreenAnimation;
    int32_t m_SplashScreenLogoStyle;
    int32_t m_SplashScreenDrawMode;
    float m_SplashScreenBackgroundAnimationZoom;
    float m_SplashScreenLogoAnimationZoom;
    float m_SplashScreenBackgroundLandscapeAspect;
    float m_SplashScreenBackgroundPortraitAspect;
    PlayerSettingsRect m_SplashScreenBackgroundLandscapeUvs;
    PlayerSettingsRect m_SplashScreenBackgroundPortraitUvs;
    dynamic_array<SplashScreenLogo> m_SplashScreenLogos;
    PPtr<PlayerSettingsTexture2D> m_SplashScreenBackgroundLandscape;
    PPtr<PlayerSettingsTexture2D> m_SplashScreenBackgroundPortrait;
    PPtr<PlayerSettingsTexture2D> m_VirtualRealitySplashScreen;
    PPtr<PlayerSettingsTexture2D> m_HolographicTrackingLossScreen;
    int32_t m_DefaultScreenWidth;
    int32_t m_DefaultScreenHeight;
    int32_t m_DefaultScreenWidthWeb;
    int32_t m_DefaultScreenHeightWeb;
    int32_t m_StereoRenderingPath;
    int32_t m_ActiveColorSpace;
    bool m_MTRendering;
    bool m_MobileMTRendering;
    dynamic_array<int32_t> m_StackTraceTypes;
    int32_t m_IosShowActivityIndicatorOnLoading;
    int32_t m_AndroidShowActivityIndicatorOnLoading;
    int32_t m_TizenShowActivityIndicatorOnLoading;
    int32_t m_IosAppInBackgroundBehavior;
    int32_t m_DisplayResolutionDialog;
    bool m_IosAllowHTTPDownload;
    bool m_AllowedAutorotateToPortrait;
    bool m_AllowedAutorotateToPortraitUpsideDown;
    bool m_AllowedAutorotateToLandscapeRight;
    bool m_AllowedAutorotateToLandscapeLeft;
    bool m_UseOSAutorotation;
    bool m_Use32BitDisplayBuffer;
    bool m_DisableDepthAndStencilBuffers;
    bool m_DefaultIsFullScreen;
    bool m_DefaultIsNativeResolution;
    bool m_RunInBackground;
    bool m_CaptureSingleScreen;
    bool m_MuteOtherAudioSources;
    bool m_PrepareIOSForRecording;
    int32_t m_DeferSystemGesturesMode;
    bool m_HideHomeButton;
    bool m_SubmitAnalytics;
    bool m_UsePlayerLog;
    bool m_BakeCollisionMeshes;
    bool m_ForceSingleInstance;
    bool m_ResizableWindow;
    bool m_UseMacAppStoreValidation;
    core::string m_MacAppStoreCategory;
    bool m_GpuSkinning;
    bool m_GraphicsJobs;
    bool m_XboxPIXTextureCapture;
    bool m_XboxEnableAvatar;
    bool m_XboxEnableKinect;
    bool m_XboxEnableKinectAutoTracking;
    bool m_XboxEnableFitness;
    bool m_VisibleInBackground;
    bool m_AllowFullscreenSwitch;
    int32_t m_GraphicsJobMode;
    int32_t m_MacFullscreenMode;
    int32_t m_D3D9FullscreenMode;
    int32_t m_D3D11FullscreenMode;
    uint32_t m_XboxSpeechDB;
    bool m_XboxEnableHeadOrientation;
    bool m_XboxEnableGuest;
    bool m_XboxEnablePIXSampling;
    bool m_N3dsDisableStereoscopicView;
    bool m_N3dsEnableSharedListOpt;
    bool m_N3dsEnableVSync;
    bool m_IgnoreAlphaClear;
    int32_t m_XboxOneResolution;
    int32_t m_XboxOneSResolution;
    int32_t m_XboxOneXResolution;
    int32_t m_XboxOneMonoLoggingLevel;
    int32_t m_XboxOneLoggingLevel;
    int32_t m_VideoMemoryForVertexBuffers;
    int32_t m_Psp2PowerMode;
    bool m_Psp2AcquireBGM;
    int32_t m_WiiUTVResolution;
    int32_t m_WiiUGamePadMSAA;
    bool m_WiiUSupportsNunchuk;
    bool m_WiiUSupportsClassicController;
    bool m_WiiUSupportsBalanceBoard;
    bool m_WiiUSupportsMotionPlus;
    bool m_WiiUSupportsProController;
    bool m_WiiUAllowScreenCapture;
    int32_t m_WiiUControllerCount;
    AspectRatios m_SupportedAspectRatios;
    core::string m_BundleVersion;
    dynamic_array<PPtr<Object>> m_PreloadedAssets;
    int32_t m_MetroInputSource;
    bool m_HolographicPauseOnTrackingLoss;
    bool m_XboxOneDisableKinectGpuReservation;
    bool m_XboxOneEnable7thCore;
    VRSettings m_VRSettings;
    bool m_ProtectGraphicsMemory;
    bool m_UseHDRDisplay;
    core::string m_CloudProjectId;
    core::string m_ProjectName;
    core::string m_OrganizationId;
    bool m_CloudEnabled;
    bool m_EnableNewInputSystem;

    static TypeRTTI ms_Type;
};

// Registers PlayerSettings (129) with its factory and class hooks.
void RegisterPlayerSettingsClass() noexcept;
// The manager in table slot 0, or null before the global managers are loaded.
PlayerSettings* GetPlayerSettingsPtr() noexcept;
inline PlayerSettings* GetPlayerSettingsIfLoaded() noexcept
{
    return GetPlayerSettingsPtr();
}
// The player settings' active colour space (0 or 1), or -1 without player settings.
int32_t GetActiveColorSpace() noexcept;
