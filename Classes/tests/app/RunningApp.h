#pragma once
// One application for the whole test program, launched as the system launches it: the engine
// started on a data folder written by the project's builder, in a bundle whose information
// dictionary lists the two landscape orientations (the game's), on the host's default phone. Tests
// play input through the host (scripted events, the touch screen, the keyboard) and read what the
// engine saw each frame through a step of the player loop.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Classes/ShellEntry.h"
#include "Classes/UI/VemroView.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/Application.h"
#include "Platform/ios/EventScript.h"
#include "Platform/ios/GameController.h"
#include "Platform/ios/HostOptions.h"
#include "Platform/ios/PropertyList.h"
#include "Platform/ios/RunLoop.h"
#include "Runtime/platform/tests/startup/StartupTestSupport.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/TouchFeed.h"

namespace app_test
{

// An entry of the step table that the engine core leaves empty.
constexpr size_t kObservingEntry = 56;

// What the engine saw in each player-loop pass.
struct Pass
{
    std::vector<Touch> touches;
};

inline std::vector<Pass>& Passes()
{
    static std::vector<Pass> passes;
    return passes;
}

inline void ObservePass()
{
    Pass pass;
    for (int i = 0; i < GetTouchCount(); ++i)
    {
        Touch touch{};
        GetTouch(i, touch);
        pass.touches.push_back(touch);
    }
    Passes().push_back(pass);
}

class RunningApp : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_Folder = MakeApplicationFolder(DataFolderContents());
        host::PropertyList info = host::PropertyList::NewDictionary();
        host::PropertyList orientations = host::PropertyList::NewArray();
        orientations.Append(host::PropertyList::NewString("UIInterfaceOrientationLandscapeRight"));
        orientations.Append(host::PropertyList::NewString("UIInterfaceOrientationLandscapeLeft"));
        info.Set("UISupportedInterfaceOrientations", std::move(orientations));
        const std::string xml = info.ToXml();
        WriteFile(m_Folder + "/Info.plist", std::vector<uint8_t>(xml.begin(), xml.end()));

        RuntimePreInitialize();
        SetRegisterModuleClasses(&RegisterStartupStandIns);
        host::HostOptions options;
        options.bundlePath = m_Folder;
        host::ConfigureHost(options);
        GetOSVersionState() = {true, true, true, true};
        RegisterShellFeatures();
        RegisterVemroAppControllerClass();
        // A device that has the controller framework, as the player's is when its script plays
        // controllers.
        host::GameControllerCenter::Main().MakeFrameworkPresent();

        s_Application = new host::Application();
        s_Application->Launch(kVemroAppControllerClassName);
        // The engine's graphics half starts on the first pass after the activation.
        host::RunLoop& loop = host::RunLoop::Main();
        while (!GetShellState().gameUiShown && loop.RunOnce())
        {
        }
        PlayerLoopCallbacks[kObservingEntry] = &ObservePass;
    }
    void TearDown() override
    {
        PlayerLoopCallbacks[kObservingEntry] = nullptr;
        s_Application->Terminate();
        delete s_Application;
        s_Application = nullptr;
        RemoveApplicationFolder(m_Folder);
    }

    static host::Application& Application() { return *s_Application; }

private:
    static inline host::Application* s_Application = nullptr;
    std::string m_Folder;
};

inline VemroAppController& Controller()
{
    return *VemroAppController::Shared();
}

inline VemroView& EngineView()
{
    return *Controller().vemroView();
}

// Runs `frames` display-link firings, with the script's events at their frames (counted from 1 for
// this run).
inline void RunFrames(uint64_t frames, const std::string& script = std::string())
{
    if (!script.empty())
    {
        std::vector<host::ScriptedEvent> events;
        std::string error;
        EXPECT_TRUE(host::ParseEventScript(script, events, error)) << error;
        host::EventQueue::Main().Schedule(events);
    }
    host::Application& application = RunningApp::Application();
    application.SetFrameLimit(frames);
    application.Run();
}

} // namespace app_test
