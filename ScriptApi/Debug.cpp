#include "ScriptApi/Debug.h"

#include <atomic>

#include "Platform/morlat/corlib/Format.h"
#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)(int32_t, System::String*, System::Object*)> gInternalLogSlot(
    "VemroEngine.DebugLogHandler::Internal_Log(VemroEngine.LogType,System.String,VemroEngine.Object)");
WrapperSlot<void (*)(System::Exception*, System::Object*)> gInternalLogExceptionSlot(
    "VemroEngine.DebugLogHandler::Internal_LogException(System.Exception,VemroEngine.Object)");
WrapperSlot<bool (*)()> gIsDebugBuildSlot("VemroEngine.Debug::get_isDebugBuild()");

// The class's static state: a managed reference in the program's data, which the collector scans.
Logger* sDebugLogger = nullptr;

// Prints its one argument as it is, braces included.
morlat::Ref<System::String> SingleArgumentFormat()
{
    return MORLAT_LITERAL(u"{0}");
}

morlat::Ref<System::String> MessageText(const morlat::Ref<System::Object>& message)
{
    if (message.IsNull())
        return MORLAT_LITERAL(u"Null");
    // A string is its own text; the runtime's String keeps Object's ToString.
    if (message->GetClass()->flags & morlat::kClassString)
        return morlat::Ref<System::String>(static_cast<System::String*>(message.Get()));
    return message->ToString();
}

morlat::Ref<LogArguments> OneArgument(morlat::Ref<System::String> text)
{
    morlat::Ref<LogArguments> args = LogArguments::New(1);
    args[0] = morlat::Ref<System::Object>(text);
    return args;
}

morlat::Ref<Logger> DebugLogger()
{
    std::atomic_ref<Logger*> slot(sDebugLogger);
    Logger* logger = slot.load(std::memory_order_acquire);
    if (logger != nullptr)
        return morlat::Ref<Logger>(logger);
    // Two threads may both build one; the first stored is the one every caller keeps.
    morlat::Ref<Logger> made = morlat::New<Logger>(morlat::Ref<ILogHandler>(morlat::New<DebugLogHandler>()));
    Logger* expected = nullptr;
    if (slot.compare_exchange_strong(expected, made.Get(), std::memory_order_acq_rel))
        return made;
    return morlat::Ref<Logger>(expected);
}
} // namespace

bool Logger::IsLogTypeAllowed(LogType logType) noexcept
{
    if (!logEnabled)
        return false;
    return int32_t(logType) <= int32_t(filterLogType) || logType == LogType::Exception;
}

void Logger::Log(LogType logType, morlat::Ref<System::Object> message)
{
    if (IsLogTypeAllowed(logType))
        logHandler->LogFormat(logType, nullptr, SingleArgumentFormat(), OneArgument(MessageText(message)));
}

void Logger::Log(LogType logType, morlat::Ref<System::Object> message,
                 morlat::Ref<VemroEngine::Object> context)
{
    if (IsLogTypeAllowed(logType))
        logHandler->LogFormat(logType, context, SingleArgumentFormat(), OneArgument(MessageText(message)));
}

void Logger::LogFormat(LogType logType, morlat::Ref<System::String> format, morlat::Ref<LogArguments> args)
{
    if (IsLogTypeAllowed(logType))
        logHandler->LogFormat(logType, nullptr, format, args);
}

void Logger::LogFormat(LogType logType, morlat::Ref<VemroEngine::Object> context,
                       morlat::Ref<System::String> format, morlat::Ref<LogArguments> args)
{
    if (IsLogTypeAllowed(logType))
        logHandler->LogFormat(logType, context, format, args);
}

void Logger::LogException(morlat::Ref<System::Exception> exception, morlat::Ref<VemroEngine::Object> context)
{
    if (logEnabled)
        logHandler->LogException(exception, context);
}

void DebugLogHandler::Internal_Log(LogType level, morlat::Ref<System::String> message,
                                   morlat::Ref<VemroEngine::Object> context)
{
    gInternalLogSlot.Get()(int32_t(level), message.Get(), context.Get());
}

void DebugLogHandler::Internal_LogException(morlat::Ref<System::Exception> exception,
                                            morlat::Ref<VemroEngine::Object> context)
{
    gInternalLogExceptionSlot.Get()(exception.Get(), context.Get());
}

void DebugLogHandler::LogFormat(LogType logType, morlat::Ref<VemroEngine::Object> context,
                                morlat::Ref<System::String> format, morlat::Ref<LogArguments> args)
{
    Internal_Log(logType, System::Format(format, args), context);
}

void DebugLogHandler::LogException(morlat::Ref<System::Exception> exception,
                                   morlat::Ref<VemroEngine::Object> context)
{
    Internal_LogException(exception, context);
}

morlat::Ref<ILogger> Debug::get_logger()
{
    return DebugLogger();
}

void Debug::Log(morlat::Ref<System::Object> message)
{
    DebugLogger()->Log(LogType::Log, message);
}

void Debug::Log(morlat::Ref<System::Object> message, morlat::Ref<VemroEngine::Object> context)
{
    DebugLogger()->Log(LogType::Log, message, context);
}

void Debug::LogFormat(morlat::Ref<System::String> format, morlat::Ref<LogArguments> args)
{
    DebugLogger()->LogFormat(LogType::Log, format, args);
}

void Debug::LogError(morlat::Ref<System::Object> message)
{
    DebugLogger()->Log(LogType::Error, message);
}

void Debug::LogError(morlat::Ref<System::Object> message, morlat::Ref<VemroEngine::Object> context)
{
    DebugLogger()->Log(LogType::Error, message, context);
}

void Debug::LogErrorFormat(morlat::Ref<VemroEngine::Object> context, morlat::Ref<System::String> format,
                           morlat::Ref<LogArguments> args)
{
    DebugLogger()->LogFormat(LogType::Error, context, format, args);
}

void Debug::LogWarning(morlat::Ref<System::Object> message)
{
    DebugLogger()->Log(LogType::Warning, message);
}

void Debug::LogWarning(morlat::Ref<System::Object> message, morlat::Ref<VemroEngine::Object> context)
{
    DebugLogger()->Log(LogType::Warning, message, context);
}

void Debug::LogWarningFormat(morlat::Ref<VemroEngine::Object> context, morlat::Ref<System::String> format,
                             morlat::Ref<LogArguments> args)
{
    DebugLogger()->LogFormat(LogType::Warning, context, format, args);
}

void Debug::LogException(morlat::Ref<System::Exception> exception)
{
    DebugLogger()->LogException(exception, nullptr);
}

void Debug::LogException(morlat::Ref<System::Exception> exception, morlat::Ref<VemroEngine::Object> context)
{
    DebugLogger()->LogException(exception, context);
}

bool Debug::get_isDebugBuild()
{
    return gIsDebugBuildSlot.Get()();
}

} // namespace VemroEngine

using VemroEngine::LogArguments;
using VemroEngine::LogType;
using ObjectRef = morlat::Ref<VemroEngine::Object>;
using TextRef = morlat::Ref<System::String>;
using ArgumentsRef = morlat::Ref<LogArguments>;

MORLAT_DESCRIBE(VemroEngine::ILogHandler, r)
{
    r.method("LogFormat", &ILogHandler::LogFormat);
    r.method("LogException", &ILogHandler::LogException);
}
MORLAT_DESCRIBE(VemroEngine::ILogger, r)
{
    r.method("Log", static_cast<void (ILogger::*)(LogType, morlat::Ref<System::Object>)>(&ILogger::Log));
    r.method("Log",
             static_cast<void (ILogger::*)(LogType, morlat::Ref<System::Object>, ObjectRef)>(&ILogger::Log));
    r.method("LogFormat", &ILogger::LogFormat);
}
MORLAT_DESCRIBE(VemroEngine::Logger, r)
{
    r.field("logHandler", &Logger::logHandler);
    r.field("logEnabled", &Logger::logEnabled);
    r.field("filterLogType", &Logger::filterLogType);
    r.property("logHandler", &Logger::get_logHandler, &Logger::set_logHandler);
    r.property("logEnabled", &Logger::get_logEnabled, &Logger::set_logEnabled);
    r.property("filterLogType", &Logger::get_filterLogType, &Logger::set_filterLogType);
    r.method("IsLogTypeAllowed", &Logger::IsLogTypeAllowed);
    r.method("Log", static_cast<void (Logger::*)(LogType, morlat::Ref<System::Object>)>(&Logger::Log));
    r.method("Log",
             static_cast<void (Logger::*)(LogType, morlat::Ref<System::Object>, ObjectRef)>(&Logger::Log));
    r.method("LogFormat", static_cast<void (Logger::*)(LogType, TextRef, ArgumentsRef)>(&Logger::LogFormat));
    r.method("LogFormat",
             static_cast<void (Logger::*)(LogType, ObjectRef, TextRef, ArgumentsRef)>(&Logger::LogFormat));
    r.method("LogException", &Logger::LogException);
}
MORLAT_DESCRIBE(VemroEngine::DebugLogHandler, r)
{
    r.method("Internal_Log", &DebugLogHandler::Internal_Log);
    r.method("Internal_LogException", &DebugLogHandler::Internal_LogException);
    r.method("LogFormat", &DebugLogHandler::LogFormat);
    r.method("LogException", &DebugLogHandler::LogException);
}
MORLAT_DESCRIBE(VemroEngine::Debug, r)
{
    using Message = morlat::Ref<System::Object>;
    r.method("get_logger", &Debug::get_logger);
    r.method("Log", static_cast<void (*)(Message)>(&Debug::Log));
    r.method("Log", static_cast<void (*)(Message, ObjectRef)>(&Debug::Log));
    r.method("LogFormat", &Debug::LogFormat);
    r.method("LogError", static_cast<void (*)(Message)>(&Debug::LogError));
    r.method("LogError", static_cast<void (*)(Message, ObjectRef)>(&Debug::LogError));
    r.method("LogErrorFormat", &Debug::LogErrorFormat);
    r.method("LogWarning", static_cast<void (*)(Message)>(&Debug::LogWarning));
    r.method("LogWarning", static_cast<void (*)(Message, ObjectRef)>(&Debug::LogWarning));
    r.method("LogWarningFormat", &Debug::LogWarningFormat);
    r.method("LogException", static_cast<void (*)(morlat::Ref<System::Exception>)>(&Debug::LogException));
    r.method("LogException",
             static_cast<void (*)(morlat::Ref<System::Exception>, ObjectRef)>(&Debug::LogException));
    r.property("isDebugBuild", &Debug::get_isDebugBuild);
}
