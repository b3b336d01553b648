#pragma once
// Keeps the cameras that render, sorted by depth, and which camera renders now. Cameras join when
// they are enabled on an active game object and leave when either stops; a camera whose depth
// changes leaves and joins again, so the list stays sorted without a sort per frame.
//
// Main thread only. The graphics settings' class set-up makes the one instance and its clean-up
// deletes it.
#include "Runtime/core/containers/dynamic_array.h"

class Camera;

class RenderManager
{
public:
    RenderManager() noexcept;
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Inserted after every camera of the same or a smaller depth, so that cameras of equal depth
    // render in the order they joined.
    void AddCamera(Camera* camera) noexcept;
    void RemoveCamera(Camera* camera) noexcept;
    bool HasCamera(const Camera* camera) const noexcept;
    const dynamic_array<Camera*>& GetOnscreenCameras() const noexcept { return m_Cameras; }

    // The camera being culled or rendered; null between cameras. A removed camera stops being it.
    Camera* GetCurrentCamera() const noexcept { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) noexcept { m_CurrentCamera = camera; }

private:
    dynamic_array<Camera*> m_Cameras;
    Camera* m_CurrentCamera;
};

void CreateRenderManager() noexcept;
void DestroyRenderManager() noexcept;
// Null outside the graphics settings' class lifetime.
RenderManager* GetRenderManagerPtr() noexcept;
