#pragma once
// Recording stand-ins for the internal calls the managed API's own logic leads to.
#include <atomic>
#include <string>
#include <vector>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"

namespace StandIns
{
void Register();

// "Call(arguments)" lines, in order; taking them clears the record.
std::string Take();

inline morlat::Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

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

inline std::atomic<int> gOffsetAsked{0};
// What the component-array and find calls hand back.
inline System::Object* gQueryResult = nullptr;
// What a component's game object is.
inline System::Object* gOwner = nullptr;
} // namespace StandIns
