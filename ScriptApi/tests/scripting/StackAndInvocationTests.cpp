// Stack texts built from frame records, and the by-name calls native code makes on behaviours.
#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineServices.h"

namespace FrameScripts
{
class Ball final : public System::Object
{
    MORLAT_CLASS(Ball, System::Object, "Assembly-CSharp.dll", "Game", "Ball")
    MORLAT_MEMBERS(Ball);
    Ball() = default;
    void Fly(int32_t, morlat::Ref<System::String>) {}
    void Bounce() { trace += "bounce "; }
    void Roll(int32_t metres) { trace += "roll" + std::to_string(metres) + " "; }
    int32_t Spin(morlat::Ref<System::String> how) { return how.IsNull() ? -1 : how->get_Length(); }
    static inline std::string trace;
};
} // namespace FrameScripts

MORLAT_DESCRIBE(FrameScripts::Ball, r)
{
    r.method("Fly", &Ball::Fly);
    r.method("Bounce", &Ball::Bounce);
    r.method("Roll", &Ball::Roll);
    r.method("Spin", &Ball::Spin);
}

namespace
{
using FrameScripts::Ball;
using VemroEngine::SetupCoroutine;
using VemroEngine::StackTraceUtility;
using Frame = StackTraceUtility::FrameRecord;

class StackTexts : public testing::Test
{
protected:
    void TearDown() override { StackTraceUtility::SetProjectFolder(System::String::Empty()); }
};

TEST_F(StackTexts, FramesShowTheirSourceRelativeToTheProjectExceptTheLogsOwn)
{
    StackTraceUtility::SetProjectFolder(System::String::FromUtf8("C:\\work\\park/"));
    const morlat::Method* fly = morlat::FindMethod(Ball::StaticClass(), "Fly", 2);
    const morlat::Method* log = morlat::FindMethod(VemroEngine::Debug::StaticClass(), "Log", 1);
    ASSERT_NE(fly, nullptr);
    ASSERT_NE(log, nullptr);
    struct Case
    {
        const char* rule;
        Frame frame;
        const char* text;
    };
    const Case cases[] = {
        {"inside the project, with a Windows path",
         {fly, "C:\\work\\park\\Assets\\Ball.cs", 12},
         "Game.Ball:Fly(Int32, String) (at Assets/Ball.cs:12)\n"},
        {"outside the project",
         {fly, "/usr/src/Ball.cs", 3},
         "Game.Ball:Fly(Int32, String) (at /usr/src/Ball.cs:3)\n"},
        {"no source known", {fly, nullptr, 0}, "Game.Ball:Fly(Int32, String)\n"},
        {"the log's own frame", {log, "C:/work/park/Debug.cs", 40}, "VemroEngine.Debug:Log(Object)\n"},
        {"no method", {nullptr, "C:/work/park/x.cs", 1}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StackTraceUtility::FormatFrames(&c.frame, 1)->ToUtf8(), c.text) << c.rule;
    const Frame both[] = {cases[0].frame, cases[3].frame};
    EXPECT_EQ(StackTraceUtility::FormatFrames(both, 2)->ToUtf8(), std::string(cases[0].text) + cases[3].text);
}

TEST(BehaviourCalls, AMemberIsCalledWithNoArgumentsOrTheOneGiven)
{
    auto ball = morlat::New<Ball>();
    Ball::trace.clear();
    EXPECT_TRUE(SetupCoroutine::InvokeMember(ball, System::String::FromUtf8("Bounce"), nullptr).IsNull());
    SetupCoroutine::InvokeMember(ball, System::String::FromUtf8("Roll"), morlat::BoxValue(int32_t(30)));
    EXPECT_EQ(Ball::trace, "bounce roll30 ");
    morlat::Ref<System::Object> spun = SetupCoroutine::InvokeMember(ball, System::String::FromUtf8("Spin"),
                                                                    System::String::FromUtf8("curve"));
    EXPECT_EQ(morlat::Unbox<int32_t>(spun), 5);

    std::string raised;
    try
    {
        SetupCoroutine::InvokeMember(ball, System::String::FromUtf8("Roll"), nullptr);
    }
    catch (const morlat::ThrownBase& thrown)
    {
        raised = morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get()));
    }
    EXPECT_EQ(raised, "MissingMethodException") << "no argument finds no one-parameter method";
}

} // namespace
