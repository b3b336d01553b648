// A camera rendering its surroundings into the faces of a cube render texture.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/Blit.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderOperations.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderPassContext.h"

namespace
{
constexpr int kCubeFaceCount = 6;
constexpr int kForwardRenderingPath = 1;
constexpr int kVertexLitRenderingPath = 0;
constexpr int kCubeFaceRenderFlags = 5;
constexpr uint32_t kCubeFaceActivationFlags = 12; // colour and depth contents not needed

// Right, up and forward of each face as the device lays out cube faces (+X, -X, +Y, -Y, +Z, -Z).
const Vector3f kFaceAxes[kCubeFaceCount][3] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
};

// Camera space looks down -z: the rows are right, up and the negated forward.
Matrix4x4f FaceRotation(int face)
{
    const Vector3f& right = kFaceAxes[face][0];
    const Vector3f& up = kFaceAxes[face][1];
    const Vector3f& forward = kFaceAxes[face][2];
    Matrix4x4f m;
    m.SetIdentity();
    for (int column = 0; column < 3; ++column)
    {
        const float r[3] = {right.x, right.y, right.z};
        const float u[3] = {up.x, up.y, up.z};
        const float f[3] = {forward.x, forward.y, forward.z};
        m.Get(0, column) = r[column];
        m.Get(1, column) = u[column];
        m.Get(2, column) = -f[column];
    }
    return m;
}
} // namespace

bool Camera::RenderToCubemap(Texture* texture, int faceMask) noexcept
{
    RenderTexture* cube = texture != nullptr && texture->IsDerivedFrom(RenderTexture::GetTypeStatic())
                              ? static_cast<RenderTexture*>(texture)
                              : nullptr;
    // Cubemap textures have no class of their own here, so only cube render textures qualify.
    if (cube == nullptr)
    {
        LogMessage("A valid Cubemap texture or render texture must be provided", 0, "", __LINE__, kError,
                   GetInstanceID(), 0, nullptr);
        return false;
    }
    if (cube->GetDimension() != kTexDimCUBE)
    {
        LogMessage("Render texture must be a cubemap", 0, "", __LINE__, kError, GetInstanceID(), 0, nullptr);
        return false;
    }
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->hasRenderToCubemap || !IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();

    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* temporary =
        pool != nullptr ? pool->GetTempBuffer(cube->GetWidth(), cube->GetWidth(), 2, cube->GetColorFormat(),
                                              0, cube->GetSRGBReadWrite() ? 0 : 1, 0, cube->GetAntiAliasing())
                        : nullptr;
    if (temporary == nullptr)
    {
        LogMessage("Error while rendering to cubemap - failed to get temporary render texture", 0, "",
                   __LINE__, kError, GetInstanceID(), 0, nullptr);
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    DeviceMVPMatricesState savedMatrices;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* previousCurrent = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    const CopiableState savedTarget = m_State;
    m_State.targetTexture = PPtr<RenderTextureReference>(temporary->GetInstanceID());
    SetTargetBuffers(temporary->GetColorSurface(), temporary->GetDepthSurface());
    if (manager != nullptr)
        manager->SetCurrentCameraOnly(this);

    const int32_t savedPath = m_State.renderingPath;
    const float savedFov = m_State.fieldOfView;
    const float savedVRFov = m_State.fieldOfViewSavedForVR;
    const float savedAspect = m_State.aspect;
    const uint8_t savedImplicitAspect = m_State.implicitAspect;
    const uint8_t savedImplicitWorldToCamera = m_State.implicitWorldToCamera;
    const Matrix4x4f savedWorldToCamera = m_State.worldToCameraMatrix;
    m_State.fieldOfViewSavedForVR = -1.0f;
    SetFov(90.0f);
    SetAspect(1.0f);
    const int32_t path = GetRenderingPath();
    if (path == kVertexLitRenderingPath || path == kRenderingPathLegacyDeferred)
        m_State.renderingPath = kForwardRenderingPath;

    Matrix4x4f translation;
    translation.SetTranslate(-GetPosition());
    const bool savedBackface = device.GetUserBackfaceMode();
    device.SetUserBackfaceMode(true);
    cube->DiscardContents();

    Material* copy = GetBlitCopyMaterial(false);
    ShaderPassContext* context = GetDefaultPassContext();
    for (int face = 0; face < kCubeFaceCount; ++face)
    {
        if (!(faceMask & (1 << face)))
            continue;
        RenderTexture::SetActive(temporary, 0, -1, 0, 0);
        Matrix4x4f worldToCamera = FaceRotation(face);
        worldToCamera *= translation;
        SetWorldToCameraMatrix(worldToCamera);
        CullResults results;
        CullCamera(*this, results);
        UpdateVelocity();
        RenderCamera(*this, results, kCubeFaceRenderFlags);
        ClearCameraIntermediateRenderers(*this, 0);
        RenderTexture::SetActive(cube, 0, face, 0, kCubeFaceActivationFlags);
        device.IgnoreNextRestoreOnActiveTargets();
        if (copy != nullptr && context != nullptr)
            BlitWithMaterial(*context, temporary, cube, 0, *copy, -1, 0, face, Vector2f(1.0f, 1.0f),
                             Vector2f(0.0f, 0.0f));
    }

    m_State.renderingPath = savedPath;
    if (savedImplicitWorldToCamera)
        ResetWorldToCameraMatrix();
    else
        SetWorldToCameraMatrix(savedWorldToCamera);
    m_State.targetTexture = savedTarget.targetTexture;
    for (int i = 0; i < 8; ++i)
    {
        m_State.targetColorSurfaces[i] = savedTarget.targetColorSurfaces[i];
        m_State.targetColorTextures[i] = savedTarget.targetColorTextures[i];
    }
    m_State.targetColorSurfaceCount = savedTarget.targetColorSurfaceCount;
    m_State.targetDepthSurface = savedTarget.targetDepthSurface;
    // The implicit aspect follows the target, so it comes back after the target does.
    m_State.fieldOfViewSavedForVR = savedVRFov;
    SetFov(savedFov);
    if (savedImplicitAspect)
        ResetAspect();
    else
        SetAspect(savedAspect);
    if (manager != nullptr)
        manager->SetCurrentCameraOnly(previousCurrent);
    device.SetUserBackfaceMode(savedBackface);
    pool->ReleaseTempBuffer(temporary);
    if (beganFrame)
        device.EndFrame();
    return true;
}
