#pragma once
// Loading what the application ships and switching scenes, as scripts see it. Loading, switching
// and unloading are native; the managed side fills default arguments, turns the load mode into the
// native flags and raises the scene events native code triggers through the SceneManager entry
// points. Listeners of sceneLoaded and activeSceneChanged may be added from any thread, so those
// fields change only through a compare-and-exchange loop and every read of them is atomic.
#include <cstddef>
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Box.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/VemroAction.h"

namespace VemroEngine
{

using ObjectArray = morlat::Array<morlat::Ref<VemroEngine::Object>>;

class Resources final : public System::Object
{
    MORLAT_CLASS(Resources, System::Object, "VemroEngine.dll", "VemroEngine", "Resources")
    MORLAT_MEMBERS(Resources);
    Resources() = default;

    // The first resource at the path of the type or one derived from it; null when none is.
    static morlat::Ref<VemroEngine::Object> Load(morlat::Ref<System::String> path,
                                                 morlat::Ref<System::Type> systemTypeInstance);
    static morlat::Ref<VemroEngine::Object> Load(morlat::Ref<System::String> path);
    // A null path raises ArgumentException.
    static morlat::Ref<ObjectArray> LoadAll(morlat::Ref<System::String> path,
                                            morlat::Ref<System::Type> systemTypeInstance);
    static morlat::Ref<ObjectArray> LoadAll(morlat::Ref<System::String> path);
    // Assets included.
    static morlat::Ref<ObjectArray> FindObjectsOfTypeAll(morlat::Ref<System::Type> type);
    static morlat::Ref<VemroEngine::Object> GetBuiltinResource(morlat::Ref<System::Type> type,
                                                               morlat::Ref<System::String> path);
    static morlat::Ref<AsyncOperation> UnloadUnusedAssets();
};

// A resource load in flight; the native side fills the path and type.
class ResourceRequest final : public AsyncOperation
{
    MORLAT_CLASS(ResourceRequest, AsyncOperation, "VemroEngine.dll", "VemroEngine", "ResourceRequest")
    MORLAT_MEMBERS(ResourceRequest);
    ResourceRequest() = default;

    // Loads again on every read.
    morlat::Ref<VemroEngine::Object> get_asset();

    morlat::Ref<System::String> m_Path; // 8 bytes
    morlat::Ref<System::Type> m_Type;   // 8 bytes
};

} // namespace VemroEngine

namespace VemroEngine::SceneManagement
{

// 32 bits; only Additive adds, every other value replaces.
enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};

// A loaded scene by its native handle; 0 is no scene. Crosses to native code as its 4 bytes.
struct Scene
{
    MORLAT_MEMBERS(Scene);

    int32_t get_handle() const noexcept { return m_Handle; }
    // Null for a handle no scene has.
    morlat::Ref<System::String> get_name() const;
    int32_t GetHashCode() const noexcept { return m_Handle; }
    // Only a boxed Scene of the same handle is equal; a boxed integer of that value is not.
    bool Equals(morlat::Ref<System::Object> other) const noexcept;

    int32_t m_Handle; // 4 bytes
};
static_assert(sizeof(Scene) == 4 && offsetof(Scene, m_Handle) == 0);

using SceneLoadedAction = Events::VemroAction<Scene, LoadSceneMode>;
using SceneUnloadedAction = Events::VemroAction<Scene>;
using ActiveSceneChangedAction = Events::VemroAction<Scene, Scene>;

class SceneManager final : public System::Object
{
    MORLAT_CLASS(SceneManager, System::Object, "VemroEngine.dll", "VemroEngine.SceneManagement",
                 "SceneManager")
    MORLAT_MEMBERS(SceneManager);
    SceneManager() = default;

    // Handle 0 without an active scene.
    static Scene GetActiveScene();
    // Finishes before the next frame; the operation is dropped.
    static void LoadScene(morlat::Ref<System::String> sceneName);
    static void LoadScene(morlat::Ref<System::String> sceneName, LoadSceneMode mode);
    // Null when the scene cannot be loaded.
    static morlat::Ref<AsyncOperation> LoadSceneAsync(morlat::Ref<System::String> sceneName);
    static morlat::Ref<AsyncOperation> LoadSceneAsync(morlat::Ref<System::String> sceneName,
                                                      LoadSceneMode mode);
    // ArgumentException when the scene is not valid or not loaded or the object is not a root.
    static void MoveGameObjectToScene(morlat::Ref<GameObject> go, Scene scene);

    static void add_sceneLoaded(morlat::Ref<SceneLoadedAction> handler);
    static void remove_sceneLoaded(morlat::Ref<SceneLoadedAction> handler);
    static void add_activeSceneChanged(morlat::Ref<ActiveSceneChangedAction> handler);
    static void remove_activeSceneChanged(morlat::Ref<ActiveSceneChangedAction> handler);

    // Entry points native code calls by name; a listener's exception stops the rest of the list and
    // reaches the native caller.
    static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene);

    static morlat::Ref<SceneLoadedAction> sceneLoaded;
    // Nothing adds to it but code that stores the field itself.
    static morlat::Ref<SceneUnloadedAction> sceneUnloaded;
    static morlat::Ref<ActiveSceneChangedAction> activeSceneChanged;

private:
    static morlat::Ref<AsyncOperation> LoadSceneAsyncNameIndexInternal(morlat::Ref<System::String> sceneName,
                                                                       int32_t sceneBuildIndex,
                                                                       bool isAdditive,
                                                                       bool mustCompleteNextFrame);
};

} // namespace VemroEngine::SceneManagement

MORLAT_ENUM(VemroEngine::SceneManagement::LoadSceneMode, "VemroEngine.dll", "VemroEngine.SceneManagement",
            "LoadSceneMode");
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::SceneManagement::Scene, "VemroEngine.dll",
                               "VemroEngine.SceneManagement", "Scene", true);
