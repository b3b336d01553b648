#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/Ref.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingGCHandle.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/tests/MessageChannelTestSupport.h"
#include "Runtime/platform/tests/startup/StartupTestSupport.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/PlayerLoop.h"
#include "TestSupport/ScriptBaseStandIns.h"

namespace QuitTests
{
// A script that asks to quit from its Update and notes when it hears of the quit.
class QuittingScript : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(QuittingScript, VemroEngine::MonoBehaviour, "QuitTests", "QuitTests", "QuittingScript")
    MORLAT_MEMBERS(QuittingScript);
    QuittingScript() = default;

    void OnApplicationQuit()
    {
        Note("script: OnApplicationQuit");
        if (cancelQuit)
            GetInputManagerPtr()->CancelQuit();
    }

    static bool cancelQuit;
};
bool QuittingScript::cancelQuit = false;
} // namespace QuitTests

MORLAT_DESCRIBE(QuitTests::QuittingScript, r)
{
    r.method("OnApplicationQuit", &QuitTests::QuittingScript::OnApplicationQuit);
}

namespace
{
using QuitTests::QuittingScript;
typedef std::vector<std::string> Lines;

void RegisterClassesWithScripts()
{
    RegisterStartupStandIns();
    // Defined before the engine looks its script bases up by name.
    QuittingScript::StaticClass();
}

void BootWithScripts(const std::string& app)
{
    RuntimePreInitialize();
    SetRegisterModuleClasses(&RegisterClassesWithScripts);
    VemroInitNoGraphics(app.c_str());
    VemroInitGraphics(false);
    VemroLoadFirstScene();
}

// A game object whose script behaviour answers OnApplicationQuit; the behaviour holds its script.
void AddQuittingScript()
{
    Transform* root = MakeObject("Player");
    auto* behaviour = static_cast<MonoBehaviour*>(
        AddComponentByType(root->GetGameObject(), MonoBehaviour::GetTypeStatic()));
    behaviour->SetClass(QuittingScript::StaticClass());
    ActivateTree(*root);
}

class PlayerQuit : public ::testing::Test
{
protected:
    void SetUp() override { m_App = MakeApplicationFolder(DataFolderContents()); }
    void TearDown() override { RemoveApplicationFolder(m_App); }
    std::string m_App;
};

// The quit asked for in the middle of the frame lets the rest of the frame run; the shut-down and
// the shell's quit path follow the frame.
TEST_F(PlayerQuit, AQuitRequestedDuringAFrameShutsThePlayerDownAfterThatFrame)
{
    const std::string app = m_App;
    const ChildResult result = RunInChild(
        [&app]
        {
            BootWithScripts(app);
            AddQuittingScript();
            GetGlobalCallbacks().playerQuit.Register([] { Note("player quit"); });
            SetPlayerQuitPaths([] { Note("quit path"); }, [] { Note("stop path"); });
            PlayerLoopCallbacks[56] = []
            {
                Note("update asks to quit");
                GetInputManagerPtr()->RequestQuit();
            };
            PlayerLoopCallbacks[102] = [] { Note("end of frame step"); };
            VemroRunFrame();
            Note("after frame");
        });
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(NotedLines(result.output),
              (Lines{"update asks to quit", "end of frame step", "script: OnApplicationQuit", "player quit",
                     "quit path", "after frame"}))
        << result.output;
}

// Without a quit path of the shell's own, the process ends with status 0 after the shut-down.
TEST_F(PlayerQuit, TheDefaultQuitPathEndsTheProcessWithStatusZero)
{
    const std::string app = m_App;
    const ChildResult result = RunInChild(
        [&app]
        {
            BootWithScripts(app);
            GetGlobalCallbacks().playerQuit.Register([] { Note("player quit"); });
            PlayerLoopCallbacks[56] = [] { GetInputManagerPtr()->RequestQuit(); };
            VemroRunFrame();
            Note("after frame");
            std::fflush(stdout);
            _exit(3);
        });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(NotedLines(result.output), (Lines{"player quit"})) << result.output;
}
// A script that cancels the quit while hearing of it keeps the player running, unless the shell
// insists (sendQuit true).
TEST_F(PlayerQuit, AQuitCancelledByAScriptIsRefusedOnlyWhenNotInsisted)
{
    const std::string app = m_App;
    const ChildResult result = RunInChild(
        [&app]
        {
            BootWithScripts(app);
            AddQuittingScript();
            QuittingScript::cancelQuit = true;
            GetGlobalCallbacks().playerQuit.Register([] { Note("player quit"); });
            Note(PlayerShutdown(false) ? "shut down" : "refused");
            Note(GetPlayerPauseState() == kPlayerRunning ? "running" : "paused");
            Note(PlayerShutdown(true) ? "shut down" : "refused");
        });
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(NotedLines(result.output), (Lines{"script: OnApplicationQuit", "refused", "running",
                                                "script: OnApplicationQuit", "player quit", "shut down"}))
        << result.output;
}
} // namespace
