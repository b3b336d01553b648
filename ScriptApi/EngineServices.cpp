#include "ScriptApi/EngineServices.h"

#include <string>

#include "Platform/morlat/CallStack.h"
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/StringMethods.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)(System::String*, System::String*, System::String*)> gNativeUnhandledExceptionSlot(
    "VemroEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler(System.String,System.String,"
    "System.String)");

// The texts stack traces are made of; each is fixed here once.
constexpr char16_t kLineTerminator[] = u"\n";
constexpr char16_t kTypeMessageSeparator[] = u": ";
constexpr char16_t kInnerExceptionPrefix[] = u"Rethrow as ";

void HandleUncaughtException(MorlatException* exception)
{
    morlat::Ref<System::String> type =
        System::String::FromUtf8(morlat_class_get_name(morlat_object_get_class(exception)));
    gNativeUnhandledExceptionSlot.Get()(type.Get(), exception->get_Message().Get(),
                                        exception->_stackTraceString.Get());
}

std::u16string TextOf(morlat::Ref<System::String> text)
{
    return text.IsNull() ? std::u16string() : std::u16string(text->View());
}

std::u16string TrimmedLine(std::u16string_view line)
{
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && blank(line[begin]))
        ++begin;
    while (end > begin && blank(line[end - 1]))
        --end;
    return std::u16string(line.substr(begin, end - begin));
}
} // namespace

morlat::Ref<System::String> StackTraceUtility::projectFolder;

void UnhandledExceptionHandler::RegisterUECatcher()
{
    morlat_install_unhandled_exception_hook(&HandleUncaughtException);
}

morlat::Ref<System::Type>
AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(morlat::Ref<System::Type>)
{
    return nullptr;
}

morlat::Ref<System::Array> AttributeHelperEngine::GetRequiredComponents(morlat::Ref<System::Type>)
{
    return nullptr;
}

bool AttributeHelperEngine::CheckIsEditorScript(morlat::Ref<System::Type>)
{
    return false;
}

int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(morlat::Ref<System::Type>)
{
    return 0;
}

void StackTraceUtility::SetProjectFolder(morlat::Ref<System::String> folder)
{
    std::u16string text = TextOf(folder);
    for (char16_t& c : text)
        if (c == u'\\')
            c = u'/';
    projectFolder = System::String::New(text);
}

morlat::Ref<System::String> StackTraceUtility::ExtractStackTrace()
{
    // Its own frame, when native code called it by name, is not part of the caller's stack.
    return System::String::FromUtf8(morlat::FormatCallStack(1));
}

void StackTraceUtility::ExtractStringFromExceptionInternal(morlat::Ref<System::Object> exceptionObject,
                                                           morlat::Ref<System::String>& message,
                                                           morlat::Ref<System::String>& stackTrace)
{
    if (exceptionObject.IsNull())
        morlat::RaiseNew<System::ArgumentException>(MORLAT_LITERAL(u"No exception to read a message from."));
    if (!morlat_class_is_subclass_of(morlat_object_get_class(exceptionObject.Get()),
                                     System::Exception::StaticClass(), false))
        morlat::RaiseNew<System::ArgumentException>(
            MORLAT_LITERAL(u"The object to read a message from is no exception."));
    System::Exception* exception = static_cast<System::Exception*>(exceptionObject.Get());

    std::u16string messageText;
    std::u16string trace;
    for (System::Exception* e = exception; e != nullptr; e = e->get_InnerException().Get())
    {
        const std::u16string own = TextOf(e->_stackTraceString);
        trace = trace.empty() ? own : own + kLineTerminator + trace;
        std::u16string thisMessage(
            System::String::FromUtf8(morlat_class_get_name(morlat_object_get_class(e)))->View());
        const std::u16string eMessage = TextOf(e->get_Message());
        if (!TrimmedLine(eMessage).empty())
            thisMessage += kTypeMessageSeparator + eMessage;
        messageText = thisMessage;
        if (!e->get_InnerException().IsNull())
            trace = kInnerExceptionPrefix + thisMessage + kLineTerminator + trace;
    }
    std::u16string text = trace + kLineTerminator + TextOf(ExtractStackTrace());
    message = System::String::New(messageText);
    stackTrace = System::String::New(text);
}

morlat::Ref<System::String> StackTraceUtility::PostprocessStacktrace(morlat::Ref<System::String> oldString,
                                                                     bool)
{
    if (oldString.IsNull())
        return System::String::Empty();
    const std::u16string text = TextOf(oldString);
    std::u16string result;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string line = TrimmedLine(std::u16string_view(text).substr(start, end - start));
        if (!line.empty())
        {
            result += line;
            result += kLineTerminator;
        }
        start = end + 1;
    }
    return System::String::New(result);
}

void SetupCoroutine::InvokeMoveNext(morlat::Ref<System::Collections::IEnumerator> enumerator,
                                    intptr_t returnValueAddress)
{
    if (returnValueAddress == 0)
        morlat::RaiseNew<System::ArgumentException>(MORLAT_LITERAL(u"Return value address cannot be 0."),
                                                    MORLAT_LITERAL(u"returnValueAddress"));
    *reinterpret_cast<uint8_t*>(returnValueAddress) = enumerator->MoveNext() ? 1 : 0;
}

morlat::Ref<System::Object> SetupCoroutine::InvokeMember(morlat::Ref<System::Object> behaviour,
                                                         morlat::Ref<System::String> name,
                                                         morlat::Ref<System::Object> variable)
{
    const int argCount = variable.IsNull() ? 0 : 1;
    const std::string methodName = name->ToUtf8();
    MorlatMethod* method = nullptr;
    for (MorlatClass* klass = morlat_object_get_class(behaviour.Get()); klass != nullptr && method == nullptr;
         klass = morlat_class_get_parent(klass))
    {
        void* iter = nullptr;
        while (MorlatMethod* candidate = morlat_class_get_methods(klass, &iter))
        {
            if (morlat_method_is_instance(candidate) && methodName == morlat_method_get_name(candidate) &&
                morlat_method_get_param_count(candidate) == uint32_t(argCount))
            {
                method = candidate;
                break;
            }
        }
    }
    if (method == nullptr)
        morlat::RaiseNew<System::MissingMethodException>(name);
    MorlatObject* arguments[1] = {variable.Get()};
    MorlatException* thrown = nullptr;
    MorlatObject* result =
        morlat_runtime_invoke_convert_args(method, behaviour.Get(), arguments, argCount, &thrown);
    if (thrown != nullptr)
        morlat_raise_exception(thrown);
    return morlat::Ref<System::Object>(result);
}

void RegisterScriptApiClasses() noexcept
{
    Object::StaticClass();
    Component::StaticClass();
    Behaviour::StaticClass();
    MonoBehaviour::StaticClass();
    ScriptableObject::StaticClass();
    GameObject::StaticClass();
    Transform::StaticClass();
    SerializeField::StaticClass();
    VemroException::StaticClass();
    UnhandledExceptionHandler::StaticClass();
    AttributeHelperEngine::StaticClass();
    StackTraceUtility::StaticClass();
    SetupCoroutine::StaticClass();
    Debug::StaticClass();
    DebugLogHandler::StaticClass();
    Logger::StaticClass();
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::UnhandledExceptionHandler, r)
{
    r.method("RegisterUECatcher", &UnhandledExceptionHandler::RegisterUECatcher);
}
MORLAT_DESCRIBE(VemroEngine::AttributeHelperEngine, r)
{
    r.method("GetParentTypeDisallowingMultipleInclusion",
             &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion);
    r.method("GetRequiredComponents", &AttributeHelperEngine::GetRequiredComponents);
    r.method("CheckIsEditorScript", &AttributeHelperEngine::CheckIsEditorScript);
    r.method("GetDefaultExecutionOrderFor", &AttributeHelperEngine::GetDefaultExecutionOrderFor);
}
MORLAT_DESCRIBE(VemroEngine::StackTraceUtility, r)
{
    r.method("SetProjectFolder", &StackTraceUtility::SetProjectFolder);
    r.method("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace);
    r.method("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal);
    r.method("PostprocessStacktrace", &StackTraceUtility::PostprocessStacktrace);
}
MORLAT_DESCRIBE(VemroEngine::SetupCoroutine, r)
{
    r.method("InvokeMoveNext", &SetupCoroutine::InvokeMoveNext);
    r.method("InvokeMember", &SetupCoroutine::InvokeMember);
}
