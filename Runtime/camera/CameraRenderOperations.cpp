#include "Runtime/camera/CameraRenderOperations.h"

#include "Runtime/camera/Camera.h"

namespace
{
CameraRenderOperations gCameraOperations;
}

CameraRenderOperations SetCameraRenderOperations(const CameraRenderOperations& operations) noexcept
{
    const CameraRenderOperations previous = gCameraOperations;
    gCameraOperations = operations;
    return previous;
}

const CameraRenderOperations& GetCameraRenderOperations() noexcept
{
    return gCameraOperations;
}

void CullCamera(Camera& camera, CullResults& results) noexcept
{
    if (gCameraOperations.cull != nullptr)
        gCameraOperations.cull(camera, results);
}

void RenderCamera(Camera& camera, CullResults& results, int renderFlags) noexcept
{
    if (gCameraOperations.render != nullptr)
        gCameraOperations.render(camera, results, renderFlags);
}

void RenderCameraStereo(Camera& camera, int renderFlags, PerformEyeRenderFunction& eye) noexcept
{
    if (gCameraOperations.renderStereo != nullptr)
        gCameraOperations.renderStereo(camera, renderFlags, eye);
}

void ClearCameraIntermediateRenderers(Camera& camera, size_t fromIndex) noexcept
{
    if (gCameraOperations.clearIntermediateRenderers != nullptr)
        gCameraOperations.clearIntermediateRenderers(camera, fromIndex);
}

void DefaultPerformEyeRenderFunction::operator()(Camera* camera, CullResults* results,
                                                 int renderFlags) noexcept
{
    if (camera != nullptr && results != nullptr)
        camera->DefaultPerformRenderFunction(results);
}
