#include "Platform/ios/HostOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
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
                parsed.bundlePath = value;
            }
            else if (!ParseFrameCount(value, parsed.frames))
            {
                error = std::string("--frames needs a positive whole number, not \"") + value + "\"";
                return false;
            }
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
