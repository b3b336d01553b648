#include <gtest/gtest.h>
#include <vector>

#include "Classes/RenderPluginDelegate.h"
#include "Classes/Vemro/DeviceInfo.h"
#include "Classes/tests/shell/ShellFixture.h"
#include "Platform/ios/ClassRegistry.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/PlayerLoopFrameEntry.h"

namespace
{
int s_Passes = 0;
void CountPass()
{
    ++s_Passes;
}
// Any walked entry will do: nothing else is registered while the engine is not initialised.
constexpr size_t kCountingEntry = 0;

struct FrameLoop : ShellFixture
{
    void SetUp() override
    {
        ShellFixture::SetUp();
        s_Passes = 0;
        saved = PlayerLoopCallbacks[kCountingEntry];
        PlayerLoopCallbacks[kCountingEntry] = &CountPass;
    }
    void TearDown() override
    {
        PlayerLoopCallbacks[kCountingEntry] = saved;
        ShellFixture::TearDown();
    }
    // Runs the main loop until `passes` player-loop passes have run, or until `refreshes` screen
    // refreshes have gone by; returns the refresh it stopped at.
    static int64_t RunUntil(int passes, int64_t refreshes)
    {
        host::RunLoop& loop = host::RunLoop::Main();
        const int64_t limit = loop.CurrentRefresh() + refreshes;
        while (s_Passes < passes && loop.CurrentRefresh() < limit && loop.RunOnce())
        {
        }
        return loop.CurrentRefresh();
    }
    // Screen refreshes between the first pass and the (1 + passes)-th.
    static int64_t RefreshesPer(int passes)
    {
        const int64_t first = RunUntil(s_Passes + 1, 10000);
        const int64_t last = RunUntil(s_Passes + passes, 10000);
        return last - first;
    }

    PlayerLoopStepFunction saved = nullptr;
};

TEST(FrameIntervalRule, SixtyDividedByTheRateTruncatedAtLeastOne)
{
    struct Case
    {
        int32_t rate;
        int interval;
    };
    const Case cases[] = {{60, 1}, {45, 1}, {40, 1}, {31, 1}, {30, 2}, {29, 2},
                          {25, 2}, {20, 3}, {1, 60}, {0, 1},  {-5, 1}, {120, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(FrameIntervalForTargetFrameRate(c.rate), c.interval) << "rate " << c.rate;
}

TEST_F(FrameLoop, PlayerLoopPassesFollowTheFrameIntervalOfTheTargetFrameRate)
{
    struct Case
    {
        const char* name;
        int32_t targetAtCreation; // 0: unset
        bool gameSetsRateLater;
        int32_t laterRate;
        int interval;
    };
    const Case cases[] = {
        {"40", 40, false, 0, 1},
        {"29", 29, false, 0, 2},
        {"1", 1, false, 0, 60},
        {"unset at creation counts as 30", 0, false, 0, 2},
        {"0 set by the game afterwards", 0, true, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetShell();
        s_Passes = 0;
        SetTargetFrameRateValue(c.targetAtCreation);
        VemroAppController controller;
        controller.createDisplayLink();
        if (c.gameSetsRateLater)
            controller.callbackFramerateChange(c.laterRate);
        ASSERT_NE(controller.displayLink(), nullptr);
        EXPECT_EQ(controller.displayLink()->FrameInterval(), c.interval);
        EXPECT_EQ(RefreshesPer(10), 10 * c.interval);
        controller.destroyDisplayLink();
    }
}

TEST_F(FrameLoop, InputIsPumpedEachFrameOnlyAtIntervalOneWithMoreThanOneProcessor)
{
    VemroAppController controller;
    controller.createDisplayLink();
    controller.callbackFramerateChange(60);
    EXPECT_EQ(IsInputPumpedEachFrame(), GetCPUCount() > 1);
    controller.callbackFramerateChange(30);
    EXPECT_FALSE(IsInputPumpedEachFrame());
}

TEST_F(FrameLoop, PausedPlayerOrInactiveApplicationRunsNoPassWhileTheLinkKeepsFiring)
{
    VemroAppController controller;
    controller.createDisplayLink();
    RunUntil(2, 100);
    ASSERT_EQ(s_Passes, 2);

    SetPlayerPauseState(kPlayerPaused);
    const uint64_t firings = host::RunLoop::Main().DisplayLinkFirings();
    RunUntil(100, 20);
    EXPECT_EQ(s_Passes, 2);
    EXPECT_GT(host::RunLoop::Main().DisplayLinkFirings(), firings);

    // A VR device's pause still runs the loop.
    SetPlayerPauseState(kPlayerPausedByVRDevice);
    RunUntil(3, 20);
    EXPECT_EQ(s_Passes, 3);

    SetPlayerPauseState(kPlayerRunning);
    GetShellState().appInactive = true;
    RunUntil(100, 20);
    EXPECT_EQ(s_Passes, 3);

    GetShellState().appInactive = false;
    RunUntil(4, 20);
    EXPECT_EQ(s_Passes, 4);
}

TEST_F(FrameLoop, DestroyedDisplayLinkStopsTheFrames)
{
    VemroAppController controller;
    controller.createDisplayLink();
    RunUntil(1, 100);
    controller.destroyDisplayLink();
    EXPECT_EQ(controller.displayLink(), nullptr);
    RunUntil(100, 50);
    EXPECT_EQ(s_Passes, 1);
}

TEST_F(FrameLoop, ShowGameUIRunsAFrameWithThePresentSuppressedThenTheFirstPresentedOne)
{
    static std::vector<bool> s_SuppressedDuringPass;
    s_SuppressedDuringPass.clear();
    PlayerLoopCallbacks[kCountingEntry] = []()
    {
        ++s_Passes;
        s_SuppressedDuringPass.push_back(IsPresentSuppressed());
    };
    VemroAppController controller;
    controller.showGameUI();
    EXPECT_TRUE(GetShellState().gameUiShown);
    EXPECT_EQ(s_SuppressedDuringPass, (std::vector<bool>{true, false}));
    EXPECT_FALSE(IsPresentSuppressed());
}

struct RenderingApiSelection : ShellFixture
{
};

TEST_F(RenderingApiSelection, WithoutBuildSettingsOpenGLES2IsSelectedWithTheHostsContext)
{
    VemroAppController controller;
    controller.selectRenderingAPI();
    EXPECT_EQ(controller.renderingAPI(), apiOpenGLES2);
    EXPECT_EQ(GetSelectedRenderingApi(), apiOpenGLES2);
    EXPECT_NE(GetMainEaglContext(), nullptr) << "the API counts only when a context of it can be made";
    EXPECT_EQ(GetMetalSystemDevice(), nullptr);
    EXPECT_TRUE(assertions.failures.empty());
}

TEST_F(RenderingApiSelection, BuildSettingsListingMetalFirstFallBackToOpenGLES3WhileMetalIsAbsent)
{
    // Only the API list is read here: the manager needs no registered class.
    BuildSettings settings(kMemBaseObject);
    settings.GetGraphicsAPIsForEdit().push_back(16);
    settings.GetGraphicsAPIsForEdit().push_back(11);
    SetManagerInTable(ManagerContext::kBuildSettings, &settings);

    VemroAppController controller;
    controller.selectRenderingAPI();
    EXPECT_EQ(controller.renderingAPI(), apiOpenGLES3);
    EXPECT_NE(GetMainEaglContext(), nullptr);
    EXPECT_EQ(GetMetalSystemDevice(), nullptr);

    SetManagerInTable(ManagerContext::kBuildSettings, nullptr);
}

TEST_F(RenderingApiSelection, AskingBeforeSelectingOrSelectingTwiceFailsAnAssertion)
{
    VemroAppController controller;
    EXPECT_EQ(controller.renderingAPI(), apiNone);
    ASSERT_EQ(assertions.failures.size(), 1u);
    EXPECT_EQ(assertions.failures[0],
              "Classes/VemroAppController+Rendering: [VemroAppController renderingAPI] "
              "called before [VemroAppController selectRenderingApi]");

    controller.selectRenderingAPI();
    controller.selectRenderingAPI();
    ASSERT_EQ(assertions.failures.size(), 2u);
    EXPECT_EQ(assertions.failures[1],
              "Classes/VemroAppController+Rendering: [VemroAppController selectRenderingApi] called twice");
    // After the failure it selects again.
    EXPECT_EQ(GetSelectedRenderingApi(), apiOpenGLES2);
}

class AttachingController : public VemroAppController
{
public:
    struct Recorder : RenderPluginDelegate
    {
        void mainDisplayInited(VemroDisplaySurfaceBase* surface) override
        {
            ++inited;
            readyWhenInited = IsGraphicsReady();
            RenderPluginDelegate::mainDisplayInited(surface);
        }
        int inited = 0;
        bool readyWhenInited = false;
    };
    void shouldAttachRenderDelegate() override
    {
        recorder = std::make_shared<Recorder>();
        setRenderDelegate(recorder);
    }
    std::shared_ptr<Recorder> recorder;
};

TEST_F(RenderingApiSelection, GraphicsInitialisedLetsASubclassAttachARenderDelegateThatHearsOfTheMainDisplay)
{
    AttachingController controller;
    EXPECT_FALSE(IsGraphicsReady());
    controller.callbackGfxInited();
    EXPECT_TRUE(IsGraphicsReady());
    ASSERT_NE(controller.recorder, nullptr);
    EXPECT_EQ(controller.recorder->inited, 1);
    EXPECT_TRUE(controller.recorder->readyWhenInited);
}
} // namespace
