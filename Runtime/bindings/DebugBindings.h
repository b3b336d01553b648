#pragma once
// The sinks of managed log output and of managed failures: they end in the central log. The two
// log calls may run on any thread and touch their context object only on the main thread.
#include <cstdint>

#include "Platform/morlat/MorlatApi.h"

// The log mode of a managed log type, with 0x4000: the managed side already holds the stack.
int32_t DebugLogModeForLogType(int32_t logType) noexcept;

// The context's instance identifier on the main thread, while its native object lives; else 0.
int32_t DebugContextInstanceID(MorlatObject* context) noexcept;

void DebugLogHandler_Internal_Log(int32_t logType, MorlatString* message, MorlatObject* context);
void DebugLogHandler_Internal_LogException(MorlatException* exception, MorlatObject* context);
bool Debug_get_isDebugBuild();
// Main thread: records the three texts for the crash report and ends the process. Other threads:
// returns at once.
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler(MorlatString* exceptionType,
                                                               MorlatString* message,
                                                               MorlatString* stackTrace);

// What the unhandled-exception handler recorded for the crash report; null until it ran.
struct RecordedManagedException
{
    bool recorded;
    const char* exceptionType;
    const char* message;
    const char* stackTrace;
};
const RecordedManagedException& GetRecordedManagedException() noexcept;
