#include "Runtime/platform/ScreenManager.h"

#include <iterator>

#include "Classes/UI/VemroViewControllerBaseiOS.h"
#include "Classes/Vemro/DeviceGeneration.h"
#include "Classes/Vemro/DeviceQueries.h"
#include "Platform/morlat/InternalCall.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/LowerResBlitTexture.h"
#include "Runtime/objects/Object.h"

namespace
{
ScreenRecordIPhone gScreenRecord;
ScreenManager* gScreenManager = nullptr;

// The sleep timeout the engine reports while the system may dim the screen.
constexpr int32_t kSystemSleepTimeout = 15;

int32_t Screen_get_width()
{
    return GetScreenManagerPtr() != nullptr ? GetScreenManager().GetWidth() : 0;
}
int32_t Screen_get_height()
{
    return GetScreenManagerPtr() != nullptr ? GetScreenManager().GetHeight() : 0;
}
float Screen_get_dpi()
{
    return GetScreenManagerPtr() != nullptr ? GetScreenManager().GetDPI() : 0.f;
}
int32_t Screen_get_orientation()
{
    return GetScreenManagerPtr() != nullptr ? GetScreenManager().GetScreenOrientation() : 0;
}
void Screen_set_orientation(int32_t orientation)
{
    if (GetScreenManagerPtr() != nullptr)
        GetScreenManager().RequestOrientation(orientation);
}
void SetAutorotate(uint32_t mask, bool enabled)
{
    if (GetScreenManagerPtr() != nullptr)
        GetScreenManager().SetIsOrientationEnabled(mask, enabled);
}
void Screen_set_autorotateToPortrait(bool enabled)
{
    SetAutorotate(1, enabled);
}
void Screen_set_autorotateToPortraitUpsideDown(bool enabled)
{
    SetAutorotate(2, enabled);
}
void Screen_set_autorotateToLandscapeLeft(bool enabled)
{
    SetAutorotate(4, enabled);
}
void Screen_set_autorotateToLandscapeRight(bool enabled)
{
    SetAutorotate(8, enabled);
}
void Screen_set_sleepTimeout(int32_t timeout)
{
    if (GetScreenManagerPtr() != nullptr)
        GetScreenManager().SetSleepTimeout(timeout);
}
void Cursor_set_visible(bool visible)
{
    if (GetScreenManagerPtr() != nullptr)
        GetScreenManager().SetShowCursor(visible);
}
int32_t Cursor_get_lockState()
{
    return GetScreenManagerPtr() != nullptr ? GetScreenManager().GetLockCursor() : 0;
}
void Cursor_set_lockState(int32_t mode)
{
    if (GetScreenManagerPtr() != nullptr)
        GetScreenManager().SetLockCursor(mode);
}

const morlat::InternalCallEntry kScreenInternalCalls[] = {
    morlat::InternalCall("VemroEngine.Screen::get_width", &Screen_get_width),
    morlat::InternalCall("VemroEngine.Screen::get_height", &Screen_get_height),
    morlat::InternalCall("VemroEngine.Screen::get_dpi", &Screen_get_dpi),
    morlat::InternalCall("VemroEngine.Screen::get_orientation", &Screen_get_orientation),
    morlat::InternalCall("VemroEngine.Screen::set_orientation", &Screen_set_orientation),
    morlat::InternalCall("VemroEngine.Screen::set_autorotateToPortrait", &Screen_set_autorotateToPortrait),
    morlat::InternalCall("VemroEngine.Screen::set_autorotateToPortraitUpsideDown",
                         &Screen_set_autorotateToPortraitUpsideDown),
    morlat::InternalCall("VemroEngine.Screen::set_autorotateToLandscapeLeft",
                         &Screen_set_autorotateToLandscapeLeft),
    morlat::InternalCall("VemroEngine.Screen::set_autorotateToLandscapeRight",
                         &Screen_set_autorotateToLandscapeRight),
    morlat::InternalCall("VemroEngine.Screen::set_sleepTimeout", &Screen_set_sleepTimeout),
    morlat::InternalCall("VemroEngine.Cursor::set_visible", &Cursor_set_visible),
    morlat::InternalCall("VemroEngine.Cursor::get_lockState", &Cursor_get_lockState),
    morlat::InternalCall("VemroEngine.Cursor::set_lockState", &Cursor_set_lockState),
};
} // namespace

ScreenManager::ScreenManager() noexcept = default;

ScreenManager::~ScreenManager() noexcept
{
    if (m_LowerResBlitTextureID != 0 && Object::GetInstanceIDMap() != nullptr)
        DeleteObjectByInstanceID(m_LowerResBlitTextureID);
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture() noexcept
{
    // Looked up by ID: whatever destroyed the object meanwhile leaves no dangling pointer here.
    if (Object::GetInstanceIDMap() == nullptr)
        return nullptr;
    if (m_LowerResBlitTextureID != 0)
        if (Object* object = Object::ResolveInstanceID(m_LowerResBlitTextureID))
            return static_cast<LowerResBlitTexture*>(object);
    LowerResBlitTexture* texture = CreateLowerResBlitTexture();
    m_LowerResBlitTextureID = texture != nullptr ? texture->GetInstanceID() : 0;
    return texture;
}

void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullScreen,
                                      int32_t refreshRate) noexcept
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullScreen;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::ApplyRequestedResolution() noexcept
{
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullScreen == -1 &&
        m_RequestedRefreshRate == -1)
        return false;
    const int32_t width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int32_t height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    const int32_t fullScreen = m_RequestedFullScreen != -1 ? m_RequestedFullScreen : int32_t(GetFullScreen());
    const int32_t refreshRate =
        m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolutionAndRate().refreshRate;
    SetResolutionImmediate(width, height, fullScreen, refreshRate);
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullScreen = m_RequestedRefreshRate = -1;
    return true;
}

void ScreenManager::SetCursorInsideScreen(bool inside) noexcept
{
    m_CursorInsideScreen = inside ? 1 : 0;
    bool visible = false;
    if (GetShowCursor())
        visible = GetLockCursor() != 1;
    SetShowCursor(visible);
}

void ScreenManager::RequestCurrentResolution() noexcept
{
    RequestResolution(m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth(),
                      m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight(),
                      m_RequestedFullScreen != -1 ? m_RequestedFullScreen : int32_t(GetFullScreen()),
                      m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate
                                                   : GetCurrentResolution().refreshRate);
}

void ScreenManager::SetIsOrientationEnabled(uint32_t mask, bool enabled) noexcept
{
    if (enabled)
        m_EnabledOrientations |= mask;
    else
        m_EnabledOrientations &= ~mask;
    AttemptRotationToDeviceOrientation();
}

void ScreenManager::SetAllowCursor(bool allowed) noexcept
{
    m_CursorAllowed = allowed ? 1 : 0;
    if (!allowed)
        SetLockCursor(0);
}

ScreenRecordIPhone& GetScreenRecordIPhone() noexcept
{
    return gScreenRecord;
}

void FitRequestedSizeToOrientation(ScreenRecordIPhone& record, int32_t orientation) noexcept
{
    if (record.requestedWidth <= 0 || record.requestedHeight <= 0)
        return;
    const bool tallWanted =
        IsPortraitOrientation(orientation) && record.requestedHeight < record.requestedWidth;
    const bool wideWanted =
        IsLandscapeOrientation(orientation) && record.requestedWidth < record.requestedHeight;
    if (tallWanted || wideWanted)
    {
        const int32_t width = record.requestedWidth;
        record.requestedWidth = record.requestedHeight;
        record.requestedHeight = width;
    }
}

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullScreen,
                                            int32_t refreshRate) noexcept
{
    ScreenManager::RequestResolution(width, height, fullScreen, refreshRate);
    ScreenRecordIPhone& record = GetScreenRecordIPhone();
    record.requestedWidth = width;
    record.requestedHeight = height;
    FitRequestedSizeToOrientation(record, GetRequestedOrientationOrCurrent());
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const noexcept
{
    const ScreenRecordIPhone& record = GetScreenRecordIPhone();
    return Resolution{record.width, record.height, 60};
}

int32_t ScreenManagerIPhone::GetSleepTimeout() const noexcept
{
    return GetIdleTimerEnabled() ? kSystemSleepTimeout : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int32_t timeout) noexcept
{
    SetIdleTimerEnabled(timeout != -1);
}

float ScreenManagerIPhone::GetDPI() const noexcept
{
    return GetScreenDpi();
}

void ScreenManagerIPhone::RequestOrientation(int32_t orientation) noexcept
{
    ScreenManager::RequestOrientation(orientation);
    ScreenRecordIPhone& record = GetScreenRecordIPhone();
    record.requestedOrientation = orientation;
    record.autoRotation = orientation == kAutoRotation ? 1 : 0;
    record.requestPending = 1;
    FitRequestedSizeToOrientation(record, orientation);
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t orientation) noexcept
{
    PrintfConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

ScreenManager* GetScreenManagerPtr() noexcept
{
    return gScreenManager;
}

ScreenManager& GetScreenManager() noexcept
{
    return *gScreenManager;
}

void InitScreenManager() noexcept
{
    if (gScreenManager == nullptr)
        gScreenManager = VEMRO_NEW(ScreenManagerIPhone, kMemManager)();
}

void ReleaseScreenManager() noexcept
{
    if (gScreenManager != nullptr)
        VEMRO_DELETE(gScreenManager, kMemManager);
    gScreenManager = nullptr;
}

void ApplyScreenStartupSettings(const bool autorotate[4], int32_t defaultOrientation) noexcept
{
    if (gScreenManager == nullptr)
        return;
    // Portrait, upside down, landscape right and landscape left, in the settings' order.
    static const uint32_t kMasks[4] = {
        EnabledOrientationMask(kPortrait), EnabledOrientationMask(kPortraitUpsideDown),
        EnabledOrientationMask(kLandscapeRight), EnabledOrientationMask(kLandscapeLeft)};
    for (int i = 0; i < 4; ++i)
        gScreenManager->SetIsOrientationEnabled(kMasks[i], autorotate[i]);
    static const int32_t kRequests[5] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft,
                                         kAutoRotation};
    if (defaultOrientation >= 0 && defaultOrientation < 5)
        gScreenManager->RequestOrientation(kRequests[defaultOrientation]);
}

int32_t ReportScreenSize(int32_t width, int32_t height, int32_t orientation) noexcept
{
    ScreenRecordIPhone& record = GetScreenRecordIPhone();
    record.reportedWidth = width;
    record.reportedHeight = height;
    record.orientation = orientation;
    if (orientation == kOrientationUnknown)
        return kOrientationUnknown;
    if (width > height && IsPortraitOrientation(orientation))
        orientation = orientation == kPortrait ? kLandscapeLeft : kLandscapeRight;
    else if (height > width && IsLandscapeOrientation(orientation))
        orientation = orientation == kLandscapeLeft ? kPortraitUpsideDown : kPortrait;
    record.orientation = orientation;
    FitRequestedSizeToOrientation(record, orientation);
    record.width = record.requestedWidth > 0 ? record.requestedWidth : width;
    record.height = record.requestedHeight > 0 ? record.requestedHeight : height;
    return orientation;
}

void SetScreenSize(int32_t width, int32_t height) noexcept
{
    ScreenRecordIPhone& record = GetScreenRecordIPhone();
    record.width = width;
    record.height = height;
}

int32_t GetRequestedOrientationOrCurrent() noexcept
{
    const ScreenRecordIPhone& record = GetScreenRecordIPhone();
    return record.requestPending != 0 ? record.requestedOrientation : record.orientation;
}

void RegisterScreenManagerInternalCalls() noexcept
{
    morlat::RegisterInternalCalls(kScreenInternalCalls, std::size(kScreenInternalCalls));
}
