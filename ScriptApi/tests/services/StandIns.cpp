#include "ScriptApi/tests/services/StandIns.h"

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/bindings/DebugBindings.h"
#include "ScriptApi/SceneManager.h"

// The engine's operation, which the operation's calls take as it is.
class AsyncOperation;

namespace StandIn
{
namespace
{
using VemroEngine::SceneManagement::Scene;

std::string TypeName(System::Object* type)
{
    if (type == nullptr)
        return "null";
    morlat::Class* klass = morlat::ClassFromTypeObject(type);
    return klass != nullptr ? klass->name : "?";
}

void Record(std::string line)
{
    Recorded().lines.push_back(std::move(line));
}

void CaptureScreenshot(System::String* name, int32_t superSize)
{
    Record("CaptureScreenshot(" + Text(name) + "," + std::to_string(superSize) + ")");
}
void SetLogCallbackDefined(bool defined)
{
    Record(std::string("SetLogCallbackDefined(") + (defined ? "true" : "false") + ")");
}
void NativeUnhandledExceptionHandler(System::String* type, System::String* message, System::String* trace)
{
    Record("NativeUnhandledExceptionHandler(" + Text(type) + "," + Text(message) + "," + Text(trace) + ")");
}
// Keeps the order the exceptions came in, then lets the engine log them as it would.
void InternalLogException(System::Exception* exception, System::Object* context)
{
    Recorded().loggedExceptions.push_back(exception);
    DebugLogHandler_Internal_LogException(exception, context);
}

System::Object* ResourcesLoad(System::String* path, System::Object* type)
{
    Record("Load(" + Text(path) + "," + TypeName(type) + ")");
    return Recorded().loadResult;
}
System::Array* ResourcesLoadAll(System::String* path, System::Object* type)
{
    Record("LoadAll(" + Text(path) + "," + TypeName(type) + ")");
    return Recorded().arrayResult;
}
System::Object* UnloadUnusedAssets()
{
    Record("UnloadUnusedAssets()");
    return Recorded().operation;
}
System::String* SceneName(int32_t handle)
{
    Record("GetNameInternal(" + std::to_string(handle) + ")");
    return handle == 7 ? System::String::FromUtf8("Ballpark").Get() : nullptr;
}
void ActiveScene(Scene* scene)
{
    // Writes only when there is an active scene, so the caller's zero stands.
    if (Recorded().activeSceneHandle != 0)
        scene->m_Handle = Recorded().activeSceneHandle;
}
System::Object* LoadScene(System::String* name, int32_t index, bool additive, bool atOnce)
{
    Record("LoadSceneAsyncNameIndexInternal(" + Text(name) + "," + std::to_string(index) + "," +
           (additive ? "true" : "false") + "," + (atOnce ? "true" : "false") + ")");
    return Recorded().operation;
}
void MoveGameObjectToScene(System::Object* go, Scene* scene)
{
    Record("MoveGameObjectToScene(" + std::string(go != nullptr ? "go" : "null") + "," +
           std::to_string(scene->m_Handle) + ")");
    if (const char* refusal = Recorded().moveRefusal)
        morlat::RaiseNew<System::ArgumentException>(System::String::FromUtf8(refusal));
}

System::Object* LoadFromFile(System::String* path, uint32_t crc, uint64_t offset)
{
    Record("LoadFromFile(" + Text(path) + "," + std::to_string(crc) + "," + std::to_string(offset) + ")");
    return Recorded().loadResult;
}
System::Object* LoadAssetInternal(System::Object* bundle, System::String* name, System::Object* type)
{
    Record("LoadAsset_Internal(" + std::string(bundle != nullptr ? "bundle" : "null") + "," + Text(name) +
           "," + TypeName(type) + ")");
    return Recorded().loadResult;
}
System::Array* LoadWithSubAssets(System::Object* bundle, System::String* name, System::Object* type)
{
    Record("LoadAssetWithSubAssets_Internal(" + std::string(bundle != nullptr ? "bundle" : "null") + "," +
           Text(name) + "," + TypeName(type) + ")");
    return Recorded().arrayResult;
}

// The wrapper passes itself; the native side reads the operation it holds.
void OperationDestroy(System::Object* wrapper)
{
    const auto* operation = static_cast<VemroEngine::AsyncOperation*>(wrapper);
    Record("AsyncOperation::InternalDestroy(" + std::to_string(operation != nullptr ? operation->m_Ptr : 0) +
           ")");
}
void ReleaseCoroutine(System::Object* coroutine)
{
    Record(std::string("ReleaseCoroutine(") + (coroutine != nullptr ? "twin" : "null") + ")");
}

System::String* ToJson(System::Object* object, bool pretty)
{
    Record(std::string("ToJson(") + (object != nullptr ? "object" : "null") + "," +
           (pretty ? "true" : "false") + ")");
    return System::String::FromUtf8("{}").Get();
}
System::Object* FromJson(System::String* json, System::Object* type)
{
    Record("FromJson(" + Text(json) + "," + TypeName(type) + ")");
    return Recorded().jsonResult;
}

const morlat::InternalCallEntry kStandIns[] = {
    morlat::InternalCall("VemroEngine.Application::CaptureScreenshot", &CaptureScreenshot),
    morlat::InternalCall("VemroEngine.Application::SetLogCallbackDefined", &SetLogCallbackDefined),
    morlat::InternalCall("VemroEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
                         &NativeUnhandledExceptionHandler),
    morlat::InternalCall("VemroEngine.DebugLogHandler::Internal_LogException", &InternalLogException),
    morlat::InternalCall("VemroEngine.Resources::Load", &ResourcesLoad),
    morlat::InternalCall("VemroEngine.Resources::LoadAll", &ResourcesLoadAll),
    morlat::InternalCall("VemroEngine.Resources::UnloadUnusedAssets", &UnloadUnusedAssets),
    morlat::InternalCall("VemroEngine.SceneManagement.Scene::GetNameInternal", &SceneName),
    morlat::InternalCall("VemroEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene",
                         &ActiveScene),
    morlat::InternalCall("VemroEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
                         &LoadScene),
    morlat::InternalCall("VemroEngine.SceneManagement.SceneManager::INTERNAL_CALL_MoveGameObjectToScene",
                         &MoveGameObjectToScene),
    morlat::InternalCall("VemroEngine.AssetBundle::LoadFromFile", &LoadFromFile),
    morlat::InternalCall("VemroEngine.AssetBundle::LoadAsset_Internal", &LoadAssetInternal),
    morlat::InternalCall("VemroEngine.AssetBundle::LoadAssetWithSubAssets_Internal", &LoadWithSubAssets),
    morlat::InternalCall("VemroEngine.AsyncOperation::InternalDestroy", &OperationDestroy),
    morlat::InternalCall("VemroEngine.Coroutine::ReleaseCoroutine", &ReleaseCoroutine),
    morlat::InternalCall("VemroEngine.JsonUtility::ToJson", &ToJson),
    morlat::InternalCall("VemroEngine.JsonUtility::FromJson", &FromJson),
};
} // namespace

Calls& Recorded()
{
    static Calls calls;
    return calls;
}

void Reset()
{
    Recorded() = Calls{};
}

void RegisterAll()
{
    morlat::RegisterInternalCalls(kStandIns, sizeof(kStandIns) / sizeof(kStandIns[0]));
}

std::string Text(System::String* text)
{
    return text != nullptr ? text->ToUtf8() : "null";
}

} // namespace StandIn
