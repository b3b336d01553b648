#include "Runtime/platform/PlatformInternalCalls.h"

#include <iterator>

#include "Classes/Vemro/DeviceQueries.h"
#include "Classes/Vemro/DisplayManager.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/morlat/InternalCall.h"
#include "Runtime/platform/ApplicationIdentity.h"
#include "Runtime/platform/KeyboardInternalCalls.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/PlayerPrefs.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/platform/TouchInput.h"
#include "Runtime/player/QualitySettings.h"

namespace
{
int32_t Application_get_internetReachability()
{
    return GetInternetReachability();
}

int32_t Application_get_systemLanguage()
{
    return GetSystemLanguage();
}

void Handheld_Vibrate()
{
    Vibrate();
}

// A display handle is the screen the display list was given; one the display manager does not
// know (or null) leaves the caller's extents as they are.
void Display_GetSystemExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
{
    if (nativeDisplay != nullptr && DisplayManager::Exists())
        GetDisplaySystemSize(*static_cast<host::Screen*>(nativeDisplay), *width, *height);
}

void Display_GetRenderingExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
{
    if (nativeDisplay != nullptr && DisplayManager::Exists())
        GetDisplayRenderingSize(*static_cast<host::Screen*>(nativeDisplay), *width, *height);
}

int32_t Display_RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY)
{
    float outX = 0.f;
    float outY = 0.f;
    const int display = VemroRelativeMouseAt(float(x), float(y), &outX, &outY);
    *relativeX = int32_t(outX);
    *relativeY = int32_t(outY);
    return display;
}

const morlat::InternalCallEntry kDeviceQueryCalls[] = {
    morlat::InternalCall("VemroEngine.Application::get_internetReachability",
                         &Application_get_internetReachability),
    morlat::InternalCall("VemroEngine.Application::get_systemLanguage", &Application_get_systemLanguage),
    morlat::InternalCall("VemroEngine.Handheld::Vibrate", &Handheld_Vibrate),
    morlat::InternalCall("VemroEngine.Display::GetSystemExtImpl", &Display_GetSystemExtImpl),
    morlat::InternalCall("VemroEngine.Display::GetRenderingExtImpl", &Display_GetRenderingExtImpl),
    morlat::InternalCall("VemroEngine.Display::RelativeMouseAtImpl", &Display_RelativeMouseAtImpl),
};
} // namespace

void RegisterPlatformInternalCalls() noexcept
{
    RegisterScreenManagerInternalCalls();
    RegisterTouchInputInternalCalls();
    RegisterSensorInternalCalls();
    RegisterPlayerPrefsInternalCalls();
    RegisterApplicationIdentityInternalCalls();
    RegisterKeyboardInternalCalls();
    RegisterQualitySettingsInternalCalls();
    morlat::RegisterInternalCalls(kDeviceQueryCalls, std::size(kDeviceQueryCalls));
}
