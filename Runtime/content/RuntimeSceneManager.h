#pragma once
// The scenes of the running player: the list of scenes, the active one and the stack of scenes
// whose load is being finished.
//
// Main thread only.
#include "Runtime/content/VemroScene.h"
#include "Runtime/core/containers/dynamic_array.h"

class RuntimeSceneManager
{
public:
    RuntimeSceneManager() noexcept;
    virtual ~RuntimeSceneManager() noexcept;
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // An empty loaded scene, appended to the scene list, which holds its reference.
    VemroScene* CreateScene() noexcept;
    // False when the scene is not loaded or is already active.
    bool SetActiveScene(VemroScene* scene) noexcept;
    // The active scene; without one, the scene whose load is being finished; else null.
    VemroScene* GetActiveScene() const noexcept;
    virtual VemroScene* GetSceneByHandle(int32_t handle) const noexcept;
    size_t GetSceneCount() const noexcept { return m_Scenes.size(); }

    // The scene into which newly loaded roots go while a load is finished on the main thread.
    void PushIntegratingScene(VemroScene* scene) noexcept;
    void PopIntegratingScene() noexcept;
    // The scene being loaded: the top of the integrating stack, or null when no load is being finished.
    VemroScene* GetIntegratingScene() const noexcept
    {
        return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
    }

private:
    dynamic_array<VemroScene*> m_Scenes;
    dynamic_array<VemroScene*> m_IntegratingScenes;
    VemroScene* m_ActiveScene;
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
