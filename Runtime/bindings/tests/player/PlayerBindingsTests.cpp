#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/String.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerLoopFrameEntry.h"

namespace
{
template <class F>
F Call(const char* name)
{
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

// Runs `action` and answers the message of the ArgumentException it raises ("" when none).
template <class Action>
std::string ArgumentMessage(Action action)
{
    try
    {
        action();
    }
    catch (const morlat::Thrown<System::ArgumentException>& thrown)
    {
        return thrown.Get()->get_Message()->ToUtf8();
    }
    return "";
}

class PlayerInternalCalls : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAllInternalCalls();
        m_Input = VEMRO_NEW(InputManager, kMemInput)(kMemInput);
        SetManagerInTable(ManagerContext::kInputManager, m_Input);
    }
    void TearDown() override
    {
        SetManagerInTable(ManagerContext::kInputManager, nullptr);
        DestroyUnregisteredObject(m_Input);
    }
    InputManager* m_Input = nullptr;
};

TEST_F(PlayerInternalCalls, KeyCodesOutsideTheEnumRaiseAndZeroIsNeverHeld)
{
    typedef bool (*KeyCall)(int);
    const char* const names[] = {"VemroEngine.Input::GetKeyInt", "VemroEngine.Input::GetKeyDownInt",
                                 "VemroEngine.Input::GetKeyUpInt"};
    m_Input->SetKeyState(0, true); // even if something sets it
    m_Input->SetKeyState(569, true);
    m_Input->SetKeyState(569, false);
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        KeyCall call = Call<KeyCall>(name);
        EXPECT_FALSE(call(0));
        EXPECT_TRUE(call(569));
        EXPECT_EQ(ArgumentMessage([&] { call(570); }), "Invalid KeyCode enum.");
        EXPECT_EQ(ArgumentMessage([&] { call(-1); }), "Invalid KeyCode enum.");
    }
}

TEST_F(PlayerInternalCalls, MouseButtonsAreZeroToSix)
{
    typedef bool (*ButtonCall)(int);
    m_Input->SetKeyState(kMouseButtonKeyBase + 6, true);
    ButtonCall held = Call<ButtonCall>("VemroEngine.Input::GetMouseButton");
    EXPECT_TRUE(held(6));
    EXPECT_FALSE(held(0));
    EXPECT_TRUE(Call<ButtonCall>("VemroEngine.Input::GetMouseButtonDown")(6));
    EXPECT_FALSE(Call<ButtonCall>("VemroEngine.Input::GetMouseButtonUp")(6));
    EXPECT_EQ(ArgumentMessage([&] { held(7); }), "Invalid mouse button index.");
    EXPECT_EQ(ArgumentMessage([&] { held(-1); }), "Invalid mouse button index.");
}

TEST_F(PlayerInternalCalls, AxesAreReadByManagedName)
{
    typedef float (*AxisCall)(System::String*);
    m_Input->GetAxes()[0].value = 0.25f;
    auto name = System::String::FromUtf8("Horizontal");
    EXPECT_EQ(Call<AxisCall>("VemroEngine.Input::GetAxis")(name.Get()), 0.25f);
    EXPECT_EQ(Call<AxisCall>("VemroEngine.Input::GetAxis")(System::String::FromUtf8("Nope").Get()), 0.f);
    EXPECT_EQ(Call<AxisCall>("VemroEngine.Input::GetAxis")(nullptr), 0.f);
}

TEST_F(PlayerInternalCalls, QuitSetsBothFlagsAndCancelClearsThem)
{
    typedef void (*Plain)();
    Call<Plain>("VemroEngine.Application::Quit")();
    EXPECT_TRUE(m_Input->GetShouldQuit());
    EXPECT_TRUE(m_Input->GetShouldQuitOnPlatform());
    Call<Plain>("VemroEngine.Application::CancelQuit")();
    EXPECT_FALSE(m_Input->GetShouldQuit());
    EXPECT_FALSE(m_Input->GetShouldQuitOnPlatform());
}

int32_t gDisplayTimerRate = -100;
void RecordDisplayTimerRate(int32_t framesPerSecond)
{
    gDisplayTimerRate = framesPerSecond;
}

TEST_F(PlayerInternalCalls, TheTargetFrameRateIsStoredAndRetimesTheDisplayTimer)
{
    const int32_t before = GetTargetFrameRate();
    SetDisplayTimerRetimeFunction(&RecordDisplayTimerRate);
    typedef void (*RateCall)(int32_t);
    const RateCall setRate = Call<RateCall>("VemroEngine.Application::set_targetFrameRate");
    struct Case
    {
        int32_t target;
        int32_t displayTimer;
    };
    // The display cannot go above 60; no target means the default 30.
    const Case cases[] = {{120, 60}, {60, 60}, {24, 24}, {0, 30}, {-1, 30}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        setRate(c.target);
        EXPECT_EQ(GetTargetFrameRate(), c.target) << "the script's value is kept as given";
        EXPECT_EQ(gDisplayTimerRate, c.displayTimer);
    }
    SetDisplayTimerRetimeFunction(nullptr);
    SetTargetFrameRateValue(before);
}

TEST_F(PlayerInternalCalls, TextFieldsComeBackAsManagedStrings)
{
    typedef System::String* (*TextCall)();
    m_Input->GetInputString() = "h\xC3\xA9";
    System::String* text = Call<TextCall>("VemroEngine.Input::get_inputString")();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->View(), std::u16string_view(u"h\u00e9"));
    EXPECT_TRUE(Call<bool (*)()>("VemroEngine.Input::get_touchSupported")());
    EXPECT_EQ(Call<int32_t (*)()>("VemroEngine.Input::mainGyroIndex_Internal")(), 0);
}
} // namespace
