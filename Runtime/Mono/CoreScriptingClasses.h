#pragma once
// The managed classes and methods of the engine's own assembly that native code calls, looked up
// once when the script manager starts. An entry stays null when the assembly lacks it, and every
// user tests the entry before calling. Read on any thread once filled; filled on the main thread.
#include "Runtime/Mono/ScriptingClassLookup.h"

struct CoreScriptingClasses
{
    // VemroEngine.StackTraceUtility
    ScriptingMethodPtr
        extractStringFromExceptionInternal;   // (object exception, out string message, out string stack)
    ScriptingMethodPtr postprocessStacktrace; // (string raw, bool stripEngineInternalInformation)
    ScriptingMethodPtr setProjectFolder;      // (string folder)
};

CoreScriptingClasses& GetCoreScriptingClasses() noexcept;
