#pragma once
// The central log: engine failures are reported here, not thrown.
#include <cstdarg>

// Log types; the managed enum of the same name uses the same numbers.
enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
    LogType_NumLevels = 6 // five types and one spare entry in the stack-trace settings
};

// Mode bits of a log entry. The log type and console type follow from the rules in LogAssert.cpp.
enum LogMessageFlags
{
    kError = 0x1,
    kAssert = 0x2,
    kLog = 0x4,
    kFatal = 0x10,
    kAssetImportError = 0x40,
    kAssetImportWarning = 0x80,
    kScriptingError = 0x100,   // always printed with file and line
    kScriptingWarning = 0x200, // always printed with file and line
    kScriptingLog = 0x400,
    kScriptCompileError = 0x800,
    kScriptCompileWarning = 0x1000,
    kStickyError = 0x2000,
    kMayIgnoreLineNumber = 0x4000, // the stack-trace provider adds no file and line
    kReportBug = 0x8000,
    kScriptingException = 0x20000,
    kDontExtractStacktrace = 0x40000,
    kGraphCompileError = 0x100000,
    kScriptingAssertion = 0x200000,
};

// Stack-trace settings per log type.
enum StackTraceLogType
{
    StackTraceLogType_None = 0,
    StackTraceLogType_ScriptOnly = 1,
    StackTraceLogType_Full = 2,
};

struct LogEntry
{
    const char* message;
    const char* listenerStackTrace; // handed to log listeners
    const char* stackTrace;         // printed with the message
    int errorNum;                   // 0 = none
    const char* file;
    int line;
    int mode;
    int instanceID; // the engine object the report is about; 0 = none
    int identifier;
    void* extra;
};

void LogMessage(const char* message, int errorNum, const char* file, int line, int mode, int instanceID,
                int identifier, void* extra) noexcept;
void DispatchLogEntry(const LogEntry& entry) noexcept;
void WriteLogEntry(const LogEntry& entry) noexcept;

LogType LogTypeForMode(int mode) noexcept;
int ConsoleTypeForMode(int mode) noexcept;

void PrintfConsole(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
void PrintfConsoleVa(int consoleType, const char* format, va_list args) noexcept;
void PrintLongMessageInLines(const char* text, int maxLineLength) noexcept;

// Console hook: (console type, format, arguments) -> whether the text also goes to the stream.
typedef bool (*ConsoleLogHook)(int consoleType, const char* format, va_list args);
void SetConsoleLogHook(ConsoleLogHook hook) noexcept;

namespace core
{
template <class T, class S>
class basic_string;
template <class T>
struct StringStorageDefault;
} // namespace core

// The provider the scripting bridge installs to produce stack traces for the script-only setting.
typedef void (*StackTraceProvider)(
    const core::basic_string<char, core::StringStorageDefault<char>>& message,
    core::basic_string<char, core::StringStorageDefault<char>>& listenerStackTrace,
    core::basic_string<char, core::StringStorageDefault<char>>& stackTrace, int errorNum,
    core::basic_string<char, core::StringStorageDefault<char>>& file, int& line, int mode, int instanceID);
void SetStackTraceProvider(StackTraceProvider provider) noexcept;

void SetStackTraceLogTypeAll(int setting) noexcept;
void SetStackTraceLogType(LogType type, int setting) noexcept;
int GetStackTraceLogType(LogType type) noexcept;

void LogShutdown() noexcept;

// Short forms for engine code: message and mode with an empty file and the caller's line.
#define ErrorString(msg) LogMessage((msg), 0, "", __LINE__, kError, 0, 0, nullptr)
#define WarningString(msg) LogMessage((msg), 0, "", __LINE__, kScriptingWarning, 0, 0, nullptr)
#define LogString(msg) LogMessage((msg), 0, "", __LINE__, kLog, 0, 0, nullptr)
