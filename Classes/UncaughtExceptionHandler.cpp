#include "Classes/UncaughtExceptionHandler.h"

#include <string>

#include "Platform/ios/SystemLog.h"

namespace
{
host::UncaughtExceptionHandler s_PreviousHandler = nullptr;
}

void InstallUncaughtExceptionHandler() noexcept
{
    const host::UncaughtExceptionHandler current = host::GetUncaughtExceptionHandler();
    // Chaining to ourselves would log every exception forever.
    if (current == &LogUncaughtException)
        return;
    s_PreviousHandler = current;
    host::SetUncaughtExceptionHandler(&LogUncaughtException);
}

void LogUncaughtException(const host::Exception& exception) noexcept
{
    std::string callStack;
    for (const std::string& frame : exception.CallStackSymbols())
    {
        if (!callStack.empty())
            callStack += '\n';
        callStack += frame;
    }
    host::SystemLog("Uncaught exception: %s: %s\n%s", exception.Name().c_str(), exception.Reason().c_str(),
                    callStack.c_str());
    if (s_PreviousHandler)
        s_PreviousHandler(exception);
}

void TrapProcess() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("int3");
#elif defined(__aarch64__)
    __asm__ volatile("brk #0xf000");
#endif
    // Where the trap is caught and execution comes back, the process still must not go on.
    __builtin_trap();
}
