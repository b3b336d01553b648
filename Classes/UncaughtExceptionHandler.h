#pragma once
// Fatal errors of the shell: the log entry for an exception nobody caught, and the trap that stops
// the process after managed code raised an exception nothing handled.
#include "Platform/ios/Exception.h"

// Installs LogUncaughtException as the uncaught-exception handler, keeping the handler that was
// there before so that it still gets every exception. Called once, at process entry; a second call
// keeps the first one's chain.
void InstallUncaughtExceptionHandler() noexcept;

// Writes the exception's name, reason and call stack to the system log, then passes the exception
// to the handler that was installed before, if there was one.
void LogUncaughtException(const host::Exception& exception) noexcept;

// Stops the process with a breakpoint trap. Called once the engine has stored the texts of a managed
// exception that nothing handled.
[[noreturn]] void TrapProcess() noexcept;
