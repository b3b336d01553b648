#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Mono/ScriptingClassLookup.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/player/GUIEventManager.h"
#include "ScriptApi/GUIUtility.h"
#include "TestSupport/ScriptedWorld.h"

namespace GUIScripts
{
// What the behaviour's GUI method does this time.
std::function<void()> gOnGUI;
int gGUICalls = 0;

class Scoreboard final : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Scoreboard, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "Hud", "Scoreboard")
    MORLAT_MEMBERS(Scoreboard);
    Scoreboard() = default;
    void OnGUI()
    {
        ++gGUICalls;
        if (gOnGUI)
            gOnGUI();
    }
};
} // namespace GUIScripts

MORLAT_DESCRIBE(GUIScripts::Scoreboard, r)
{
    r.method("OnGUI", &GUIScripts::Scoreboard::OnGUI);
}

void ScriptedWorld::TouchScriptClasses()
{
    GUIScripts::Scoreboard::StaticClass();
}

namespace
{
using GUIScripts::gGUICalls;
using GUIScripts::gOnGUI;

constexpr int32_t kRepaint = 7;

void UseEvent()
{
    GetGUIState(0).m_CurrentEvent->type = InputEvent::kUsed;
}

[[noreturn]] void ExitGUI()
{
    morlat::RaiseNew<VemroEngine::ExitGUIException>();
}

morlat::Ref<System::Exception> Wrapped(morlat::Ref<System::Exception> inner)
{
    return morlat::New<System::Reflection::TargetInvocationException>(MORLAT_LITERAL(u"wrapped"), inner);
}

class BehaviourGUI : public ScriptedWorld::ScriptedWorldTest
{
protected:
    void SetUp() override
    {
        ScriptedWorldTest::SetUp();
        gOnGUI = nullptr;
        gGUICalls = 0;
        MorlatClass* klass = GUIScripts::Scoreboard::StaticClass();
        m_Behaviour = &Attach(Make("hud"), klass);
        m_OnGUI.method = FindMethodInClassHierarchy(klass, "OnGUI", 0, 0);
        ASSERT_FALSE(m_OnGUI.IsNull());
    }
    void TearDown() override
    {
        gOnGUI = nullptr;
        ScriptedWorldTest::TearDown();
    }

    bool Run(int32_t type, int32_t display = 0, int32_t skinMode = 0)
    {
        InputEvent event(display);
        event.type = type;
        return DoBehaviourGUI(display, event, true, skinMode, m_OnGUI, m_Behaviour->GetInstanceID());
    }

    ::MonoBehaviour* m_Behaviour = nullptr;
    ScriptingMethodPtr m_OnGUI;
};

TEST_F(BehaviourGUI, AnswersWhetherTheGUIMethodUsedTheEventAndOpensThePassForTheBehaviour)
{
    EXPECT_FALSE(Run(kRepaint, 0, 2));
    EXPECT_EQ(gGUICalls, 1);
    EXPECT_EQ(VemroEngine::GUIUtility::s_SkinMode, 2);
    EXPECT_EQ(VemroEngine::GUIUtility::s_OriginalID, m_Behaviour->GetInstanceID());

    InputEvent* seen = nullptr;
    gOnGUI = [&]
    {
        seen = GetGUIState(3).m_CurrentEvent;
        GetGUIState(3).m_Color = ColorRGBAf(1.f, 0.f, 0.f, 1.f);
        GetGUIState(3).m_CurrentEvent->type = InputEvent::kUsed;
    };
    InputEvent event(3);
    event.type = InputEvent::kMouseDown;
    EXPECT_TRUE(DoBehaviourGUI(3, event, false, 0, m_OnGUI, m_Behaviour->GetInstanceID()));
    EXPECT_EQ(seen, &event) << "the GUI code works on the dispatched event of its own display";
    EXPECT_EQ(GetGUIState(3).m_CurrentEvent, nullptr) << "the event before the call is current again";

    // Each call starts from white.
    gOnGUI = [&] { EXPECT_EQ(GetGUIState(3).m_Color, ColorRGBAf(1.f, 1.f, 1.f, 1.f)); };
    EXPECT_FALSE(Run(kRepaint, 3));
    EXPECT_EQ(m_Log.Take(), "");
}

TEST_F(BehaviourGUI, AnExitFromTheGUIEndsThePassQuietlyAndOtherExceptionsAreLoggedAsUnused)
{
    struct Case
    {
        const char* name;
        std::function<void()> body;
        bool expectUsed;
        const char* expectLogged; // "" for nothing
    };
    const Case cases[] = {
        {"exit before using the event", [] { ExitGUI(); }, false, ""},
        {"exit after using the event", [] { UseEvent(), ExitGUI(); }, true, ""},
        {"exit inside two invocation wrappers",
         [] { morlat::Raise(Wrapped(Wrapped(morlat::New<VemroEngine::ExitGUIException>()))); }, false, ""},
        {"a wrapper with nothing inside",
         [] {
             morlat::Raise(
                 morlat::New<System::Reflection::TargetInvocationException>(MORLAT_LITERAL(u"empty")));
         },
         false, "empty"},
        {"a failure after using the event",
         [] {
             UseEvent(),
                 morlat::RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"scoreboard broke"));
         },
         false, "scoreboard broke"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gOnGUI = c.body;
        EXPECT_EQ(Run(InputEvent::kMouseDown), c.expectUsed);
        const std::string log = m_Log.Take();
        if (*c.expectLogged == '\0')
            EXPECT_EQ(log, "");
        else
            EXPECT_NE(log.find(c.expectLogged), std::string::npos) << log;
        EXPECT_EQ(GetGUIState(0).m_CurrentEvent, nullptr);
        EXPECT_EQ(GetGUIState(0).m_ClipState.GetCount(), 0) << "the clip stack is dropped";
    }
}

TEST_F(BehaviourGUI, AnUnbalancedClipStackIsReportedUnlessTheEventWasIgnoredOrUsed)
{
    const char* kPopping =
        "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";
    const char* kPushing =
        "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
    struct Case
    {
        int32_t type;
        int pushes; // negative: pops
        bool useEvent;
        const char* expect; // null for no report
    };
    const Case cases[] = {
        {kRepaint, 0, false, nullptr},
        {kRepaint, 1, false, kPushing},
        {kRepaint, -1, false, kPopping},
        {kRepaint, -3, false, kPopping},
        {InputEvent::kIgnore, 2, false, nullptr},
        {InputEvent::kMouseDown, 1, true, nullptr},
        {InputEvent::kUsed, -1, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", pushes " << c.pushes);
        gOnGUI = [&]
        {
            GUIClipState& clip = GetGUIState(0).m_ClipState;
            for (int i = 0; i < c.pushes; ++i)
                clip.Push();
            for (int i = 0; i > c.pushes; --i)
                clip.Pop();
            if (c.useEvent)
                UseEvent();
        };
        Run(c.type);
        const std::string log = m_Log.Take();
        if (c.expect == nullptr)
            EXPECT_EQ(log, "");
        else
            EXPECT_NE(log.find(c.expect), std::string::npos) << log;
    }
}

TEST_F(BehaviourGUI, NothingRunsWhileTheGUIIsSwitchedOffOrTheBehaviourIsGone)
{
    GetGUIGlobalSettings().disableGUI = true;
    EXPECT_FALSE(Run(InputEvent::kMouseDown));
    GetGUIGlobalSettings().disableGUI = false;
    EXPECT_EQ(gGUICalls, 0);

    const int32_t id = m_Behaviour->GetInstanceID();
    DestroyObjectHighLevel(m_Behaviour, false);
    InputEvent event;
    event.type = InputEvent::kMouseDown;
    EXPECT_FALSE(DoBehaviourGUI(0, event, true, 0, m_OnGUI, id));
    EXPECT_EQ(gGUICalls, 0);
}

TEST(NamedControls, ANameKeepsItsLatestControlAndAControlItsLatestName)
{
    GUIState state(5);
    EXPECT_EQ(state.GetNamedControls(), nullptr) << "made on first use";
    const GUIWindow window{42};
    struct Step
    {
        const char* name;
        int32_t control;
        const GUIWindow* window;
    };
    const Step steps[] = {
        {"pitch", 7, nullptr}, {"swing", 7, &window}, // same control: only the later name remains
        {"bunt", 9, nullptr},  {"bunt", 11, nullptr}, // same name: the later control
        {"steal", 3, nullptr},
    };
    for (const Step& s : steps)
        SetNameOfNextControl(state, core::string(s.name), s.control, s.window);

    std::string listed;
    for (const auto& [name, control] : *state.GetNamedControls())
        listed += std::string(name.c_str()) + "=" + std::to_string(control.first) + "/" +
                  std::to_string(control.second) + " ";
    EXPECT_EQ(listed, "bunt=11/-1 steal=3/-1 swing=7/42 ");
}

} // namespace
