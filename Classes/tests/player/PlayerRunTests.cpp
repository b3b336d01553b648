// The whole shell from the entry function on, in a child process: the real start-up sequences on a
// data folder written by the project's builder, with the engine's own settings managers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Classes/ShellEntry.h"
#include "Platform/ios/HostOptions.h"
#include "Platform/ios/RunLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/tests/startup/StartupTestSupport.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerLoopFrameEntry.h"

namespace
{
// An entry of the step table that the engine core leaves empty.
constexpr size_t kCountingEntry = 56;
int s_Passes = 0;

// Runs the shell as the player does, for `frames` display-link firings, with `targetFrameRate`
// set before the display link is created; prints the passes and screen refreshes at the end.
void RunShell(const std::string& app, uint64_t frames, int32_t targetFrameRate)
{
    // The shell's own pre-initialisation then finds it done and keeps the registration hook.
    RuntimePreInitialize();
    SetRegisterModuleClasses(&RegisterStartupStandIns);
    GetGlobalCallbacks().engineGraphicsReady.Register(
        [] { PlayerLoopCallbacks[kCountingEntry] = [] { ++s_Passes; }; });
    SetTargetFrameRateValue(targetFrameRate);

    host::HostOptions options;
    options.bundlePath = app;
    options.frames = frames;
    host::ConfigureHost(options);

    char name[] = "vemro-player";
    char* argv[] = {name, nullptr};
    const int status = ShellMain(1, argv);
    std::printf("passes %d refreshes %lld status %d\n", s_Passes,
                static_cast<long long>(host::RunLoop::Main().CurrentRefresh()), status);
}

struct PlayerRun : ::testing::Test
{
    void TearDown() override { RemoveApplicationFolder(app); }
    std::string app;
};

TEST_F(PlayerRun, PrintsTheLifeCycleLinesInOrderRunsTheFramesAndEndsWithStatusZero)
{
    app = MakeApplicationFolder(DataFolderContents());
    const std::string folder = app;
    const ChildResult result = RunInChild([&folder] { RunShell(folder, 10, 0); });
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const std::string& out = result.output;
    const size_t launched = out.find("-> applicationDidFinishLaunching()\n");
    const size_t active = out.find("-> applicationDidBecomeActive()\n");
    const size_t terminated = out.find("-> applicationWillTerminate()\n");
    ASSERT_NE(launched, std::string::npos) << out;
    ASSERT_NE(active, std::string::npos) << out;
    ASSERT_NE(terminated, std::string::npos) << out;
    EXPECT_LT(launched, active);
    EXPECT_LT(active, terminated);
    // Showing the game UI runs two frames, then one runs per display-link firing: the first with its
    // present suppressed, then the first one presented. The splash reported the screen's size at
    // launch, so the surface made when the device told the shell graphics were ready already has it.
    EXPECT_NE(out.find("passes 12 "), std::string::npos) << out;
}

TEST_F(PlayerRun, ScreenRefreshesPerFrameFollowTheTargetFrameRate)
{
    app = MakeApplicationFolder(DataFolderContents());
    struct Case
    {
        int32_t target;
        int interval;
    };
    for (const Case& c : {Case{0, 2}, Case{40, 1}, Case{20, 3}})
    {
        SCOPED_TRACE(c.target);
        const std::string folder = app;
        const int32_t target = c.target;
        const ChildResult result = RunInChild([&folder, target] { RunShell(folder, 10, target); });
        ASSERT_EQ(result.exitCode, 0) << result.output;
        int passes = 0;
        long long refreshes = 0;
        int status = -1;
        const size_t at = result.output.find("passes ");
        ASSERT_NE(at, std::string::npos) << result.output;
        ASSERT_EQ(std::sscanf(result.output.c_str() + at, "passes %d refreshes %lld status %d", &passes,
                              &refreshes, &status),
                  3);
        EXPECT_EQ(passes, 12);
        // The link is created at refresh 0 of the virtual clock and first fires on the next refresh;
        // the other nine firings follow `interval` refreshes apart.
        EXPECT_EQ(refreshes, 1 + 9LL * c.interval);
    }
}

// The shell selects OpenGL ES, which gets its device directly: created before the remaining
// managers load, hooked into the frame as step 66, and destroyed when the player shuts down.
TEST_F(PlayerRun, CreatesTheSelectedAPIsDeviceHooksTheFrameAndDestroysItAtShutDown)
{
    app = MakeApplicationFolder(DataFolderContents());
    const std::string folder = app;
    const ChildResult result = RunInChild(
        [&folder]
        {
            SetRealGfxDeviceFactoryForTests(nullptr); // the real creation path, not the tests' factory
            GetGlobalCallbacks().engineGraphicsReady.Register(
                []
                {
                    std::printf(
                        "@ device %s renderer %d mode %d step66 %s\n", IsGfxDevice() ? "up" : "down",
                        IsGfxDevice() ? int(GetGfxDevice().GetRenderer()) : 0, int(GetGfxThreadingMode()),
                        PlayerLoopCallbacks[kGfxDeviceFrameHookStep] == &GfxDeviceFrameHook ? "hooked"
                                                                                            : "empty");
                });
            RunShell(folder, 10, 0);
            std::printf("@ after %s step66 %s\n", IsGfxDevice() ? "up" : "down",
                        PlayerLoopCallbacks[kGfxDeviceFrameHookStep] == nullptr ? "empty" : "hooked");
        });
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(
        NotedLines(result.output),
        (std::vector<std::string>{"device up renderer 8 mode 0 step66 hooked", "after down step66 empty"}))
        << result.output;
    EXPECT_NE(result.output.find("passes 12 "), std::string::npos) << result.output;
}
} // namespace
