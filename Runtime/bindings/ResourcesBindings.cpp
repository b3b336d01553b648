#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <algorithm>
#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/content/LoadSceneOperation.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/content/UnloadUnusedAssetsOperation.h"
#include "Runtime/content/VemroScene.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SceneRoots.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/BuiltinResourceManager.h"
#include "Runtime/player/ResourceManager.h"

// Procedural textures are not part of this engine, so the wait for their pending work that
// follows a resource load returns at once and is left out.

namespace
{
ScriptingClass* RequestedClass(MorlatObject* systemType)
{
    ScriptingClass* klass = systemType != nullptr ? morlat_class_from_system_type(systemType) : nullptr;
    if (klass == nullptr)
        RaiseNullReferenceException("(null)");
    return klass;
}

bool IsOfClass(MorlatObject* twin, ScriptingClass* klass) noexcept
{
    return twin != nullptr && morlat_class_is_subclass_of(morlat_object_get_class(twin), klass, true);
}

MorlatObject* FirstComponentOfClass(GameObject& gameObject, MorlatObject* systemType)
{
    const ScriptingGetComponentsArgs args{&gameObject, systemType, nullptr, false, true, true, 0, false};
    return GetComponentsImplementation(args);
}

// The resource container's type test asked by managed class: only the scripting side can answer it.
struct ManagedResourceType
{
    MorlatObject* systemType;
    ScriptingClass* klass;

    ResourceTypeTest Test() const noexcept { return ResourceTypeTest{&IsOf, &ComponentOf, this}; }

private:
    static bool IsOf(Object& object, const void* data)
    {
        return IsOfClass(ScriptingWrapperFor(&object), static_cast<const ManagedResourceType*>(data)->klass);
    }
    static Object* ComponentOf(GameObject& gameObject, const void* data)
    {
        MorlatObject* twin =
            FirstComponentOfClass(gameObject, static_cast<const ManagedResourceType*>(data)->systemType);
        return twin != nullptr ? static_cast<Object*>(ScriptingObjectGetCachedPtr(twin)) : nullptr;
    }
};

MorlatObject* Resources_Load(System::String* path, MorlatObject* systemType)
{
    ManagedResourceType requested{systemType, RequestedClass(systemType)};
    Object* found = ResourcesLoad(ScriptingStringToCoreString(path), requested.Test());
    return found != nullptr ? ScriptingWrapperFor(found) : nullptr;
}

MorlatArray* Resources_LoadAll(System::String* path, MorlatObject* systemType)
{
    if (path == nullptr)
        RaiseArgumentException("Input path is null.");
    ManagedResourceType requested{systemType, RequestedClass(systemType)};
    dynamic_array<int32_t> identifiers(kMemTempAlloc);
    ResourcesLoadAll(ScriptingStringToCoreString(path), requested.Test(), identifiers);
    // Loading a later entry can destroy an earlier object; its slot then stays null, as does the
    // slot of a game object without the requested component.
    MorlatArray* result = ScriptingArrayNew(requested.klass, sizeof(MorlatObject*), identifiers.size());
    if (result == nullptr)
        return nullptr;
    for (size_t i = 0; i < identifiers.size(); ++i)
    {
        Object* object = identifiers[i] != 0 ? Object::ResolveInstanceID(identifiers[i]) : nullptr;
        ScriptingArraySetElementPointer(result, i, object != nullptr ? ScriptingWrapperFor(object) : nullptr);
    }
    return result;
}

MorlatObject* Resources_GetBuiltinResource(MorlatObject* systemType, System::String* path)
{
    ScriptingClass* klass = RequestedClass(systemType);
    const core::string name = ScriptingStringToCoreString(path);
    if (name.empty())
        RaiseArgumentException("Invalid path");
    const TypeRTTI* type = ScriptingClassToEngineType(GetScriptingImages(), klass);
    if (type == nullptr)
        return nullptr;
    Object* object = GetBuiltinResourceManager().GetResource(type, name.c_str());
    MorlatObject* twin = object != nullptr ? ScriptingWrapperFor(object) : nullptr;
    return IsOfClass(twin, klass) ? twin : nullptr;
}

MorlatArray* Resources_FindObjectsOfTypeAll(MorlatObject* systemType)
{
    return FindAllObjectsOfType(systemType, kFindEverything);
}

// The managed operation takes over the reference the caller of the engine's queue holds.
MorlatObject* WrapOperation(AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    MorlatObject* wrapper = ScriptingObjectNew(GetCoreScriptingClasses().asyncOperation);
    ScriptingObjectSetCachedPtr(wrapper, operation);
    return wrapper;
}

MorlatObject* Resources_UnloadUnusedAssets()
{
    return WrapOperation(CreateUnloadUnusedAssetsOperation(true));
}

void SceneManager_INTERNAL_CALL_GetActiveScene(int32_t* scene)
{
    const RuntimeSceneManager* manager = GetRuntimeSceneManagerPtr();
    const VemroScene* active = manager != nullptr ? manager->GetActiveScene() : nullptr;
    *scene = active != nullptr ? active->GetHandle() : 0;
}

MorlatObject* SceneManager_LoadSceneAsyncNameIndexInternal(System::String* sceneName, int32_t buildIndex,
                                                           bool isAdditive, bool mustCompleteNextFrame)
{
    return WrapOperation(LoadSceneByNameOrIndex(ScriptingStringToCoreString(sceneName), buildIndex,
                                                isAdditive ? 1 : 0, mustCompleteNextFrame));
}

void SceneManager_INTERNAL_CALL_MoveGameObjectToScene(MorlatObject* gameObject, const int32_t* scene)
{
    RuntimeSceneManager* manager = GetRuntimeSceneManagerPtr();
    VemroScene* destination = manager != nullptr ? manager->GetSceneByHandle(*scene) : nullptr;
    if (destination == nullptr)
        RaiseArgumentException("Destination scene is not valid");
    if (destination->GetLoadingState() != VemroScene::kLoaded)
        RaiseArgumentException("Destination scene is not loaded");
    GameObject* native = ObjectBindingsTwinToNative<GameObject>(gameObject);
    Transform* transform = native->QueryTransform();
    if (transform == nullptr || transform->GetParent() != nullptr)
        RaiseArgumentException("Gameobject is not a root in a scene");
    RemoveRootFromScene(*transform);
    AddRootToScene(*destination, *transform);
}

ScriptingString* Scene_GetNameInternal(int32_t handle)
{
    const RuntimeSceneManager* manager = GetRuntimeSceneManagerPtr();
    const VemroScene* scene = manager != nullptr ? manager->GetSceneByHandle(handle) : nullptr;
    if (scene == nullptr)
        return nullptr;
    return ScriptingStringNewLen(scene->GetName().c_str(), uint32_t(scene->GetName().size()));
}

// The script text is any bytes: as text it ends at the first zero byte, as bytes it is all kept.
ScriptingString* TextAsset_get_text(MorlatObject* self)
{
    return ScriptingStringNew(ObjectBindingsTwinToNative<TextAsset>(self)->GetScriptText().c_str());
}

MorlatArray* TextAsset_get_bytes(MorlatObject* self)
{
    const core::string& text = ObjectBindingsTwinToNative<TextAsset>(self)->GetScriptText();
    MorlatArray* bytes = ScriptingArrayNew(GetCommonScriptingClasses().byte, 1, text.size());
    if (bytes != nullptr && !text.empty())
        std::copy_n(text.data(), text.size(), static_cast<char*>(ScriptingArrayElementAddress(bytes, 1, 0)));
    return bytes;
}

const morlat::InternalCallEntry kResourcesCalls[] = {
    morlat::InternalCall("VemroEngine.Resources::Load", &Resources_Load),
    morlat::InternalCall("VemroEngine.Resources::LoadAll", &Resources_LoadAll),
    morlat::InternalCall("VemroEngine.Resources::GetBuiltinResource", &Resources_GetBuiltinResource),
    morlat::InternalCall("VemroEngine.Resources::FindObjectsOfTypeAll", &Resources_FindObjectsOfTypeAll),
    morlat::InternalCall("VemroEngine.Resources::UnloadUnusedAssets", &Resources_UnloadUnusedAssets),
    morlat::InternalCall("VemroEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene",
                         &SceneManager_INTERNAL_CALL_GetActiveScene),
    morlat::InternalCall("VemroEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
                         &SceneManager_LoadSceneAsyncNameIndexInternal),
    morlat::InternalCall("VemroEngine.SceneManagement.SceneManager::INTERNAL_CALL_MoveGameObjectToScene",
                         &SceneManager_INTERNAL_CALL_MoveGameObjectToScene),
    morlat::InternalCall("VemroEngine.SceneManagement.Scene::GetNameInternal", &Scene_GetNameInternal),
    morlat::InternalCall("VemroEngine.TextAsset::get_text", &TextAsset_get_text),
    morlat::InternalCall("VemroEngine.TextAsset::get_bytes", &TextAsset_get_bytes),
};
} // namespace

InternalCallTable GetResourcesBindingsTable() noexcept
{
    return InternalCallTable{kResourcesCalls, std::size(kResourcesCalls)};
}
