// The wrapper frame in a process of its own: its table starts before anything is registered.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Object.h"

namespace
{

struct Vector3
{
    float x, y, z;
};

std::string gFrameCalls;
void FrameTestQuit()
{
    gFrameCalls += "Quit ";
}
void FrameTestQuitAgain()
{
    gFrameCalls += "QuitAgain ";
}
void FrameTestWritesNothing(void*, Vector3*) {}
void FrameTestLeavesHandle(const char*, intptr_t*) {}
void FrameTestKeepsArgument(void*, Vector3* value)
{
    value->x = 99.0f; // must not reach the caller's value
}
// An INTERNAL_CALL_ form: the instance comes first, the value argument by the address of a copy.
void FrameTestDoubles(void* self, Vector3* in, Vector3* out)
{
    gFrameCalls += self != nullptr ? "Doubles(self) " : "Doubles(null) ";
    *out = Vector3{in->x * 2.0f, in->y * 2.0f, in->z * 2.0f};
    in->x = -1.0f;
}

// "Class: message" of the managed exception `call` raises; "" when none.
template <class Call>
std::string RaisedBy(Call call)
{
    try
    {
        call();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get())) + std::string(": ") +
               ScriptingStringToCoreString(thrown.Exception()->get_Message().Get()).c_str();
    }
    return "";
}

// The engine's own names, outside the list of the API's wrappers: their classes own those.
morlat::InternalCallSlot<void (*)()> gQuit("VemroEngine.Application::Quit()");
VemroEngine::WrapperSlot<void (*)(void*, Vector3*)>
    gValueGetter("FrameTests.Slot::INTERNAL_get_position(VemroEngine.Vector3&)");
VemroEngine::WrapperSlot<void (*)(void*, Vector3*)>
    gValueSetter("FrameTests.Slot::INTERNAL_set_position(VemroEngine.Vector3&)");
VemroEngine::WrapperSlot<void (*)(const char*, intptr_t*)>
    gHandle("FrameTests.Slot::INTERNAL_CALL_FindClass(System.String,System.IntPtr&)");
VemroEngine::WrapperSlot<void (*)(void*, Vector3*, Vector3*)> gDoubles(
    "FrameTests.Slot::INTERNAL_CALL_Doubles(FrameTests.Slot,VemroEngine.Vector3&,VemroEngine.Vector3&)");

// A record that holds a managed reference (a collision's rigid body) is refused at compile time.
struct RecordWithReference
{
    System::Object* rigidbody;
    float impulse;
};
} // namespace
MORLAT_VALUE_TYPE(RecordWithReference, "FrameTests.dll", "", "RecordWithReference", false);
MORLAT_VALUE_TYPE(Vector3, "FrameTests.dll", "", "Vector3", true);
namespace
{
static_assert(!VemroEngine::PlainRecord<RecordWithReference>);
static_assert(VemroEngine::PlainRecord<Vector3>);

// Every wrapper form, in the order a wrapper's life goes: missing, found by its short name, kept.
TEST(InternalCallFrame, EachWrapperFormCrossesAsItsNameTells)
{
    morlat_add_internal_call("FrameTests.Slot::INTERNAL_get_position",
                             reinterpret_cast<const void*>(&FrameTestWritesNothing));
    morlat_add_internal_call("FrameTests.Slot::INTERNAL_set_position",
                             reinterpret_cast<const void*>(&FrameTestKeepsArgument));
    morlat_add_internal_call("FrameTests.Slot::INTERNAL_CALL_FindClass",
                             reinterpret_cast<const void*>(&FrameTestLeavesHandle));
    morlat_add_internal_call("FrameTests.Slot::INTERNAL_CALL_Doubles",
                             reinterpret_cast<const void*>(&FrameTestDoubles));
    struct Case
    {
        const char* form;
        std::function<std::string()> call; // what the call gave back
        const char* raised;
        const char* expected;
    };
    const Case cases[] = {
        {"missing: raises with the full name",
         []
         {
             gQuit.Get()();
             return std::string();
         },
         "MissingMethodException: VemroEngine.Application::Quit()", ""},
        {"missing again: still empty, raises again",
         []
         {
             gQuit.Get()();
             return std::string();
         },
         "MissingMethodException: VemroEngine.Application::Quit()", ""},
        {"registered without its parameters: found",
         []
         {
             morlat_add_internal_call("VemroEngine.Application::Quit",
                                      reinterpret_cast<const void*>(&FrameTestQuit));
             gQuit.Get()();
             return gFrameCalls;
         },
         "", "Quit "},
        {"resolved: the registry is not asked again",
         []
         {
             morlat_add_internal_call("VemroEngine.Application::Quit",
                                      reinterpret_cast<const void*>(&FrameTestQuitAgain));
             gQuit.Get()();
             return gFrameCalls;
         },
         "", "Quit "},
        {"value getter writing nothing: all zero",
         []
         {
             const Vector3 read =
                 VemroEngine::CallWithValueResult<Vector3>(gValueGetter, static_cast<void*>(nullptr));
             return std::to_string(read.x) + "," + std::to_string(read.y) + "," + std::to_string(read.z);
         },
         "", "0.000000,0.000000,0.000000"},
        {"value setter: the callee writes a copy",
         []
         {
             const Vector3 position{1.0f, 2.0f, 3.0f};
             VemroEngine::CallWithValueArgument(gValueSetter, static_cast<void*>(nullptr), position);
             return std::to_string(position.x);
         },
         "", "1.000000"},
        {"value arguments and result: instance first, copies in, zeroed result out",
         []
         {
             int self = 0;
             const Vector3 in{1.0f, 2.0f, 3.0f};
             Vector3 copy = in;
             const Vector3 out =
                 VemroEngine::CallWithValueResult<Vector3>(gDoubles, static_cast<void*>(&self), &copy);
             return gFrameCalls + std::to_string(out.z) + " " + std::to_string(in.x);
         },
         "", "Doubles(self) 6.000000 1.000000"},
        {"handle result left untouched: zero",
         [] { return std::to_string(VemroEngine::CallWithHandleResult(gHandle, "java/lang/Object")); }, "",
         "0"},
        {"a destroyed twin: the native side raises",
         []
         {
             RegisterAllInternalCalls();
             morlat::New<VemroEngine::GameObject>()->get_name();
             return std::string();
         },
         "NullReferenceException: ", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.form);
        gFrameCalls.clear();
        std::string result;
        EXPECT_EQ(RaisedBy([&] { result = c.call(); }), c.raised);
        EXPECT_EQ(result, c.expected);
    }
}

} // namespace

#include "TestSupport/ScriptApiMain.h"
