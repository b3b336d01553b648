#include "ScriptApi/SceneManager.h"

#include "Platform/morlat/Box.h"
#include "ScriptApi/EventField.h"
#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<System::Object* (*)(System::String*, System::Object*)>
    gLoadSlot("VemroEngine.Resources::Load(System.String,System.Type)");
WrapperSlot<System::Array* (*)(System::Object*)>
    gFindObjectsOfTypeAllSlot("VemroEngine.Resources::FindObjectsOfTypeAll(System.Type)");
WrapperSlot<System::Array* (*)(System::String*, System::Object*)>
    gLoadAllSlot("VemroEngine.Resources::LoadAll(System.String,System.Type)");
WrapperSlot<System::Object* (*)(System::Object*, System::String*)>
    gGetBuiltinResourceSlot("VemroEngine.Resources::GetBuiltinResource(System.Type,System.String)");
WrapperSlot<System::Object* (*)()> gUnloadUnusedAssetsSlot("VemroEngine.Resources::UnloadUnusedAssets()");

WrapperSlot<System::String* (*)(int32_t)>
    gSceneNameSlot("VemroEngine.SceneManagement.Scene::GetNameInternal(System.Int32)");
WrapperSlot<void (*)(SceneManagement::Scene*)>
    gActiveSceneSlot("VemroEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene(VemroEngine."
                     "SceneManagement.Scene&)");
WrapperSlot<System::Object* (*)(System::String*, int32_t, bool, bool)> gLoadSceneSlot(
    "VemroEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,"
    "System.Boolean,System.Boolean)");
WrapperSlot<void (*)(System::Object*, SceneManagement::Scene*)> gMoveGameObjectToSceneSlot(
    "VemroEngine.SceneManagement.SceneManager::INTERNAL_CALL_MoveGameObjectToScene(VemroEngine.GameObject,"
    "VemroEngine.SceneManagement.Scene&)");

template <class T>
morlat::Ref<T> SceneResultAs(System::Object* result) noexcept
{
    return morlat::Ref<T>(static_cast<T*>(result));
}

morlat::Ref<ObjectArray> ObjectArrayOf(System::Array* result) noexcept
{
    return morlat::Ref<ObjectArray>(static_cast<ObjectArray*>(result));
}

morlat::Ref<System::Type> EngineObjectType() noexcept
{
    return morlat::Ref<System::Type>(
        static_cast<System::Type*>(morlat::GetTypeObject(Object::StaticClass())));
}
} // namespace

morlat::Ref<VemroEngine::Object> Resources::Load(morlat::Ref<System::String> path,
                                                 morlat::Ref<System::Type> systemTypeInstance)
{
    return SceneResultAs<VemroEngine::Object>(gLoadSlot.Get()(path.Get(), systemTypeInstance.Get()));
}

morlat::Ref<VemroEngine::Object> Resources::Load(morlat::Ref<System::String> path)
{
    return Load(path, EngineObjectType());
}

morlat::Ref<ObjectArray> Resources::LoadAll(morlat::Ref<System::String> path,
                                            morlat::Ref<System::Type> systemTypeInstance)
{
    return ObjectArrayOf(gLoadAllSlot.Get()(path.Get(), systemTypeInstance.Get()));
}

morlat::Ref<ObjectArray> Resources::LoadAll(morlat::Ref<System::String> path)
{
    return LoadAll(path, EngineObjectType());
}

morlat::Ref<ObjectArray> Resources::FindObjectsOfTypeAll(morlat::Ref<System::Type> type)
{
    return ObjectArrayOf(gFindObjectsOfTypeAllSlot.Get()(type.Get()));
}

morlat::Ref<VemroEngine::Object> Resources::GetBuiltinResource(morlat::Ref<System::Type> type,
                                                               morlat::Ref<System::String> path)
{
    return SceneResultAs<VemroEngine::Object>(gGetBuiltinResourceSlot.Get()(type.Get(), path.Get()));
}

morlat::Ref<AsyncOperation> Resources::UnloadUnusedAssets()
{
    return SceneResultAs<AsyncOperation>(gUnloadUnusedAssetsSlot.Get()());
}

morlat::Ref<VemroEngine::Object> ResourceRequest::get_asset()
{
    return Resources::Load(m_Path, m_Type);
}

} // namespace VemroEngine

namespace VemroEngine::SceneManagement
{

morlat::Ref<SceneLoadedAction> SceneManager::sceneLoaded;
morlat::Ref<SceneUnloadedAction> SceneManager::sceneUnloaded;
morlat::Ref<ActiveSceneChangedAction> SceneManager::activeSceneChanged;

morlat::Ref<System::String> Scene::get_name() const
{
    return morlat::Ref<System::String>(gSceneNameSlot.Get()(m_Handle));
}

bool Scene::Equals(morlat::Ref<System::Object> other) const noexcept
{
    System::Object* object = other.Get();
    if (object == nullptr || object->GetClass() != morlat::ValueClass<Scene>::Get())
        return false;
    return morlat::Unbox<Scene>(other).m_Handle == m_Handle;
}

Scene SceneManager::GetActiveScene()
{
    return CallWithValueResult<Scene>(gActiveSceneSlot);
}

void SceneManager::LoadScene(morlat::Ref<System::String> sceneName)
{
    LoadSceneAsyncNameIndexInternal(sceneName, -1, false, true);
}

void SceneManager::LoadScene(morlat::Ref<System::String> sceneName, LoadSceneMode mode)
{
    LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode::Additive, true);
}

morlat::Ref<AsyncOperation> SceneManager::LoadSceneAsync(morlat::Ref<System::String> sceneName)
{
    return LoadSceneAsyncNameIndexInternal(sceneName, -1, false, false);
}

morlat::Ref<AsyncOperation> SceneManager::LoadSceneAsync(morlat::Ref<System::String> sceneName,
                                                         LoadSceneMode mode)
{
    return LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode::Additive, false);
}

void SceneManager::MoveGameObjectToScene(morlat::Ref<GameObject> go, Scene scene)
{
    gMoveGameObjectToSceneSlot.Get()(go.Get(), &scene);
}

morlat::Ref<AsyncOperation>
SceneManager::LoadSceneAsyncNameIndexInternal(morlat::Ref<System::String> sceneName, int32_t sceneBuildIndex,
                                              bool isAdditive, bool mustCompleteNextFrame)
{
    return SceneResultAs<AsyncOperation>(
        gLoadSceneSlot.Get()(sceneName.Get(), sceneBuildIndex, isAdditive, mustCompleteNextFrame));
}

void SceneManager::add_sceneLoaded(morlat::Ref<SceneLoadedAction> handler)
{
    CompareExchangeEventAdd(sceneLoaded, handler);
}

void SceneManager::remove_sceneLoaded(morlat::Ref<SceneLoadedAction> handler)
{
    CompareExchangeEventRemove(sceneLoaded, handler);
}

void SceneManager::add_activeSceneChanged(morlat::Ref<ActiveSceneChangedAction> handler)
{
    CompareExchangeEventAdd(activeSceneChanged, handler);
}

void SceneManager::remove_activeSceneChanged(morlat::Ref<ActiveSceneChangedAction> handler)
{
    CompareExchangeEventRemove(activeSceneChanged, handler);
}

void SceneManager::Internal_SceneLoaded(Scene scene, LoadSceneMode mode)
{
    morlat::Ref<SceneLoadedAction> handler = LoadEventField(sceneLoaded);
    if (!handler.IsNull())
        handler->Invoke(scene, mode);
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    morlat::Ref<SceneUnloadedAction> handler = LoadEventField(sceneUnloaded);
    if (!handler.IsNull())
        handler->Invoke(scene);
}

void SceneManager::Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene)
{
    morlat::Ref<ActiveSceneChangedAction> handler = LoadEventField(activeSceneChanged);
    if (!handler.IsNull())
        handler->Invoke(previousActiveScene, newActiveScene);
}

} // namespace VemroEngine::SceneManagement

MORLAT_DESCRIBE(VemroEngine::Resources, r)
{
    using Text = morlat::Ref<System::String>;
    using TypeRef = morlat::Ref<System::Type>;
    r.method("Load", static_cast<morlat::Ref<VemroEngine::Object> (*)(Text, TypeRef)>(&Resources::Load));
    r.method("Load", static_cast<morlat::Ref<VemroEngine::Object> (*)(Text)>(&Resources::Load));
    r.method("LoadAll", static_cast<morlat::Ref<ObjectArray> (*)(Text, TypeRef)>(&Resources::LoadAll));
    r.method("LoadAll", static_cast<morlat::Ref<ObjectArray> (*)(Text)>(&Resources::LoadAll));
    r.method("FindObjectsOfTypeAll", &Resources::FindObjectsOfTypeAll);
    r.method("GetBuiltinResource", &Resources::GetBuiltinResource);
    r.method("UnloadUnusedAssets", &Resources::UnloadUnusedAssets);
}
MORLAT_DESCRIBE(VemroEngine::ResourceRequest, r)
{
    r.field("m_Path", &ResourceRequest::m_Path);
    r.field("m_Type", &ResourceRequest::m_Type);
    r.property("asset", &ResourceRequest::get_asset);
}
MORLAT_DESCRIBE(VemroEngine::SceneManagement::Scene, r)
{
    r.field("m_Handle", &Scene::m_Handle);
    r.property("handle", &Scene::get_handle);
    r.property("name", &Scene::get_name);
    r.method("GetHashCode", &Scene::GetHashCode);
    r.method("Equals", &Scene::Equals);
}
MORLAT_DESCRIBE(VemroEngine::SceneManagement::SceneManager, r)
{
    using Text = morlat::Ref<System::String>;
    r.staticField("sceneLoaded", &SceneManager::sceneLoaded);
    r.staticField("sceneUnloaded", &SceneManager::sceneUnloaded);
    r.staticField("activeSceneChanged", &SceneManager::activeSceneChanged);
    r.method("GetActiveScene", &SceneManager::GetActiveScene);
    r.method("LoadScene", static_cast<void (*)(Text)>(&SceneManager::LoadScene));
    r.method("LoadScene", static_cast<void (*)(Text, LoadSceneMode)>(&SceneManager::LoadScene));
    r.method("LoadSceneAsync",
             static_cast<morlat::Ref<AsyncOperation> (*)(Text)>(&SceneManager::LoadSceneAsync));
    r.method("LoadSceneAsync", static_cast<morlat::Ref<AsyncOperation> (*)(Text, LoadSceneMode)>(
                                   &SceneManager::LoadSceneAsync));
    r.method("MoveGameObjectToScene", &SceneManager::MoveGameObjectToScene);
    r.method("LoadSceneAsyncNameIndexInternal", &SceneManager::LoadSceneAsyncNameIndexInternal);
    r.method("add_sceneLoaded", &SceneManager::add_sceneLoaded);
    r.method("remove_sceneLoaded", &SceneManager::remove_sceneLoaded);
    r.method("add_activeSceneChanged", &SceneManager::add_activeSceneChanged);
    r.method("remove_activeSceneChanged", &SceneManager::remove_activeSceneChanged);
    r.method("Internal_SceneLoaded", &SceneManager::Internal_SceneLoaded);
    r.method("Internal_SceneUnloaded", &SceneManager::Internal_SceneUnloaded);
    r.method("Internal_ActiveSceneChanged", &SceneManager::Internal_ActiveSceneChanged);
}
