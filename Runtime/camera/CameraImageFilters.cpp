// A camera's image filters: the lists live in its render loop; script behaviours reach them
// through the hook the scripting bridge installs.
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/camera/ImageFilters.h"

namespace
{
CameraScriptImageFiltersHook gScriptImageFiltersHook = nullptr;
}

void SetCameraScriptImageFiltersHook(CameraScriptImageFiltersHook hook) noexcept
{
    gScriptImageFiltersHook = hook;
}

void AddCameraScriptImageFilters(Camera& camera) noexcept
{
    if (gScriptImageFiltersHook != nullptr)
        gScriptImageFiltersHook(camera);
}

ImageFilters& Camera::GetImageFilters() noexcept
{
    return m_RenderLoop->GetImageFilters();
}

const ImageFilters& Camera::GetImageFilters() const noexcept
{
    return m_RenderLoop->GetImageFilters();
}

bool Camera::HasImageFilters() const noexcept
{
    const ImageFilters& filters = GetImageFilters();
    return !filters.GetOpaqueFilters().empty() || !filters.GetAfterAllFilters().empty();
}

void Camera::AddImageFilter(const ImageFilterEntry& entry) noexcept
{
    if (m_RenderLoop != nullptr)
        m_RenderLoop->GetImageFilters().AddImageFilter(entry);
}

void Camera::RemoveImageFilter(const ImageFilterEntry& entry) noexcept
{
    if (m_RenderLoop != nullptr)
        m_RenderLoop->GetImageFilters().RemoveImageFilter(entry);
}
