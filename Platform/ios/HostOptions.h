#pragma once
// The host's own command-line options. They stand in for the person holding the phone and never
// collide with the engine's options, which all begin with a single dash and pass through unchanged:
//
//   --bundle DIR  the application bundle (default: the folder of the executable)
//   --frames N    after N display-link firings the application is terminated and the process ends
//   --realtime    run the main run loop on the real clock (default: a virtual 60 Hz clock that runs
//                 as fast as the machine allows)
#include <cstdint>
#include <string>

namespace host
{

struct HostOptions
{
    std::string bundlePath; // empty: the default
    uint64_t frames = 0;    // 0: no limit
    bool realtime = false;
};

// Takes the host's options out of argv (argc shrinks, the other arguments keep their order and
// argv[argc] stays null). False, with the reason in `error`, when an option lacks its value or the
// frame count is not a positive whole number; argv is then left as it was.
bool ParseHostOptions(int& argc, char** argv, HostOptions& options, std::string& error);

// Applies the options: the main bundle path, the main run loop's clock, and the frame limit that
// ApplicationMain uses.
void ConfigureHost(const HostOptions& options);
const HostOptions& GetHostOptions() noexcept;

} // namespace host
