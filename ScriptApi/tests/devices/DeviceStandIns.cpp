#include "ScriptApi/tests/devices/DeviceStandIns.h"

#include <cstdio>
#include <cstring>

#include "Platform/morlat/InternalCall.h"

namespace DeviceStandIns
{
namespace
{
std::string gRecord;

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

int32_t MainGyroIndex()
{
    Record("mainGyroIndex_Internal()");
    return gGyroIndex;
}
void GetTouch(int32_t index, VemroEngine::Touch* touch)
{
    // The record must arrive zeroed: report any byte that is not.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(touch);
    bool zeroed = true;
    for (size_t i = 0; i < sizeof(*touch); ++i)
        zeroed = zeroed && bytes[i] == 0;
    Record("GetTouch(" + std::to_string(index) + (zeroed ? ",zeroed)" : ",dirty)"));
    *touch = gTouch;
}
void Vibrate()
{
    Record("Vibrate()");
}
System::String* SystemVersion()
{
    return System::String::FromUtf8("10.3.1").Get();
}
} // namespace

void Record(const std::string& entry)
{
    gRecord += gRecord.empty() ? entry : " " + entry;
}

std::string Take()
{
    std::string taken;
    taken.swap(gRecord);
    return taken;
}

void Register()
{
    morlat_add_internal_call("VemroEngine.Input::mainGyroIndex_Internal",
                             reinterpret_cast<const void*>(&MainGyroIndex));
    morlat_add_internal_call("VemroEngine.Input::INTERNAL_CALL_GetTouch",
                             reinterpret_cast<const void*>(&GetTouch));
    morlat_add_internal_call("VemroEngine.Handheld::Vibrate", reinterpret_cast<const void*>(&Vibrate));
    morlat_add_internal_call("VemroEngine.iOS.Device::get_systemVersion",
                             reinterpret_cast<const void*>(&SystemVersion));
    (void)&Number;
}

} // namespace DeviceStandIns
