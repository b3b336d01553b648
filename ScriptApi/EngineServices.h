#pragma once
// The managed classes native code calls by name at start-up and when a managed failure crosses
// back: the engine's exception, the catcher of exceptions nobody handled, the attribute helper,
// the stack-trace utility and the coroutine stepper. Least forms: what the bridge calls exists and
// behaves as the engine expects; the reflection they will grow into arrives with script data.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Object.h"

namespace System::Collections
{
class IEnumerator;
}

namespace VemroEngine
{

MORLAT_EXCEPTION_CLASS(VemroException, System::Exception, "VemroEngine.dll", "VemroEngine");

class UnhandledExceptionHandler final : public System::Object
{
    MORLAT_CLASS(UnhandledExceptionHandler, System::Object, "VemroEngine.dll", "VemroEngine",
                 "UnhandledExceptionHandler")
    MORLAT_MEMBERS(UnhandledExceptionHandler);
    UnhandledExceptionHandler() = default;

    // From now on an exception that no managed code catches reaches the engine, which records it
    // for the crash report and ends the process.
    static void RegisterUECatcher();
};

class AttributeHelperEngine final : public System::Object
{
    MORLAT_CLASS(AttributeHelperEngine, System::Object, "VemroEngine.dll", "VemroEngine",
                 "AttributeHelperEngine")
    MORLAT_MEMBERS(AttributeHelperEngine);
    AttributeHelperEngine() = default;

    // No class carries the attributes these read yet: none, none, false and 0.
    static morlat::Ref<System::Type>
    GetParentTypeDisallowingMultipleInclusion(morlat::Ref<System::Type> type);
    static morlat::Ref<System::Array> GetRequiredComponents(morlat::Ref<System::Type> klass);
    static bool CheckIsEditorScript(morlat::Ref<System::Type> klass);
    static int32_t GetDefaultExecutionOrderFor(morlat::Ref<System::Type> klass);
};

class StackTraceUtility final : public System::Object
{
    MORLAT_CLASS(StackTraceUtility, System::Object, "VemroEngine.dll", "VemroEngine", "StackTraceUtility")
    MORLAT_MEMBERS(StackTraceUtility);
    StackTraceUtility() = default;

    // Backslashes become slashes: frames are shown with forward slashes whatever wrote them.
    static void SetProjectFolder(morlat::Ref<System::String> folder);
    // The frames of the current call, innermost first, without this one.
    static morlat::Ref<System::String> ExtractStackTrace();
    // The innermost exception's "Type: message" and the chain's stack texts, innermost first.
    static void ExtractStringFromExceptionInternal(morlat::Ref<System::Object> exceptionObject,
                                                   morlat::Ref<System::String>& message,
                                                   morlat::Ref<System::String>& stackTrace);
    // The lines of a raw stack, trimmed, without empty ones; "" for null.
    static morlat::Ref<System::String> PostprocessStacktrace(morlat::Ref<System::String> oldString,
                                                             bool stripEngineInternalInformation);

    static morlat::Ref<System::String> projectFolder;
};

class SetupCoroutine final : public System::Object
{
    MORLAT_CLASS(SetupCoroutine, System::Object, "VemroEngine.dll", "VemroEngine", "SetupCoroutine")
    MORLAT_MEMBERS(SetupCoroutine);
    SetupCoroutine() = default;

    // Steps the enumerator and stores 1 or 0 at the address; a zero address raises
    // ArgumentException without stepping.
    static void InvokeMoveNext(morlat::Ref<System::Collections::IEnumerator> enumerator,
                               intptr_t returnValueAddress);
    // Calls the behaviour's instance method of that name, with `variable` as its only argument
    // unless it is null.
    static morlat::Ref<System::Object> InvokeMember(morlat::Ref<System::Object> behaviour,
                                                    morlat::Ref<System::String> name,
                                                    morlat::Ref<System::Object> variable);
};

// Makes every class of the managed API known to the runtime, so that the engine finds them in
// "VemroEngine.dll" by name. Before the script manager opens its images.
void RegisterScriptApiClasses() noexcept;

} // namespace VemroEngine
