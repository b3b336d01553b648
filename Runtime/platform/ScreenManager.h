#pragma once
// The engine's view of the screen: resolution, orientation and auto-rotation, cursor state, sleep
// timeout and density. Scripts reach it through the managed Screen and Cursor calls; the player
// loop applies a requested resolution once per frame; the shell reports the view's size and picks
// up orientation requests through the entry points.
//
// On this platform the one instance is a ScreenManagerIPhone, which keeps its values in a
// process-wide screen record that the shell's entry points read and write too (the record outlives
// the manager, so a report that arrives before the engine starts is kept).
//
// Main thread only.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/platform/ScreenOrientation.h"

struct Resolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

class LowerResBlitTexture;

class ScreenManager
{
public:
    ScreenManager() noexcept;
    // Destroys the blit texture it made.
    virtual ~ScreenManager() noexcept;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Stores the four requests; -1 means "no request" for each.
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullScreen,
                                   int32_t refreshRate) noexcept;
    // Applies the pending requests (each missing one from the current value) through
    // SetResolutionImmediate and forgets them. False, changing nothing, when none is pending.
    virtual bool ApplyRequestedResolution() noexcept;
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, int32_t fullScreen,
                                        int32_t refreshRate) noexcept
    {
        return false;
    }
    virtual void SetActiveDisplay(int32_t index) noexcept {}
    virtual void GetResolutions(dynamic_array<Resolution>& resolutions) const noexcept
    {
        resolutions.clear();
    }
    virtual Resolution GetCurrentResolutionAndRate() const noexcept { return GetCurrentResolution(); }
    virtual Resolution GetCurrentResolution() const noexcept
    {
        return Resolution{GetWidth(), GetHeight(), 0};
    }
    virtual bool GetShowCursor() const noexcept { return true; }
    virtual void SetShowCursor(bool visible) noexcept {}
    virtual int32_t GetLockCursor() const noexcept { return 0; }
    virtual void SetLockCursor(int32_t mode) noexcept {}
    virtual int32_t GetSleepTimeout() const noexcept { return -1; }
    virtual void SetSleepTimeout(int32_t timeout) noexcept {}
    virtual bool GetCursorInsideScreen() const noexcept { return m_CursorInsideScreen != 0; }
    virtual void SetCursorInsideScreen(bool inside) noexcept;
    virtual int32_t GetWidth() const noexcept = 0;
    virtual int32_t GetHeight() const noexcept = 0;
    // Requests again what is pending, and the current value for what is not.
    virtual void RequestCurrentResolution() noexcept;
    virtual float GetDPI() const noexcept { return 0.f; }
    virtual bool GetFullScreen() const noexcept { return m_FullScreen != 0; }
    virtual bool IsStereoscopic() const noexcept { return false; }
    virtual void RequestOrientation(int32_t orientation) noexcept { m_RequestedOrientation = orientation; }
    virtual int32_t GetScreenOrientation() const noexcept { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) noexcept { m_ScreenOrientation = orientation; }
    // Sets or clears the mask's bits of the enabled orientations (EnabledOrientationMask), then asks
    // the system to check the interface's orientation against them.
    virtual void SetIsOrientationEnabled(uint32_t mask, bool enabled) noexcept;

    // False also forgets the cursor lock.
    void SetAllowCursor(bool allowed) noexcept;
    bool GetAllowCursor() const noexcept { return m_CursorAllowed != 0; }
    uint32_t GetEnabledOrientations() const noexcept { return m_EnabledOrientations; }
    bool IsOrientationEnabled(int32_t orientation) const noexcept
    {
        return orientation >= 1 && orientation <= 4 &&
               (m_EnabledOrientations & EnabledOrientationMask(orientation)) != 0;
    }
    int32_t GetRequestedOrientation() const noexcept { return m_RequestedOrientation; }
    // The texture the display binds its lower-resolution surface to: made on the first request,
    // the same object afterwards.
    LowerResBlitTexture* GetLowerResBlitTexture() noexcept;

protected:
    int32_t m_RequestedWidth = -1;
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullScreen = -1; // 1 true, other values false
    int32_t m_RequestedRefreshRate = -1;
    uint8_t m_CursorLockRestore = 1;
    uint8_t m_CursorAllowed = 1;
    uint8_t m_CursorInsideScreen = 0;
    uint8_t m_FullScreen = 0;
    uint32_t m_EnabledOrientations = 0;
    int32_t m_ScreenOrientation = kPortrait;
    int32_t m_RequestedOrientation = kOrientationUnknown;
    int32_t m_LowerResBlitTextureID = 0; // instance ID; 0 before the first request
};

// The screen as the shell reports it and the scripts ask for it; one per process.
struct ScreenRecordIPhone
{
    int32_t reportedWidth = 0;
    int32_t reportedHeight = 0;
    int32_t width = 0; // the rendering size
    int32_t height = 0;
    int32_t orientation = kPortrait; // 1 to 4 (engine's names)
    int32_t requestedWidth = 0;      // the scripts' rendering size; 0 or less: none
    int32_t requestedHeight = 0;
    int32_t requestedOrientation = kOrientationUnknown; // 1 to 5
    uint8_t requestPending = 0;                         // an orientation request waits for the shell
    uint8_t autoRotation = 0;                           // the last request was kAutoRotation
};
ScreenRecordIPhone& GetScreenRecordIPhone() noexcept;

class ScreenManagerIPhone : public ScreenManager
{
public:
    // Also the rendering size, fitted to the orientation it is requested in.
    void RequestResolution(int32_t width, int32_t height, int32_t fullScreen,
                           int32_t refreshRate) noexcept override;
    bool SetResolutionImmediate(int32_t width, int32_t height, int32_t fullScreen,
                                int32_t refreshRate) noexcept override
    {
        return true;
    }
    Resolution GetCurrentResolution() const noexcept override;
    // 15 while the system's idle timer runs, else -1.
    int32_t GetSleepTimeout() const noexcept override;
    // Any value but -1 lets the device sleep.
    void SetSleepTimeout(int32_t timeout) noexcept override;
    int32_t GetWidth() const noexcept override { return GetScreenRecordIPhone().width; }
    int32_t GetHeight() const noexcept override { return GetScreenRecordIPhone().height; }
    float GetDPI() const noexcept override;
    // The shell takes the request up at its next orientation check.
    void RequestOrientation(int32_t orientation) noexcept override;
    int32_t GetScreenOrientation() const noexcept override { return GetScreenRecordIPhone().orientation; }
    // Only the shell turns the screen: this prints a warning and changes nothing.
    void SetScreenOrientation(int32_t orientation) noexcept override;
};

// The instance from the engine's start (InitializeEngine) to its clean-up; null outside.
ScreenManager* GetScreenManagerPtr() noexcept;
ScreenManager& GetScreenManager() noexcept;
void InitScreenManager() noexcept;
void ReleaseScreenManager() noexcept;

// The player settings' start-up choices: the four auto-rotation switches (portrait, upside down,
// landscape right, landscape left) and the default orientation (0 portrait, 1 upside down,
// 2 landscape right, 3 landscape left, 4 auto-rotation; other values request nothing).
void ApplyScreenStartupSettings(const bool autorotate[4], int32_t defaultOrientation) noexcept;

// The shell's side of the screen record.
// Stores the report; corrects a portrait orientation for a wide size and a landscape one for a
// tall size; fits the requested rendering size to it; the rendering size becomes the requested one
// where set, else the reported one. Returns the corrected orientation; orientation 0 only stores.
int32_t ReportScreenSize(int32_t width, int32_t height, int32_t orientation) noexcept;
void SetScreenSize(int32_t width, int32_t height) noexcept;
int32_t GetRequestedOrientationOrCurrent() noexcept;

// Swaps a requested rendering size that does not match the orientation's shape.
void FitRequestedSizeToOrientation(ScreenRecordIPhone& record, int32_t orientation) noexcept;

// The Screen and Cursor internal calls.
void RegisterScreenManagerInternalCalls() noexcept;
