#include "Runtime/lighting/RenderManager.h"

#include <algorithm>

#include "Runtime/camera/Camera.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
RenderManager* gRenderManager = nullptr;
}

RenderManager::RenderManager() noexcept : m_Cameras(kMemRenderer), m_CurrentCamera(nullptr) {}

void RenderManager::AddCamera(Camera* camera) noexcept
{
    if (camera == nullptr || HasCamera(camera))
        return;
    const float depth = camera->GetDepth();
    auto at = std::find_if(m_Cameras.begin(), m_Cameras.end(),
                           [depth](const Camera* other) { return other->GetDepth() > depth; });
    m_Cameras.insert(at, camera);
}

void RenderManager::RemoveCamera(Camera* camera) noexcept
{
    auto at = std::find(m_Cameras.begin(), m_Cameras.end(), camera);
    if (at != m_Cameras.end())
        m_Cameras.erase(at);
    if (m_CurrentCamera == camera)
        m_CurrentCamera = nullptr;
}

bool RenderManager::HasCamera(const Camera* camera) const noexcept
{
    return std::find(m_Cameras.begin(), m_Cameras.end(), camera) != m_Cameras.end();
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
