#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/Ref.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingGCHandle.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/tests/MessageChannelTestSupport.h"
#include "Runtime/platform/tests/entrypoints/EntryPointTestSupport.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/PlayerLoop.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScriptBaseStandIns.h"

namespace EntryPointTests
{
// What the scripts' receivers saw, in call order.
std::vector<std::string> gCalls;

class Listener : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Listener, VemroEngine::MonoBehaviour, "EntryPointTests", "EntryPointTests", "Listener")
    MORLAT_MEMBERS(Listener);
    Listener() = default;

    void OnApplicationPause(bool paused)
    {
        gCalls.push_back(std::string("pause:") + (paused ? "true" : "false"));
    }
    void OnApplicationFocus(bool focused)
    {
        gCalls.push_back(std::string("focus:") + (focused ? "true" : "false"));
    }
    void OnApplicationQuit() { gCalls.push_back("quit"); }
};
} // namespace EntryPointTests

MORLAT_DESCRIBE(EntryPointTests::Listener, r)
{
    r.method("OnApplicationPause", &Listener::OnApplicationPause);
    r.method("OnApplicationFocus", &Listener::OnApplicationFocus);
    r.method("OnApplicationQuit", &Listener::OnApplicationQuit);
}

namespace
{
using EntryPointTests::gCalls;
using EntryPointTests::Listener;
typedef std::vector<std::string> Calls;

std::vector<bool> gPauseChanges;
void RecordPauseChange(bool paused)
{
    gPauseChanges.push_back(paused);
}

class EntryPoints : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gCalls.clear();
        gPauseChanges.clear();
        SetPlayerPauseState(kPlayerRunning);
        for (PlayerLoopStepFunction& slot : PlayerLoopCallbacks)
            slot = nullptr;
        InitializePlayerLoopSteps();
        GetGlobalCallbacks().playerPauseChanged.Register(&RecordPauseChange);
        m_BuildSettings = static_cast<GameManager*>(
            Object::Produce(BuildSettings::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        SetManagerInTable(ManagerContext::kBuildSettings, m_BuildSettings);

        Transform* root = m_Trees.Root("Player");
        auto* behaviour = static_cast<MonoBehaviour*>(
            AddComponentByType(root->GetGameObject(), MonoBehaviour::GetTypeStatic()));
        ASSERT_NE(behaviour, nullptr);
        behaviour->SetClass(Listener::StaticClass());
        ASSERT_TRUE(behaviour->IsBound());
        ActivateTree(*root);
    }
    void TearDown() override
    {
        GetGlobalCallbacks().playerPauseChanged.Unregister(&RecordPauseChange);
        SetManagerInTable(ManagerContext::kBuildSettings, nullptr);
        DeleteObjectInternal(m_BuildSettings);
        for (PlayerLoopStepFunction& slot : PlayerLoopCallbacks)
            slot = nullptr;
        SetPlayerPauseState(kPlayerRunning);
    }
    // One pass of the loop, as the shell's repaint runs it.
    static void Pass()
    {
        LogCapture quiet;
        PlayerLoop();
    }
    Calls TakeCalls()
    {
        Calls calls;
        calls.swap(gCalls);
        return calls;
    }

    ObjectTrees m_Trees;
    GameManager* m_BuildSettings = nullptr;
};

TEST_F(EntryPoints, PauseAndResumeReachScriptsAtOnceWhenNothingWasQueued)
{
    VemroPause(1);
    EXPECT_EQ(TakeCalls(), (Calls{"pause:true"}));
    EXPECT_TRUE(VemroIsPaused());
    VemroPause(0);
    EXPECT_EQ(TakeCalls(), (Calls{"pause:false"}));
    EXPECT_FALSE(VemroIsPaused());
    EXPECT_EQ(gPauseChanges, (std::vector<bool>{true, false}));
}

// Resign active: the queued pause arrives in the repaint's pass and the pause itself sends nothing
// more; becoming active again: the resume arrives with the next pass after the pause is lifted.
TEST_F(EntryPoints, QueuedApplicationEventsArriveInTheNextPassOnce)
{
    VemroQueuePauseEvent();
    EXPECT_EQ(TakeCalls(), Calls{});
    Pass();
    EXPECT_EQ(TakeCalls(), (Calls{"pause:true"}));
    VemroPause(1);
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_TRUE(VemroIsPaused());

    VemroQueueResumeEvent();
    VemroPause(0);
    EXPECT_EQ(TakeCalls(), Calls{});
    Pass();
    EXPECT_EQ(TakeCalls(), (Calls{"pause:false"}));
    Pass();
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(gPauseChanges, (std::vector<bool>{true, false}));
}

TEST_F(EntryPoints, QueueingInTheWrongStateQueuesNothing)
{
    VemroQueueResumeEvent(); // running: there is nothing to resume
    Pass();
    EXPECT_EQ(TakeCalls(), Calls{});

    VemroPause(1);
    TakeCalls();
    VemroQueuePauseEvent(); // already paused
    EXPECT_FALSE(IsPausePending());
    // A request for the VR device's pause while fully paused changes nothing.
    SetPlayerPause(kPlayerPausedByVRDevice, true);
    EXPECT_EQ(GetPlayerPauseState(), int32_t(kPlayerPaused));
    EXPECT_EQ(gPauseChanges, (std::vector<bool>{true}));
}

TEST_F(EntryPoints, FocusReachesScriptsOnlyOnceTheBuildSettingsAreLoaded)
{
    VemroSetFocus(false);
    VemroSetFocus(true);
    EXPECT_EQ(TakeCalls(), (Calls{"focus:false", "focus:true"}));

    SetManagerInTable(ManagerContext::kBuildSettings, nullptr);
    VemroSetFocus(false);
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(EntryPoints, RenderingApisFollowTheBuildSettingsListInOrder)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> listed;
        int capacity;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"Metal, then OpenGL ES 3", {16, 11}, 3, {4, 3}},
        {"all three in their order", {8, 16, 11}, 3, {2, 4, 3}},
        {"unknown codes are skipped", {21, 11, 4, 8}, 3, {3, 2}},
        {"no more than the capacity", {16, 11, 8}, 2, {4, 3}},
        {"an empty list", {}, 3, {2}},
        {"nothing usable", {17, 0}, 3, {2}},
    };
    auto& settings = static_cast<BuildSettings&>(*m_BuildSettings);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        settings.GetGraphicsAPIsForEdit().assign(c.listed.begin(), c.listed.end());
        std::vector<int> apis(4, -1);
        const int count = VemroSelectRenderingAPIs(c.capacity, apis.data());
        apis.resize(size_t(std::max(count, 0)));
        EXPECT_EQ(apis, c.expected);
    }
    settings.GetGraphicsAPIsForEdit().clear();
    SetManagerInTable(ManagerContext::kBuildSettings, nullptr);
    std::vector<int> apis(3, -1);
    EXPECT_EQ(VemroSelectRenderingAPIs(3, apis.data()), 1) << "before the build settings are loaded";
    EXPECT_EQ(apis[0], 2);
    EXPECT_EQ(VemroSelectRenderingAPIs(0, apis.data()), 0);
}

TEST_F(EntryPoints, PauseFunctionsWarnWhenCalledOffTheMainThread)
{
    const std::string warning = "Warning: Calling VemroPause functions should be done on the main thread!";
    testing::internal::CaptureStdout();
    VemroCheckMainThread();
    std::thread([] { VemroCheckMainThread(); }).join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), warning);
}

// The shell's controller and key input lands in the input manager; without one it is dropped.
TEST(ThinEntryPoints, JoystickAndKeyInputReachTheInputManager)
{
    VemroSetJoystickAxis(0, 1, 0.5f); // no input manager yet: nothing happens
    VemroSetJoystickButton(27, true);

    InputManager* input = static_cast<InputManager*>(
        Object::Produce(InputManager::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    input->Reset();
    SetManagerInTable(ManagerContext::kInputManager, input);

    const int escape = VemroLookupInputName("escape");
    EXPECT_NE(escape, 0);
    EXPECT_EQ(VemroLookupInputName("no such key"), 0);
    EXPECT_EQ(VemroLookupInputName(nullptr), 0);

    VemroSetJoystickButton(escape, true);
    EXPECT_TRUE(input->GetKeyDown(escape));
    VemroSetJoystickAxis(0, 1, 0.5f);
    EXPECT_FLOAT_EQ(input->GetJoystickPosition(0, 1), 0.5f);

    SetManagerInTable(ManagerContext::kInputManager, nullptr);
    DeleteObjectInternal(input);
}

// The shell's log hook sees every console line; its answer decides whether the log still writes the
// line itself. The second argument is accepted and changes nothing.
std::string gHookedText;
bool gHookAlsoToStream = false;
bool RecordingHook(int, const char* format, va_list args)
{
    char buffer[256];
    vsnprintf(buffer, sizeof(buffer), format, args);
    gHookedText += buffer;
    return gHookAlsoToStream;
}

TEST(ThinEntryPoints, LogHookSeesConsoleTextAndDecidesOnTheLogsOwnOutput)
{
    int ignored = 0;
    for (const bool alsoToStream : {true, false})
    {
        SCOPED_TRACE(alsoToStream ? "hook lets the log write" : "hook keeps the text");
        gHookedText.clear();
        gHookAlsoToStream = alsoToStream;
        VemroSetLogHook(&RecordingHook, &ignored);
        testing::internal::CaptureStdout();
        PrintfConsole("hooked %d\n", 7);
        const std::string written = testing::internal::GetCapturedStdout();
        VemroSetLogHook(nullptr);
        EXPECT_EQ(gHookedText, "hooked 7\n");
        EXPECT_EQ(written, alsoToStream ? "hooked 7\n" : "");
    }
    testing::internal::CaptureStdout();
    PrintfConsole("unhooked\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unhooked\n");
    EXPECT_EQ(gHookedText, "hooked 7\n");
}

} // namespace
