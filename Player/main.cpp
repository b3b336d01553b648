// vemro-player [--bundle DIR] [--frames N] [--realtime] [engine options...]: runs the application
// headless on this machine. The host's own options are taken out; the rest reach the engine's
// command line unchanged.
#include <cstdio>
#include <string>

#include "Classes/ShellEntry.h"
#include "Platform/ios/HostOptions.h"

int main(int argc, char** argv)
{
    host::HostOptions options;
    std::string error;
    if (!host::ParseHostOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "vemro-player: %s\n", error.c_str());
        return 2;
    }
    if (options.bundlePath.empty())
        options.bundlePath = VEMRO_SAMPLE_BUNDLE;
    host::ConfigureHost(options);
    return ShellMain(argc, argv);
}
