#pragma once
// The steps of a camera's frame that its culling and drawing code provide: culling into results,
// rendering the results, the stereo render and the release of intermediate renderers. The render
// manager drives cameras through these; code that is not installed does nothing, so a manager run
// without the culling and drawing code still orders the cameras and applies pending changes.
//
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/camera/CameraStacks.h"
#include "Runtime/core/containers/dynamic_array.h"

class Camera;
struct CullResults;

// The eye-render callback handed to stereo rendering.
class PerformEyeRenderFunction
{
public:
    virtual void operator()(Camera* camera, CullResults* results, int renderFlags) noexcept = 0;
    virtual ~PerformEyeRenderFunction() noexcept = default;
};

// Renders the results through the camera's default render function when both are given.
class DefaultPerformEyeRenderFunction : public PerformEyeRenderFunction
{
public:
    void operator()(Camera* camera, CullResults* results, int renderFlags) noexcept override;
};

struct CameraRenderOperations
{
    void (*cull)(Camera& camera, CullResults& results) = nullptr;
    void (*render)(Camera& camera, CullResults& results, int renderFlags) = nullptr;
    void (*renderStereo)(Camera& camera, int renderFlags, PerformEyeRenderFunction& eye) = nullptr;
    void (*clearIntermediateRenderers)(Camera& camera, size_t fromIndex) = nullptr;
};

// Installs the operations (all unset by default); returns the previous ones.
CameraRenderOperations SetCameraRenderOperations(const CameraRenderOperations& operations) noexcept;
const CameraRenderOperations& GetCameraRenderOperations() noexcept;

// Installs Camera::Render with the default pass context as the render operation where none is set.
void InstallCameraRendering() noexcept;

void CullCamera(Camera& camera, CullResults& results) noexcept;
void RenderCamera(Camera& camera, CullResults& results, int renderFlags) noexcept;
void RenderCameraStereo(Camera& camera, int renderFlags, PerformEyeRenderFunction& eye) noexcept;
void ClearCameraIntermediateRenderers(Camera& camera, size_t fromIndex) noexcept;
