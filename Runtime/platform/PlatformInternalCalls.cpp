#include "Runtime/platform/PlatformInternalCalls.h"

#include <iterator>

#include "Classes/Vemro/DeviceQueries.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/morlat/InternalCall.h"
#include "Runtime/platform/ApplicationIdentity.h"
#include "Runtime/platform/PlayerPrefs.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/platform/TouchInput.h"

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

const morlat::InternalCallEntry kDeviceQueryCalls[] = {
    morlat::InternalCall("VemroEngine.Application::get_internetReachability",
                         &Application_get_internetReachability),
    morlat::InternalCall("VemroEngine.Application::get_systemLanguage", &Application_get_systemLanguage),
    morlat::InternalCall("VemroEngine.Handheld::Vibrate", &Handheld_Vibrate),
};
} // namespace

void RegisterPlatformInternalCalls() noexcept
{
    RegisterScreenManagerInternalCalls();
    RegisterTouchInputInternalCalls();
    RegisterSensorInternalCalls();
    RegisterPlayerPrefsInternalCalls();
    RegisterApplicationIdentityInternalCalls();
    morlat::RegisterInternalCalls(kDeviceQueryCalls, std::size(kDeviceQueryCalls));
}
