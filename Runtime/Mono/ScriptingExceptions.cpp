#include "Runtime/Mono/ScriptingExceptions.h"

#include <cstdarg>
#include <cstdio>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{
bool s_ProjectFolderSet = false;

[[noreturn]] void RaiseCoreLibraryExceptionVa(const char* namespaze, const char* name, const char* format,
                                              va_list args)
{
    char message[5120];
    FormatScriptingExceptionMessage(message, format, args);
    morlat_raise_exception(morlat_exception_from_name_msg(morlat_get_corlib(), namespaze, name, message));
}
} // namespace

void FormatScriptingExceptionMessage(char (&buffer)[5120], const char* format, va_list args) noexcept
{
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
    {
        buffer[0] = '\0';
        return;
    }
    if (size_t(written) < sizeof(buffer))
        return;
    // The text kept is the first 5119 bytes: when its last character is incomplete, it goes, so
    // the message never ends in half a character.
    const size_t kept = sizeof(buffer) - 1;
    size_t start = kept - 1;
    while (start > 0 && (static_cast<unsigned char>(buffer[start]) & 0xC0) == 0x80)
        --start;
    const unsigned char lead = static_cast<unsigned char>(buffer[start]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const size_t end = start + length > kept ? start : kept;
    buffer[end] = '\0';
}

void RaiseManagedException(const char* namespaze, const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseCoreLibraryExceptionVa(namespaze, name, format, args);
}

#define VEMRO_DEFINE_RAISE(Function, ClassName)                                                              \
    void Function(const char* format, ...)                                                                   \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        RaiseCoreLibraryExceptionVa("System", ClassName, format, args);                                      \
    }
VEMRO_DEFINE_RAISE(RaiseNullReferenceException, "NullReferenceException")
VEMRO_DEFINE_RAISE(RaiseArgumentException, "ArgumentException")
VEMRO_DEFINE_RAISE(RaiseIndexOutOfRangeException, "IndexOutOfRangeException")
VEMRO_DEFINE_RAISE(RaiseInvalidOperationException, "InvalidOperationException")
#undef VEMRO_DEFINE_RAISE

void RaiseArgumentNullException(const char* parameterName)
{
    morlat::RaiseNew<System::ArgumentNullException>(morlat::Ref<System::String>(
        morlat_string_new_wrapper(parameterName != nullptr ? parameterName : "")));
}

void RaiseVemroException(const char* format, ...)
{
    char message[5120];
    va_list args;
    va_start(args, format);
    FormatScriptingExceptionMessage(message, format, args);
    va_end(args);
    // The engine assembly is the first the script manager opens.
    MorlatImage* engine =
        morlat_assembly_get_image(morlat_domain_assembly_open(morlat_domain_get(), "VemroEngine.dll"));
    morlat_raise_exception(morlat_exception_from_name_msg(engine, "VemroEngine", "VemroException", message));
}

void RaiseNullReferenceExceptionEmpty()
{
    morlat_raise_exception(
        morlat_exception_from_name_msg(morlat_get_corlib(), "System", "NullReferenceException", ""));
}

int64_t ScriptingNullGuardHandle(int64_t handle)
{
    if (handle == 0)
        RaiseNullReferenceException("(null)");
    return handle;
}

void PostprocessScriptStackTrace(const core::string& raw, core::string& out) noexcept
{
    CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (!s_ProjectFolderSet)
    {
        s_ProjectFolderSet = true;
        if (!core.setProjectFolder.IsNull())
        {
            ScriptingInvocation invocation(core.setProjectFolder);
            invocation.AddString("MORLATTOBEIMPLEMENTED");
            invocation.Invoke();
        }
    }
    if (core.postprocessStacktrace.IsNull())
        return;
    ScriptingInvocation invocation(core.postprocessStacktrace);
    invocation.AddString(raw.c_str());
    invocation.AddBoolean(true);
    invocation.logException = false;
    MorlatException* exception = nullptr;
    System::String* processed = invocation.InvokeString(&exception);
    if (exception != nullptr)
    {
        PrintfConsole("Failed to postprocess stacktrace\n");
        return;
    }
    out = ScriptingStringToCoreString(processed);
}

void ExtractExceptionReport(MorlatException* exception, ScriptingExceptionReport& report) noexcept
{
    MorlatObject* message = nullptr;
    MorlatObject* stack = nullptr;
    CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (!core.extractStringFromExceptionInternal.IsNull())
    {
        ScriptingInvocation invocation(core.extractStringFromExceptionInternal);
        invocation.AddObject(exception);
        invocation.AddOutReference(&message);
        invocation.AddOutReference(&stack);
        invocation.logException = false;
        MorlatException* thrown = nullptr;
        invocation.Invoke(&thrown);
        if (thrown != nullptr)
        {
            ErrorString(
                FormatString("Couldn't extract exception string from exception (another exception of class "
                             "'%s' was thrown while processing the stack trace)",
                             morlat_class_get_name(morlat_object_get_class(thrown)))
                    .c_str());
            return;
        }
    }
    report.message = ScriptingStringToCoreString(static_cast<System::String*>(message));
    report.stackTrace = ScriptingStringToCoreString(static_cast<System::String*>(stack));
    PostprocessScriptStackTrace(report.stackTrace, report.processedStackTrace);
    report.errorNum = 0;
    report.file = "currently not available on morlat";
    report.line = -1;
}

void ExtractScriptStackTrace(const core::string&, core::string& rawStackTrace,
                             core::string& processedStackTrace, int, core::string& file, int& line, int mode,
                             int)
{
    if ((mode & kDontExtractStacktrace) != 0 || morlat_thread_current() == nullptr)
        return;
    MorlatAssembly* assembly = morlat_domain_assembly_open(morlat_domain_get(), "VemroEngine.dll");
    MorlatClass* utility =
        morlat_class_from_name(morlat_assembly_get_image(assembly), "VemroEngine", "StackTraceUtility");
    MorlatMethod* extract = FindMethodInClassHierarchy(utility, "ExtractStackTrace", 0, 0);
    if (extract == nullptr)
        return;
    MorlatException* exception = nullptr;
    MorlatObject* result = morlat_runtime_invoke(extract, nullptr, nullptr, &exception);
    if (exception != nullptr)
    {
        PrintfConsole("Failed to extract morlat stacktrace from Log message\n");
        return;
    }
    core::string raw = ScriptingStringToCoreString(static_cast<System::String*>(result));
    if (raw.empty())
        return;
    // Appended rather than formatted: a deep managed stack must not be cut by a format buffer.
    if ((mode & kMayIgnoreLineNumber) == 0)
    {
        raw.append("\n[");
        raw.append(file.c_str(), file.size());
        raw.append(FormatString(" line %d]", line).c_str());
    }
    rawStackTrace = raw;
    PostprocessScriptStackTrace(rawStackTrace, processedStackTrace);
}

void LogManagedException(MorlatException* exception, int32_t contextInstanceID, const char* prefix) noexcept
{
    ScriptingExceptionReport report;
    ExtractExceptionReport(exception, report);
    if (prefix != nullptr)
    {
        core::string prefixed(prefix);
        prefixed.append(report.message.c_str(), report.message.size());
        report.message = prefixed;
    }
    LogEntry entry = {};
    entry.message = report.message.c_str();
    entry.listenerStackTrace = report.stackTrace.c_str();
    entry.stackTrace = report.processedStackTrace.c_str();
    entry.errorNum = report.errorNum;
    entry.file = report.file.c_str();
    entry.line = report.line;
    entry.mode = kScriptingError | kScriptingException;
    entry.instanceID = contextInstanceID;
    WriteLogEntry(entry);
}
