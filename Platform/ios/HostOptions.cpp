#include "Platform/ios/HostOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "Platform/ios/Bundle.h"
#include "Platform/ios/Clock.h"
#include "Platform/ios/RunLoop.h"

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

// Why an argument with two dashes that is none of the host's options is refused.
std::string RefusalOf(const char* arg)
{
    const char* equals = std::strchr(arg, '=');
    const std::string name = equals ? std::string(arg, size_t(equals - arg)) : std::string(arg);
    if (equals && (name == "--bundle" || name == "--frames"))
        return "\"" + std::string(arg) + "\": write the value as an argument of its own: " + name + " " +
               (equals + 1);
    if (equals && (name == "--realtime" || name == "--help"))
        return "\"" + std::string(arg) + "\": " + name + " takes no value";
    return "unknown option \"" + name + "\"";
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
        else if (std::strcmp(arg, "--bundle") == 0 || std::strcmp(arg, "--frames") == 0)
        {
            if (i + 1 >= argc)
            {
                error = std::string(arg) + " needs a value";
                return false;
            }
            const char* value = argv[++i];
            if (arg[2] == 'b')
            {
                if (!*value)
                {
                    error = "--bundle needs a folder";
                    return false;
                }
                if (!MakeAbsolute(value, parsed.bundlePath, error))
                    return false;
            }
            else if (!ParseFrameCount(value, parsed.frames))
            {
                error = std::string("--frames needs a positive whole number, not \"") + value + "\"";
                return false;
            }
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
}

const HostOptions& GetHostOptions() noexcept
{
    return Options();
}

} // namespace host
