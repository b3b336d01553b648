#pragma once
// The host's own command-line options. They stand in for the person holding the phone and never
// collide with the engine's options, which all begin with a single dash and pass through unchanged:
//
//   --bundle DIR              the application bundle (default: the folder of the executable); a
//                             relative path is taken from the current folder at the time of parsing
//   --frames N                after N display-link firings the application is terminated and the
//                             process ends
//   --realtime                run the main run loop on the real clock (default: a virtual 60 Hz
//                             clock that runs as fast as the machine allows)
//   --dump-frames DIR         write each display-link frame's present into DIR as a PNG (made when
//                             missing)
//   --events FILE             play the scripted input in FILE (EventScript.h); it is read and
//                             checked at parsing
//   --device-model NAME       the device's model (default "iPhone8,1")
//   --system-name NAME        the system's name (default "iOS")
//   --system-version VERSION  the system's version (default "10.3")
//   --idiom phone|pad         the user-interface idiom (default phone)
//   --language TAG            the first preferred language (default "ko-KR")
//   --screen WIDTHxHEIGHT     the upright screen in points (default 375x667)
//   --scale N                 pixels per point (default 2)
//   --reachability none|carrier|wifi
//                             the network the device reaches the internet through (default wifi: a
//                             local network)
//   -h, --help                asks for the usage; the caller prints it
//
// Every other argument that begins with two dashes is refused, and so is the "--name=value" form:
// a mistyped option must not quietly start a run on the wrong bundle or one that never ends.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ios/EventScript.h"

namespace host
{

struct HostOptions
{
    std::string bundlePath; // empty: the default
    uint64_t frames = 0;    // 0: no limit
    bool realtime = false;
    bool help = false;          // the arguments after the request are not looked at
    std::string eventsPath;     // empty: no scripted input
    std::string dumpFramesPath; // empty: presented frames are not written
    std::vector<ScriptedEvent> events;
    // The device: empty strings, a negative idiom or reachability and sizes of 0 keep the defaults.
    std::string deviceModel;
    std::string systemName;
    std::string systemVersion;
    std::string language;
    int idiom = -1;
    double screenWidth = 0.0;
    double screenHeight = 0.0;
    double scale = 0.0;
    int64_t reachabilityFlags = -1;
};

// Takes the host's options out of argv (argc shrinks, the other arguments keep their order and
// argv[argc] stays null). False, with the reason in `error`, when an option lacks its value or its
// value is malformed (a frame count that is not a positive whole number, an events file that cannot
// be read or holds a line that is not an event, an unknown idiom or network, a screen or scale that
// is not positive), an option is unknown or written as "--name=value", or a relative bundle path
// cannot be made absolute; argv is then left as it was.
bool ParseHostOptions(int& argc, char** argv, HostOptions& options, std::string& error);

// Applies the options: the main bundle path, the main run loop's clock, the frame limit that
// ApplicationMain uses, the device and its screen, and the scripted input (scheduled on
// EventQueue::Main()).
void ConfigureHost(const HostOptions& options);
const HostOptions& GetHostOptions() noexcept;

} // namespace host
