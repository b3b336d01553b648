#pragma once
// Shared by the maths tests: bit-exact float checks and the text of a raised managed exception.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"

namespace MathTests
{

inline uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// "Class" of the managed exception the call raised, "" when it returned.
inline std::string RaisedClass(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get()));
    }
    return "";
}

inline std::string Text(const morlat::Ref<System::String>& text)
{
    return text.IsNull() ? "<null>" : text->ToUtf8();
}

// Registering a name again replaces the stand-in of an earlier test.
template <class F>
void StandIn(const char* shortName, F function)
{
    const morlat::InternalCallEntry entry = morlat::InternalCall(shortName, function);
    morlat::RegisterInternalCalls(&entry, 1);
}

} // namespace MathTests
