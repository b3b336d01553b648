#include "Runtime/core/log/LogAssert.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
// One setting per log type plus the spare entry; plain log messages carry no stack trace.
std::atomic<int> s_StackTraceLogType[LogType_NumLevels] = {
    StackTraceLogType_ScriptOnly, StackTraceLogType_ScriptOnly, StackTraceLogType_ScriptOnly,
    StackTraceLogType_None,       StackTraceLogType_ScriptOnly, StackTraceLogType_ScriptOnly};

std::atomic<ConsoleLogHook> s_ConsoleLogHook{nullptr};
std::atomic<StackTraceProvider> s_StackTraceProvider{nullptr};
std::atomic<FILE*> s_ConsoleStream{nullptr};

// Set while this thread writes a log entry: anything that logs from inside (a listener, the
// console hook, an allocation made while printing) is dropped instead of recursing.
thread_local bool t_WritingLogEntry = false;

const char* const kNoStackTrace = "Stacktrace is not supported on this platform.";

FILE* GetConsoleStream() noexcept
{
    FILE* stream = s_ConsoleStream.load(std::memory_order_acquire);
    if (stream == nullptr)
    {
        FILE* expected = nullptr;
        s_ConsoleStream.compare_exchange_strong(expected, stdout, std::memory_order_acq_rel);
        stream = s_ConsoleStream.load(std::memory_order_acquire);
    }
    return stream;
}

const char* OrEmpty(const char* text) noexcept
{
    return text != nullptr ? text : "";
}

int StackTraceSettingFor(LogType type) noexcept
{
    return s_StackTraceLogType[type].load(std::memory_order_relaxed);
}

void PrintfConsoleTyped(int consoleType, const char* format, ...) noexcept
    __attribute__((format(printf, 2, 3)));
void PrintfConsoleTyped(int consoleType, const char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    PrintfConsoleVa(consoleType, format, args);
    va_end(args);
}

void InvokeLogListeners(const char* message, const char* listenerStackTrace, LogType type, bool isMainThread)
{
    LogMessageCallbackArray& listeners = GetGlobalCallbacks().logMessage;
    if (listeners.IsEmpty())
        return;
    // The texts stay alive for the whole call, so the strings only refer to them.
    core::string messageString(kMemString);
    messageString.assign_external(message);
    core::string stackTraceString(kMemString);
    stackTraceString.assign_external(listenerStackTrace);
    listeners.Invoke(messageString, stackTraceString, type, isMainThread);
}
} // namespace

LogType LogTypeForMode(int mode) noexcept
{
    if (mode & kScriptingException)
        return LogType_Exception;
    if (mode & (kError | kFatal | kAssetImportError | kScriptingError | kScriptCompileError | kStickyError |
                kGraphCompileError))
        return LogType_Error;
    if (mode & (kAssert | kScriptingAssertion))
        return LogType_Assert;
    if (mode & (kAssetImportWarning | kScriptingWarning | kScriptCompileWarning))
        return LogType_Warning;
    return LogType_Log;
}
static_assert((kError | kFatal | kAssetImportError | kScriptingError | kScriptCompileError | kStickyError |
               kGraphCompileError) == 0x102951,
              "the error group");
static_assert((kAssetImportWarning | kScriptingWarning | kScriptCompileWarning) == 0x1280,
              "the warning group");

int ConsoleTypeForMode(int mode) noexcept
{
    if (mode & (kLog | kScriptingLog))
        return 3;
    if (mode & (kAssetImportWarning | kScriptingWarning))
        return 2;
    if (mode & (kAssert | kScriptingAssertion))
        return 1;
    return 0;
}

void LogMessage(const char* message, int errorNum, const char* file, int line, int mode, int instanceID,
                int identifier, void* extra) noexcept
{
    LogEntry entry;
    entry.message = OrEmpty(message);
    entry.listenerStackTrace = "";
    entry.stackTrace = "";
    entry.errorNum = errorNum;
    entry.file = OrEmpty(file);
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    entry.identifier = identifier;
    entry.extra = extra;
    DispatchLogEntry(entry);
}

void DispatchLogEntry(const LogEntry& source) noexcept
{
    LogEntry entry = source;
    entry.message = OrEmpty(entry.message);
    core::string listenerStackTrace(kMemString);
    core::string stackTrace(kMemString);
    core::string file(kMemString);
    file.assign_external(OrEmpty(entry.file));

    if ((entry.mode & kDontExtractStacktrace) == 0)
    {
        const int setting = StackTraceSettingFor(LogTypeForMode(entry.mode));
        if (setting == StackTraceLogType_Full)
        {
            listenerStackTrace.assign_external(kNoStackTrace);
            stackTrace.assign_external(kNoStackTrace);
        }
        else if (setting == StackTraceLogType_ScriptOnly)
        {
            StackTraceProvider provider = s_StackTraceProvider.load(std::memory_order_acquire);
            if (provider != nullptr)
            {
                core::string message(kMemString);
                message.assign_external(entry.message);
                int line = entry.line;
                provider(message, listenerStackTrace, stackTrace, entry.errorNum, file, line, entry.mode,
                         entry.instanceID);
                entry.line = line;
            }
        }
    }

    entry.listenerStackTrace = listenerStackTrace.c_str();
    entry.stackTrace = stackTrace.c_str();
    entry.file = file.c_str();
    WriteLogEntry(entry);
}

void WriteLogEntry(const LogEntry& entry) noexcept
{
    if (t_WritingLogEntry)
        return;
    t_WritingLogEntry = true;

    const char* message = OrEmpty(entry.message);
    const LogType type = LogTypeForMode(entry.mode);
    InvokeLogListeners(message, OrEmpty(entry.listenerStackTrace), type, Thread::CurrentThreadIsMainThread());

    core::string text(kMemString);
    text.assign(message);
    if (entry.stackTrace != nullptr)
    {
        text.append("\n", 1);
        text.append(entry.stackTrace);
    }

    const int consoleType = ConsoleTypeForMode(entry.mode);
    if (StackTraceSettingFor(type) != StackTraceLogType_None ||
        (entry.mode & (kScriptingError | kScriptingWarning)))
    {
        const bool multiLine = std::strchr(text.c_str(), '\n') != nullptr;
        char errorText[32] = "";
        if (entry.errorNum != 0)
            std::snprintf(errorText, sizeof(errorText), "Error: %i ", entry.errorNum);
        PrintfConsoleTyped(consoleType, "%s %s(%sFilename: %s Line: %i)%s", text.c_str(),
                           multiLine ? "\n" : "", errorText, OrEmpty(entry.file), entry.line,
                           multiLine ? "\n\n" : "\n");
    }
    else
    {
        PrintfConsoleTyped(consoleType, "%s\n", message);
    }

    t_WritingLogEntry = false;
}

void PrintfConsole(const char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    PrintfConsoleVa(5, format, args);
    va_end(args);
}

void PrintfConsoleVa(int consoleType, const char* format, va_list args) noexcept
{
    ConsoleLogHook hook = s_ConsoleLogHook.load(std::memory_order_acquire);
    if (hook != nullptr)
    {
        va_list hookArgs;
        va_copy(hookArgs, args);
        const bool alsoToStream = hook(consoleType, format, hookArgs);
        va_end(hookArgs);
        if (!alsoToStream)
            return;
    }
    FILE* stream = GetConsoleStream();
    std::vfprintf(stream, format, args);
    std::fflush(stream);
}

void PrintLongMessageInLines(const char* text, int maxLineLength) noexcept
{
    if (text == nullptr)
        return;
    // -1 is what every caller passes; a zero or other negative maximum would never get past the
    // first character, so it is read the same way.
    const size_t maximum = maxLineLength > 0 ? static_cast<size_t>(maxLineLength) : 1023;
    char chunk[1024];

    const char* p = text;
    while (*p == '\r' || *p == '\n')
        ++p;
    while (*p != '\0')
    {
        const size_t lineLength = std::strcspn(p, "\r\n");
        const size_t count = lineLength < maximum ? lineLength : maximum;
        if (count < sizeof(chunk))
        {
            std::memcpy(chunk, p, count);
            chunk[count] = '\0';
            PrintfConsole("%s\n", chunk);
        }
        else
        {
            core::string longChunk(p, count, kMemString);
            PrintfConsole("%s\n", longChunk.c_str());
        }
        p += count;
        if (count == lineLength)
        {
            while (*p == '\r' || *p == '\n')
                ++p;
        }
    }
}

void SetConsoleLogHook(ConsoleLogHook hook) noexcept
{
    s_ConsoleLogHook.store(hook, std::memory_order_release);
}

void SetStackTraceProvider(StackTraceProvider provider) noexcept
{
    s_StackTraceProvider.store(provider, std::memory_order_release);
}

void SetStackTraceLogTypeAll(int setting) noexcept
{
    for (std::atomic<int>& entry : s_StackTraceLogType)
        entry.store(setting, std::memory_order_relaxed);
}

void SetStackTraceLogType(LogType type, int setting) noexcept
{
    if (type < 0 || type >= LogType_NumLevels)
        return;
    s_StackTraceLogType[type].store(setting, std::memory_order_relaxed);
}

int GetStackTraceLogType(LogType type) noexcept
{
    if (type < 0 || type >= LogType_NumLevels)
        return StackTraceLogType_None;
    return StackTraceSettingFor(type);
}

void LogShutdown() noexcept
{
    // The log keeps nothing on the heap between calls; there is nothing to free.
}
