#pragma once
// Game managers: the engine-wide settings and services stored as objects, and the one table of 29
// slots through which the rest of the engine reaches them.
//
// Main thread only: the table is not locked.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Object.h"

class GameManager : public Object
{
public:
    explicit GameManager(MemLabelIdentifier label) noexcept : Object(label) {}
    ~GameManager() noexcept override {}

    // Clears every table slot that points at this manager, so a destroyed manager is never
    // reachable through the table. Managers that override it call this version too.
    void PrepareDestroy() noexcept override;
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    const char* GetName() const noexcept override { return ""; }

    // Whether the manager has the data it needs; managers with a data asset reference answer
    // whether it resolves.
    virtual bool HasData() const noexcept { return true; }
    // The player's quit step and the network steps call these on the network slots.
    virtual void OnPlayerQuit() noexcept {}
    virtual void NetworkUpdate() noexcept {}

    // The bases store nothing; each manager's transfer calls its base's first.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
    }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    static TypeRTTI ms_Type;
};
static_assert(sizeof(GameManager) == sizeof(Object), "adds no field");

// Stored in the global-managers file; lives for the whole run.
class GlobalGameManager : public GameManager
{
public:
    explicit GlobalGameManager(MemLabelIdentifier label) noexcept : GameManager(label) {}
    ~GlobalGameManager() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    const char* GetName() const noexcept override { return GetClassName(); }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    static TypeRTTI ms_Type;
};
static_assert(sizeof(GlobalGameManager) == sizeof(Object), "adds no field");

// Stored with each scene; replaced when a scene is loaded.
class LevelGameManager : public GameManager
{
public:
    explicit LevelGameManager(MemLabelIdentifier label) noexcept : GameManager(label) {}
    ~LevelGameManager() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    const char* GetName() const noexcept override { return GetClassName(); }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    static TypeRTTI ms_Type;
};
static_assert(sizeof(LevelGameManager) == sizeof(Object), "adds no field");

// Registers GameManager (9), GlobalGameManager (6) and LevelGameManager (3), all abstract.
void RegisterGameManagerClasses() noexcept;

// The manager pointers, then the class each slot expects (null: the class is not in the build).
struct ManagerContext
{
    // The fixed slot of every manager class.
    enum ManagerIndex : int
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kMonoManager = 5,
        kGraphicsSettings = 6,
        kTimeManager = 7,
        kDelayedCallManager = 8,
        kPhysicsManager = 9,
        kBuildSettings = 10,
        kQualitySettings = 11,
        kResourceManager = 12,
        kNetworkManager = 13,
        kMasterServerInterface = 14,
        kNavMeshProjectSettings = 15,
        kPhysics2DSettings = 16,
        kVemroAdsManager = 17,
        kClusterInputManager = 18,
        kRuntimeInitializeOnLoadManager = 19,
        kCloudWebServicesManager = 20,
        kVemroAnalyticsManager = 21,
        kVemroConnectSettings = 22,
        kCrashReportManager = 23,
        kPerformanceReportingManager = 24,
        kOcclusionCullingSettings = 25,
        kRenderSettings = 26,
        kLightmapSettings = 27,
        kNavMeshSettings = 28,
        kGlobalManagerCount = 25, // slots 0..24 come from the global-managers file
        kManagerCount = 29,
    };

    GameManager* managers[kManagerCount]; // 29 x 8 bytes
    const TypeRTTI* types[kManagerCount]; // 29 x 8 bytes
};
static_assert(sizeof(ManagerContext) == 2 * 29 * sizeof(void*), "29 manager pointers, then 29 type pointers");

ManagerContext& GetManagerTable() noexcept;

// Sets each slot's expected class by name; call once after every class is registered.
void InitializeManagerTypeTable() noexcept;

// The manager in a slot, or null when none is loaded or the index is outside the table.
GameManager* ManagerTableGet(int index) noexcept;
GameManager* GetGameManagerByIndex(int index) noexcept;
bool IsGameManagerLoaded(int index) noexcept;
// Stores a manager (or null) in a slot; an index outside the table is ignored with an error.
void SetManagerInTable(int index, GameManager* manager) noexcept;

// The class name each slot expects, as the type table looks it up.
const char* GetManagerClassName(int index) noexcept;

// What loading the global managers needs of the persistent manager, which lives above the object
// model. Unset entries behave as a manager that knows no file.
struct GameManagerLoadServices
{
    // The instance identifier of the object at a local file identifier of a file (0: none).
    int32_t (*getInstanceIDFromPathAndFileID)(const char* path, int64_t localFileID);
    // Copies the asset identifiers of a preload-data object.
    void (*getPreloadDataAssets)(Object* preloadData, dynamic_array<int32_t>& instanceIDs);
    // Loads the objects on the loading thread and integrates them before returning.
    void (*loadObjectsThreaded)(const int32_t* instanceIDs, size_t count);
    // Loads every object of a file; false on failure.
    bool (*loadFileCompletely)(const char* path);
};
void SetGameManagerLoadServices(const GameManagerLoadServices& services) noexcept;

// The first loading step: the managers the engine needs before graphics (slots 0, 1, 10, 6, 11
// and 19, in this order), each checked against its slot's class. Empty on success, else the text
// the player prints before it stops.
core::string LoadGlobalGameManagers(const char* path) noexcept;
// The second step: every other global manager whose bit is set in `mask` (a missing one leaves its
// slot empty), then the preload data and the assets it lists. Empty on success, else the text.
core::string LoadRemainingGlobalGameManagers(const char* path, const char* preloadPath,
                                             uint32_t mask) noexcept;
