#include "ScriptApi/EngineServices.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/CallStack.h"
#include "Platform/morlat/Class.h"
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/StringMethods.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CanvasGroup.h"
#include "ScriptApi/CanvasRenderer.h"
#include "ScriptApi/Collider.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/CullingGroup.h"
#include "ScriptApi/Cursor.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Display.h"
#include "ScriptApi/Events/VemroEvent.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/GUIUtility.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/Graphics.h"
#include "ScriptApi/Handheld.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/InternalUtilities.h"
#include "ScriptApi/JsonUtility.h"
#include "ScriptApi/Light.h"
#include "ScriptApi/Material.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/NetworkViewID.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/RenderTexture.h"
#include "ScriptApi/RequireComponent.h"
#include "ScriptApi/SceneManager.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/TouchScreenKeyboard.h"
#include "ScriptApi/TrackedReference.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/WWW.h"
#include "ScriptApi/WWWForm.h"
#include "ScriptApi/WWWTranscoder.h"
#include "ScriptApi/WebRequest.h"
#include "ScriptApi/Vector.h"
#include "ScriptApi/WebRequestUtils.h"
#include "ScriptApi/iOSDevice.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)(System::String*, System::String*, System::String*)> gNativeUnhandledExceptionSlot(
    "VemroEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler(System.String,System.String,"
    "System.String)");

// Every piece of text a stack trace is made of, fixed here once, so that the frames this utility
// writes and the lines it cleans agree on them.
namespace StackText
{
constexpr std::u16string_view kLineTerminator = u"\n";
constexpr std::u16string_view kNamespaceSeparator = u".";
// Between class and method, and between file and line.
constexpr std::u16string_view kMethodSeparator = u":";
constexpr std::u16string_view kParamsOpen = u"(";
// Also closes a source location.
constexpr std::u16string_view kParamsClose = u")";
constexpr std::u16string_view kParamSeparator = u", ";
constexpr std::u16string_view kLocationPrefix = u" (at ";
constexpr std::u16string_view kBackslash = u"\\";
constexpr std::u16string_view kSlash = u"/";
constexpr std::u16string_view kTypeMessageSeparator = u": ";
constexpr std::u16string_view kInnerExceptionPrefix = u"Rethrow as ";

// A raw frame line as a runtime with source positions writes it:
//   "at Game.Ball:Fly() [0x0001c] --> /project/Ball.cs:12"
constexpr std::u16string_view kFramePrefix = u"at ";
static_assert(kFramePrefix.size() == 3);
constexpr std::u16string_view kOffsetMarker = u" [0x";
constexpr std::u16string_view kOffsetOnlyOpen = u"[0x";
constexpr std::u16string_view kOffsetClose = u"]";
constexpr std::u16string_view kFileMarker = u" --> ";
static_assert(kFileMarker.size() == 5);
// A frame whose source the runtime could not tell says so in place of a position.
constexpr std::u16string_view kUnknownLocation = u" --> <unknown>:0";
// The runtime's own call thunks carry no method of the script's.
constexpr std::u16string_view kThunkPrefix = u"(thunk)";
// Below the coroutine stepper lies only the engine's way into managed code.
constexpr std::u16string_view kEngineEntryPrefix = u"VemroEngine.SetupCoroutine:";
// A class-library frame's position points into the library, not the project: cut it away.
constexpr std::u16string_view kLibraryCutMarker = kFileMarker;
// The log's and the utility's own plumbing, never where a message came from.
constexpr std::u16string_view kPlumbingFrames[] = {u"VemroEngine.StackTraceUtility:", u"VemroEngine.Logger:",
                                                   u"VemroEngine.DebugLogHandler:"};
constexpr std::u16string_view kSystemPrefixes[] = {u"System.",   u"Morlat.",  u"Microsoft.",
                                                   u"Internal.", u"Interop.", u"<Module>"};
} // namespace StackText

void HandleUncaughtException(MorlatException* exception)
{
    UnhandledExceptionHandler::HandleUnhandledException(exception);
}

std::u16string TextOf(morlat::Ref<System::String> text)
{
    return text.IsNull() ? std::u16string() : std::u16string(text->View());
}

void AppendUtf8(std::u16string& text, const char* utf8)
{
    text += System::String::FromUtf8(utf8)->View();
}

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to)
{
    if (from.empty())
        return;
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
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

void UnhandledExceptionHandler::HandleUnhandledException(System::Exception* exception)
{
    if (exception == nullptr)
    {
        gNativeUnhandledExceptionSlot.Get()(nullptr, nullptr, nullptr);
        return;
    }
    for (morlat::Ref<System::Exception> e(exception); !e.IsNull(); e = e->get_InnerException())
        Debug::LogException(e);
    morlat::Ref<System::String> type =
        System::String::FromUtf8(morlat_class_get_name(morlat_object_get_class(exception)));
    gNativeUnhandledExceptionSlot.Get()(type.Get(), exception->get_Message().Get(),
                                        exception->_stackTraceString.Get());
}

namespace
{
// The class of a type object, then each base, stopping before the behaviour base.
template <class Visit>
void WalkUpToBehaviourBase(morlat::Class* klass, Visit visit)
{
    for (morlat::Class* k = klass; k != nullptr && k != MonoBehaviour::StaticClass(); k = k->parent)
    {
        if (!visit(k))
            return;
    }
}

// The class's own attributes of that class (not inherited), in declaration order.
template <class A>
std::vector<A*> OwnAttributes(morlat::Class* klass)
{
    std::vector<A*> found;
    const morlat::AttributeList list = morlat::GetClassView(klass).attributes;
    for (uint32_t i = 0; i < list.count; ++i)
    {
        if (morlat::ClassIsSubclassOf(list.items[i].klass, A::StaticClass()))
            found.push_back(static_cast<A*>(list.items[i].instance));
    }
    return found;
}

morlat::Class* ClassOf(const morlat::Ref<System::Type>& type)
{
    return type.IsNull() ? nullptr : morlat::ClassFromTypeObject(type.Get());
}
} // namespace

morlat::Ref<System::Type>
AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(morlat::Ref<System::Type> type)
{
    std::vector<morlat::Class*> stack;
    WalkUpToBehaviourBase(ClassOf(type),
                          [&](morlat::Class* k)
                          {
                              stack.push_back(k);
                              return true;
                          });
    for (auto k = stack.rbegin(); k != stack.rend(); ++k)
    {
        if (!OwnAttributes<DisallowMultipleComponent>(*k).empty())
            return morlat::Ref<System::Type>(static_cast<System::Type*>(morlat::GetTypeObject(*k)));
    }
    return nullptr;
}

morlat::Ref<System::Array> AttributeHelperEngine::GetRequiredComponents(morlat::Ref<System::Type> klass)
{
    using Types = morlat::Array<morlat::Ref<System::Type>>;
    morlat::Class* start = ClassOf(klass);
    if (start == nullptr)
        return nullptr;
    bool started = false;
    std::vector<morlat::Ref<System::Type>> found;
    morlat::Ref<Types> direct;
    WalkUpToBehaviourBase(
        start,
        [&](morlat::Class* k)
        {
            const std::vector<RequireComponent*> attributes = OwnAttributes<RequireComponent>(k);
            if (!started && attributes.size() == 1 && k->parent == MonoBehaviour::StaticClass())
            {
                direct = Types::New(3);
                (*direct)[0] = attributes[0]->m_RequiredType;
                (*direct)[1] = attributes[0]->m_RequiredType2;
                (*direct)[2] = attributes[0]->m_RequiredType3;
                return false;
            }
            for (RequireComponent* attribute : attributes)
            {
                started = true;
                for (const auto& type :
                     {attribute->m_RequiredType, attribute->m_RequiredType2, attribute->m_RequiredType3})
                {
                    if (!type.IsNull())
                        found.push_back(type);
                }
            }
            return true;
        });
    if (!direct.IsNull())
        return direct;
    if (!started)
        return nullptr;
    auto result = Types::New(int64_t(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        (*result)[int64_t(i)] = found[i];
    return result;
}

bool AttributeHelperEngine::CheckIsEditorScript(morlat::Ref<System::Type> klass)
{
    bool editor = false;
    WalkUpToBehaviourBase(ClassOf(klass),
                          [&](morlat::Class* k)
                          {
                              editor = !OwnAttributes<ExecuteInEditMode>(k).empty();
                              return !editor;
                          });
    return editor;
}

int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(morlat::Ref<System::Type> klass)
{
    // Inherited: the class's own attribute first, then its bases'.
    for (morlat::Class* k = ClassOf(klass); k != nullptr; k = k->parent)
    {
        const std::vector<DefaultExecutionOrder*> orders = OwnAttributes<DefaultExecutionOrder>(k);
        if (!orders.empty())
            return orders.front()->order;
    }
    return 0;
}

void StackTraceUtility::SetProjectFolder(morlat::Ref<System::String> folder)
{
    std::u16string text = TextOf(folder);
    ReplaceAll(text, StackText::kBackslash, StackText::kSlash);
    projectFolder = System::String::New(text);
}

morlat::Ref<System::String> StackTraceUtility::ExtractStackTrace()
{
    // Its own frame, when native code called it by name, is not part of the caller's stack.
    return ExtractFormattedStackTrace(1);
}

morlat::Ref<System::String> StackTraceUtility::ExtractFormattedStackTrace(uint32_t skipFrames)
{
    const uint32_t depth = morlat::CallStackDepth();
    std::vector<FrameRecord> frames;
    for (uint32_t i = skipFrames; i < depth; ++i)
        frames.push_back(FrameRecord{morlat::CallStackFrame(i), nullptr, 0});
    return FormatFrames(frames.data(), uint32_t(frames.size()));
}

namespace
{
// The log's own frames: where a message was logged is the caller's frame, not these.
bool IsLogFrame(const morlat::Method* method)
{
    static const struct
    {
        const char* namespaze;
        const char* klass;
        const char* method; // null: every method of the class
    } kLogFrames[] = {
        {"VemroEngine", "Debug", nullptr},
        {"VemroEngine", "DebugLogHandler", nullptr},
        {"VemroEngine", "Logger", nullptr},
        {"VemroEngine", "StackTraceUtility", nullptr},
        {"VemroEngine", "Application", "CallLogCallback"},
    };
    const morlat::Class* type = method->klass;
    const char* namespaze = type->namespaze != nullptr ? type->namespaze : "";
    for (const auto& frame : kLogFrames)
    {
        if (std::strcmp(frame.namespaze, namespaze) == 0 && std::strcmp(frame.klass, type->name) == 0 &&
            (frame.method == nullptr || std::strcmp(frame.method, method->name) == 0))
            return true;
    }
    return false;
}
} // namespace

morlat::Ref<System::String> StackTraceUtility::FormatFrames(const FrameRecord* frames, uint32_t count)
{
    using namespace StackText;
    std::u16string text;
    text.reserve(255);
    for (uint32_t i = 0; i < count; ++i)
    {
        const morlat::Method* method = frames[i].method;
        if (method == nullptr || method->klass == nullptr)
            continue;
        const morlat::Class* type = method->klass;
        if (type->namespaze != nullptr && type->namespaze[0] != '\0')
        {
            AppendUtf8(text, type->namespaze);
            text += kNamespaceSeparator;
        }
        AppendUtf8(text, type->name);
        text += kMethodSeparator;
        AppendUtf8(text, method->name);
        text += kParamsOpen;
        for (uint32_t p = 0; p < method->paramCount; ++p)
        {
            if (p != 0)
                text += kParamSeparator;
            const morlat::Class* parameter = method->params[p].klass;
            if (parameter != nullptr)
                AppendUtf8(text, parameter->name);
            if (method->params[p].byRef)
                text += u'&';
        }
        text += kParamsClose;
        if (frames[i].fileName != nullptr && !IsLogFrame(method))
        {
            std::u16string file;
            AppendUtf8(file, frames[i].fileName);
            ReplaceAll(file, kBackslash, kSlash);
            const std::u16string folder = TextOf(projectFolder);
            if (file.compare(0, folder.size(), folder) == 0)
                file.erase(0, folder.size());
            text += kLocationPrefix;
            text += file;
            text += kMethodSeparator;
            AppendUtf8(text, std::to_string(frames[i].lineNumber).c_str());
            text += kParamsClose;
        }
        text += kLineTerminator;
    }
    return System::String::New(text);
}

void StackTraceUtility::ExtractStringFromExceptionInternal(morlat::Ref<System::Object> exceptionObject,
                                                           morlat::Ref<System::String>& message,
                                                           morlat::Ref<System::String>& stackTrace)
{
    using namespace StackText;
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
        std::u16string own = TextOf(e->_stackTraceString);
        if (!trace.empty())
        {
            own += kLineTerminator;
            own += trace;
        }
        trace = std::move(own);
        std::u16string thisMessage(
            System::String::FromUtf8(morlat_class_get_name(morlat_object_get_class(e)))->View());
        const std::u16string eMessage = TextOf(e->get_Message());
        if (!TrimmedLine(eMessage).empty())
        {
            thisMessage += kTypeMessageSeparator;
            thisMessage += eMessage;
        }
        messageText = thisMessage;
        if (!e->get_InnerException().IsNull())
        {
            std::u16string rethrown(kInnerExceptionPrefix);
            rethrown += thisMessage;
            rethrown += kLineTerminator;
            rethrown += trace;
            trace = std::move(rethrown);
        }
    }
    std::u16string text = trace;
    text += kLineTerminator;
    text += TextOf(ExtractFormattedStackTrace(1));
    message = System::String::New(messageText);
    stackTrace = System::String::New(text);
}

bool StackTraceUtility::IsSystemStacktraceType(morlat::Ref<System::Object> name)
{
    morlat::Ref<System::String> text = morlat::Cast<System::String>(name);
    const std::u16string_view view = text->View();
    for (std::u16string_view prefix : StackText::kSystemPrefixes)
        if (view.starts_with(prefix))
            return true;
    return false;
}

morlat::Ref<System::String> StackTraceUtility::PostprocessStacktrace(morlat::Ref<System::String> oldString,
                                                                     bool stripEngineInternalInformation)
{
    using namespace StackText;
    if (oldString.IsNull())
        return System::String::Empty();
    const std::u16string_view raw = oldString->View();
    std::vector<std::u16string> lines;
    for (size_t start = 0;;)
    {
        const size_t end = raw.find(u'\n', start);
        lines.push_back(TrimmedLine(
            raw.substr(start, end == std::u16string_view::npos ? raw.size() - start : end - start)));
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
    }
    const std::u16string folder = TextOf(projectFolder);
    const auto isSystemLine = [](const std::u16string& line)
    { return IsSystemStacktraceType(System::String::New(line)); };

    std::u16string result;
    result.reserve(raw.size());
    const bool strip = stripEngineInternalInformation;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::u16string line = lines[i];
        if (line.empty() || line[0] == u'\n' || line.starts_with(kThunkPrefix))
            continue;
        if (strip && line.starts_with(kEngineEntryPrefix))
            break;
        if (strip && i + 1 < lines.size() && isSystemLine(line))
        {
            // A run of library frames shows only its last one, the one the script called.
            if (isSystemLine(lines[i + 1]))
                continue;
            const size_t cut = line.find(kLibraryCutMarker);
            if (cut != std::u16string::npos)
                line.resize(cut);
        }
        bool plumbing = false;
        for (std::u16string_view frame : kPlumbingFrames)
            plumbing = plumbing || line.find(frame) != std::u16string::npos;
        if (plumbing)
            continue;
        if (strip && line.starts_with(kOffsetOnlyOpen) && line.ends_with(kOffsetClose))
            continue;
        if (line.starts_with(kFramePrefix))
            line.erase(0, kFramePrefix.size());
        const size_t offset = line.find(kOffsetMarker);
        if (offset != std::u16string::npos)
        {
            const size_t close = line.find(kOffsetClose, offset);
            if (close != std::u16string::npos)
                line.erase(offset, close + kOffsetClose.size() - offset);
        }
        ReplaceAll(line, kUnknownLocation, u"");
        ReplaceAll(line, kBackslash, kSlash);
        // The folder starts empty; an empty text occurs everywhere and nowhere.
        if (!folder.empty())
            ReplaceAll(line, folder, u"");
        const size_t file = line.rfind(kFileMarker);
        if (file != std::u16string::npos)
        {
            line.replace(file, kFileMarker.size(), kLocationPrefix);
            line += kParamsClose;
        }
        result += line;
        result += kLineTerminator;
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
    StateMachineBehaviour::StaticClass();
    TrackedReference::StaticClass();
    SerializePrivateVariables::StaticClass();
    SharedBetweenAnimatorsAttribute::StaticClass();
    DisallowMultipleComponent::StaticClass();
    ExecuteInEditMode::StaticClass();
    DefaultExecutionOrder::StaticClass();
    AssemblyIsEditorAssembly::StaticClass();
    ContextMenu::StaticClass();
    Serialization::FormerlySerializedAsAttribute::StaticClass();
    Collections::DeallocateOnJobCompletionAttribute::StaticClass();
    Collections::NativeContainerAttribute::StaticClass();
    Collections::NativeContainerSupportsAtomicWriteAttribute::StaticClass();
    Collections::NativeContainerSupportsMinMaxWriteRestrictionAttribute::StaticClass();
    Collections::ReadOnlyAttribute::StaticClass();
    Collections::ReadWriteAttribute::StaticClass();
    Collections::WriteOnlyAttribute::StaticClass();
    GameObject::StaticClass();
    Transform::StaticClass();
    RectTransform::StaticClass();
    Mesh::StaticClass();
    MeshFilter::StaticClass();
    TransformEnumerator::StaticClass();
    RectTransformUtility::StaticClass();
    Canvas::StaticClass();
    CanvasGroup::StaticClass();
    CanvasRenderer::StaticClass();
    morlat::ValueClass<CharacterInfo>::Get();
    Font::StaticClass();
    Light::StaticClass();
    TextGenerator::StaticClass();
    Time::StaticClass();
    Input::StaticClass();
    Screen::StaticClass();
    Gyroscope::StaticClass();
    Handheld::StaticClass();
    iOS::Device::StaticClass();
    SystemInfo::StaticClass();
    Random::StaticClass();
    RequireComponent::StaticClass();
    RangeAttribute::StaticClass();
    PreferBinarySerialization::StaticClass();
    morlat::ValueClass<RangeInt>::Get();
    morlat::ValueClass<NetworkPlayer>::Get();
    morlat::ValueClass<NetworkViewID>::Get();
    PlayerPrefs::StaticClass();
    PlayerPrefsException::StaticClass();
    Texture::StaticClass();
    Texture2D::StaticClass();
    Texture3D::StaticClass();
    ComputeBuffer::StaticClass();
    Material::StaticClass();
    RenderTexture::StaticClass();
    Camera::StaticClass();
    Display::StaticClass();
    Cursor::StaticClass();
    CullingGroup::StaticClass();
    Gradient::StaticClass();
    GL::StaticClass();
    Graphics::StaticClass();
    Gizmos::StaticClass();
    TouchScreenKeyboard::StaticClass();
    SerializeField::StaticClass();
    VemroException::StaticClass();
    UnhandledExceptionHandler::StaticClass();
    AttributeHelperEngine::StaticClass();
    StackTraceUtility::StaticClass();
    SetupCoroutine::StaticClass();
    YieldInstruction::StaticClass();
    WaitForSeconds::StaticClass();
    WaitForFixedUpdate::StaticClass();
    WaitForEndOfFrame::StaticClass();
    Coroutine::StaticClass();
    AsyncOperation::StaticClass();
    // Arrays the engine makes by element class are then of the C++ type the wrappers see (an array
    // made before its C++ type asked for the class keeps the plain array type for good).
    morlat::Array<uint8_t>::StaticClass();
    morlat::Array<int32_t>::StaticClass();
    morlat::Array<void*>::StaticClass();
    morlat::Array<Vector2>::StaticClass();
    morlat::Array<Vector3>::StaticClass();
    morlat::Array<Vector4>::StaticClass();
    morlat::Array<Color>::StaticClass();
    morlat::Array<Color32>::StaticClass();
    morlat::Array<Keyframe>::StaticClass();
    morlat::Array<morlat::Ref<System::String>>::StaticClass();
    morlat::Array<morlat::Ref<System::Type>>::StaticClass();
    morlat::Array<morlat::Ref<Object>>::StaticClass();
    Networking::DownloadHandler::StaticClass();
    Networking::DownloadHandlerBuffer::StaticClass();
    Networking::DownloadHandlerAssetBundle::StaticClass();
    Networking::UploadHandler::StaticClass();
    Networking::UploadHandlerRaw::StaticClass();
    Networking::VemroWebRequest::StaticClass();
    VemroEngineInternal::WebRequestUtils::StaticClass();
    VemroEngineInternal::GenericStack::StaticClass();
    VemroEngineInternal::DelegateUtility::StaticClass();
    WWW::StaticClass();
    WWWForm::StaticClass();
    WWWTranscoder::StaticClass();
    Networking::DownloadHandlerAudioClip::StaticClass();
    Collider::StaticClass();
    BoxCollider::StaticClass();
    Collider2D::StaticClass();
    BoxCollider2D::StaticClass();
    Rigidbody::StaticClass();
    Rigidbody2D::StaticClass();
    CharacterController::StaticClass();
    Collision::StaticClass();
    Collision2D::StaticClass();
    ControllerColliderHit::StaticClass();
    Physics::StaticClass();
    Physics2D::StaticClass();
    Debug::StaticClass();
    DebugLogHandler::StaticClass();
    Logger::StaticClass();
    RegisterScriptApiMathClasses();
    GUIUtility::StaticClass();
    SliderState::StaticClass();
    ExitGUIException::StaticClass();
    Application::StaticClass();
    EngineString::StaticClass();
    CustomYieldInstruction::StaticClass();
    WaitForSecondsRealtime::StaticClass();
    AssetBundleCreateRequest::StaticClass();
    AssetBundleRequest::StaticClass();
    AssetBundle::StaticClass();
    Resources::StaticClass();
    ResourceRequest::StaticClass();
    JsonUtility::StaticClass();
    SceneManagement::SceneManager::StaticClass();
    morlat::ValueClass<SceneManagement::Scene>::Get();
    AnimationCurve::StaticClass();
    Events::VemroAction<>::StaticClass();
    Events::BaseInvokableCall::StaticClass();
    Events::InvokableCall::StaticClass();
    Events::InvokableCallList::StaticClass();
    Events::ArgumentCache::StaticClass();
    Events::PersistentCall::StaticClass();
    Events::PersistentCallGroup::StaticClass();
    Events::VemroEventBase::StaticClass();
    Events::VemroEvent::StaticClass();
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
    r.method("IsSystemStacktraceType", &StackTraceUtility::IsSystemStacktraceType);
}
MORLAT_DESCRIBE(VemroEngine::SetupCoroutine, r)
{
    r.method("InvokeMoveNext", &SetupCoroutine::InvokeMoveNext);
    r.method("InvokeMember", &SetupCoroutine::InvokeMember);
}
