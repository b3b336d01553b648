#pragma once
// The host's own command-line options. They stand in for the person holding the phone and never
// collide with the engine's options, which all begin with a single dash and pass through unchanged:
//
//   --bundle DIR  the application bundle (default: the folder of the executable); a relative path
//                 is taken from the current folder at the time of parsing
//   --frames N    after N display-link firings the application is terminated and the process ends
//   --realtime    run the main run loop on the real clock (default: a virtual 60 Hz clock that runs
//                 as fast as the machine allows)
//   -h, --help    asks for the usage; the caller prints it
//
// Every other argument that begins with two dashes is refused, and so is the "--name=value" form:
// a mistyped option must not quietly start a run on the wrong bundle or one that never ends.
#include <cstdint>
#include <string>

namespace host
{

struct HostOptions
{
    std::string bundlePath; // empty: the default
    uint64_t frames = 0;    // 0: no limit
    bool realtime = false;
    bool help = false; // the arguments after the request are not looked at
};

// Takes the host's options out of argv (argc shrinks, the other arguments keep their order and
// argv[argc] stays null). False, with the reason in `error`, when an option lacks its value, the
// frame count is not a positive whole number, an option is unknown or written as "--name=value", or
// a relative bundle path cannot be made absolute; argv is then left as it was.
bool ParseHostOptions(int& argc, char** argv, HostOptions& options, std::string& error);

// Applies the options: the main bundle path, the main run loop's clock, and the frame limit that
// ApplicationMain uses.
void ConfigureHost(const HostOptions& options);
const HostOptions& GetHostOptions() noexcept;

} // namespace host
