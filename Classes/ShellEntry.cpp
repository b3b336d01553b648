#include "Classes/ShellEntry.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>

#include "Classes/UncaughtExceptionHandler.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/Application.h"
#include "Platform/ios/Device.h"
#include "Platform/ios/SystemLog.h"
#include "Platform/ios/SystemVersion.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/player/TimeSinceStartup.h"

namespace
{
bool s_GyroscopeUpdateAllowed = false;
bool s_StylusPreciseLocationUsed = true;

// Read-only data of the program; its address tells a crash report where the image was loaded.
const char kReadOnlyDataMarker[] = "vemro";

// Without a console nobody reads standard output: the log also goes to the system log.
bool LogToSystemLog(int consoleType, const char* format, va_list args)
{
    (void)consoleType;
    host::SystemLogv(format, args);
    return true;
}

void SetOSVersionFlags()
{
    const host::OSVersionFlags flags =
        host::OSVersionFlagsFor(host::Device::Current().SystemVersion().c_str());
    OSVersionState& state = GetOSVersionState();
    state.atLeast7_0 = flags.atLeast7_0;
    state.atLeast8_0 = flags.atLeast8_0;
    state.atLeast9_0 = flags.atLeast9_0;
    state.atLeast9_1 = flags.atLeast9_1;
}
} // namespace

void RegisterShellFeatures() noexcept
{
    s_GyroscopeUpdateAllowed = true;
    s_StylusPreciseLocationUsed = false;
}

bool IsGyroscopeUpdateAllowed() noexcept
{
    return s_GyroscopeUpdateAllowed;
}

bool IsStylusPreciseLocationUsed() noexcept
{
    return s_StylusPreciseLocationUsed;
}

int ShellMain(int argc, char** argv)
{
    // The first call stores the base of the process clock.
    GetTimeSinceStartup();

    InstallUncaughtExceptionHandler();
    SetOSVersionFlags();
    std::fputs("\n", stdout);
    std::fflush(stdout);
    if (std::ftell(stdout) < 0)
        VemroSetLogHook(&LogToSystemLog);

    InitializeRuntimeWithArguments(argc, argv);

    host::SystemLog("-> registered mono modules %p\n", static_cast<const void*>(kReadOnlyDataMarker));

    RegisterShellFeatures();

    std::signal(SIGPIPE, SIG_IGN);

    // Registered here rather than by a static initialiser, which the linker may drop with its unit.
    RegisterVemroAppControllerClass();
    host::ApplicationMain(argc, argv, kVemroAppControllerClassName);
    return 0;
}
