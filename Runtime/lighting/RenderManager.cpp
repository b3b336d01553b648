#include "Runtime/lighting/RenderManager.h"

#include <algorithm>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderOperations.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/RendererUpdateRegistry.h"
#include "Runtime/lighting/CameraCulling.h"
#include "Runtime/lighting/ForwardShaderRenderLoop.h"
#include "Runtime/lighting/RendererScene.h"
#include "Runtime/objects/ModuleInterfaces.h"

namespace
{
RenderManager* gRenderManager = nullptr;

constexpr int kRenderFlagsFromManager = 4;

Camera* ResolveCamera(int32_t id) noexcept
{
    if (id == 0)
        return nullptr;
    Object* object = Object::ResolveInstanceID(id);
    return object != nullptr && object->IsDerivedFrom(Camera::GetTypeStatic()) ? static_cast<Camera*>(object)
                                                                               : nullptr;
}

bool IsCameraEnabled(const Camera& camera) noexcept
{
    return camera.GetEnabled() && camera.IsActive();
}

void Erase(dynamic_array<int32_t>& list, int32_t id) noexcept
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

bool Contains(const dynamic_array<int32_t>& list, int32_t id) noexcept
{
    return std::find(list.begin(), list.end(), id) != list.end();
}
} // namespace

RenderManager::RenderManager() noexcept
    : m_CurrentCamera(0), m_CurrentStackState(nullptr), m_OnscreenCameras(kMemRenderer),
      m_OffscreenCameras(kMemRenderer), m_Rendering(false), m_CamerasToAdd(kMemRenderer),
      m_CamerasToRemove(kMemRenderer)
{
    InstallCameraCulling();
    InstallCameraRendering();
    InstallForwardRenderLoop();
}

void RenderManager::AddCamera(Camera* camera) noexcept
{
    if (camera == nullptr)
        return;
    const int32_t id = camera->GetInstanceID();
    if (m_Rendering)
    {
        Erase(m_CamerasToRemove, id);
        if (!Contains(m_CamerasToAdd, id))
            m_CamerasToAdd.push_back(id);
        return;
    }
    Erase(m_CamerasToAdd, id);
    Erase(m_CamerasToRemove, id);
    Erase(m_OnscreenCameras, id);
    Erase(m_OffscreenCameras, id);
    dynamic_array<int32_t>& list = camera->GetTargetTextureID() != 0 ? m_OffscreenCameras : m_OnscreenCameras;
    const float depth = camera->GetDepth();
    auto at = std::find_if(list.begin(), list.end(),
                           [depth](int32_t other)
                           {
                               const Camera* listed = ResolveCamera(other);
                               return listed != nullptr && listed->GetDepth() > depth;
                           });
    list.insert(at, id);
}

void RenderManager::RemoveCamera(Camera* camera) noexcept
{
    if (camera == nullptr)
        return;
    const int32_t id = camera->GetInstanceID();
    Erase(m_CamerasToAdd, id);
    Erase(m_CamerasToRemove, id);
    if (m_Rendering)
    {
        m_CamerasToRemove.push_back(id);
        return;
    }
    Erase(m_OnscreenCameras, id);
    Erase(m_OffscreenCameras, id);
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_OnscreenCameras.empty() ? 0 : m_OnscreenCameras[0];
}

void RenderManager::ApplyPendingCameraChanges() noexcept
{
    // Removing or adding may run camera code; work on copies so the queues can be refilled.
    dynamic_array<int32_t> removals(kMemRenderer);
    removals.swap(m_CamerasToRemove);
    for (int32_t id : removals)
    {
        if (Camera* camera = ResolveCamera(id))
            RemoveCamera(camera);
        else
        {
            // A camera destroyed while rendering leaves only its identifier behind.
            Erase(m_OnscreenCameras, id);
            Erase(m_OffscreenCameras, id);
        }
    }
    dynamic_array<int32_t> additions(kMemRenderer);
    additions.swap(m_CamerasToAdd);
    for (int32_t id : additions)
        if (Camera* camera = ResolveCamera(id))
            AddCamera(camera);
}

bool RenderManager::HasCamera(const Camera* camera) const noexcept
{
    if (camera == nullptr)
        return false;
    const int32_t id = camera->GetInstanceID();
    return Contains(m_OnscreenCameras, id) || Contains(m_OffscreenCameras, id);
}

void RenderManager::GetAllCameras(dynamic_array<Camera*>& out) const noexcept
{
    out.clear();
    for (const dynamic_array<int32_t>* list : {&m_OnscreenCameras, &m_OffscreenCameras})
        for (int32_t id : *list)
            if (Camera* camera = ResolveCamera(id))
                out.push_back(camera);
}

Camera* RenderManager::GetCurrentCamera() const noexcept
{
    return ResolveCamera(m_CurrentCamera);
}

void RenderManager::SetCurrentCamera(Camera* camera, CameraStackRenderingState* stackState) noexcept
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
    m_CurrentStackState = stackState;
}

void RenderManager::SetCurrentCameraOnly(Camera* camera) noexcept
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

void RenderManager::RenderStacks(const dynamic_array<int32_t>& list, int32_t displayIndex, bool offscreen,
                                 void (*afterCamera)(Camera&)) noexcept
{
    dynamic_array<CameraStack> stacks(kMemRenderer);
    FindCameraStacks(list, stacks);
    RendererScene& scene = GetRendererScene();
    for (size_t s = 0; s < stacks.size(); ++s)
    {
        CameraStackRenderingState state;
        m_CurrentStackState = &state;
        state.Setup(stacks[s], true);
        state.SetFirstStack(s == 0);
        for (int32_t id : stacks[s].cameras)
        {
            Camera* camera = ResolveCamera(id);
            state.SetCurrentCamera(camera);
            if (camera == nullptr || !IsCameraEnabled(*camera))
                continue;
            if (!offscreen && (camera->GetTargetDisplay() != displayIndex || displayIndex != 0))
                continue;
            scene.BeginCameraRender();
            SetCurrentCameraOnly(camera);
            IVRDevice* vr = GetIVRDevice();
            if (!offscreen && camera->GetStereoEnabled() && vr != nullptr && vr->IsActive())
            {
                DefaultPerformEyeRenderFunction eye;
                RenderCameraStereo(*camera, kRenderFlagsFromManager, eye);
            }
            else
            {
                CullResults results;
                if (IsCameraEnabled(*camera))
                    CullCamera(*camera, results);
                if (IsCameraEnabled(*camera))
                {
                    camera->UpdateVelocity();
                    RenderCamera(*camera, results, kRenderFlagsFromManager);
                }
            }
            ClearCameraIntermediateRenderers(*camera, 0);
            scene.ApplyPendingChanges();
            if (afterCamera != nullptr)
                afterCamera(*camera);
        }
        state.EndStack();
        state.ReleaseTemporaries();
        m_CurrentStackState = nullptr;
    }
}

void RenderManager::RenderOffscreenCameras() noexcept
{
    m_Rendering = true;
    RenderStacks(m_OffscreenCameras, 0, true, nullptr);
    m_Rendering = false;
    ApplyPendingCameraChanges();
}

void RenderManager::RenderCameras(int32_t displayIndex, void (*afterCamera)(Camera&)) noexcept
{
    m_Rendering = true;
    RenderStacks(m_OnscreenCameras, displayIndex, false, afterCamera);
    m_Rendering = false;
    ApplyPendingCameraChanges();
}

void RenderManager::UpdateAllRenderers() noexcept
{
    RendererUpdateRegistry::UpdateAll();
}

void RenderManager::UpdateCameraMatrices() noexcept
{
    for (const dynamic_array<int32_t>* list : {&m_OnscreenCameras, &m_OffscreenCameras})
        for (int32_t id : *list)
            if (Camera* camera = ResolveCamera(id))
                camera->GetWorldToClipMatrix();
}

bool RenderManager::AnyCameraUsesMotionVectors() const noexcept
{
    for (const dynamic_array<int32_t>* list : {&m_OnscreenCameras, &m_OffscreenCameras})
        for (int32_t id : *list)
            if (Camera* camera = ResolveCamera(id);
                camera != nullptr && IsCameraEnabled(*camera) &&
                (camera->GetDepthTextureMode() & kDepthTexMotionVectorsBit) != 0)
                return true;
    return false;
}

void RenderManager::ClearIntermediateRenderers() noexcept
{
    for (const dynamic_array<int32_t>* list : {&m_OffscreenCameras, &m_OnscreenCameras})
        for (int32_t id : *list)
            if (Camera* camera = ResolveCamera(id))
                ClearCameraIntermediateRenderers(*camera, 0);
}

void RenderManager::UpdateImplicitAspects() noexcept
{
    for (int32_t id : m_OnscreenCameras)
        if (Camera* camera = ResolveCamera(id); camera != nullptr && camera->HasImplicitAspect())
            camera->ResetAspect();
}

void CreateRenderManager() noexcept
{
    if (gRenderManager == nullptr)
        gRenderManager = VEMRO_NEW(RenderManager, kMemRenderer)();
}

void DestroyRenderManager() noexcept
{
    VEMRO_DELETE(gRenderManager, kMemRenderer);
}

RenderManager* GetRenderManagerPtr() noexcept
{
    return gRenderManager;
}
