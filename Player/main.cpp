// vemro-player [--bundle DIR] [--frames N] [--dump-frames DIR] [--realtime] [--events FILE]
// [--print-scene] [device options] [engine options...]: runs the application headless on this
// machine. The host's own options are taken out; the rest reach the engine's command line
// unchanged.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/ShellEntry.h"
#include "Platform/ios/Application.h"
#include "Platform/ios/GLLayer.h"
#include "Platform/ios/HostOptions.h"
#include "Platform/ios/RunLoop.h"
#include "Player/SampleScripts.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "ScriptApi/EngineServices.h"

namespace
{
// The run loop's clock as the engine's clock. Only the main thread advances the run loop, so it
// reads the loop's clock and leaves the reading for the engine's other threads.
std::atomic<double> s_HostClockSeconds{0.0};
double HostClockSeconds() noexcept
{
    if (!Thread::CurrentThreadIsMainThread())
        return s_HostClockSeconds.load(std::memory_order_relaxed);
    const double now = host::RunLoop::Main().GetClock().Now();
    s_HostClockSeconds.store(now, std::memory_order_relaxed);
    return now;
}

void PrintUsage(FILE* to)
{
    std::fprintf(to,
                 "usage: vemro-player [--bundle DIR] [--frames N] [--dump-frames DIR] [--realtime]\n"
                 "                    [--events FILE]\n"
                 "                    [device options] [engine options...]\n"
                 "\n"
                 "  --bundle DIR  the application bundle to start (default: the sample bundle,\n"
                 "                %s)\n"
                 "  --frames N    terminate the application after N display-link firings\n"
                 "                (default: run until SIGINT or SIGTERM)\n"
                 "  --dump-frames DIR\n"
                 "                write the frame each display-link firing presents into DIR as\n"
                 "                frame-NNNNNN.png (NNNNNN the firing's number), at the screen's pixel\n"
                 "                size (the folder is made when missing)\n"
                 "  --realtime    pace the display link by the real clock: 60 screen refreshes a\n"
                 "                second, one frame every second refresh (30 frames a second) at the\n"
                 "                default target frame rate; without it a virtual clock runs the\n"
                 "                same frames as fast as the machine allows\n"
                 "  --events FILE play the scripted input in FILE: touches, rotations, typing,\n"
                 "                sensor readings, controller buttons and life-cycle events, each\n"
                 "                at a frame number (the format is in the README)\n"
                 "  --print-scene print each root of the first scene with its children and their\n"
                 "                component classes once it has loaded\n"
                 "  -h, --help    print this and exit\n"
                 "\n"
                 "The device the application runs on (default: a Korean 4.7-inch phone):\n"
                 "  --device-model NAME       model (default iPhone8,1)\n"
                 "  --system-name NAME        system name (default iOS)\n"
                 "  --system-version VERSION  system version (default 10.3)\n"
                 "  --idiom phone|pad         user-interface idiom (default phone)\n"
                 "  --language TAG            first preferred language (default ko-KR)\n"
                 "  --screen WIDTHxHEIGHT     upright screen in points (default 375x667)\n"
                 "  --scale N                 pixels per point (default 2)\n"
                 "  --reachability none|carrier|wifi\n"
                 "                            how the internet is reached (default wifi)\n"
                 "\n"
                 "Engine options begin with a single dash (such as -batchmode) and pass through\n"
                 "unchanged. SIGINT and SIGTERM end the run the way the system ends an app: the\n"
                 "application terminates and the player shuts down.\n",
                 VEMRO_SAMPLE_BUNDLE);
}

std::chrono::steady_clock::time_point s_Start;

void PrintSceneObject(Transform& transform, int depth)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    std::string classes;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        classes += std::string(i == 0 ? "" : ", ") + gameObject->GetComponentAtIndex(i).GetClassName();
    std::printf("%*s%s [%s]\n", depth * 2, "", gameObject->GetName(), classes.c_str());
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        PrintSceneObject(transform.GetChild(i), depth + 1);
}

// Runs once, when the first scene has been woken and before it is reported loaded; its roots are
// printed in the order they were loaded.
void PrintFirstScene()
{
    GetGlobalCallbacks().afterSingleSceneLoaded.Unregister(&PrintFirstScene);
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    VemroScene* scene = scenes != nullptr ? scenes->GetIntegratingScene() : nullptr;
    if (scene == nullptr)
        return;
    std::printf("Scene '%s' (build index %d):\n", scene->GetPath().c_str(), scene->GetBuildIndex());
    std::vector<Transform*> roots;
    for (SceneRootNode& node : scene->GetRootList())
        roots.insert(roots.begin(), node.GetData());
    for (Transform* root : roots)
        PrintSceneObject(*root, 0);
    std::fflush(stdout);
}

// Takes the player's own --print-scene out of the arguments; true when it was there.
bool TakePrintSceneOption(int& argc, char** argv)
{
    bool found = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--print-scene") == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return found;
}

// Registered with atexit, so that a run ended by the player's own quit (which exits from inside a
// frame) or by a failed start-up reports as well as one that returns from main.
void PrintExitLine()
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s_Start).count();
    std::printf("vemro-player: %llu frames in %.3f s\n",
                static_cast<unsigned long long>(host::ApplicationMainFrames()), seconds);
    if (!host::GetPresentedFrameFolder().empty())
        std::printf("vemro-player: %llu presented frames written to %s\n",
                    static_cast<unsigned long long>(host::GetWrittenFrameCount()),
                    host::GetPresentedFrameFolder().c_str());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    s_Start = std::chrono::steady_clock::now();
    const bool printScene = TakePrintSceneOption(argc, argv);
    host::HostOptions options;
    std::string error;
    if (!host::ParseHostOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "vemro-player: %s\n\n", error.c_str());
        PrintUsage(stderr);
        return 2;
    }
    if (options.help)
    {
        PrintUsage(stdout);
        return 0;
    }
    if (options.bundlePath.empty())
        options.bundlePath = VEMRO_SAMPLE_BUNDLE;
    host::ConfigureHost(options);
    // Under the virtual clock the frames come as fast as the machine allows: the engine's time
    // follows that clock, so game time and every wait on it advance at the frames' own pace.
    if (!options.realtime)
        SetTimeSinceStartupClock(&HostClockSeconds);
    // The engine's managed API and the sample scripts are compiled in: their classes must exist
    // before the script manager opens "VemroEngine.dll" and the sample's script image.
    VemroEngine::RegisterScriptApiClasses();
    RegisterSampleScriptClasses();
    // After ConfigureHost made the main run loop: handlers registered later run earlier, so the loop
    // the line reads from is still there.
    std::atexit(&PrintExitLine);
    if (printScene)
        GetGlobalCallbacks().afterSingleSceneLoaded.Register(&PrintFirstScene);
    return ShellMain(argc, argv);
}
