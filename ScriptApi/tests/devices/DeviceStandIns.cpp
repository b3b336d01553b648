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
int32_t RandomRangeInt(int32_t min, int32_t max)
{
    Record("RandomRangeInt(" + std::to_string(min) + "," + std::to_string(max) + ")");
    return min;
}
float RandomRange(float min, float max)
{
    Record("Range(" + Number(min) + "," + Number(max) + ")");
    return max;
}
void UnitCircle(float* point)
{
    Record(point[0] == 0.f && point[1] == 0.f ? "GetRandomUnitCircle(zeroed)" : "GetRandomUnitCircle(dirty)");
    point[0] = 0.6f;
    point[1] = -0.8f;
}
// Equal when the first words match; records which identifier came first.
bool ViewIDCompare(const int32_t* lhs, const int32_t* rhs)
{
    Record("Internal_Compare(" + std::to_string(lhs[0]) + "," + std::to_string(rhs[0]) + ")");
    return lhs[0] == rhs[0];
}
System::String* ViewIDText(const int32_t* id)
{
    return System::String::FromUtf8(("AllocatedID: " + std::to_string(id[1])).c_str()).Get();
}
// A store that refuses the key "refused" and otherwise answers every read with its default.
bool PrefsSetInt(System::String* key, int32_t)
{
    return key == nullptr || key->ToUtf8() != "refused";
}
bool PrefsSetFloat(System::String* key, float value)
{
    return PrefsSetInt(key, int32_t(value));
}
bool PrefsSetString(System::String* key, System::String*)
{
    return PrefsSetInt(key, 0);
}
int32_t PrefsGetInt(System::String*, int32_t defaultValue)
{
    return defaultValue;
}
float PrefsGetFloat(System::String*, float defaultValue)
{
    return defaultValue;
}
System::String* PrefsGetString(System::String*, System::String* defaultValue)
{
    return defaultValue;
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
    const struct
    {
        const char* name;
        const void* function;
    } calls[] = {
        {"VemroEngine.Random::RandomRangeInt", reinterpret_cast<const void*>(&RandomRangeInt)},
        {"VemroEngine.Random::Range", reinterpret_cast<const void*>(&RandomRange)},
        {"VemroEngine.Random::GetRandomUnitCircle", reinterpret_cast<const void*>(&UnitCircle)},
        {"VemroEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare",
         reinterpret_cast<const void*>(&ViewIDCompare)},
        {"VemroEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString",
         reinterpret_cast<const void*>(&ViewIDText)},
        {"VemroEngine.PlayerPrefs::TrySetInt", reinterpret_cast<const void*>(&PrefsSetInt)},
        {"VemroEngine.PlayerPrefs::TrySetFloat", reinterpret_cast<const void*>(&PrefsSetFloat)},
        {"VemroEngine.PlayerPrefs::TrySetSetString", reinterpret_cast<const void*>(&PrefsSetString)},
        {"VemroEngine.PlayerPrefs::GetInt", reinterpret_cast<const void*>(&PrefsGetInt)},
        {"VemroEngine.PlayerPrefs::GetFloat", reinterpret_cast<const void*>(&PrefsGetFloat)},
        {"VemroEngine.PlayerPrefs::GetString", reinterpret_cast<const void*>(&PrefsGetString)},
    };
    for (const auto& call : calls)
        morlat_add_internal_call(call.name, call.function);
}

} // namespace DeviceStandIns
