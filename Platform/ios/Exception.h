#pragma once
// Exceptions of the platform's object layer, and what becomes of one that nobody catches.
//
// The platform raises an exception for a programming error it cannot continue from (an assertion
// failure, a delegate class that does not exist). One that escapes, or that reaches a function that
// may not throw, ends the process: the installed uncaught-exception handler sees it first, then the
// process aborts. A C++ standard exception that escapes is handed to the same handler, named after
// its type, so that every fatal exception leaves the same trace in the log.
#include <exception>
#include <string>
#include <vector>

namespace host
{

class Exception : public std::exception
{
public:
    // Captures the call stack of the point where it is made.
    Exception(std::string name, std::string reason);

    const std::string& Name() const noexcept { return m_Name; }
    const std::string& Reason() const noexcept { return m_Reason; }
    // One text per frame, innermost first.
    const std::vector<std::string>& CallStackSymbols() const noexcept { return m_CallStack; }
    const char* what() const noexcept override { return m_Reason.c_str(); }

private:
    std::string m_Name;
    std::string m_Reason;
    std::vector<std::string> m_CallStack;
};

// The name of the exception an assertion failure raises.
extern const char* const kInternalInconsistencyException;

[[noreturn]] void RaiseException(const char* name, const char* reason);

// Called with an exception nobody caught, just before the process aborts.
using UncaughtExceptionHandler = void (*)(const Exception& exception);
UncaughtExceptionHandler GetUncaughtExceptionHandler() noexcept;
// Null leaves uncaught exceptions to the process's default end (the log line below, then abort).
void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler) noexcept;

// The current thread's call stack, innermost first, without the frames of this function and the
// `skip` frames above it.
std::vector<std::string> CaptureCallStackSymbols(int skip);

} // namespace host
