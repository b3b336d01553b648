#pragma once
// The steps of a camera's frame that its culling and drawing code provide: culling into results,
// rendering the results, the stereo render and the release of intermediate renderers. The render
// manager drives cameras through these; code that is not installed does nothing, so a manager run
// without the culling and drawing code still orders the cameras and applies pending changes.
//
// Camera stacks group the enabled cameras of a list that render one after the other into the
// same frame; the stack's rendering state is the one the render manager names current.
//
// Main thread only.
#include <cstddef>
#include <cstdint>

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

void CullCamera(Camera& camera, CullResults& results) noexcept;
void RenderCamera(Camera& camera, CullResults& results, int renderFlags) noexcept;
void RenderCameraStereo(Camera& camera, int renderFlags, PerformEyeRenderFunction& eye) noexcept;
void ClearCameraIntermediateRenderers(Camera& camera, size_t fromIndex) noexcept;

// Cameras by instance identifier, in render order.
struct CameraStack
{
    CameraStack() noexcept : cameras(kMemRenderer) {}
    dynamic_array<int32_t> cameras;
};

// The enabled cameras of the list, one stack.
void FindCameraStacks(const dynamic_array<int32_t>& cameras, dynamic_array<CameraStack>& stacks) noexcept;

class CameraStackRenderingState
{
public:
    void BeginRenderingStack(const CameraStack& stack, bool firstStack) noexcept
    {
        m_Stack = &stack;
        m_FirstStack = firstStack;
    }
    void SetCurrentCamera(Camera* camera) noexcept { m_CurrentCamera = camera; }
    Camera* GetCurrentCamera() const noexcept { return m_CurrentCamera; }
    bool IsFirstStack() const noexcept { return m_FirstStack; }
    void EndRenderingStack() noexcept { m_Stack = nullptr; }
    // The stack's temporary textures; a stack makes none in this build.
    void ReleaseResources() noexcept {}
    // What the render loop copies: 0 renders straight to the camera's target.
    int32_t GetStackRenderingMode() const noexcept { return 0; }

private:
    const CameraStack* m_Stack = nullptr;
    Camera* m_CurrentCamera = nullptr;
    bool m_FirstStack = false;
};
