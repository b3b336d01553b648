#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "TestSupport/LogCapture.h"

namespace
{
double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

template <class F>
F Resolve(const char* property)
{
    const std::string name = std::string("VemroEngine.Time::") + property;
    const void* function = morlat::ResolveInternalCall(name.c_str());
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

float ReadFloat(const char* property)
{
    return Resolve<float (*)()>(property)();
}

class TimeInternalCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAllInternalCalls();
        SetCurrentThreadAsMainThread();
        gNow = 40.0;
        SetTimeSinceStartupClock(&FakeClock);
        m_Time = std::make_unique<TimeManager>(kMemManager);
        m_Time->Reset();
        m_Time->ResetTime(true);
    }
    void TearDown() override
    {
        SetManagerInTable(ManagerContext::kTimeManager, nullptr);
        SetTimeSinceStartupClock(nullptr);
    }
    void Frame(double seconds, bool stayInFixedStep = false)
    {
        gNow += seconds;
        m_Time->Update();
        while (m_Time->StepFixedTime())
        {
            if (stayInFixedStep)
                return;
        }
    }

    std::unique_ptr<TimeManager> m_Time;
};

TEST_F(TimeInternalCallTest, ReadersAnswerZeroBeforeTheManagerIsLoaded)
{
    SetManagerInTable(ManagerContext::kTimeManager, nullptr);
    for (const char* property : {"get_time", "get_deltaTime", "get_fixedDeltaTime", "get_timeScale",
                                 "get_realtimeSinceStartup", "get_unscaledTime"})
        EXPECT_EQ(ReadFloat(property), 0.0f) << property;
    EXPECT_EQ(Resolve<int (*)()>("get_frameCount")(), 0);
    Resolve<void (*)(float)>("set_timeScale")(2.0f);
}

TEST_F(TimeInternalCallTest, ReadersFollowTheActiveClock)
{
    SetManagerInTable(ManagerContext::kTimeManager, m_Time.get());
    Frame(0.1);
    Frame(0.1);
    Frame(0.05);
    m_Time->ResetTimeSinceLevelLoad();
    Frame(0.5);  // the load: no advance
    Frame(0.03); // one nominal frame: 0.02
    Frame(0.05);

    EXPECT_FLOAT_EQ(ReadFloat("get_time"), float(m_Time->GetCurTime()));
    EXPECT_FLOAT_EQ(ReadFloat("get_timeSinceLevelLoad"), 0.07f);
    EXPECT_FLOAT_EQ(ReadFloat("get_deltaTime"), 0.05f);
    EXPECT_FLOAT_EQ(ReadFloat("get_unscaledDeltaTime"), 0.05f);
    EXPECT_FLOAT_EQ(ReadFloat("get_unscaledTime"), 0.83f);
    EXPECT_FLOAT_EQ(ReadFloat("get_realtimeSinceStartup"), 0.83f);
    EXPECT_FLOAT_EQ(ReadFloat("get_fixedDeltaTime"), 0.02f);
    EXPECT_EQ(Resolve<int (*)()>("get_frameCount")(), 6);

    // Inside a fixed step the time readers see the fixed clock.
    Frame(0.05, true);
    EXPECT_FLOAT_EQ(ReadFloat("get_time"), float(m_Time->GetFixedTime()));
    EXPECT_FLOAT_EQ(ReadFloat("get_fixedTime"), float(m_Time->GetFixedTime()));
    EXPECT_FLOAT_EQ(ReadFloat("get_deltaTime"), 0.02f);
}

TEST_F(TimeInternalCallTest, SettingTheScaleGoesThroughTheRangeCheck)
{
    SetManagerInTable(ManagerContext::kTimeManager, m_Time.get());
    LogCapture log;
    const auto setScale = Resolve<void (*)(float)>("set_timeScale");
    struct Case
    {
        float scale;
        bool accepted;
    };
    // Both ends are inclusive; a refusal logs and keeps the scale that was set before.
    const Case cases[] = {{0.25f, true}, {101.0f, false}, {100.0f, true}, {100.5f, false},
                          {0.0f, true},  {-0.1f, false},  {1.0f, true}};
    float expected = ReadFloat("get_timeScale");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        setScale(c.scale);
        if (c.accepted)
            expected = c.scale;
        EXPECT_EQ(ReadFloat("get_timeScale"), expected);
        EXPECT_EQ(log.Take().find("Time.timeScale is out of range. Needs to be between 0 and 100.") !=
                      std::string::npos,
                  !c.accepted);
    }
}
} // namespace
