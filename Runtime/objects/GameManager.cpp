#include "Runtime/objects/GameManager.h"

#include <cstdio>

#include "Runtime/core/log/LogAssert.h"

TypeRTTI GameManager::ms_Type = TYPE_RTTI_UNREGISTERED;
TypeRTTI GlobalGameManager::ms_Type = TYPE_RTTI_UNREGISTERED;
TypeRTTI LevelGameManager::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
// Zero-initialised before any constructor runs, so both halves are clear from static start-up.
ManagerContext gManagerContext;

const char* const kManagerClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "MonoManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshProjectSettings",
    "Physics2DSettings",
    "VemroAdsManager",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager",
    "VemroAnalyticsManager",
    "VemroConnectSettings",
    "CrashReportManager",
    "PerformanceReportingManager",
    "OcclusionCullingSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};

// Not in this build: its slot keeps no type and stays empty.
constexpr int kClassNotInBuild = ManagerContext::kClusterInputManager;

Object* AbstractManagerFactory(MemLabelIdentifier, ObjectCreationMode) noexcept
{
    return nullptr;
}

bool IsValidManagerIndex(int index) noexcept
{
    return index >= 0 && index < ManagerContext::kManagerCount;
}
} // namespace

void GameManager::PrepareDestroy() noexcept
{
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
    {
        if (gManagerContext.managers[i] == this)
            gManagerContext.managers[i] = nullptr;
    }
}

void RegisterGameManagerClasses() noexcept
{
    TypeManager& types = GetTypeManager();
    types.RegisterType(
        TypeRegistrationDesc{{Object::GetTypeStorage(), &AbstractManagerFactory, "GameManager", "", 9,
                              int32_t(sizeof(GameManager)), kRuntimeTypeIndexUnassigned, 0, true, false},
                             ClassTypeStorage<GameManager>(),
                             {}});
    types.RegisterType(TypeRegistrationDesc{{GameManager::GetTypeStorage(), &AbstractManagerFactory,
                                             "GlobalGameManager", "", 6, int32_t(sizeof(GlobalGameManager)),
                                             kRuntimeTypeIndexUnassigned, 0, true, false},
                                            ClassTypeStorage<GlobalGameManager>(),
                                            {}});
    types.RegisterType(TypeRegistrationDesc{{GameManager::GetTypeStorage(), &AbstractManagerFactory,
                                             "LevelGameManager", "", 3, int32_t(sizeof(LevelGameManager)),
                                             kRuntimeTypeIndexUnassigned, 0, true, false},
                                            ClassTypeStorage<LevelGameManager>(),
                                            {}});
}

ManagerContext& GetManagerTable() noexcept
{
    return gManagerContext;
}

const char* GetManagerClassName(int index) noexcept
{
    return IsValidManagerIndex(index) ? kManagerClassNames[index] : "";
}

void InitializeManagerTypeTable() noexcept
{
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
        gManagerContext.types[i] = nullptr;
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
    {
        if (i == kClassNotInBuild)
            continue;
        gManagerContext.types[i] = GetTypeManager().FindTypeByName(kManagerClassNames[i], false);
    }
}

GameManager* ManagerTableGet(int index) noexcept
{
    return IsValidManagerIndex(index) ? gManagerContext.managers[index] : nullptr;
}

GameManager* GetGameManagerByIndex(int index) noexcept
{
    return ManagerTableGet(index);
}

bool IsGameManagerLoaded(int index) noexcept
{
    return ManagerTableGet(index) != nullptr;
}

void SetManagerInTable(int index, GameManager* manager) noexcept
{
    if (!IsValidManagerIndex(index))
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Manager table index %d is out of range", index);
        ErrorString(message);
        return;
    }
    gManagerContext.managers[index] = manager;
}

namespace
{
GameManagerLoadServices gLoadServices = {};

Object* ResolveFileObject(const char* path, int64_t localFileID) noexcept
{
    if (gLoadServices.getInstanceIDFromPathAndFileID == nullptr)
        return nullptr;
    return PPtr<Object>(gLoadServices.getInstanceIDFromPathAndFileID(path, localFileID));
}

// Only an object of the slot's class ever enters the table: every typed accessor casts what it
// finds there.
GameManager* AsSlotManager(Object* object, int index) noexcept
{
    const TypeRTTI* expected = gManagerContext.types[index];
    if (object == nullptr || expected == nullptr || !object->IsDerivedFrom(expected))
        return nullptr;
    return static_cast<GameManager*>(object);
}

core::string FailedToLoadMessage(int index) noexcept
{
    char message[256];
    std::snprintf(
        message, sizeof(message),
        "Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with "
        "mismatching\r\neditor and platform support versions.",
        kManagerClassNames[index], index);
    return core::string(message);
}
} // namespace

void SetGameManagerLoadServices(const GameManagerLoadServices& services) noexcept
{
    gLoadServices = services;
}

core::string LoadGlobalGameManagers(const char* path) noexcept
{
    static const int kFirstStep[] = {
        ManagerContext::kPlayerSettings,  ManagerContext::kInputManager,
        ManagerContext::kBuildSettings,   ManagerContext::kGraphicsSettings,
        ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager,
    };
    for (int index : kFirstStep)
    {
        Object* object = ResolveFileObject(path, index + 1);
        GameManager* manager = AsSlotManager(object, index);
        gManagerContext.managers[index] = manager;
        if (manager == nullptr)
            return FailedToLoadMessage(index);
    }
    return core::string();
}

core::string LoadRemainingGlobalGameManagers(const char* path, const char* preloadPath,
                                             uint32_t mask) noexcept
{
    for (int i = 0; i < ManagerContext::kGlobalManagerCount; ++i)
    {
        if ((mask & (1u << i)) == 0 || gManagerContext.types[i] == nullptr)
            continue;
        gManagerContext.managers[i] = AsSlotManager(ResolveFileObject(path, i + 1), i);
    }

    Object* preload = ResolveFileObject(preloadPath, 1);
    const TypeRTTI* preloadType = GetTypeManager().FindTypeByName("PreloadData", false);
    if (preload == nullptr || preloadType == nullptr || !preload->IsDerivedFrom(preloadType))
        return core::string("PreloadData is missing. It should always be there.");

    dynamic_array<int32_t> assets(kMemTempAlloc);
    if (gLoadServices.getPreloadDataAssets != nullptr)
        gLoadServices.getPreloadDataAssets(preload, assets);
    if (gLoadServices.loadObjectsThreaded != nullptr && !assets.empty())
        gLoadServices.loadObjectsThreaded(assets.data(), assets.size());

    if (gLoadServices.loadFileCompletely == nullptr || !gLoadServices.loadFileCompletely(preloadPath))
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return core::string();
}
