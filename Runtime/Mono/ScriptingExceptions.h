#pragma once
// Failures crossing the managed boundary in both directions.
//
// Internal calls raise managed exceptions into their managed caller: the Raise functions never
// return, and the native frames between them and the managed caller are unwound (so internal-call
// code holds its temporaries in RAII objects). Exceptions the bridge catches are logged with
// their message and processed managed stack. Raised messages are formatted into 5120 bytes; a
// longer text is cut there on a UTF-8 character boundary. Any attached thread.
#include <cstdint>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/core/strings/String.h"

struct ScriptingExceptionReport
{
    core::string message;
    core::string processedStackTrace;
    core::string stackTrace; // raw, as the managed utility gave it
    int32_t errorNum = 0;
    core::string file;
    int32_t line = 0;
};

// Message and stack through the managed stack-trace utility; an exception thrown while doing so
// is logged and leaves the report empty.
void ExtractExceptionReport(MorlatException* exception, ScriptingExceptionReport& report) noexcept;
// The managed utility's processed form of a raw stack; `out` is left as it was when that fails.
void PostprocessScriptStackTrace(const core::string& raw, core::string& out) noexcept;
// Logs the exception as a scripting error (mode 0x20100) against the context object, with
// `prefix` (when given) directly in front of the message.
void LogManagedException(MorlatException* exception, int32_t contextInstanceID, const char* prefix) noexcept;

// The log's stack-trace hook: the current managed stack from the engine assembly's stack-trace
// utility, with the source position appended unless the mode says the position means nothing
// (0x4000); nothing for 0x40000 or on a thread the runtime does not know.
void ExtractScriptStackTrace(const core::string& message, core::string& rawStackTrace,
                             core::string& processedStackTrace, int errorNum, core::string& file, int& line,
                             int mode, int instanceID);

// `format` is always the code's own literal; text from managed code or data goes in an argument.
[[noreturn]] void RaiseManagedException(const char* namespaze, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseIndexOutOfRangeException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentNullException(const char* parameterName);
// The engine's own VemroEngine.VemroException, for engine-specific failures.
[[noreturn]] void RaiseVemroException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceExceptionEmpty();

// Null guards: the argument itself, or a null-reference exception "(null)".
template <class T>
T* ScriptingNullGuard(T* pointer)
{
    if (pointer == nullptr)
        RaiseNullReferenceException("(null)");
    return pointer;
}
int64_t ScriptingNullGuardHandle(int64_t handle);

// Formats into the 5120-byte message buffer, cutting a longer text on a character boundary.
void FormatScriptingExceptionMessage(char (&buffer)[5120], const char* format, va_list args) noexcept;
