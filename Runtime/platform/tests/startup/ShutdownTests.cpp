#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/content/WebRequest.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/CommandLine.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/tests/startup/StartupTestSupport.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/ModuleCallbacks.h"
#include "Runtime/player/PlayerLoop.h"

namespace
{
typedef std::vector<std::string> Lines;

void NoteState()
{
    Note(IsRuntimeInitialized() ? "runtime up" : "runtime down");
    Note(IsEngineInitialized() ? "engine up" : "engine down");
    Note(IsGfxDevice() ? "device up" : "device down");
}

void NoteShutdownCallbacks()
{
    GetGlobalCallbacks().playerQuit.Register([] { Note("player quit"); });
    GetGlobalCallbacks().beforeDestroyAllObjects.Register([] { Note("before destroy all objects"); });
}

void RegisterNotedModules(ModuleCallbacks& callbacks)
{
    callbacks.cleanup.Register([] { Note("modules cleanup"); });
}

void Boot(const std::string& app)
{
    RuntimePreInitialize();
    SetRegisterModuleClasses(&RegisterStartupStandIns);
    SetModuleRegistrationList(&RegisterNotedModules);
    NoteShutdownCallbacks();
    VemroInitNoGraphics(app.c_str());
    VemroInitGraphics(false);
    VemroLoadFirstScene();
}

// A host may terminate before the engine came up: the shut-down takes down only the parts that
// are up, and none of the player's quit handling runs.
TEST(ShutdownBeforeStartup, TakesDownOnlyWhatIsUp)
{
    struct Case
    {
        const char* name;
        bool preInitialize;
        Lines expected;
    };
    const Case cases[] = {
        {"nothing started",
         false,
         {"runtime down", "engine down", "device down", "shut down", "runtime down", "engine down",
          "device down"}},
        {"runtime only",
         true,
         {"runtime up", "engine down", "device down", "shut down", "runtime down", "engine down",
          "device down"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool preInitialize = c.preInitialize;
        const ChildResult result = RunInChild(
            [preInitialize]
            {
                if (preInitialize)
                    RuntimePreInitialize();
                NoteShutdownCallbacks();
                NoteState();
                VemroShutdown();
                Note("shut down");
                NoteState();
            });
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(NotedLines(result.output), c.expected) << result.output;
    }
}

// The engine clean-up undoes InitializeEngine; called without it there is nothing to undo.
TEST(ShutdownBeforeStartup, EngineCleanupWithoutAnEngineDoesNothing)
{
    const ChildResult result = RunInChild(
        []
        {
            RuntimePreInitialize();
            SetModuleRegistrationList(&RegisterNotedModules);
            NoteShutdownCallbacks();
            CleanupEngine();
            Note("cleaned up");
        });
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(NotedLines(result.output), (Lines{"cleaned up"})) << result.output;
}

class SecondShutdown : public ::testing::Test
{
protected:
    void SetUp() override { m_App = MakeApplicationFolder(DataFolderContents()); }
    void TearDown() override { RemoveApplicationFolder(m_App); }
    std::string m_App;
};

// After the shell's own shut-down, or the one that follows a quit during a frame, the host's
// terminate shuts down again: that second call must change nothing.
TEST_F(SecondShutdown, IsANoOp)
{
    struct Case
    {
        const char* name;
        bool quitDuringFrame;
        Lines expected;
    };
    const Case cases[] = {
        {"after the shell's shut-down",
         false,
         {"player quit", "before destroy all objects", "modules cleanup", "first shut-down done",
          "runtime down", "engine down", "device down", "terminate done", "runtime down", "engine down",
          "device down"}},
        {"after a quit during a frame",
         true,
         {"player quit", "before destroy all objects", "modules cleanup", "quit path", "first shut-down done",
          "runtime down", "engine down", "device down", "terminate done", "runtime down", "engine down",
          "device down"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string app = m_App;
        const bool quitDuringFrame = c.quitDuringFrame;
        const ChildResult result = RunInChild(
            [&app, quitDuringFrame]
            {
                Boot(app);
                if (quitDuringFrame)
                {
                    SetPlayerQuitPaths([] { Note("quit path"); }, [] { Note("stop path"); });
                    PlayerLoopCallbacks[56] = [] { GetInputManagerPtr()->RequestQuit(); };
                    VemroRunFrame();
                }
                else
                    VemroShutdown();
                Note("first shut-down done");
                NoteState();
                VemroShutdown();
                Note("terminate done");
                NoteState();
            });
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(NotedLines(result.output), c.expected) << result.output;
    }
}

// The process entry's start-up: arguments stored, the graphics threading option taken from the first
// threading option in the order direct, single-threaded, multi-threaded, then the runtime set up.
TEST(RuntimeStartupWithArguments, StoresArgumentsReadsThreadingOptionAndPreInitializes)
{
    constexpr int32_t kUntouched = 77;
    struct Case
    {
        std::vector<const char*> arguments;
        int32_t expectedMode;
    };
    const Case cases[] = {
        {{"player"}, kUntouched},
        {{"player", "-force-gfx-direct"}, kGfxThreadingOptionDirect},
        {{"player", "-force-gfx-st"}, kGfxThreadingOptionSingle},
        {{"player", "-force-gfx-mt"}, kGfxThreadingOptionMulti},
        {{"player", "-force-gfx-mt", "-force-gfx-st"}, kGfxThreadingOptionSingle},
        {{"player", "-force-gfx-mt", "-force-gfx-direct"}, kGfxThreadingOptionDirect},
        {{"player", "-FORCE-GFX-MT"}, kGfxThreadingOptionMulti},
        {{"player", "force-gfx-st", "-force-gfx-stx"}, kUntouched},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments.back());
        const std::vector<const char*> arguments = c.arguments;
        const ChildResult result = RunInChild(
            [&arguments]
            {
                SetGfxThreadingOption(kUntouched);
                InitializeRuntimeWithArguments(int(arguments.size()), arguments.data());
                std::printf("@ option %d\n", int(GetGfxThreadingOption()));
                Note(IsRuntimeInitialized() ? "runtime up" : "runtime down");
                Note(GetMainThreadID() == uint64_t(Thread::GetCurrentThreadID()) ? "main thread recorded"
                                                                                 : "main thread missing");
                Note(HasCommandLineArgument(arguments.back() + 1) ? "arguments stored" : "arguments missing");
            });
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const std::string last = c.arguments.back();
        const bool isOption = last.size() > 1 && last[0] == '-';
        EXPECT_EQ(NotedLines(result.output),
                  (Lines{"option " + std::to_string(c.expectedMode), "runtime up", "main thread recorded",
                         isOption ? "arguments stored" : "arguments missing"}))
            << result.output;
    }
}

// Web requests can be made from the engine's start-up to its shut-down, and not after it.
TEST(EngineLifetime, WebRequestsExistBetweenStartupAndShutdown)
{
    const std::string app = MakeApplicationFolder(DataFolderContents());
    const ChildResult result = RunInChild(
        [&app]
        {
            Boot(app);
            VemroWebRequest* request = VemroWebRequest::Create();
            Note(request != nullptr ? "request made" : "no request");
            if (request != nullptr)
                request->Release();
            VemroShutdown();
            Note(VemroWebRequest::Create() != nullptr ? "request made" : "no request");
        });
    RemoveApplicationFolder(app);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const Lines noted = NotedLines(result.output);
    const Lines webLines = {"request made", "no request"};
    Lines seen;
    for (const std::string& line : noted)
        if (line == "request made" || line == "no request")
            seen.push_back(line);
    EXPECT_EQ(seen, webLines) << result.output;
}
} // namespace
