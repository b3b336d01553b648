// vemro-player [--bundle DIR] [--frames N] [--dump-frames DIR] [--realtime] [--events FILE] [device options]
// [engine options...]: runs the application headless on this machine. The host's own options are
// taken out; the rest reach the engine's command line unchanged.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Classes/ShellEntry.h"
#include "Platform/ios/Application.h"
#include "Platform/ios/GLLayer.h"
#include "Platform/ios/HostOptions.h"
#include "ScriptApi/EngineServices.h"

namespace
{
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
                 "                write each presented frame into DIR as frame-NNNNNN.png, at the\n"
                 "                screen's pixel size (the folder is made when missing)\n"
                 "  --realtime    pace the display link by the real clock: 60 screen refreshes a\n"
                 "                second, one frame every second refresh (30 frames a second) at the\n"
                 "                default target frame rate; without it a virtual clock runs the\n"
                 "                same frames as fast as the machine allows\n"
                 "  --events FILE play the scripted input in FILE: touches, rotations, typing,\n"
                 "                sensor readings, controller buttons and life-cycle events, each\n"
                 "                at a frame number (the format is in the README)\n"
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

// Registered with atexit, so that a run ended by the player's own quit (which exits from inside a
// frame) or by a failed start-up reports as well as one that returns from main.
void PrintExitLine()
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s_Start).count();
    std::printf("vemro-player: %llu frames in %.3f s\n",
                static_cast<unsigned long long>(host::ApplicationMainFrames()), seconds);
    if (!host::GetPresentedFrameFolder().empty())
        std::printf("vemro-player: %llu presented frames written to %s\n",
                    static_cast<unsigned long long>(host::GetPresentCount()),
                    host::GetPresentedFrameFolder().c_str());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    s_Start = std::chrono::steady_clock::now();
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
    // The engine's managed API is compiled in: its classes must exist before the script manager
    // opens "VemroEngine.dll".
    VemroEngine::RegisterScriptApiClasses();
    // After ConfigureHost made the main run loop: handlers registered later run earlier, so the loop
    // the line reads from is still there.
    std::atexit(&PrintExitLine);
    return ShellMain(argc, argv);
}
