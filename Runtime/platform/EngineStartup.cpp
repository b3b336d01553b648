#include "Runtime/platform/EngineStartup.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/CGProgram.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/ScriptingInitialization.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleManifest.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/content/LoadSceneOperation.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/content/SceneManagerClasses.h"
#include "Runtime/content/SceneObjectUnload.h"
#include "Runtime/content/WebRequest.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/CommandLine.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/CustomRenderTexture.h"
#include "Runtime/graphics/LowerResBlitTexture.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/MeshFilter.h"
#include "Runtime/graphics/MeshRenderer.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/graphics/Renderer.h"
#include "Runtime/graphics/SparseTexture.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/CubemapArray.h"
#include "Runtime/graphics/Texture2DArray.h"
#include "Runtime/graphics/Texture3D.h"
#include "Runtime/graphics/VertexFormat.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/objects/BatchDelete.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/SceneRoots.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/ApplicationMessages.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/platform/Screenshot.h"
#include "Runtime/platform/TouchInput.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/BuiltinResourceManager.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/ModuleCallbacks.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/player/ResourceManager.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"
#include "Runtime/shaders/ComputeShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderVariantCollection.h"

namespace
{
ThreadId gMainThreadId = ThreadId();
bool gRuntimePreInitializeRan = false;
bool gRuntimeInitialized = false;
bool gEngineInitialized = false;
bool gEngineGraphicsInitialized = false;
// The data folder of the running player; the graphics half loads the rest of its managers from it.
core::string gDataPath;

const char kEngineVersion[] = "1.0.0f1";
const char kGlobalGameManagersFile[] = "globalgamemanagers";
const char kGlobalGameManagersAssetsFile[] = "globalgamemanagers.assets";
const char kFirstSceneFile[] = "level0";
const char kFirstSceneSharedAssetsFile[] = "sharedassets0.assets";

// Object header bits that spare an object from the early destroy passes.
constexpr int kHideFlagDontUnloadUnused = 4;

Object* FindLiveObject(int32_t instanceID) noexcept
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    if (map == nullptr)
        return nullptr;
    InstanceIDMap::const_iterator found = map->find(instanceID);
    return found != map->end() ? found->second : nullptr;
}

void CollectInstanceIDs(const TypeRTTI* type, dynamic_array<int32_t>& ids) noexcept
{
    ids.clear();
    if (Object::GetInstanceIDMap() != nullptr)
        FindInstanceIDsOfTypeInMap(type, ids, false);
}

bool HasRootTransformOrNone(GameObject& gameObject) noexcept
{
    const Transform* transform = gameObject.QueryComponent<Transform>();
    return transform == nullptr || transform->GetParent() == nullptr;
}

bool HasRootTransform(GameObject& gameObject) noexcept
{
    const Transform* transform = gameObject.QueryComponent<Transform>();
    return transform != nullptr && transform->GetParent() == nullptr;
}

// No render job may still read the objects a single scene load destroys.
void WaitForDeviceBeforeSceneUnload()
{
    if (IsGfxDevice())
        GetGfxDevice().WaitForPendingJobFences();
}

bool IsHiddenFromUnload(const Object& object) noexcept
{
    return (object.GetHideFlags() & kHideFlagDontUnloadUnused) != 0;
}

// Deletes every live object the filter accepts; the identifiers are collected first because each
// delete may take others with it.
template <class Filter>
void DeleteObjectsWhere(Filter accept) noexcept
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectInstanceIDs(Object::GetTypeStatic(), ids);
    for (int32_t id : ids)
    {
        Object* object = FindLiveObject(id);
        if (object != nullptr && accept(*object))
            DeleteObjectInternal(object);
    }
}
} // namespace

void RegisterEngineModuleClasses() noexcept
{
    RegisterInputManagerClass();
    RegisterTimeManagerClass();
    RegisterDelayedCallManagerClass();
    RegisterPlayerSettingsClass();
    RegisterBuildSettingsClass();
    RegisterGraphicsSettingsClass();
    RegisterCameraClass();
    RegisterSkyboxClass();
    RegisterLightClass();
    RegisterQualitySettingsClass();
    RegisterRuntimeInitializeOnLoadManagerClass();
    RegisterPreloadDataClass();
    RegisterTextAssetClass();
    RegisterCGProgramClass();
    RegisterMonoScriptClass();
    RegisterMonoBehaviourClass();
    RegisterMonoManagerClass();
    RegisterTexture2DClass();
    RegisterCubemapClass();
    RegisterRenderTextureClass();
    RegisterCustomRenderTextureClass();
    RegisterSparseTextureClass();
    RegisterTexture3DClass();
    RegisterTexture2DArrayClass();
    RegisterCubemapArrayClass();
    RegisterLowerResBlitTextureClass();
    RegisterMeshClass();
    RegisterMeshFilterClass();
    RegisterRendererClass();
    RegisterMeshRendererClass();
    RegisterShaderClass();
    RegisterComputeShaderClass();
    RegisterMaterialClass();
    RegisterShaderVariantCollectionClass();
    RegisterScriptMapperClass();
    RegisterAssetBundleClass();
    RegisterAssetBundleManifestClass();
    RegisterSceneManagerClasses();
    RegisterRenderSettingsClass();
    RegisterResourceManagerClass();
}

uint64_t GetMainThreadID() noexcept
{
    return uint64_t(gMainThreadId);
}

bool IsRuntimeInitialized() noexcept
{
    return gRuntimeInitialized;
}

bool IsEngineInitialized() noexcept
{
    return gEngineInitialized;
}

bool IsEngineGraphicsInitialized() noexcept
{
    return gEngineGraphicsInitialized;
}

void RuntimePreInitialize() noexcept
{
    if (gRuntimePreInitializeRan)
        return;
    gRuntimePreInitializeRan = true;
    gMainThreadId = Thread::GetCurrentThreadID();
    gRuntimeInitialized = true;
    GetMemoryManager().ThreadInitialize();
    CreateFileSystem();
    ExecuteRuntimeInitializers();
    // The type registry and the identifier map live for the whole process.
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(&RegisterEngineModuleClasses);
}

void InitializeRuntimeWithArguments(int argc, const char* const* argv) noexcept
{
    SetupArgv(argc, argv);
    ReadGfxCommandLineOptions();
    RuntimePreInitialize();
}

void RuntimeCleanup() noexcept
{
    if (!gRuntimeInitialized)
        return;
    gRuntimeInitialized = false;
    ExecuteRuntimeCleanups();
    ObjectModelRuntimeCleanup();
    // Released here, not by the static destructor: after the runtime is gone its allocators no
    // longer take blocks back, and a process that ends with exit() would keep it.
    gDataPath.clear();
    DestroyFileSystem();
    ResetCurrentDirectory();
    GetMemoryManager().FrameMaintenance(true);
    LogShutdown();
    GetMemoryManager().ThreadCleanup();
}

void LoadDefaultResources(const char* appPath) noexcept
{
    if (!HasPersistentManager())
        return;
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap(
        "library/vemro default resources",
        AppendPathName(core::string(appPath != nullptr ? appPath : ""), "Data/vemro default resources"));
    manager.SetPathRemap("Resources/vemro_builtin_extra", "Resources/vemro_builtin_extra");
}

bool InitializeEngine() noexcept
{
    gMainThreadId = Thread::GetCurrentThreadID();

    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();

    CreateAsyncReadManager();
    StartBatchDeleteThread();

    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    InitializeManagerTypeTable();

    ModuleCallbacks& modules = GetModuleLifecycleCallbacks();
    // Entries added once the modules are registered would never run; a later start-up in the same
    // process finds the web system's callbacks already in the lists.
    if (!modules.modulesInitialized)
        modules.registration.Register(&RegisterWebRequestModuleCallbacks);
    RegisterModulesOnce(modules);
    modules.initialize.Invoke();

    InitScreenManager();

    GetTypeManager().CallInitializeTypes();

    // Objects made before the first scene loads belong to a scene of their own.
    CreateRuntimeSceneManager();
    if (GetRuntimeSceneManager().GetActiveScene() == nullptr)
        GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
    SetSceneUnloadDeviceWait(&WaitForDeviceBeforeSceneUnload);

    InitializePlayerLoopSteps();
    gEngineInitialized = true;
    return true;
}

bool PlayerInitEngineNoGraphics(const char* dataPath, const char* appPath) noexcept
{
    gDataPath = dataPath != nullptr ? dataPath : "";
    SetCurrentDirectory(gDataPath);
    // A missing archive is no error: the data folder's own files serve.
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->InstallPlayerDataArchive(gDataPath.c_str(),
                                             AppendPathName(gDataPath, "data.vemro3d").c_str());
    if (!HasPersistentManager())
        InitPathNamePersistentManager();

    LoadDefaultResources(appPath);

    if (!InitializeEngine())
    {
        PrintfConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    const core::string managersPath = AppendPathName(gDataPath, kGlobalGameManagersFile);
    if (!IsFileCreated(managersPath))
    {
        PrintfConsole("No GlobalGameManagers file was found at %s, quitting player!\n", gDataPath.c_str());
        return false;
    }

    const core::string error = LoadGlobalGameManagers(managersPath.c_str());
    if (!error.empty())
    {
        PrintfConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }

    GetGlobalCallbacks().globalManagersLoaded.Invoke();
    return true;
}

bool InitializeEngineGraphics() noexcept
{
    if (gEngineGraphicsInitialized)
        return true;

    PrintfConsole("Initialize engine version: %s\n", kEngineVersion);
    CreateJobQueues();
    ShaderPassContext::CreateDefault();
    StaticVertexFormat::InitializeAll();
    GetTypeManager().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
    GetBuiltinResourceManager().InitializeResources();
    // Loaded now, so that a shader that cannot run has something to fall back to from the first
    // frame on; a data folder without it reports the missing resource here.
    GetErrorShader();
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->WarmUpPreloadedShaders();

    gEngineGraphicsInitialized = true;
    GetGlobalCallbacks().engineGraphicsReady.Invoke();
    return true;
}

bool PlayerInitEngineGraphics() noexcept
{
    // Made with the device in place (its texture ID comes from it) and before anything renders, so
    // that the display can bind its surface to it from the first frame.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->GetLowerResBlitTexture();
    if (!InitializeEngineGraphics())
    {
        PrintfConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }

    const core::string unsupported = CheckGraphicsCapabilities();
    if (!unsupported.empty())
    {
        PrintfConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }

    const core::string managersPath = AppendPathName(gDataPath, kGlobalGameManagersFile);
    const core::string assetsPath = AppendPathName(gDataPath, kGlobalGameManagersAssetsFile);
    const core::string error =
        LoadRemainingGlobalGameManagers(managersPath.c_str(), assetsPath.c_str(), 0xffffffffu);
    if (!error.empty())
    {
        PrintfConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }

    GetGlobalCallbacks().graphicsInitialized.Invoke();
    return true;
}

AsyncOperation* LoadFirstScene(bool async) noexcept
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime(IsWorldPlaying());
    const BuildSettings* build = GetBuildSettingsPtr();
    const core::string path =
        build != nullptr && !build->GetScenes().empty() ? build->GetScenes()[0] : core::string();
    if (async)
        return CreateSceneAndQueueLoad(path, core::string(kFirstSceneFile),
                                       core::string(kFirstSceneSharedAssetsFile), 0,
                                       LoadSceneOperation::kLoadFirstScene, false);
    LoadSceneSync(path, core::string(kFirstSceneFile), core::string(kFirstSceneSharedAssetsFile), 0,
                  LoadSceneOperation::kLoadFirstScene);
    return nullptr;
}

AsyncOperation* BeginFirstSceneLoad(bool async) noexcept
{
    // What was marked DontDestroyOnLoad before the first scene is an ordinary root again.
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr())
        DetachSceneRoots(scenes->GetDontDestroyOnLoadScene());
    GetGlobalCallbacks().beforeFirstSceneLoad.Invoke();
    return LoadFirstScene(async);
}

void DestroyAllObjects() noexcept
{
    GetGlobalCallbacks().beforeDestroyAllObjects.Invoke();

    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectInstanceIDs(GameObject::GetTypeStatic(), ids);
    for (int32_t id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(FindLiveObject(id));
        if (gameObject != nullptr && !gameObject->IsPersistent() && !IsHiddenFromUnload(*gameObject) &&
            HasRootTransformOrNone(*gameObject))
            DestroyGameObjectHierarchy(*gameObject);
    }

    CollectInstanceIDs(GameObject::GetTypeStatic(), ids);
    for (int32_t id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(FindLiveObject(id));
        if (gameObject != nullptr && !gameObject->IsPersistent() && HasRootTransform(*gameObject))
            DestroyGameObjectHierarchy(*gameObject);
    }

    LockObjectRegistry();

    const TypeRTTI* managerType = GameManager::GetTypeStatic();
    DeleteObjectsWhere([managerType](Object& object)
                       { return !object.IsDerivedFrom(managerType) && !IsHiddenFromUnload(object); });

    GetGlobalCallbacks().destroyNonManagerObjects.Invoke();

    DeleteObjectsWhere([managerType](Object& object) { return !object.IsDerivedFrom(managerType); });

    // Slot 0 (the player settings) stays for the remaining objects' clean-up; the last pass takes it.
    for (int index = ManagerContext::kManagerCount - 1; index >= 1; --index)
    {
        GameManager* manager = ManagerTableGet(index);
        if (manager == nullptr)
            continue;
        if (HasPersistentManager())
            GetPersistentManager().MakeObjectUnpersistent(manager->GetInstanceID(), 0);
        DeleteObjectInternal(manager);
        SetManagerInTable(index, nullptr);
    }

    DeleteObjectsWhere([](Object&) { return true; });

    UnlockObjectRegistry();
}

void CleanupEngine() noexcept
{
    // Everything below releases what InitializeEngine set up; a shut-down before start-up, or a
    // second one, finds nothing to release (and no class registry to walk).
    if (!gEngineInitialized)
        return;
    gEngineInitialized = false;

    if (IsGfxDevice())
        GetGfxDevice().FinishCommands();

    DestroyAllObjects();
    DestroyRuntimeSceneManager();
    SetSceneUnloadDeviceWait(nullptr);
    StopBatchDeleteThread();

    MessageHandler::Get().Cleanup();
    GetTypeManager().CallCleanupTypes();

    ModuleCallbacks& modules = GetModuleLifecycleCallbacks();
    RegisterModulesOnce(modules);
    modules.cleanup.Invoke();

    ReleaseScreenManager();

    if (gEngineGraphicsInitialized)
    {
        DestroyErrorRuntimeShader();
        GetBuiltinResourceManager().DestroyAllResources();
        ShaderPassContext::DestroyDefault();
        gEngineGraphicsInitialized = false;
    }
}

bool PlayerShutdown(bool sendQuit) noexcept
{
    SetPlayerPauseState(kPlayerPaused);

    if (IsGameManagerLoaded(ManagerContext::kPlayerSettings))
    {
        InputManager* input = GetInputManagerPtr();
        if (input != nullptr)
            input->RequestQuit();
        BroadcastApplicationQuit();
        const bool stillRequested =
            input == nullptr || input->GetShouldQuit() || input->GetShouldQuitOnPlatform();
        if (!sendQuit && !stillRequested)
        {
            SetPlayerPauseState(kPlayerRunning);
            return false;
        }
        for (int index : {int(ManagerContext::kNetworkManager), int(ManagerContext::kMasterServerInterface)})
        {
            if (GameManager* manager = ManagerTableGet(index))
                manager->OnPlayerQuit();
        }
    }

    GetGlobalCallbacks().playerQuit.Invoke();
    WaitForScreenshotWriter();
    ReleasePreloadManager();
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr())
        scenes->UnloadLoadingScenes();
    CleanupEngine();
    CleanupScripting();
    DestroyJobQueues();
    ShutdownTouchInput();
    if (HasPersistentManager())
        CleanupPersistentManager();
    DestroyAsyncReadManager();
    return true;
}
