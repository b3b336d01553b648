#pragma once
// The scenes of the running player: the list of scenes, the scenes still loading, the active one,
// the stack of scenes whose load is being finished, and the permanent scene that holds the roots
// marked DontDestroyOnLoad. A scene's load operation creates and fills it; this class decides which
// scene is active, moves roots between scenes, unloads scenes and gives each its four managers.
//
// Main thread only.
#include "Runtime/content/VemroScene.h"
#include "Runtime/core/containers/dynamic_array.h"

class AwakeFromLoadQueue;
class Object;

class RuntimeSceneManager
{
public:
    RuntimeSceneManager() noexcept;
    virtual ~RuntimeSceneManager() noexcept;
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // An empty loaded scene with its four managers, appended to the scene list, which holds its
    // reference.
    VemroScene* CreateScene() noexcept;
    // A scene for a load (objects labelled "SceneLoad"), appended to the scene list; the load marks
    // it loading with AddLoadingScene.
    VemroScene* CreateSceneForLoad(const core::string& path, const core::string& sharedAssetsPath,
                                   int32_t buildIndex) noexcept;
    // Loading state 1 and a place (with its own reference) in the list of loading scenes.
    void AddLoadingScene(VemroScene* scene) noexcept;

    // False when the scene is not loaded or is already active.
    bool SetActiveScene(VemroScene* scene) noexcept;
    // The active scene; without one, the scene whose load is being finished; else null.
    VemroScene* GetActiveScene() const noexcept;
    virtual VemroScene* GetSceneByHandle(int32_t handle) const noexcept;
    // Every scene whose loading state is not 0.
    void GetLoadedScenes(dynamic_array<VemroScene*>& out) const noexcept;
    int32_t GetBuildIndex(const VemroScene& scene) const noexcept { return scene.GetBuildIndex(); }
    // The scene's manager of game-manager slot 25 to 28, loaded if needed; null when it has none.
    Object* GetSceneManagerObject(const VemroScene& scene, int slot) const noexcept;
    size_t GetSceneCount() const noexcept { return m_Scenes.size(); }
    VemroScene* GetSceneAt(size_t index) const noexcept { return m_Scenes[index]; }
    size_t GetLoadingSceneCount() const noexcept { return m_LoadingScenes.size(); }
    VemroScene& GetDontDestroyOnLoadScene() noexcept { return *m_DontDestroyOnLoadScene; }

    bool CanUnloadScene(VemroScene* scene) const noexcept;
    // False (after the warning for the last loaded scene) when the scene cannot be unloaded.
    bool UnloadScene(VemroScene* scene) noexcept;
    // Moves every root of source into destination, then unloads source.
    virtual void MergeScenes(VemroScene* source, VemroScene* destination) noexcept;
    // Drops every loaded scene without destroying its objects (their roots are unlinked); scenes
    // still loading stay.
    void UnloadAllLoadedScenes() noexcept;
    // At player quit: unloads and drops every scene whose load has not finished.
    void UnloadLoadingScenes() noexcept;

    // Moves the root game object of `object` (a game object, or a component standing for its game
    // object) into the DontDestroyOnLoad scene. False for anything else, and for a non-root (with a
    // warning).
    bool DontDestroyOnLoad(Object* object) noexcept;

    // The scene load's part: the scene's four managers from its awake queues (a default one for a
    // class it has none of), the managers into their game-manager slots, and the end of the load.
    void FindSceneManagers(VemroScene& scene, AwakeFromLoadQueue& queues) noexcept;
    void ActivateSceneManagers(VemroScene& scene) noexcept;
    void SceneLoaded(VemroScene& scene, int mode) noexcept;

    // The scene into which newly loaded roots go while a load is finished on the main thread.
    void PushIntegratingScene(VemroScene* scene) noexcept;
    void PopIntegratingScene() noexcept;
    // The scene being loaded: the top of the integrating stack, or null when no load is being finished.
    VemroScene* GetIntegratingScene() const noexcept
    {
        return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
    }

private:
    void UnloadSceneInternal(VemroScene& scene) noexcept;
    static void DestroySceneManagers(VemroScene& scene) noexcept;
    void RemoveFromScenes(VemroScene* scene) noexcept;

    dynamic_array<VemroScene*> m_Scenes;
    dynamic_array<VemroScene*> m_LoadingScenes;
    dynamic_array<VemroScene*> m_IntegratingScenes;
    VemroScene* m_ActiveScene;
    // Owned for the manager's whole life; never in the scene list and always loaded.
    VemroScene* m_DontDestroyOnLoadScene;
};

// The instance; the object model detaches the roots of its scenes (clearing the transforms' scene
// pointers) before the manager goes. Null before CreateRuntimeSceneManager and after
// DestroyRuntimeSceneManager.
RuntimeSceneManager* GetRuntimeSceneManagerPtr() noexcept;
RuntimeSceneManager& GetRuntimeSceneManager() noexcept;
void CreateRuntimeSceneManager() noexcept;
void DestroyRuntimeSceneManager() noexcept;

// The scene that new roots belong to: the active scene, else the top of the integrating stack;
// null when neither exists or when there is no scene manager.
VemroScene* GetCurrentScene() noexcept;
