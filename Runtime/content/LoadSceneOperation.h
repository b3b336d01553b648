#pragma once
// Loads one scene in the background and puts it into the world. The preload thread reads the
// scene's preload list, its shared assets and the scene file's objects; the main thread integrates
// them in time slices, then (single load) destroys everything no DontDestroyOnLoad root reaches or
// (additive load) keeps the world, wakes the scene's objects and reports the scene as loaded.
//
// Threads: PerformOnThread on the preload thread; everything that touches scenes, roots and
// managers runs on the main thread in FinishOnMainThread.
#include <cstdint>

#include "Runtime/Mono/AwakeFromLoadQueue.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/content/VemroScene.h"
#include "Runtime/core/callbacks/CallbackArray.h"
#include "Runtime/objects/MessageHandler.h"

class LoadSceneOperation : public LoadOperation
{
public:
    enum LoadingMode : int
    {
        kLoadSceneSingle = 0,
        kLoadSceneAdditive = 1,
        kLoadFirstScene = 2, // the first scene of the game: a single load without "OnLevelWasLoaded"
    };

    // Takes a reference to the scene.
    LoadSceneOperation(VemroScene* scene, const core::string& sceneFile, int mode,
                       bool mustCompleteNextFrame) noexcept;
    ~LoadSceneOperation() noexcept override;

    void PerformOnThread() noexcept override;
    bool IntegrateWithinTime(int budgetMs) noexcept override;
    void FinishOnMainThread() noexcept override;
    bool MustCompleteAtOnce() const noexcept override { return m_MustCompleteNextFrame; }
    bool GetAllowSceneActivation() const noexcept override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) noexcept override { m_AllowSceneActivation = allow; }
    core::string GetDescription() const noexcept override;
    void ReportTimings(float threadMs, float finishMs, float integrationMs, float totalMs) noexcept override;

    VemroScene* GetScene() const noexcept { return m_Scene; }
    int GetMode() const noexcept { return m_Mode; }

private:
    void SingleFinish() noexcept;
    void AwakeScene() noexcept;

    VemroScene* m_Scene;
    core::string m_SceneFile;
    AwakeFromLoadQueue m_AwakeQueues;
    int m_Mode;
    bool m_AllowSceneActivation;
    bool m_AwakeStepDone;
    bool m_MustCompleteNextFrame;
};

// Where a scene is: its path in the build, its scene file and its shared-assets file, from a build
// index (-1: none) or a name or path (a streamed-scene bundle's scene, else the build's). False when
// neither finds it.
bool ResolveScene(const core::string& name, int32_t buildIndex, core::string& path, core::string& sceneFile,
                  core::string& sharedAssetsPath, int32_t& resolvedIndex) noexcept;

// The managed LoadSceneAsyncNameIndexInternal's native side: mode 0 single, 1 additive. Null (after
// the error) when the scene is neither in the build nor in a loaded bundle; the caller owns a
// reference to the operation otherwise.
LoadSceneOperation* LoadSceneByNameOrIndex(const core::string& name, int32_t buildIndex, int mode,
                                           bool mustCompleteNextFrame) noexcept;
// Creates the scene (in the scene list, loading) and queues its load; a single load is followed by
// an unused-asset unload. The caller owns a reference to the returned operation.
LoadSceneOperation* CreateSceneAndQueueLoad(const core::string& path, const core::string& sceneFile,
                                            const core::string& sharedAssetsPath, int32_t buildIndex,
                                            int mode, bool mustCompleteNextFrame,
                                            VemroScene** outScene = nullptr) noexcept;
// Loads a scene at once: queues it to complete next frame and waits for every queued operation.
VemroScene* LoadSceneSync(const core::string& path, const core::string& sceneFile,
                          const core::string& sharedAssetsPath, int32_t buildIndex, int mode) noexcept;

// Told of every finished scene load: (build index, thread ms, finish ms, integration ms, total ms,
// scene name). The performance reporting registers here.
typedef CallbackArrayWithArgs<int32_t, float, float, float, float, const core::string&>
    SceneLoadTimingCallbackArray;
SceneLoadTimingCallbackArray& GetSceneLoadTimingCallbacks() noexcept;

// Sent to every game object after a single load, with the scene's build index.
extern MessageIdentifier kLevelWasLoaded;

// The player's part after a single or first scene has been woken: the after-level-load callbacks, the
// physics manager's after-load, and the end of the delayed calls that waited for the load to
// complete.
void PlayerAfterSceneLoad() noexcept;
