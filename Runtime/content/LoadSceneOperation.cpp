#include "Runtime/content/LoadSceneOperation.h"

#include <set>

#include "Classes/UI/Keyboard.h"
#include "Runtime/Mono/RuntimeInitializeOnLoadCalls.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/content/SceneObjectUnload.h"
#include "Runtime/content/UnloadUnusedAssetsOperation.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/CollectReferencedObjects.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"

MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kSendToScripts, &NonObjectType::Int);

namespace
{
// The keep mark of a single load: hide flag 4, header bit 0x8000.
constexpr int kSceneLoadKeepHideFlag = 4;
constexpr int kAfterLoadFromThread = 3;

// Progress of the thread's loads, mirrored into the operation's atomic field for other threads.
struct SceneLoadProgressMirror
{
    float value;
    PreloadManagerOperation* operation;
};

void MirrorSceneLoadProgress(Object*, void* userData)
{
    SceneLoadProgressMirror& mirror = *static_cast<SceneLoadProgressMirror*>(userData);
    mirror.operation->ProgressField().store(mirror.value, std::memory_order_relaxed);
}

bool IsTypeDerivedFrom(const TypeRTTI* type, const TypeRTTI* base) noexcept
{
    return type != nullptr && base != nullptr &&
           type->runtimeTypeIndex - base->runtimeTypeIndex < base->descendantCount;
}

// The classes a scene's objects are sorted by, looked up by name once per load rather than once
// per object: a level has thousands of objects and a name lookup costs more than the test.
struct SceneObjectSorting
{
    const TypeRTTI* globalGameManager;
    // Assets of a scene file that wake when they are integrated, not with the scene.
    const TypeRTTI* wakeOnIntegration[5];

    SceneObjectSorting() noexcept
    {
        TypeManager& types = GetTypeManager();
        globalGameManager = types.FindTypeByName("GlobalGameManager", false);
        const char* const names[] = {"Material", "Sprite", "AnimationClip", "Texture", "Mesh"};
        for (size_t i = 0; i < 5; ++i)
            wakeOnIntegration[i] = types.FindTypeByName(names[i], false);
    }
    bool WakesOnIntegration(const TypeRTTI* type) const noexcept
    {
        for (const TypeRTTI* base : wakeOnIntegration)
            if (IsTypeDerivedFrom(type, base))
                return true;
        return false;
    }
};

Object* FindInMemoryForSceneLoad(int32_t id) noexcept
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    if (map == nullptr)
        return nullptr;
    InstanceIDMap::const_iterator found = map->find(id);
    return found != map->end() ? found->second : nullptr;
}
} // namespace

LoadSceneOperation::LoadSceneOperation(VemroScene* scene, const core::string& sceneFile, int mode,
                                       bool mustCompleteNextFrame) noexcept
    : LoadOperation(kMemSceneManager), m_Scene(scene), m_SceneFile(sceneFile),
      m_AwakeQueues(kMemSerialization), m_Mode(mode), m_AllowSceneActivation(true), m_AwakeStepDone(false),
      m_MustCompleteNextFrame(mustCompleteNextFrame)
{
    m_Scene->AddRef();
}

LoadSceneOperation::~LoadSceneOperation() noexcept
{
    m_Scene->Release();
}

core::string LoadSceneOperation::GetDescription() const noexcept
{
    return core::string("Loading scene ") + m_Scene->GetPath();
}

void LoadSceneOperation::PerformOnThread() noexcept
{
    PersistentManager& manager = GetPersistentManager();
    const core::string& sharedAssets = m_Scene->GetSharedAssetsPath();

    dynamic_array<int32_t> preload(kMemTempAlloc);
    if (!sharedAssets.empty())
    {
        const int32_t preloadID = manager.GetInstanceIDFromPathAndFileID(sharedAssets, 1);
        Object* object = InstanceIDToObjectThreadSafe(preloadID, 1);
        // Read on this thread without waking: its AfterLoad runs when the main thread integrates it.
        if (object == nullptr)
            object = manager.LoadObject(preloadID);
        if (object != nullptr && object->IsDerivedFrom(PreloadData::GetTypeStatic()))
        {
            const PreloadData& data = *static_cast<PreloadData*>(object);
            data.GetAssetInstanceIDs(preload);
            dynamic_array<core::string> dependencies(kMemTempAlloc);
            for (const ConstantString& name : data.GetDependencies())
                dependencies.push_back(core::string(name.c_str()));
            GetAssetBundleManager().CollectPreloadDataForBundle(nullptr, dependencies, preload, false);
        }
    }

    const core::string loadError = manager.ReportLoadError(m_SceneFile);
    if (!loadError.empty())
        ErrorString(loadError.c_str());

    dynamic_array<int64_t> scenePathIDs(kMemTempAlloc);
    dynamic_array<size_t> awakePositions(kMemTempAlloc);
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<const TypeRTTI*> types(kMemTempAlloc);
        manager.Lock();
        manager.GetAllFileIDsAndTypes(m_SceneFile, pathIDs, types);
        manager.Unlock();
        const SceneObjectSorting sorting;
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            if (IsTypeDerivedFrom(types[i], sorting.globalGameManager))
                continue;
            if (!sorting.WakesOnIntegration(types[i]))
                awakePositions.push_back(scenePathIDs.size());
            scenePathIDs.push_back(pathIDs[i]);
        }
    }

    SceneLoadProgressMirror mirror = {0.0f, this};
    LoadProgress progress;
    progress.progress = &mirror.value;
    progress.scale = 0.9f;
    progress.total = float(preload.size() + scenePathIDs.size());
    progress.callbacks.push_back({&LoadOperation::QueueLoadedObject, &m_Queues});
    progress.callbacks.push_back({&MirrorSceneLoadProgress, &mirror});
    manager.LoadObjectsThreaded(preload.data(), preload.size(), progress, false);
    preload.clear_dealloc();

    if (!sharedAssets.empty())
        manager.LoadFileCompletelyThreaded(sharedAssets, nullptr, nullptr, -1, 0, progress);

    dynamic_array<int32_t> awaiting(kMemTempAlloc);
    manager.CollectIntegrationInstanceIDs(awaiting);
    for (int32_t id : awaiting)
        m_Queues.PushID(id);

    manager.Lock();
    if (SerializedFile* file = manager.GetSerializedFile(m_SceneFile))
        file->SetObjectMemoryLabel(m_Scene->GetObjectMemoryLabel());
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    instanceIDs.resize_initialized(scenePathIDs.size(), 0);
    if (!scenePathIDs.empty())
        manager.LoadFileCompletelyThreaded(m_SceneFile, scenePathIDs.data(), instanceIDs.data(),
                                           int(scenePathIDs.size()),
                                           PersistentManager::kPreallocateInstanceIDs, progress);
    dynamic_array<int32_t> awake(kMemTempAlloc);
    for (size_t position : awakePositions)
        awake.push_back(instanceIDs[position]);
    manager.ExtractAwakeRecords(awake.data(), awake.size(), m_AwakeQueues);
    awaiting.clear();
    manager.CollectIntegrationInstanceIDs(awaiting);
    for (int32_t id : awaiting)
        m_Queues.PushID(id);

    for (const core::string* path : {static_cast<const core::string*>(&m_SceneFile), &sharedAssets})
        if (!path->empty() && !manager.IsStreamLoaded(*path))
            manager.UnloadStream(*path, false);
    manager.Unlock();
    SetProgress(0.9f);
}

bool LoadSceneOperation::IntegrateWithinTime(int budgetMs) noexcept
{
    const bool integrated = LoadOperation::IntegrateWithinTime(budgetMs);
    if (!integrated || GetState() != kThreadWorkDone)
        return integrated;
    // The scene is finished one integration step after its last object.
    if (!m_AwakeStepDone)
    {
        m_AwakeStepDone = true;
        return false;
    }
    return true;
}

void LoadSceneOperation::FinishOnMainThread() noexcept
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.PushIntegratingScene(m_Scene);
    LoadOperation::FinishOnMainThread();

    if (m_Mode == kLoadSceneAdditive)
    {
        m_AwakeQueues.RegisterObjects();
        AwakeScene();
    }
    else
    {
        SingleFinish();
        if (m_Mode == kLoadFirstScene)
            if (GameManager* physics = ManagerTableGet(ManagerContext::kPhysicsManager))
                physics->AfterLoad(0);
    }

    scenes.SceneLoaded(*m_Scene, m_Mode);
    if (m_Mode == kLoadFirstScene)
        ExecuteRuntimeInitializeOnLoadMethods(false);

    m_AwakeQueues.Clear();
    m_Queues.FreeAll();
    SetProgress(1.0f);
}

void LoadSceneOperation::SingleFinish() noexcept
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists())
        keyboard->hide();

    // Everything the DontDestroyOnLoad roots reach survives the unload below.
    InstanceIDSet reachable;
    for (SceneRootNode& node : GetRuntimeSceneManager().GetDontDestroyOnLoadScene().GetRootList())
        if (GameObject* owner = node.GetData()->GetGameObjectPtr())
            CollectReferencedObjects(owner, reachable);
    dynamic_array<Object*> marked(kMemTempAlloc);
    for (int32_t id : reachable)
    {
        Object* object = FindInMemoryForSceneLoad(id);
        if (object == nullptr || (object->GetHideFlags() & kSceneLoadKeepHideFlag) != 0)
            continue;
        object->Object::SetHideFlags(object->GetHideFlags() | kSceneLoadKeepHideFlag);
        marked.push_back(object);
    }

    UnloadAllSceneObjects();

    for (Object* object : marked)
        object->Object::SetHideFlags(object->GetHideFlags() & ~kSceneLoadKeepHideFlag);

    m_AwakeQueues.RegisterObjects();
    AwakeScene();
    PlayerAfterSceneLoad();

    if (m_Mode != kLoadFirstScene)
    {
        MessageData data;
        data.type = &NonObjectType::Int;
        data.data = m_Scene->GetBuildIndex();
        BroadcastMessageToAllGameObjects(kLevelWasLoaded, data);
    }
    GetGlobalCallbacks().afterSingleSceneLoaded.Invoke();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTimeSinceLevelLoad();
}

void LoadSceneOperation::AwakeScene() noexcept
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.FindSceneManagers(*m_Scene, m_AwakeQueues);
    if (m_Mode != kLoadSceneAdditive)
        scenes.ActivateSceneManagers(*m_Scene);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeSceneAwake.Invoke(m_Scene->GetHandle(), m_AwakeQueues, m_Mode);
    m_AwakeQueues.AwakeFromLoad(kAfterLoadFromThread);
    callbacks.afterSceneAwake.Invoke(m_Scene->GetHandle(), m_AwakeQueues, m_Mode);
}

void PlayerAfterSceneLoad() noexcept
{
    GetGlobalCallbacks().afterLevelLoad.Invoke();
    if (GameManager* physics = ManagerTableGet(ManagerContext::kPhysicsManager))
        physics->AfterLoad(0);
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->ClearCallsWithMode(DelayedCallManager::kAfterLoadingCompleted);
}

SceneLoadTimingCallbackArray& GetSceneLoadTimingCallbacks() noexcept
{
    static SceneLoadTimingCallbackArray callbacks;
    return callbacks;
}

void LoadSceneOperation::ReportTimings(float threadMs, float finishMs, float integrationMs,
                                       float totalMs) noexcept
{
    GetSceneLoadTimingCallbacks().Invoke(m_Scene->GetBuildIndex(), threadMs, finishMs, integrationMs, totalMs,
                                         m_Scene->GetName());
}

bool ResolveScene(const core::string& name, int32_t buildIndex, core::string& path, core::string& sceneFile,
                  core::string& sharedAssetsPath, int32_t& resolvedIndex) noexcept
{
    path.clear();
    sceneFile.clear();
    sharedAssetsPath.clear();
    resolvedIndex = -1;
    const BuildSettings* build = GetBuildSettingsPtr();
    auto fromBuild = [&](int32_t index)
    {
        if (build == nullptr || uint32_t(index) >= uint32_t(build->GetScenes().size()))
            return false;
        path = build->GetScenes()[size_t(index)];
        sceneFile = build->GetLevelName(index);
        resolvedIndex = index;
        return true;
    };
    if (buildIndex != -1)
    {
        if (!fromBuild(buildIndex))
            return false;
    }
    else
    {
        core::string bundlePath;
        core::string bundleFile;
        if (!name.empty() && GetAssetBundleManager().GetSceneFilePath(name, bundlePath, bundleFile) &&
            HasPersistentManager() && GetPersistentManager().IsStreamLoaded(bundleFile))
        {
            path = bundlePath;
            sceneFile = bundleFile;
            sharedAssetsPath = bundleFile + ".sharedAssets";
            return true;
        }
        if (build != nullptr && !name.empty())
            fromBuild(build->GetSceneIndex(name));
    }
    if (path.empty() && sceneFile.empty())
        return false;
    sharedAssetsPath = FormatString("sharedassets%d.assets", resolvedIndex);
    return true;
}

LoadSceneOperation* CreateSceneAndQueueLoad(const core::string& path, const core::string& sceneFile,
                                            const core::string& sharedAssetsPath, int32_t buildIndex,
                                            int mode, bool mustCompleteNextFrame,
                                            VemroScene** outScene) noexcept
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    VemroScene* scene = scenes.CreateSceneForLoad(path, sharedAssetsPath, buildIndex);
    LoadSceneOperation* operation =
        VEMRO_NEW(LoadSceneOperation, kMemSceneManager)(scene, sceneFile, mode, mustCompleteNextFrame);
    scenes.AddLoadingScene(scene);
    GetPreloadManager().AddToQueue(operation);
    if (mode == LoadSceneOperation::kLoadSceneSingle)
        CreateUnloadUnusedAssetsOperation(true)->Release();
    if (outScene != nullptr)
        *outScene = scene;
    return operation;
}

LoadSceneOperation* LoadSceneByNameOrIndex(const core::string& name, int32_t buildIndex, int mode,
                                           bool mustCompleteNextFrame) noexcept
{
    core::string path;
    core::string sceneFile;
    core::string sharedAssetsPath;
    int32_t resolvedIndex = -1;
    if (!ResolveScene(name, buildIndex, path, sceneFile, sharedAssetsPath, resolvedIndex))
    {
        if (buildIndex >= 0)
            ErrorString(
                FormatString("Scene with build index: %d couldn't be loaded because it has not been added "
                             "to the build settings.\nTo add a scene to the build settings use the menu "
                             "File->Build Settings...",
                             buildIndex)
                    .c_str());
        else if (!name.empty())
            ErrorString(
                FormatString("Scene '%s' couldn't be loaded because it has not been added to the build "
                             "settings or the AssetBundle has not been loaded.\nTo add a scene to the "
                             "build settings use the menu File->Build Settings...",
                             name.c_str())
                    .c_str());
        else
            ErrorString(FormatString(
                            "Cannot load scene: Invalid scene name (empty string) and invalid build index %d",
                            buildIndex)
                            .c_str());
        return nullptr;
    }
    return CreateSceneAndQueueLoad(path, sceneFile, sharedAssetsPath, resolvedIndex, mode,
                                   mustCompleteNextFrame);
}

VemroScene* LoadSceneSync(const core::string& path, const core::string& sceneFile,
                          const core::string& sharedAssetsPath, int32_t buildIndex, int mode) noexcept
{
    VemroScene* scene = nullptr;
    LoadSceneOperation* operation =
        CreateSceneAndQueueLoad(path, sceneFile, sharedAssetsPath, buildIndex, mode, true, &scene);
    GetPreloadManager().WaitForAll();
    operation->Release();
    return scene;
}
