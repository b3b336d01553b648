// A camera rendering its surroundings into the faces of a cubemap or a cube render texture.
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
#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/graphics/TextureFormat.h"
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

// Render-texture colour formats a cubemap's faces are drawn in.
constexpr int32_t kCubeRenderFormatARGB32 = 0;
constexpr int32_t kCubeRenderFormatARGBHalf = 2;
constexpr int32_t kCubeRenderFormatARGBFloat = 11;

// Formats whose pixels the device can read back into a cubemap's faces, and the render format
// each is drawn in first.
int32_t RenderFormatForCubemap(int32_t textureFormat) noexcept
{
    switch (textureFormat)
    {
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
        return kCubeRenderFormatARGB32;
    case kTexFormatRGBAHalf:
        return kCubeRenderFormatARGBHalf;
    case kTexFormatRGBAFloat:
        return kCubeRenderFormatARGBFloat;
    default:
        return -1;
    }
}

void LogCubemapError(const char* message, int32_t instanceID) noexcept
{
    LogMessage(message, 0, "", 0, kError, instanceID, 0, nullptr);
}
} // namespace

bool Camera::RenderToCubemap(Texture* texture, int faceMask) noexcept
{
    Cubemap* cubemap = texture != nullptr && texture->IsDerivedFrom(Cubemap::GetTypeStatic())
                           ? static_cast<Cubemap*>(texture)
                           : nullptr;
    RenderTexture* cube = texture != nullptr && texture->IsDerivedFrom(RenderTexture::GetTypeStatic())
                              ? static_cast<RenderTexture*>(texture)
                              : nullptr;
    int32_t renderFormat = -1;
    if (cubemap != nullptr)
    {
        if (!cubemap->IsReadable())
        {
            LogCubemapError("Unable to render to cubemap, make sure it's marked as'Readable'",
                            GetInstanceID());
            return false;
        }
        const int32_t format =
            cubemap->GetTextureFormat() == -1 ? kTexFormatARGB32 : cubemap->GetTextureFormat();
        renderFormat = RenderFormatForCubemap(format);
        const GraphicsCaps* caps = GetGraphicsCaps();
        if (renderFormat < 0 || caps == nullptr || !caps->renderTextureFormatSupport[renderFormat])
        {
            LogCubemapError("Unsupported texture format to render to cubemap - needs to be RGBA32, ARGB32, "
                            "RGB24, RGBAFloat or RGBAHalf",
                            GetInstanceID());
            return false;
        }
    }
    else if (cube != nullptr)
    {
        if (cube->GetDimension() != kTexDimCUBE)
        {
            LogCubemapError("Render texture must be a cubemap", GetInstanceID());
            return false;
        }
    }
    else
    {
        LogCubemapError("A valid Cubemap texture or render texture must be provided", GetInstanceID());
        return false;
    }
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->hasRenderToCubemap || !IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }

    const int32_t size = cubemap != nullptr ? cubemap->GetDataWidth() : cube->GetWidth();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* temporary = nullptr;
    if (pool != nullptr)
    {
        if (cubemap != nullptr)
            temporary = pool->GetTempBuffer(size, size, 2, renderFormat, 0, 0, 0, 1);
        else
            temporary = pool->GetTempBuffer(size, size, 2, cube->GetColorFormat(), 0,
                                            cube->GetSRGBReadWrite() ? 0 : 1, 0, cube->GetAntiAliasing());
    }
    if (temporary == nullptr)
    {
        LogCubemapError("Error while rendering to cubemap - failed to get temporary render texture",
                        GetInstanceID());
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
    if (cube != nullptr)
        cube->DiscardContents();

    Material* copy = cube != nullptr ? GetBlitCopyMaterial(false) : nullptr;
    ShaderPassContext* context = GetDefaultPassContext();
    // Textures keep their rows bottom first, as OpenGL's render textures do; render textures that
    // start at the top row read back upside down.
    const bool flipReadBack = !caps->usesOpenGLClipSpace;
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
        if (cubemap != nullptr)
        {
            RenderTexture::SetActive(temporary, 0, -1, 0, 0);
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, flipReadBack, false);
            continue;
        }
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
    if (cubemap != nullptr)
        cubemap->Apply(true, false);
    if (beganFrame)
        device.EndFrame();
    return true;
}
