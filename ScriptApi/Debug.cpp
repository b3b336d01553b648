#include "ScriptApi/Debug.h"

#include "Platform/morlat/MorlatApi.h"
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
morlat::Ref<Logger> sDebugLogger;

// Calls the log with the message object itself, whatever its text will be.
void LogThroughLogger(LogType logType, morlat::Ref<System::Object> message)
{
    morlat::Ref<Logger> logger = Debug::get_logger();
    logger->Log(logType, message);
}
} // namespace

void DebugLogHandler::Internal_Log(LogType level, morlat::Ref<System::String> message,
                                   morlat::Ref<System::Object> context)
{
    gInternalLogSlot.Get()(int32_t(level), message.Get(), context.Get());
}

void DebugLogHandler::Internal_LogException(morlat::Ref<System::Exception> exception,
                                            morlat::Ref<System::Object> context)
{
    gInternalLogExceptionSlot.Get()(exception.Get(), context.Get());
}

void DebugLogHandler::LogFormat(LogType logType, morlat::Ref<System::Object> context,
                                morlat::Ref<System::String> text)
{
    Internal_Log(logType, text, context);
}

void DebugLogHandler::LogException(morlat::Ref<System::Exception> exception,
                                   morlat::Ref<System::Object> context)
{
    Internal_LogException(exception, context);
}

void Logger::Log(LogType logType, morlat::Ref<System::Object> message)
{
    // A string is its own text; the runtime's String does not override ToString yet.
    morlat::Ref<System::String> text;
    if (message.IsNull())
        text = MORLAT_LITERAL(u"Null");
    else if (morlat_object_get_class(message.Get()) == System::String::StaticClass())
        text = morlat::Ref<System::String>(static_cast<System::String*>(message.Get()));
    else
        text = message->ToString();
    logHandler->LogFormat(logType, nullptr, text);
}

morlat::Ref<Logger> Debug::get_logger()
{
    if (sDebugLogger.IsNull())
        sDebugLogger = morlat::New<Logger>(morlat::New<DebugLogHandler>());
    return sDebugLogger;
}

void Debug::Log(morlat::Ref<System::Object> message)
{
    LogThroughLogger(LogType::Log, message);
}

void Debug::LogWarning(morlat::Ref<System::Object> message)
{
    LogThroughLogger(LogType::Warning, message);
}

void Debug::LogError(morlat::Ref<System::Object> message)
{
    LogThroughLogger(LogType::Error, message);
}

bool Debug::get_isDebugBuild()
{
    return gIsDebugBuildSlot.Get()();
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::DebugLogHandler, r)
{
    r.method("Internal_Log", &DebugLogHandler::Internal_Log);
    r.method("Internal_LogException", &DebugLogHandler::Internal_LogException);
    r.method("LogFormat", &DebugLogHandler::LogFormat);
    r.method("LogException", &DebugLogHandler::LogException);
}
MORLAT_DESCRIBE(VemroEngine::Logger, r)
{
    r.field("logHandler", &Logger::logHandler, morlat::kFieldPublic);
    r.method("Log", &Logger::Log);
}
MORLAT_DESCRIBE(VemroEngine::Debug, r)
{
    r.method("get_logger", &Debug::get_logger);
    r.method("Log", &Debug::Log);
    r.method("LogWarning", &Debug::LogWarning);
    r.method("LogError", &Debug::LogError);
    r.method("get_isDebugBuild", &Debug::get_isDebugBuild);
}
