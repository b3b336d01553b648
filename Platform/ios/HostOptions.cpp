#include "Platform/ios/HostOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/ios/Bundle.h"
#include "Platform/ios/Clock.h"
#include "Platform/ios/Device.h"
#include "Platform/ios/GLLayer.h"
#include "Platform/ios/RunLoop.h"
#include "Platform/ios/Screen.h"

namespace host
{
namespace
{
HostOptions& Options()
{
    static HostOptions options;
    return options;
}

bool ParseFrameCount(const char* text, uint64_t& frames)
{
    if (!text || *text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value == 0)
        return false;
    frames = value;
    return true;
}

// The engine makes its data folder the current folder of its file system and resolves relative
// names against that, so a relative bundle path would be applied twice. Resolved once, here, against
// the process's current folder; the path is otherwise kept as given (no links resolved, and a bundle
// that does not exist is reported later, by the start-up, under the name the user gave).
bool MakeAbsolute(const char* path, std::string& absolute, std::string& error)
{
    if (path[0] == '/')
    {
        absolute = path;
        return true;
    }
    std::vector<char> folder(256);
    while (getcwd(folder.data(), folder.size()) == nullptr)
    {
        if (errno != ERANGE)
        {
            error = std::string("cannot resolve the relative bundle path \"") + path +
                    "\": the current folder is unknown (" + std::strerror(errno) + ")";
            return false;
        }
        folder.resize(folder.size() * 2);
    }
    absolute = folder.data();
    if (absolute.back() != '/')
        absolute += '/';
    const char* relative = path;
    while (relative[0] == '.' && relative[1] == '/')
    {
        relative += 2;
        while (*relative == '/')
            ++relative;
    }
    if (std::strcmp(relative, ".") == 0)
        relative = "";
    absolute += relative;
    if (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    return true;
}
// The options that take a value, as the argument after them.
const char* const kValueOptions[] = {
    "--bundle",         "--frames", "--dump-frames", "--events", "--device-model", "--system-name",
    "--system-version", "--idiom",  "--language",    "--screen", "--scale",        "--reachability",
};

bool TakesValue(const std::string& name)
{
    for (const char* option : kValueOptions)
        if (name == option)
            return true;
    return false;
}

// Why an argument with two dashes that is none of the host's options is refused.
std::string RefusalOf(const char* arg)
{
    const char* equals = std::strchr(arg, '=');
    const std::string name = equals ? std::string(arg, size_t(equals - arg)) : std::string(arg);
    if (equals && TakesValue(name))
        return "\"" + std::string(arg) + "\": write the value as an argument of its own: " + name + " " +
               (equals + 1);
    if (equals && (name == "--realtime" || name == "--help"))
        return "\"" + std::string(arg) + "\": " + name + " takes no value";
    return "unknown option \"" + name + "\"";
}

bool ParsePositive(const char* text, double& value)
{
    if (!text || *text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !(parsed > 0.0) || parsed > 1e6)
        return false;
    value = parsed;
    return true;
}

bool ParseScreen(const char* text, double& width, double& height)
{
    const char* x = std::strchr(text, 'x');
    if (!x)
        return false;
    const std::string first(text, size_t(x - text));
    return ParsePositive(first.c_str(), width) && ParsePositive(x + 1, height);
}

// Takes the value of one option; false with the reason when it is malformed.
bool TakeValue(const std::string& name, const char* value, HostOptions& parsed, std::string& error)
{
    if (name == "--bundle")
    {
        if (!*value)
        {
            error = "--bundle needs a folder";
            return false;
        }
        return MakeAbsolute(value, parsed.bundlePath, error);
    }
    if (name == "--frames")
    {
        if (ParseFrameCount(value, parsed.frames))
            return true;
        error = std::string("--frames needs a positive whole number, not \"") + value + "\"";
        return false;
    }
    if (name == "--dump-frames")
    {
        if (!*value)
        {
            error = "--dump-frames needs a folder";
            return false;
        }
        return MakeAbsolute(value, parsed.dumpFramesPath, error);
    }
    if (name == "--events")
    {
        parsed.eventsPath = value;
        return ReadEventScriptFile(value, parsed.events, error);
    }
    if (name == "--idiom")
    {
        if (std::strcmp(value, "phone") == 0 || std::strcmp(value, "pad") == 0)
        {
            parsed.idiom = value[1] == 'h' ? kUserInterfaceIdiomPhone : kUserInterfaceIdiomPad;
            return true;
        }
        error = std::string("--idiom is phone or pad, not \"") + value + "\"";
        return false;
    }
    if (name == "--reachability")
    {
        if (std::strcmp(value, "none") == 0)
            parsed.reachabilityFlags = 0;
        else if (std::strcmp(value, "carrier") == 0)
            parsed.reachabilityFlags = kReachabilityReachable | kReachabilityIsWWAN;
        else if (std::strcmp(value, "wifi") == 0)
            parsed.reachabilityFlags = kReachabilityReachable;
        else
        {
            error = std::string("--reachability is none, carrier or wifi, not \"") + value + "\"";
            return false;
        }
        return true;
    }
    if (name == "--screen")
    {
        if (ParseScreen(value, parsed.screenWidth, parsed.screenHeight))
            return true;
        error = std::string("--screen needs WIDTHxHEIGHT in points, not \"") + value + "\"";
        return false;
    }
    if (name == "--scale")
    {
        if (ParsePositive(value, parsed.scale))
            return true;
        error = std::string("--scale needs a positive number, not \"") + value + "\"";
        return false;
    }
    if (!*value)
    {
        error = name + " needs a value";
        return false;
    }
    if (name == "--device-model")
        parsed.deviceModel = value;
    else if (name == "--system-name")
        parsed.systemName = value;
    else if (name == "--system-version")
        parsed.systemVersion = value;
    else
        parsed.language = value;
    return true;
}

} // namespace

bool ParseHostOptions(int& argc, char** argv, HostOptions& options, std::string& error)
{
    HostOptions parsed = options;
    std::vector<char*> rest;
    if (argc > 0)
        rest.push_back(argv[0]);
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)
        {
            parsed.help = true;
            break;
        }
        if (std::strcmp(arg, "--realtime") == 0)
        {
            parsed.realtime = true;
        }
        else if (TakesValue(arg))
        {
            if (i + 1 >= argc)
            {
                error = std::string(arg) + " needs a value";
                return false;
            }
            if (!TakeValue(arg, argv[++i], parsed, error))
                return false;
        }
        else if (std::strncmp(arg, "--", 2) == 0)
        {
            error = RefusalOf(arg);
            return false;
        }
        else
        {
            rest.push_back(argv[i]);
        }
    }
    for (size_t i = 0; i < rest.size(); ++i)
        argv[i] = rest[i];
    argc = int(rest.size());
    argv[argc] = nullptr;
    options = parsed;
    return true;
}

void ConfigureHost(const HostOptions& options)
{
    static VirtualClock virtualClock;
    static RealClock realClock;
    Options() = options;
    SetMainBundlePath(options.bundlePath.c_str());
    RunLoop::Main().SetClock(options.realtime ? static_cast<Clock&>(realClock)
                                              : static_cast<Clock&>(virtualClock));

    Device& device = Device::Current();
    device.SetModel(options.deviceModel.c_str());
    device.SetSystemName(options.systemName.c_str());
    device.SetSystemVersion(options.systemVersion.c_str());
    device.SetPreferredLanguage(options.language.c_str());
    device.SetUserInterfaceIdiom(options.idiom >= 0 ? options.idiom : kUserInterfaceIdiomPhone);
    device.SetReachabilityFlags(options.reachabilityFlags >= 0 ? uint32_t(options.reachabilityFlags)
                                                               : kReachabilityReachable);
    if (options.screenWidth > 0.0 || options.scale > 0.0)
    {
        const Size size = Screen::Main().NativeSize();
        Screen::Main().SetSize(options.screenWidth > 0.0 ? options.screenWidth : size.width,
                               options.screenHeight > 0.0 ? options.screenHeight : size.height,
                               options.scale > 0.0 ? options.scale : Screen::Main().Scale());
    }
    EventQueue::Main().Clear();
    EventQueue::Main().Schedule(options.events);
    if (!options.dumpFramesPath.empty())
        mkdir(options.dumpFramesPath.c_str(), 0755);
    SetPresentedFrameFolder(options.dumpFramesPath);
}

const HostOptions& GetHostOptions() noexcept
{
    return Options();
}

} // namespace host
