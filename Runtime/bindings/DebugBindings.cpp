#include "Runtime/bindings/DebugBindings.h"

#include <cstdlib>
#include <cstring>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/player/BuildSettings.h"

namespace
{
RecordedManagedException s_RecordedManagedException = {false, nullptr, nullptr, nullptr};

char* DebugCopyText(const core::string& text) noexcept
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

const morlat::InternalCallEntry kDebugInternalCalls[] = {
    morlat::InternalCall("VemroEngine.DebugLogHandler::Internal_Log", &DebugLogHandler_Internal_Log),
    morlat::InternalCall("VemroEngine.DebugLogHandler::Internal_LogException",
                         &DebugLogHandler_Internal_LogException),
    morlat::InternalCall("VemroEngine.Debug::get_isDebugBuild", &Debug_get_isDebugBuild),
    morlat::InternalCall("VemroEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
                         &UnhandledExceptionHandler_NativeUnhandledExceptionHandler),
};
} // namespace

int32_t DebugContextInstanceID(MorlatObject* context) noexcept
{
    // Off the main thread the context may be destroyed at any moment: it is not even looked at.
    if (context == nullptr || !Thread::CurrentThreadIsMainThread())
        return 0;
    return ScriptingObjectGetInstanceID(context);
}

int32_t DebugLogModeForLogType(int32_t logType) noexcept
{
    int32_t mode;
    switch (logType)
    {
    case LogType_Error:
        mode = kScriptingError;
        break;
    case LogType_Warning:
        mode = kScriptingWarning;
        break;
    case LogType_Log:
        mode = kScriptingLog;
        break;
    case LogType_Exception:
        mode = kScriptingException;
        break;
    default:
        mode = kScriptingAssertion;
        break;
    }
    return mode | kMayIgnoreLineNumber;
}

void DebugLogHandler_Internal_Log(int32_t logType, MorlatString* message, MorlatObject* context)
{
    const int32_t mode = DebugLogModeForLogType(logType);
    const int32_t instanceID = DebugContextInstanceID(context);
    const core::string text = ScriptingStringToCoreString(message);
    LogMessage(text.c_str(), 0, "artifacts/generated/common/runtime/DebugBindings", 51, mode, instanceID, 0,
               nullptr);
}

void DebugLogHandler_Internal_LogException(MorlatException* exception, MorlatObject* context)
{
    LogManagedException(exception, DebugContextInstanceID(context), nullptr);
}

bool Debug_get_isDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->GetIsDebugBuild();
}

void UnhandledExceptionHandler_NativeUnhandledExceptionHandler(MorlatString* exceptionType,
                                                               MorlatString* message,
                                                               MorlatString* stackTrace)
{
    if (!Thread::CurrentThreadIsMainThread())
        return;
    s_RecordedManagedException.exceptionType = DebugCopyText(ScriptingStringToCoreString(exceptionType));
    s_RecordedManagedException.message = DebugCopyText(ScriptingStringToCoreString(message));
    s_RecordedManagedException.stackTrace = DebugCopyText(ScriptingStringToCoreString(stackTrace));
    s_RecordedManagedException.recorded = true;
    PrintfConsole("%s: %s\n%s\n", s_RecordedManagedException.exceptionType,
                  s_RecordedManagedException.message, s_RecordedManagedException.stackTrace);
    std::_Exit(1);
}

const RecordedManagedException& GetRecordedManagedException() noexcept
{
    return s_RecordedManagedException;
}

InternalCallTable GetDebugBindingsTable() noexcept
{
    return InternalCallTable{kDebugInternalCalls,
                             sizeof(kDebugInternalCalls) / sizeof(kDebugInternalCalls[0])};
}
