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

// The engine's own managed exception; native callers read its code E_POINTER.
class VemroException : public System::Exception
{
    MORLAT_CLASS(VemroException, System::Exception, "VemroEngine.dll", "VemroEngine", "VemroException")
    static constexpr int32_t kResult = int32_t(0x80004003u);

    VemroException() noexcept : System::Exception(MORLAT_LITERAL(u"The engine raised an exception."))
    {
        set_HResult(kResult);
    }
    explicit VemroException(morlat::Ref<System::String> message) noexcept : System::Exception(message)
    {
        set_HResult(kResult);
    }
    VemroException(morlat::Ref<System::String> message, morlat::Ref<System::Exception> inner) noexcept
        : System::Exception(message, inner)
    {
        set_HResult(kResult);
    }
};

class UnhandledExceptionHandler final : public System::Object
{
    MORLAT_CLASS(UnhandledExceptionHandler, System::Object, "VemroEngine.dll", "VemroEngine",
                 "UnhandledExceptionHandler")
    MORLAT_MEMBERS(UnhandledExceptionHandler);
    UnhandledExceptionHandler() = default;

    // From now on an exception that no managed code catches is logged, itself and each inner
    // exception outermost first, and then reported to the engine, which on the main thread keeps
    // it for the crash report and ends the process. A second call changes nothing.
    static void RegisterUECatcher();
    // What the runtime hands over: null stands for a failure that was no managed exception, which
    // is reported without texts.
    static void HandleUnhandledException(System::Exception* exception);
};

class AttributeHelperEngine final : public System::Object
{
    MORLAT_CLASS(AttributeHelperEngine, System::Object, "VemroEngine.dll", "VemroEngine",
                 "AttributeHelperEngine")
    MORLAT_MEMBERS(AttributeHelperEngine);
    AttributeHelperEngine() = default;

    // What native code asks of a script class, read from its attributes. "Up to the behaviour
    // base" means the class and its bases, stopping before MonoBehaviour.
    // The class nearest to the behaviour base that carries DisallowMultipleComponent itself.
    static morlat::Ref<System::Type>
    GetParentTypeDisallowingMultipleInclusion(morlat::Ref<System::Type> type);
    // The types RequireComponent names up to the behaviour base: a direct subclass with one such
    // attribute gets all three slots, nulls included; otherwise the named types in order. Null
    // when no class carries one.
    static morlat::Ref<System::Array> GetRequiredComponents(morlat::Ref<System::Type> klass);
    // ExecuteInEditMode on the class or a base up to the behaviour base.
    static bool CheckIsEditorScript(morlat::Ref<System::Type> klass);
    // The order of the first DefaultExecutionOrder, inherited ones included; 0 without one.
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
    // The raw stack as the log shows it: one trimmed frame a line, positions relative to the
    // project folder with forward slashes, without the runtime's offsets and the log's own
    // frames; stripping also drops the engine's entry frames and all but the last of a run of
    // class-library frames. "" for null.
    static morlat::Ref<System::String> PostprocessStacktrace(morlat::Ref<System::String> oldString,
                                                             bool stripEngineInternalInformation);
    // The current thread's frames after the innermost `skipFrames`, one a line. The runtime's
    // frames carry no source position, so none is shown.
    static morlat::Ref<System::String> ExtractFormattedStackTrace(uint32_t skipFrames);
    // One frame as a stack text sees it: its method (frames without one are left out) and, when
    // known, its source file and line.
    struct FrameRecord
    {
        const morlat::Method* method;
        const char* fileName; // null when unknown
        int32_t lineNumber;
    };
    // "Namespace.Class:Method(Param, Param) (at File:Line)" a line; the file relative to the
    // project folder with forward slashes; the log's own frames without their location.
    static morlat::Ref<System::String> FormatFrames(const FrameRecord* frames, uint32_t count);
    // Whether a frame line or type name belongs to the class library or the runtime; raises
    // InvalidCastException for anything but a string.
    static bool IsSystemStacktraceType(morlat::Ref<System::Object> name);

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
