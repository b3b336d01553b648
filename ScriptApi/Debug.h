#pragma once
// Managed log output. Debug forwards every call to one logger, made once for the process, whose
// filter decides by log type what goes on; its handler, DebugLogHandler, formats the text and
// hands it to the engine's log through an internal call. Any thread that runs managed code: the
// engine decides what a context means off the main thread.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Object.h"

namespace VemroEngine
{

// 32 bits; a type passes a filter when it is at most the filter's value.
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

using LogArguments = morlat::Array<morlat::Ref<System::Object>>;

// Where formatted messages and exceptions end up. Operation order is fixed: LogFormat, then
// LogException.
class ILogHandler
{
    MORLAT_INTERFACE(ILogHandler, "VemroEngine.dll", "VemroEngine", "ILogHandler")
    MORLAT_MEMBERS(ILogHandler);
    virtual void LogFormat(LogType logType, morlat::Ref<VemroEngine::Object> context,
                           morlat::Ref<System::String> format, morlat::Ref<LogArguments> args) = 0;
    virtual void LogException(morlat::Ref<System::Exception> exception,
                              morlat::Ref<VemroEngine::Object> context) = 0;

protected:
    ~ILogHandler() = default;
};

// What scripts log through. Operation order is fixed: Log, Log with a context, LogFormat.
class ILogger
{
    MORLAT_INTERFACE(ILogger, "VemroEngine.dll", "VemroEngine", "ILogger")
    MORLAT_MEMBERS(ILogger);
    virtual void Log(LogType logType, morlat::Ref<System::Object> message) = 0;
    virtual void Log(LogType logType, morlat::Ref<System::Object> message,
                     morlat::Ref<VemroEngine::Object> context) = 0;
    virtual void LogFormat(LogType logType, morlat::Ref<System::String> format,
                           morlat::Ref<LogArguments> args) = 0;

protected:
    ~ILogger() = default;
};

// The filter in front of a handler: nothing reaches the handler while logging is off, and of the
// messages only those whose type is at most the filter type, or is Exception, which always passes.
class Logger final : public System::Object, public ILogger, public ILogHandler
{
    MORLAT_CLASS(Logger, System::Object, "VemroEngine.dll", "VemroEngine", "Logger")
    MORLAT_MEMBERS(Logger);
    MORLAT_INTERFACES(Logger, ILogger, ILogHandler);
    Logger() = default;
    explicit Logger(morlat::Ref<ILogHandler> handler) noexcept
        : logHandler(handler), logEnabled(true), filterLogType(LogType::Log)
    {
    }

    morlat::Ref<ILogHandler> get_logHandler() noexcept { return logHandler; }
    void set_logHandler(morlat::Ref<ILogHandler> value) noexcept { logHandler = value; }
    bool get_logEnabled() noexcept { return logEnabled; }
    void set_logEnabled(bool value) noexcept { logEnabled = value; }
    LogType get_filterLogType() noexcept { return filterLogType; }
    void set_filterLogType(LogType value) noexcept { filterLogType = value; }

    bool IsLogTypeAllowed(LogType logType) noexcept;

    // A passing message reaches the handler as its text, "Null" for null; a null handler then
    // raises NullReferenceException.
    void Log(LogType logType, morlat::Ref<System::Object> message) override;
    void Log(LogType logType, morlat::Ref<System::Object> message,
             morlat::Ref<VemroEngine::Object> context) override;
    void LogFormat(LogType logType, morlat::Ref<System::String> format,
                   morlat::Ref<LogArguments> args) override;
    void LogFormat(LogType logType, morlat::Ref<VemroEngine::Object> context,
                   morlat::Ref<System::String> format, morlat::Ref<LogArguments> args) override;
    // Filtered only by logEnabled.
    void LogException(morlat::Ref<System::Exception> exception,
                      morlat::Ref<VemroEngine::Object> context) override;

    morlat::Ref<ILogHandler> logHandler; // 8 bytes
    bool logEnabled;                     // 1 byte
    LogType filterLogType;               // 4 bytes
};

// The engine's own handler: the formatted text goes to the engine's log.
class DebugLogHandler final : public System::Object, public ILogHandler
{
    MORLAT_CLASS(DebugLogHandler, System::Object, "VemroEngine.dll", "VemroEngine", "DebugLogHandler")
    MORLAT_MEMBERS(DebugLogHandler);
    MORLAT_INTERFACES(DebugLogHandler, ILogHandler);
    DebugLogHandler() = default;

    static void Internal_Log(LogType level, morlat::Ref<System::String> message,
                             morlat::Ref<VemroEngine::Object> context);
    static void Internal_LogException(morlat::Ref<System::Exception> exception,
                                      morlat::Ref<VemroEngine::Object> context);

    // String.Format's rules, its FormatException included.
    void LogFormat(LogType logType, morlat::Ref<VemroEngine::Object> context,
                   morlat::Ref<System::String> format, morlat::Ref<LogArguments> args) override;
    void LogException(morlat::Ref<System::Exception> exception,
                      morlat::Ref<VemroEngine::Object> context) override;
};

class Debug final : public System::Object
{
    MORLAT_CLASS(Debug, System::Object, "VemroEngine.dll", "VemroEngine", "Debug")
    MORLAT_MEMBERS(Debug);
    Debug() = default;

    // The process's logger around a DebugLogHandler, made by the first call from any thread.
    static morlat::Ref<ILogger> get_logger();
    static void Log(morlat::Ref<System::Object> message);
    static void Log(morlat::Ref<System::Object> message, morlat::Ref<VemroEngine::Object> context);
    static void LogFormat(morlat::Ref<System::String> format, morlat::Ref<LogArguments> args);
    static void LogError(morlat::Ref<System::Object> message);
    static void LogError(morlat::Ref<System::Object> message, morlat::Ref<VemroEngine::Object> context);
    static void LogErrorFormat(morlat::Ref<VemroEngine::Object> context, morlat::Ref<System::String> format,
                               morlat::Ref<LogArguments> args);
    static void LogWarning(morlat::Ref<System::Object> message);
    static void LogWarning(morlat::Ref<System::Object> message, morlat::Ref<VemroEngine::Object> context);
    static void LogWarningFormat(morlat::Ref<VemroEngine::Object> context, morlat::Ref<System::String> format,
                                 morlat::Ref<LogArguments> args);
    static void LogException(morlat::Ref<System::Exception> exception);
    static void LogException(morlat::Ref<System::Exception> exception,
                             morlat::Ref<VemroEngine::Object> context);
    static bool get_isDebugBuild();
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::LogType, "VemroEngine.dll", "VemroEngine", "LogType");
