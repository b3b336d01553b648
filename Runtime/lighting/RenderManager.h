#pragma once
// The registry of cameras and the driver of their rendering in the frame. Cameras are kept by
// instance identifier in two lists ordered by depth: on-screen cameras and off-screen cameras
// (those with a target texture). Each frame the player renders the off-screen cameras, then the
// on-screen cameras of each display; both group the listed cameras into stacks and cull and
// render every enabled camera through the camera's render operations.
//
// While rendering, cameras that are enabled or disabled (from scripts the render calls) are queued
// and applied when rendering ends, removals first, so the lists never change under the loops. A
// camera destroyed meanwhile no longer resolves and is skipped.
//
// Main thread only. The graphics settings' class set-up makes the one instance and its clean-up
// deletes it.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

class Camera;
class CameraStackRenderingState;

class RenderManager
{
public:
    RenderManager() noexcept;
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Inserted before the first listed camera of a greater depth, so that cameras of equal depth
    // render in the order they joined.
    void AddCamera(Camera* camera) noexcept;
    void RemoveCamera(Camera* camera) noexcept;
    void ApplyPendingCameraChanges() noexcept;
    bool HasCamera(const Camera* camera) const noexcept;
    const dynamic_array<int32_t>& GetOnscreenCameras() const noexcept { return m_OnscreenCameras; }
    const dynamic_array<int32_t>& GetOffscreenCameras() const noexcept { return m_OffscreenCameras; }
    // Both lists, on-screen first, for scripts that enumerate every camera.
    void GetAllCameras(dynamic_array<Camera*>& out) const noexcept;
    int32_t GetCameraCount() const noexcept
    {
        return int32_t(m_OnscreenCameras.size() + m_OffscreenCameras.size());
    }
    bool IsRendering() const noexcept { return m_Rendering; }

    // The camera being rendered, or the last one rendered; null when it does not resolve.
    Camera* GetCurrentCamera() const noexcept;
    void SetCurrentCamera(Camera* camera, CameraStackRenderingState* stackState) noexcept;
    void SetCurrentCameraOnly(Camera* camera) noexcept;
    CameraStackRenderingState* GetCurrentStackState() const noexcept { return m_CurrentStackState; }

    void RenderOffscreenCameras() noexcept;
    // Renders the on-screen cameras of the display; only display 0 is active. afterCamera runs
    // after each rendered camera when given.
    void RenderCameras(int32_t displayIndex, void (*afterCamera)(Camera&) = nullptr) noexcept;
    // Brings every renderer's transform-derived data up to date before cameras read it (no
    // particle module or proxy volumes run in this build).
    void UpdateAllRenderers() noexcept;
    void UpdateCameraMatrices() noexcept;
    bool AnyCameraUsesMotionVectors() const noexcept;
    void ClearIntermediateRenderers() noexcept;
    void UpdateImplicitAspects() noexcept;

private:
    void RenderStacks(const dynamic_array<int32_t>& list, int32_t displayIndex, bool offscreen,
                      void (*afterCamera)(Camera&)) noexcept;

    int32_t m_CurrentCamera;
    CameraStackRenderingState* m_CurrentStackState;
    dynamic_array<int32_t> m_OnscreenCameras;
    dynamic_array<int32_t> m_OffscreenCameras;
    bool m_Rendering;
    dynamic_array<int32_t> m_CamerasToAdd;
    dynamic_array<int32_t> m_CamerasToRemove;
};

void CreateRenderManager() noexcept;
void DestroyRenderManager() noexcept;
// Null outside the graphics settings' class lifetime.
RenderManager* GetRenderManagerPtr() noexcept;
