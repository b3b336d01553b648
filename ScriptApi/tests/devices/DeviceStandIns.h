#pragma once
// Recording stand-ins for the internal calls of the device, display and rendering classes.
#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Input.h"

namespace DeviceStandIns
{
void Register();

// "Call(arguments)" entries separated by spaces, in order; taking them clears the record.
std::string Take();
void Record(const std::string& entry);

inline morlat::Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

// What the stand-ins answer.
inline VemroEngine::Touch gTouch{};
inline int32_t gGyroIndex = 0;

// The class name of the managed exception `action` raises; "" when none.
template <class Action>
std::string Raised(Action action)
{
    try
    {
        action();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get()));
    }
    return "";
}
} // namespace DeviceStandIns
