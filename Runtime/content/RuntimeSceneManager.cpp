#include "Runtime/content/RuntimeSceneManager.h"

#include <atomic>

#include "Runtime/Mono/AwakeFromLoadQueue.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/content/SceneManagerClasses.h"
#include "Runtime/content/UnusedAssetCollection.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SceneRoots.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/ComponentRules.h"

namespace
{
RuntimeSceneManager* gSceneManager = nullptr;

// Used until the object model hands over its identifier counter: the same negative even range,
// far from where the object model starts, so the two never meet in practice.
std::atomic<int32_t> gFallbackHandleCounter{-0x40000000};
int32_t FallbackSceneHandle()
{
    return gFallbackHandleCounter.fetch_sub(2) - 2;
}
SceneHandleSource gHandleSource = &FallbackSceneHandle;

// The classes of game-manager slots 25 to 28, in slot order.
const TypeRTTI* SceneManagerType(int index) noexcept
{
    switch (index)
    {
    case 0:
        return OcclusionCullingSettings::GetTypeStatic();
    case 1:
        // The render settings class belongs to the lighting module, which registers it.
        return GetEngineClassTypeStorage(104);
    case 2:
        return LightmapSettings::GetTypeStatic();
    default:
        return NavMeshSettings::GetTypeStatic();
    }
}

// A class registered with a factory: until the scene-manager classes are registered (tests of the
// scene record alone) scenes simply have no managers.
bool IsSceneManagerTypeRegistered(const TypeRTTI* type) noexcept
{
    return type->factory != nullptr && type->runtimeTypeIndex != kRuntimeTypeIndexUnassigned;
}

int32_t CreateDefaultSceneManager(const TypeRTTI* type) noexcept
{
    if (!IsSceneManagerTypeRegistered(type))
        return 0;
    Object* object = Object::Produce(type, 0, kMemBaseObject, kCreateOnMainThread);
    if (object == nullptr)
        return 0;
    ResetNewObject(object, false);
    object->AfterLoad(0);
    object->SetName(type->className);
    return object->GetInstanceID();
}

void CreateSceneManagers(VemroScene& scene) noexcept
{
    for (int i = 0; i < VemroScene::kSceneManagerCount; ++i)
        scene.SetSceneManagerID(i, CreateDefaultSceneManager(SceneManagerType(i)));
}

// Looks only in memory: a destroyed object's identifier must not start a read from a file.
Object* FindLiveObjectForScene(int32_t id) noexcept
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    if (map == nullptr || id == 0)
        return nullptr;
    InstanceIDMap::const_iterator found = map->find(id);
    return found != map->end() ? found->second : nullptr;
}

// The scenes' managers are kept by the unused-asset collection while their scene is listed.
void MarkSceneManagersAsUsed(const void* userData, GarbageCollectorState& state)
{
    const RuntimeSceneManager& manager = *static_cast<const RuntimeSceneManager*>(userData);
    for (size_t i = 0; i < manager.GetSceneCount(); ++i)
        for (int slot = 0; slot < VemroScene::kSceneManagerCount; ++slot)
            MarkInstanceID(manager.GetSceneAt(i)->GetSceneManagerID(slot), state);
}

core::string SceneNameFromPath(const char* path) noexcept
{
    return DeletePathNameExtension(GetLastPathNameComponent(core::string(path != nullptr ? path : "")));
}
} // namespace

void SetSceneHandleSource(SceneHandleSource source) noexcept
{
    gHandleSource = source != nullptr ? source : &FallbackSceneHandle;
}

VemroScene* VemroScene::Create(const char* path, MemLabelIdentifier objectLabel, int32_t buildIndex) noexcept
{
    return VEMRO_NEW(VemroScene, kMemSceneManager)(path, objectLabel, buildIndex);
}

VemroScene::VemroScene(const char* path, MemLabelIdentifier objectLabel, int32_t buildIndex) noexcept
    : ThreadSharedObject(kMemSceneManager), m_Handle(gHandleSource()), m_ObjectLabel(objectLabel),
      m_Path(path != nullptr ? path : ""), m_Name(SceneNameFromPath(path)), m_GUID{0, 0, 0, 0},
      m_BuildIndex(buildIndex), m_LoadingState(kNotLoaded), m_Managers{0, 0, 0, 0}
{
}

VemroScene::~VemroScene() noexcept {}

namespace
{
// The managed SceneManager's static notifications. Before the managed domain is set up (or in a
// player without scripts) there is nobody to tell. A managed scene is its handle alone, so the
// handle goes in its place.
ScriptingMethodPtr SceneManagerNotification(ScriptingMethodPtr CoreScriptingClasses::*method) noexcept
{
    const CoreScriptingClasses* classes = TryGetCoreScriptingClasses();
    return classes != nullptr ? classes->*method : ScriptingMethodPtr();
}

void NotifySceneLoaded(int32_t handle, int mode) noexcept
{
    ScriptingInvocation invocation(SceneManagerNotification(&CoreScriptingClasses::internal_SceneLoaded));
    if (invocation.method.IsNull())
        return;
    invocation.AddInt(handle);
    invocation.AddInt(mode);
    invocation.Invoke();
}

void NotifySceneUnloaded(int32_t handle)
{
    ScriptingInvocation invocation(SceneManagerNotification(&CoreScriptingClasses::internal_SceneUnloaded));
    if (invocation.method.IsNull())
        return;
    invocation.AddInt(handle);
    invocation.Invoke();
}

void NotifyActiveSceneChanged(VemroScene* previous, VemroScene* scene)
{
    ScriptingInvocation invocation(
        SceneManagerNotification(&CoreScriptingClasses::internal_ActiveSceneChanged));
    if (invocation.method.IsNull())
        return;
    invocation.AddInt(previous != nullptr ? previous->GetHandle() : 0);
    invocation.AddInt(scene != nullptr ? scene->GetHandle() : 0);
    invocation.Invoke();
}
} // namespace

RuntimeSceneManager::RuntimeSceneManager() noexcept
    : m_Scenes(kMemSceneManager), m_LoadingScenes(kMemSceneManager), m_IntegratingScenes(kMemSceneManager),
      m_ActiveScene(nullptr),
      m_DontDestroyOnLoadScene(VemroScene::Create("DontDestroyOnLoad", kMemSceneManager, -1))
{
    m_DontDestroyOnLoadScene->SetLoadingState(VemroScene::kLoaded);
    GetGlobalCallbacks().unusedAssetRoots.Register(nullptr, &MarkSceneManagersAsUsed, this);
    GetGlobalCallbacks().sceneUnloaded.Register(&NotifySceneUnloaded);
    GetGlobalCallbacks().activeSceneChanged.Register(&NotifyActiveSceneChanged);
}

RuntimeSceneManager::~RuntimeSceneManager() noexcept
{
    GetGlobalCallbacks().unusedAssetRoots.Unregister(&MarkSceneManagersAsUsed, this);
    GetGlobalCallbacks().sceneUnloaded.Unregister(&NotifySceneUnloaded);
    GetGlobalCallbacks().activeSceneChanged.Unregister(&NotifyActiveSceneChanged);
    // Roots that outlive the manager must not point at freed scenes.
    for (VemroScene* scene : m_LoadingScenes)
        scene->Release();
    for (VemroScene* scene : m_Scenes)
    {
        DetachSceneRoots(*scene);
        scene->Release();
    }
    DetachSceneRoots(*m_DontDestroyOnLoadScene);
    m_DontDestroyOnLoadScene->Release();
}

VemroScene* RuntimeSceneManager::CreateScene() noexcept
{
    VemroScene* scene = VemroScene::Create("", kMemSceneManager, -1);
    CreateSceneManagers(*scene);
    scene->SetLoadingState(VemroScene::kLoaded);
    m_Scenes.push_back(scene);
    return scene;
}

VemroScene* RuntimeSceneManager::CreateSceneForLoad(const core::string& path,
                                                    const core::string& sharedAssetsPath,
                                                    int32_t buildIndex) noexcept
{
    VemroScene* scene = VemroScene::Create(path.c_str(), kMemSceneLoad, buildIndex);
    scene->SetSharedAssetsPath(sharedAssetsPath);
    m_Scenes.push_back(scene);
    return scene;
}

void RuntimeSceneManager::AddLoadingScene(VemroScene* scene) noexcept
{
    scene->SetLoadingState(VemroScene::kLoading);
    scene->AddRef();
    m_LoadingScenes.push_back(scene);
}

bool RuntimeSceneManager::SetActiveScene(VemroScene* scene) noexcept
{
    if (scene == nullptr || scene->GetLoadingState() != VemroScene::kLoaded || scene == m_ActiveScene)
        return false;
    VemroScene* previous = m_ActiveScene;
    m_ActiveScene = scene;
    ActivateSceneManagers(*scene);
    GetGlobalCallbacks().activeSceneChanged.Invoke(previous, scene);
    return true;
}

VemroScene* RuntimeSceneManager::GetActiveScene() const noexcept
{
    return m_ActiveScene != nullptr ? m_ActiveScene : GetIntegratingScene();
}

VemroScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const noexcept
{
    for (VemroScene* scene : m_Scenes)
        if (scene->GetHandle() == handle)
            return scene;
    if (m_DontDestroyOnLoadScene->GetHandle() == handle)
        return m_DontDestroyOnLoadScene;
    return nullptr;
}

void RuntimeSceneManager::GetLoadedScenes(dynamic_array<VemroScene*>& out) const noexcept
{
    for (VemroScene* scene : m_Scenes)
        if (scene->GetLoadingState() != VemroScene::kNotLoaded)
            out.push_back(scene);
}

Object* RuntimeSceneManager::GetSceneManagerObject(const VemroScene& scene, int slot) const noexcept
{
    const int index = slot - ManagerContext::kOcclusionCullingSettings;
    if (index < 0 || index >= VemroScene::kSceneManagerCount)
        return nullptr;
    return PPtr<Object>(scene.GetSceneManagerID(index));
}

bool RuntimeSceneManager::CanUnloadScene(VemroScene* scene) const noexcept
{
    bool listed = false;
    for (VemroScene* candidate : m_Scenes)
        listed |= candidate == scene;
    if (!listed)
        return false;
    const VemroScene::LoadingState state = scene->GetLoadingState();
    if (state == VemroScene::kLoading || state == VemroScene::kUnloading)
        return false;
    if (state != VemroScene::kLoaded)
        return true;
    size_t loaded = 0;
    for (VemroScene* candidate : m_Scenes)
        loaded += candidate->GetLoadingState() == VemroScene::kLoaded ? 1 : 0;
    if (loaded > 1)
        return true;
    WarningString(
        FormatString("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
                     "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                     scene->GetPath().c_str(), scene->GetBuildIndex())
            .c_str());
    return false;
}

bool RuntimeSceneManager::UnloadScene(VemroScene* scene) noexcept
{
    if (!CanUnloadScene(scene))
        return false;
    scene->SetLoadingState(VemroScene::kUnloading);
    UnloadSceneInternal(*scene);
    RemoveFromScenes(scene);
    return true;
}

void RuntimeSceneManager::RemoveFromScenes(VemroScene* scene) noexcept
{
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        if (m_Scenes[i] != scene)
            continue;
        m_Scenes.erase(m_Scenes.begin() + i);
        scene->Release();
        return;
    }
}

void RuntimeSceneManager::DestroySceneManagers(VemroScene& scene) noexcept
{
    for (int i = 0; i < VemroScene::kSceneManagerCount; ++i)
    {
        if (Object* manager = FindLiveObjectForScene(scene.GetSceneManagerID(i)))
            DeleteObjectInternal(manager);
        scene.SetSceneManagerID(i, 0);
    }
}

void RuntimeSceneManager::UnloadSceneInternal(VemroScene& scene) noexcept
{
    if (m_ActiveScene == &scene)
    {
        m_ActiveScene = nullptr;
        for (VemroScene* other : m_Scenes)
            if (other != &scene && other->GetLoadingState() == VemroScene::kLoaded)
            {
                SetActiveScene(other);
                break;
            }
    }
    // A snapshot, so a root whose destruction is refused (the refusal is logged) cannot keep the
    // walk going for ever; what is still linked afterwards is unlinked.
    dynamic_array<int32_t> roots(kMemTempAlloc);
    for (SceneRootNode& node : scene.GetRootList())
        if (GameObject* owner = node.GetData()->GetGameObjectPtr())
            roots.push_back(owner->GetInstanceID());
    for (int32_t id : roots)
        if (Object* gameObject = FindLiveObjectForScene(id))
            DestroyObjectHighLevel(gameObject, false);
    DetachSceneRoots(scene);
    GetGlobalCallbacks().sceneUnloaded.Invoke(scene.GetHandle());
    DestroySceneManagers(scene);
    scene.SetLoadingState(VemroScene::kNotLoaded);
}

void RuntimeSceneManager::MergeScenes(VemroScene* source, VemroScene* destination) noexcept
{
    if (source == nullptr || destination == nullptr || source == destination)
        return;
    SceneRootList& roots = source->GetRootList();
    for (SceneRootNode& node : roots)
        node.GetData()->SetSceneInternal(destination);
    destination->GetRootList().splice_back(roots);
    GetGlobalCallbacks().scenesMerged.Invoke(source, destination);
    UnloadScene(source);
}

void RuntimeSceneManager::UnloadAllLoadedScenes() noexcept
{
    for (VemroScene* scene : m_Scenes)
        if (scene->GetLoadingState() == VemroScene::kLoaded)
            GetGlobalCallbacks().sceneUnloaded.Invoke(scene->GetHandle());
    dynamic_array<VemroScene*> kept(kMemSceneManager);
    for (VemroScene* scene : m_Scenes)
    {
        if (scene->GetLoadingState() == VemroScene::kLoading)
        {
            kept.push_back(scene);
            continue;
        }
        if (scene->GetLoadingState() == VemroScene::kLoaded)
        {
            DestroySceneManagers(*scene);
            DetachSceneRoots(*scene);
        }
        scene->Release();
    }
    m_Scenes.swap(kept);
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::UnloadLoadingScenes() noexcept
{
    dynamic_array<VemroScene*> loading(kMemSceneManager);
    loading.swap(m_LoadingScenes);
    for (VemroScene* scene : loading)
    {
        // The scene list still holds a reference, so the scene lives through its unload.
        scene->Release();
        UnloadSceneInternal(*scene);
        RemoveFromScenes(scene);
    }
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object* object) noexcept
{
    if (object == nullptr)
        return false;
    GameObject* gameObject = nullptr;
    if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
        gameObject = static_cast<GameObject*>(object);
    else if (object->IsDerivedFrom(Vemro::Component::GetTypeStatic()))
        gameObject = static_cast<Vemro::Component*>(object)->GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    Transform* transform = gameObject->QueryTransform();
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        WarningString("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    RemoveRootFromScene(*transform);
    AddRootToScene(*m_DontDestroyOnLoadScene, *transform);
    return true;
}

void RuntimeSceneManager::FindSceneManagers(VemroScene& scene, AwakeFromLoadQueue& queues) noexcept
{
    for (int i = 0; i < VemroScene::kSceneManagerCount; ++i)
    {
        const TypeRTTI* type = SceneManagerType(i);
        int32_t found = 0;
        for (int q = 0; q < AwakeFromLoadQueue::kQueueCount; ++q)
            for (const AwakeFromLoadQueue::Item& item : queues.GetQueue(q))
            {
                if (item.type != type)
                    continue;
                if (found == 0)
                    found = item.instanceID;
                else
                    ErrorString(
                        FormatString("Multiple managers are loaded of type: %s", type->className).c_str());
            }
        scene.SetSceneManagerID(i, found != 0 ? found : CreateDefaultSceneManager(type));
    }
}

void RuntimeSceneManager::ActivateSceneManagers(VemroScene& scene) noexcept
{
    for (int i = 0; i < VemroScene::kSceneManagerCount; ++i)
    {
        Object* manager = PPtr<Object>(scene.GetSceneManagerID(i));
        if (manager != nullptr && manager->IsDerivedFrom(GameManager::GetTypeStatic()))
            SetManagerInTable(ManagerContext::kOcclusionCullingSettings + i,
                              static_cast<GameManager*>(manager));
    }
}

void RuntimeSceneManager::SceneLoaded(VemroScene& scene, int mode) noexcept
{
    VemroScene* top = GetIntegratingScene();
    if (top == nullptr)
        top = &scene;
    top->SetLoadingState(VemroScene::kLoaded);
    for (size_t i = 0; i < m_LoadingScenes.size(); ++i)
        if (m_LoadingScenes[i] == top)
        {
            m_LoadingScenes.erase(m_LoadingScenes.begin() + i);
            top->Release();
            break;
        }
    PopIntegratingScene();
    if (m_ActiveScene == nullptr)
        SetActiveScene(top);
    NotifySceneLoaded(top->GetHandle(), mode);
}

void RuntimeSceneManager::PushIntegratingScene(VemroScene* scene) noexcept
{
    m_IntegratingScenes.push_back(scene);
}

void RuntimeSceneManager::PopIntegratingScene() noexcept
{
    if (!m_IntegratingScenes.empty())
        m_IntegratingScenes.pop_back();
}

RuntimeSceneManager* GetRuntimeSceneManagerPtr() noexcept
{
    return gSceneManager;
}

RuntimeSceneManager& GetRuntimeSceneManager() noexcept
{
    return *gSceneManager;
}

void CreateRuntimeSceneManager() noexcept
{
    if (gSceneManager == nullptr)
        gSceneManager = VEMRO_NEW(RuntimeSceneManager, kMemSceneManager)();
}

void DestroyRuntimeSceneManager() noexcept
{
    VEMRO_DELETE(gSceneManager, kMemSceneManager);
    gSceneManager = nullptr;
}

VemroScene* GetCurrentScene() noexcept
{
    return gSceneManager != nullptr ? gSceneManager->GetActiveScene() : nullptr;
}
