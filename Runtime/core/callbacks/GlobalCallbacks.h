#pragma once
// The process-wide set of callback lists through which engine systems hear of each other's events.
// The lists sit at fixed positions; a position that no module fires yet keeps a reserved list so
// that the positions of the others never move.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/callbacks/CallbackArray.h"
#include "Runtime/core/strings/String.h"

class AwakeFromLoadQueue;
class BaseRenderer;
struct MonoScriptCache;
class Camera;
class Matrix4x4f;
class VemroScene;
struct GarbageCollectorState;
struct ActiveLight;
struct CullingParameters;
template <class T>
class dynamic_array;

// Log listeners: (message, listener stack trace, log type, is main thread).
typedef CallbackArrayWithArgs<const core::string&, const core::string&, LogType, bool>
    LogMessageCallbackArray;
// (the script cache just built)
typedef CallbackArrayWithArgs<MonoScriptCache*> ScriptCacheCallbackArray;
// (paused)
typedef CallbackArrayWithArgs<bool> PlayerPauseChangedCallbackArray;
// (renderers, count, camera, the camera's world-to-camera matrix)
typedef CallbackArrayWithArgs<BaseRenderer* const*, size_t, Camera&, const Matrix4x4f&>
    RendererTypeCallbackArray;
// (scene handle, the scene's awake queues, load mode)
typedef CallbackArrayWithArgs<int32_t, AwakeFromLoadQueue&, int> SceneAwakeCallbackArray;
// (scene handle)
typedef CallbackArrayWithArgs<int32_t> SceneHandleCallbackArray;
// (previous scene or null, new scene); (source scene, destination scene)
typedef CallbackArrayWithArgs<VemroScene*, VemroScene*> ScenePairCallbackArray;
// (the running collection's marking state)
typedef CallbackArrayWithArgs<GarbageCollectorState&> GarbageCollectorCallbackArray;
// (the camera's culling parameters, extra light records to append to, counter to raise by the
// records appended, light type 0 or 2); each appended record holds a reference to its light data
typedef CallbackArrayWithArgs<const CullingParameters&, dynamic_array<ActiveLight>&, int32_t&, int32_t>
    LightCullingCallbackArray;

enum
{
    kRendererTypeCount = 10,
    kGlobalCallbackArrayCount = 55,
};

// Constant-initialised before any static initialiser runs, so systems may register from their own
// static constructors; it has nothing to destroy, so it also outlives every static destructor.
struct GlobalCallbacks
{
    constexpr GlobalCallbacks() noexcept = default;
    GlobalCallbacks(const GlobalCallbacks&) = delete;
    GlobalCallbacks& operator=(const GlobalCallbacks&) = delete;

    CallbackArray afterSingleSceneLoaded;               // 0
    SceneAwakeCallbackArray beforeSceneAwake;           // 1
    SceneAwakeCallbackArray afterSceneAwake;            // 2
    SceneHandleCallbackArray sceneUnloaded;             // 3
    ScenePairCallbackArray activeSceneChanged;          // 4
    ScenePairCallbackArray scenesMerged;                // 5
    GarbageCollectorCallbackArray unusedAssetRoots;     // 6
    CallbackArray afterLevelLoad;                       // 7
    CallbackArray afterUnloadSceneObjects;              // 8
    CallbackArray beforeLevelLoadCleanup;               // 9
    CallbackArray reserved10;                           // 10: an event no current module fires
    CallbackArray globalManagersLoaded;                 // 11
    CallbackArray beforeGfxDeviceCreation;              // 12
    CallbackArray engineGraphicsReady;                  // 13
    CallbackArray graphicsInitialized;                  // 14
    CallbackArray graphicsCapsFinalized;                // 15
    CallbackArray beforeDestroyAllObjects;              // 16
    CallbackArray destroyNonManagerObjects;             // 17
    CallbackArray managedDomainSetUp;                   // 18: the script manager's domain is ready
    ScriptCacheCallbackArray scriptCacheCreated;        // 19: a script's message table was built
    CallbackArray lazyScriptCacheClear;                 // 20: per-class method look-ups go stale
    CallbackArray reserved21;                           // 21: an event no current module fires
    CallbackArray reserved22;                           // 22: an event no current module fires
    CallbackArray reserved23;                           // 23: an event no current module fires
    CallbackArray reserved24;                           // 24: an event no current module fires
    CallbackArray reserved25;                           // 25: an event no current module fires
    PlayerPauseChangedCallbackArray playerPauseChanged; // 26
    CallbackArray reserved27;                           // 27: an event no current module fires
    CallbackArray lowMemory;                            // 28
    CallbackArray playerQuit;                           // 29
    CallbackArray reserved30;                           // 30: an event no current module fires
    CallbackArray reserved31;                           // 31: an event no current module fires
    CallbackArray reserved32;                           // 32: an event no current module fires
    CallbackArray reserved33;                           // 33: an event no current module fires
    CallbackArray exitPlayMode;                         // 34
    CallbackArray beforeFirstSceneLoad;                 // 35
    CallbackArray reserved36;                           // 36: an event no current module fires
    CallbackArray reserved37;                           // 37: an event no current module fires
    CallbackArray reserved38;                           // 38: an event no current module fires
    RendererTypeCallbackArray
        rendererTypeCallbacks[kRendererTypeCount]; // positions 39 to 48, by renderer type
    LogMessageCallbackArray logMessage;            // 49
    LightCullingCallbackArray lightCulling;        // 50: a camera culls its lights
    CallbackArray reserved51;                      // 51: an event no current module fires
    CallbackArray reserved52;                      // 52: an event no current module fires
    CallbackArray reserved53;                      // 53: an event no current module fires
    CallbackArray reserved54;                      // 54: an event no current module fires
};

GlobalCallbacks& GetGlobalCallbacks() noexcept;

static_assert(sizeof(LogMessageCallbackArray) == sizeof(CallbackArray) &&
                  sizeof(SceneAwakeCallbackArray) == sizeof(CallbackArray) &&
                  sizeof(SceneHandleCallbackArray) == sizeof(CallbackArray) &&
                  sizeof(ScenePairCallbackArray) == sizeof(CallbackArray) &&
                  sizeof(GarbageCollectorCallbackArray) == sizeof(CallbackArray) &&
                  sizeof(PlayerPauseChangedCallbackArray) == sizeof(CallbackArray) &&
                  sizeof(ScriptCacheCallbackArray) == sizeof(CallbackArray) &&
                  sizeof(RendererTypeCallbackArray) == sizeof(CallbackArray) &&
                  sizeof(LightCullingCallbackArray) == sizeof(CallbackArray),
              "every list has the same layout whatever its arguments");
static_assert(sizeof(GlobalCallbacks) == kGlobalCallbackArrayCount * sizeof(CallbackArray),
              "55 lists, no gaps");
static_assert(offsetof(GlobalCallbacks, afterUnloadSceneObjects) == 8 * sizeof(CallbackArray),
              "the scene and collection lists take positions 0 to 8");
static_assert(offsetof(GlobalCallbacks, beforeLevelLoadCleanup) == 9 * sizeof(CallbackArray),
              "beforeLevelLoadCleanup sits at position 9");
static_assert(offsetof(GlobalCallbacks, globalManagersLoaded) == 11 * sizeof(CallbackArray),
              "globalManagersLoaded sits at position 11");
static_assert(offsetof(GlobalCallbacks, beforeGfxDeviceCreation) == 12 * sizeof(CallbackArray),
              "beforeGfxDeviceCreation sits at position 12");
static_assert(offsetof(GlobalCallbacks, graphicsCapsFinalized) == 15 * sizeof(CallbackArray),
              "graphicsCapsFinalized sits at position 15");
static_assert(offsetof(GlobalCallbacks, engineGraphicsReady) == 13 * sizeof(CallbackArray),
              "engineGraphicsReady sits at position 13");
static_assert(offsetof(GlobalCallbacks, graphicsInitialized) == 14 * sizeof(CallbackArray),
              "graphicsInitialized sits at position 14");
static_assert(offsetof(GlobalCallbacks, beforeDestroyAllObjects) == 16 * sizeof(CallbackArray),
              "beforeDestroyAllObjects sits at position 16");
static_assert(offsetof(GlobalCallbacks, destroyNonManagerObjects) == 17 * sizeof(CallbackArray),
              "destroyNonManagerObjects sits at position 17");
static_assert(offsetof(GlobalCallbacks, playerPauseChanged) == 26 * sizeof(CallbackArray),
              "playerPauseChanged sits at position 26");
static_assert(offsetof(GlobalCallbacks, lowMemory) == 28 * sizeof(CallbackArray),
              "lowMemory sits at position 28");
static_assert(offsetof(GlobalCallbacks, playerQuit) == 29 * sizeof(CallbackArray),
              "playerQuit sits at position 29");
static_assert(offsetof(GlobalCallbacks, exitPlayMode) == 34 * sizeof(CallbackArray),
              "exitPlayMode sits at position 34");
static_assert(offsetof(GlobalCallbacks, beforeFirstSceneLoad) == 35 * sizeof(CallbackArray),
              "beforeFirstSceneLoad sits at position 35");
static_assert(offsetof(GlobalCallbacks, logMessage) == 49 * sizeof(CallbackArray),
              "logMessage sits at position 49");
static_assert(offsetof(GlobalCallbacks, rendererTypeCallbacks) == 39 * sizeof(CallbackArray),
              "the renderer-type lists start at position 39");
