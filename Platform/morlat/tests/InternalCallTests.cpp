#include <gtest/gtest.h>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"

using namespace morlat;

namespace
{

int32_t First(int32_t v)
{
    return v + 1;
}

int32_t Second(int32_t v)
{
    return v + 2;
}

const InternalCallEntry kTable[] = {
    InternalCall("IcallTests.Transform::INTERNAL_get_position", &First),
    InternalCall("IcallTests.Transform::get_childCount", &First),
};

TEST(InternalCall, FullNameFallsBackToTheNameCutBeforeTheParameterList)
{
    RegisterInternalCalls(kTable, std::size(kTable));
    const struct
    {
        const char* name;
        bool found;
    } cases[] = {
        {"IcallTests.Transform::INTERNAL_get_position(IcallTests.Vector3&)", true},
        {"IcallTests.Transform::INTERNAL_get_position", true},
        {"IcallTests.Transform::get_childCount()", true},
        {"IcallTests.Transform::INTERNAL_get_pos", false},
        {"IcallTests.Transform::INTERNAL_get_positionX(IcallTests.Vector3&)", false},
        {"IcallTests.Transform::Missing(System.Int32)", false},
        {"icalltests.transform::get_childCount", false},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(morlat_codegen_resolve_icall(tc.name) != nullptr, tc.found) << tc.name;
}

TEST(InternalCall, RegisteringANameAgainReplacesItsFunction)
{
    morlat_add_internal_call("IcallTests.Twice::Get", reinterpret_cast<const void*>(&First));
    morlat_add_internal_call("IcallTests.Twice::Get", reinterpret_cast<const void*>(&Second));
    EXPECT_EQ(morlat_codegen_resolve_icall("IcallTests.Twice::Get(System.Int32)"),
              reinterpret_cast<const void*>(&Second));
}

TEST(InternalCall, WrapperSlotResolvesOnceAndKeepsItsFunction)
{
    AddInternalCall("IcallTests.Slot::Call", reinterpret_cast<const void*>(&First),
                    &typeid(int32_t(*)(int32_t)));
    static InternalCallSlot<int32_t (*)(int32_t)> slot("IcallTests.Slot::Call(System.Int32)");
    EXPECT_EQ(slot.Get()(1), 2);
    // The slot does not look the name up again: a later registration does not reach it.
    AddInternalCall("IcallTests.Slot::Call", reinterpret_cast<const void*>(&Second),
                    &typeid(int32_t(*)(int32_t)));
    EXPECT_EQ(slot.Get()(1), 2);
}

TEST(InternalCall, MissingImplementationRaisesOnEveryCallWithTheFullName)
{
    static InternalCallSlot<void (*)()> slot(
        "IcallTests.Camera::INTERNAL_CALL_Gone(IcallTests.Camera,IcallTests.Camera/Eye)");
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            slot.Get();
            FAIL() << "resolved a missing call";
        }
        catch (const Thrown<System::MissingMethodException>& t)
        {
            EXPECT_EQ(t.Get()->get_Message()->ToUtf8(),
                      "IcallTests.Camera::INTERNAL_CALL_Gone(IcallTests.Camera,IcallTests.Camera/Eye)");
        }
    }
}

#ifndef NDEBUG
TEST(InternalCall, DebugBuildsRefuseAWrapperOfAnotherFunctionType)
{
    AddInternalCall("IcallTests.Typed::Call", reinterpret_cast<const void*>(&First),
                    &typeid(int32_t(*)(int32_t)));
    static InternalCallSlot<float (*)(float)> slot("IcallTests.Typed::Call(System.Single)");
    EXPECT_THROW(slot.Get(), Thrown<System::ExecutionEngineException>);
}
#endif

} // namespace
