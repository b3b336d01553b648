#pragma once
// Managed log output in its least form: Debug's three log methods hand the message object to the
// debug logger, whose handler sends the text to the engine's log through an internal call.
// Any thread that runs managed code; the engine decides what a context means off the main thread.
#include <cstdint>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"

namespace VemroEngine
{

enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

// The default log handler: its two sinks are internal calls into the engine's log.
class DebugLogHandler final : public System::Object
{
    MORLAT_CLASS(DebugLogHandler, System::Object, "VemroEngine.dll", "VemroEngine", "DebugLogHandler")
    MORLAT_MEMBERS(DebugLogHandler);
    DebugLogHandler() = default;

    static void Internal_Log(LogType level, morlat::Ref<System::String> message,
                             morlat::Ref<System::Object> context);
    static void Internal_LogException(morlat::Ref<System::Exception> exception,
                                      morlat::Ref<System::Object> context);

    void LogFormat(LogType logType, morlat::Ref<System::Object> context, morlat::Ref<System::String> text);
    void LogException(morlat::Ref<System::Exception> exception, morlat::Ref<System::Object> context);
};

class Logger final : public System::Object
{
    MORLAT_CLASS(Logger, System::Object, "VemroEngine.dll", "VemroEngine", "Logger")
    MORLAT_MEMBERS(Logger);
    Logger() = default;
    explicit Logger(morlat::Ref<DebugLogHandler> handler) noexcept : logHandler(handler) {}

    // The message object's text ("Null" for null) goes to the handler without a context.
    void Log(LogType logType, morlat::Ref<System::Object> message);

    morlat::Ref<DebugLogHandler> logHandler;
};

class Debug final : public System::Object
{
    MORLAT_CLASS(Debug, System::Object, "VemroEngine.dll", "VemroEngine", "Debug")
    MORLAT_MEMBERS(Debug);
    Debug() = default;

    // The debug logger of the class's static state, made on first use.
    static morlat::Ref<Logger> get_logger();
    static void Log(morlat::Ref<System::Object> message);
    static void LogWarning(morlat::Ref<System::Object> message);
    static void LogError(morlat::Ref<System::Object> message);
    static bool get_isDebugBuild();
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::LogType, "VemroEngine.dll", "VemroEngine", "LogType");
