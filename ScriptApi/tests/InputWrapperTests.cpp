#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/UI/Keyboard.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/platform/PlatformInternalCalls.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TouchFeed.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/TouchScreenKeyboard.h"
#include "TestSupport/LogCapture.h"

namespace
{
// "Class: message" of the managed exception the call raised, "" when it returned.
std::string WrapperRaised(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        System::Exception* exception = thrown.Exception().Get();
        return std::string(morlat_class_get_name(morlat_object_get_class(exception))) + ": " +
               exception->get_Message()->ToUtf8();
    }
    return "";
}

class ScriptApiInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAllInternalCalls();
        RegisterPlatformInternalCalls();
        m_Input = VEMRO_NEW(InputManager, kMemInput)(kMemInput);
        SetManagerInTable(ManagerContext::kInputManager, m_Input);
    }
    void TearDown() override
    {
        SetManagerInTable(ManagerContext::kInputManager, nullptr);
        DestroyUnregisteredObject(m_Input);
        SetFrameTouches(nullptr, 0);
    }
    InputManager* m_Input = nullptr;
};

TEST_F(ScriptApiInput, KeyCodesAndTouchIndicesOutsideTheirRangesRaiseInTheScript)
{
    using VemroEngine::Input;
    using VemroEngine::KeyCode;
    m_Input->SetKeyState(569, true);
    Touch touch{};
    touch.fingerId = 4;
    SetFrameTouches(&touch, 1);
    struct Case
    {
        const char* what;
        std::function<bool()> call;
        const char* raised;
        bool answer; // when nothing is raised
    };
    const Case cases[] = {
        {"key 0", [] { return Input::GetKey(KeyCode(0)); }, "", false},
        {"key 569", [] { return Input::GetKey(KeyCode(569)); }, "", true},
        {"key 570", [] { return Input::GetKeyDown(KeyCode(570)); },
         "ArgumentException: Invalid KeyCode enum.", false},
        {"key -1", [] { return Input::GetKeyUp(KeyCode(-1)); }, "ArgumentException: Invalid KeyCode enum.",
         false},
        {"touch 0", [] { return Input::GetTouch(0).m_FingerId == 4; }, "", true},
        {"touch at the count", [] { return Input::GetTouch(Input::get_touchCount()).m_FingerId == 4; },
         "ArgumentException: Index out of bounds.", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool answer = false;
        EXPECT_EQ(WrapperRaised([&] { answer = c.call(); }), c.raised);
        EXPECT_EQ(answer, c.answer);
    }
}

TEST(ScriptApiTime, AScaleOutOfRangeIsLoggedAndTheOldScaleKept)
{
    RegisterAllInternalCalls();
    TimeManager time(kMemManager);
    time.Reset();
    SetManagerInTable(ManagerContext::kTimeManager, &time);
    LogCapture log;
    VemroEngine::Time::set_timeScale(2.f);
    VemroEngine::Time::set_timeScale(100.5f);
    EXPECT_EQ(VemroEngine::Time::get_timeScale(), 2.f);
    EXPECT_NE(log.Take().find("Time.timeScale is out of range. Needs to be between 0 and 100."),
              std::string::npos);
    SetManagerInTable(ManagerContext::kTimeManager, nullptr);
}

// Within one frame the clocks stand still; only the real time since start-up moves on.
TEST(ScriptApiTime, TwoReadsInOneFrameAgreeOnEveryFrameClock)
{
    RegisterAllInternalCalls();
    TimeManager time(kMemManager);
    time.Reset();
    time.ResetTime(true);
    time.Update();
    time.Update();
    SetManagerInTable(ManagerContext::kTimeManager, &time);
    using VemroEngine::Time;
    float (*const clocks[])() = {&Time::get_time,           &Time::get_timeSinceLevelLoad,
                                 &Time::get_deltaTime,      &Time::get_fixedTime,
                                 &Time::get_unscaledTime,   &Time::get_unscaledDeltaTime,
                                 &Time::get_fixedDeltaTime, &Time::get_timeScale};
    for (size_t i = 0; i < std::size(clocks); ++i)
    {
        const float first = clocks[i]();
        EXPECT_EQ(clocks[i](), first) << "clock " << i;
    }
    const int32_t frame = Time::get_frameCount();
    EXPECT_EQ(Time::get_frameCount(), frame);
    EXPECT_GT(frame, 0);
    SetManagerInTable(ManagerContext::kTimeManager, nullptr);
}

TEST(ScriptApiKeyboard, ADestroyedKeyboardHasNoTextAndIsNotActive)
{
    RegisterPlatformInternalCalls();
    using VemroEngine::TouchScreenKeyboard;
    morlat::Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open(
        System::String::FromUtf8("hello"), VemroEngine::TouchScreenKeyboardType::Default, true, false, false,
        false, nullptr);
    EXPECT_NE(keyboard->m_Ptr, nullptr);
    EXPECT_EQ(keyboard->get_text()->ToUtf8(), "hello");
    keyboard->Destroy();
    EXPECT_EQ(keyboard->m_Ptr, nullptr);
    EXPECT_EQ(keyboard->get_text()->ToUtf8(), "");
    EXPECT_FALSE(keyboard->get_active());
    // The system keyboard the script opened goes with the test.
    HideKeyboard();
    KeyboardDelegate::Destroy();
    SetKeyboardShowPending(false);
}
} // namespace
