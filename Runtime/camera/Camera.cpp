#include "Runtime/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/ImageFilters.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/LODGroupManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/lighting/CameraShadowCache.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MathTransfers.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferConversions.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

TypeRTTI Camera::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
const float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
const ColorRGBAf kDefaultBackgroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
const uint32_t kAllLayers = 0xFFFFFFFFu;
const int32_t kCameraTypeGame = 1;
const int32_t kCameraTypeVR = 8;
// The load mode bit of a load on the loading thread, whose camera is not in the manager yet.
const int kLoadModeThreaded = 1 << 1;

dynamic_array<Camera*>& AllCameras() noexcept
{
    static dynamic_array<Camera*> cameras(kMemRenderer);
    return cameras;
}

// The list is a static: once the last camera is gone its memory goes back while the allocators
// still take it.
void ReleaseCameraList(void*)
{
    if (AllCameras().empty())
        AllCameras().clear_dealloc();
}
RuntimeInitializeAndCleanup gCameraListCleanup(nullptr, &ReleaseCameraList);

// The camera's viewport keeps the rectangle's first stored version, unlike the shared view.
struct RectField
{
    Rectf& value;
    static const char* GetTypeString() noexcept { return "Rectf"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.width, "width");
        transfer.Transfer(value.height, "height");
    }
};

Object* ProduceCamera(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(Camera, label)(label);
}

void HandleCameraTransformChanged(void* receiver, int, MessageData*)
{
    static_cast<Camera*>(receiver)->OnTransformChanged();
}

void InitializeCameraClass()
{
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
    MessageHandler::Get().RegisterMessageCallback(Camera::GetTypeStatic(), kTransformChanged,
                                                  &HandleCameraTransformChanged, &NonObjectType::Int);
}

bool HasObliqueTerms(const Matrix4x4f& projection) noexcept
{
    return projection.m_Data[2] != 0.0f || projection.m_Data[6] != 0.0f;
}

Vector4f MultiplyVector4(const Matrix4x4f& m, const Vector4f& v) noexcept
{
    return Vector4f(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                    m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                    m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                    m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

IVRDevice* ActiveVRDevice() noexcept
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr && device->IsActive() ? device : nullptr;
}
} // namespace

Camera::Camera(MemLabelIdentifier label) noexcept
    : Behaviour(label), m_PreviousViewProjectionValid(0), m_RenderLoop(CameraRenderLoop::Create()),
      m_ShadowCache(CameraShadowCache::Create())
{
    CopiableState& s = m_State;
    CopyMatrix4x4(Matrix4x4f::identity, s.worldToCameraMatrix);
    CopyMatrix4x4(Matrix4x4f::identity, s.projectionMatrix);
    CopyMatrix4x4(Matrix4x4f::identity, s.worldToClipMatrix);
    CopyMatrix4x4(Matrix4x4f::identity, s.nonObliqueProjectionMatrix);
    for (int eye = 0; eye < 2; ++eye)
    {
        CopyMatrix4x4(Matrix4x4f::identity, s.stereoViewMatrices[eye]);
        CopyMatrix4x4(Matrix4x4f::identity, s.stereoProjectionMatrices[eye]);
        CopyMatrix4x4(Matrix4x4f::identity, s.stereoWorldToClipMatrices[eye]);
    }
    CopyMatrix4x4(Matrix4x4f::identity, s.cullingMatrix);
    CopyMatrix4x4(Matrix4x4f::identity, m_PreviousViewProjection);
    for (int i = 0; i < 8; ++i)
    {
        s.targetColorSurfaces[i] = nullptr;
        s.targetColorTextures[i] = nullptr;
    }
    s.targetColorSurfaceCount = 1;
    s.targetDepthSurface = nullptr;
    s.cullingMask.m_Bits = kAllLayers;
    s.eventMask.m_Bits = kAllLayers;
    s.velocity = Vector3f(0, 0, 0);
    s.lastPosition = Vector3f(0, 0, 0);
    std::fill(std::begin(s.layerCullDistances), std::end(s.layerCullDistances), 0.0f);
    s.opaqueSortMode = 0;
    s.depthTextureMode = 0;
    s.implicitWorldToCamera = 1;
    s.implicitProjection = 1;
    s.implicitNonObliqueProjection = 1;
    s.implicitStereoView = 1;
    s.implicitStereoProjection = 1;
    s.implicitCullingMatrix = 1;
    s.implicitAspect = 1;
    s.occlusionCulling = true;
    s.layerCullSpherical = 0;
    s.targetIsHDR = 0;
    s.clearStencilAfterLighting = 0;
    s.stereoSeparation = 0.022f;
    s.stereoConvergence = 10.0f;
    s.cameraType = kCameraTypeGame;
    s.stereoMirrorMode = false;
    // The settings Reset gives as well, so that a camera made without a reset is usable.
    Reset();
    AllCameras().push_back(this);
}

Camera::~Camera() noexcept
{
    // A camera deleted without being prepared (one made on the stack, say) must not stay listed.
    LeaveCameraList();
    // A camera made later at this address must not inherit this one's LOD selection.
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
        lod->RemoveCamera(*this);
    CameraRenderLoop::Destroy(m_RenderLoop);
    CameraShadowCache::Destroy(m_ShadowCache);
}

void Camera::DefaultPerformRenderFunction(CullResults* results) noexcept
{
    if (m_RenderLoop != nullptr && results != nullptr)
        DoRenderLoop(*m_RenderLoop, GetRenderingPath(), *results, m_ShadowCache, 0);
}

void Camera::LeaveCameraList() noexcept
{
    dynamic_array<Camera*>& cameras = AllCameras();
    auto at = std::find(cameras.begin(), cameras.end(), this);
    if (at == cameras.end())
        return;
    *at = cameras.back();
    cameras.pop_back();
}

const dynamic_array<Camera*>& Camera::GetAllCameras() noexcept
{
    return AllCameras();
}

void Camera::Reset() noexcept
{
    Behaviour::Reset();
    CopiableState& s = m_State;
    s.fieldOfView = 60.0f;
    s.fieldOfViewSavedForVR = -1.0f;
    s.targetDisplay = 0;
    s.targetEye = 3;
    s.clearFlags = kCameraClearSkybox;
    s.backgroundColor = kDefaultBackgroundColor;
    s.normalizedViewportRect = Rectf(0, 0, 1, 1);
    s.depth = 0.0f;
    s.orthographicSize = 5.0f;
    s.nearClip = 0.3f;
    s.farClip = 1000.0f;
    s.renderingPath = -1;
    s.aspect = 1.0f;
    CopyTransparencySortFromSettings();
    s.useDefaultTransparencySort = 1;
    s.dirtyWorldToCamera = 1;
    s.dirtyProjection = 1;
    s.dirtyWorldToClip = 1;
    s.dirtyNonObliqueProjection = 1;
    s.orthographic = false;
    s.hdr = true;
    s.allowMSAA = true;
    s.forceIntoRT = false;
}

void Camera::CopyTransparencySortFromSettings() noexcept
{
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
    {
        m_State.transparencySortMode = settings->GetTransparencySortMode();
        m_State.transparencySortAxis = settings->GetTransparencySortAxis();
    }
    else
    {
        m_State.transparencySortMode = 0;
        m_State.transparencySortAxis = Vector3f(0, 0, 1);
    }
}

void Camera::PrepareDestroy() noexcept
{
    Behaviour::PrepareDestroy();
    LeaveCameraList();
}

void Camera::AfterLoad(int mode) noexcept
{
    const bool wasAdded = IsAddedToManager();
    Behaviour::AfterLoad(mode);
    // Re-enter so that a depth read from data takes its place in the depth order.
    if ((mode & kLoadModeThreaded) == 0 && wasAdded && IsAddedToManager())
    {
        RemoveFromManager();
        AddToManager();
    }
    // A camera made in code after its image-filtering behaviours missed their registration.
    if ((mode & kAfterLoadCreated) != 0)
        AddCameraScriptImageFilters(*this);
    SetProjectionDirty();
    m_State.dirtyWorldToCamera = 1;
    if (m_State.implicitAspect)
        ResetAspect();
}

void Camera::CheckConsistency() noexcept
{
    Behaviour::CheckConsistency();
    CopiableState& s = m_State;
    s.renderingPath = std::clamp(s.renderingPath, -1, 3);
    if (!s.orthographic && s.nearClip < 0.01f)
        s.nearClip = 0.01f;
    if (s.farClip < s.nearClip + 0.01f)
        s.farClip = s.nearClip + 0.01f;
}

void Camera::AddToManager() noexcept
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(this);
    if (m_State.implicitAspect)
        ResetAspect();
    m_State.lastPosition = GetCameraPosition();
    m_State.velocity = Vector3f(0, 0, 0);
    // Motion vectors compare against what the device drew with, so the projection is the device's.
    Matrix4x4f projection;
    CopyMatrix4x4(GetProjectionMatrix(), projection);
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (IsGfxDevice() && caps != nullptr)
        GetGfxDevice().CalculateDeviceProjectionMatrix(projection, caps->usesOpenGLClipSpace, false);
    MultiplyMatrices4x4(projection, GetWorldToCameraMatrix(), m_PreviousViewProjection);
    m_PreviousViewProjectionValid = 0;
}

void Camera::RemoveFromManager() noexcept
{
    m_IntermediateRenderers.Clear(0);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
}

template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer) noexcept
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    CopiableState& s = m_State;
    transfer.Transfer(s.clearFlags, "m_ClearFlags");
    ColorRGBAfField background{s.backgroundColor};
    transfer.Transfer(background, "m_BackGroundColor");
    RectField rect{s.normalizedViewportRect};
    transfer.Transfer(rect, "m_NormalizedViewPortRect");
    transfer.Transfer(s.nearClip, "near clip plane");
    transfer.Transfer(s.farClip, "far clip plane");
    transfer.Transfer(s.fieldOfView, "field of view");
    transfer.Transfer(s.orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(s.orthographicSize, "orthographic size");
    transfer.Transfer(s.depth, "m_Depth");
    BitFieldField mask{s.cullingMask.m_Bits};
    transfer.Transfer(mask, "m_CullingMask", 0x400001);
    transfer.Transfer(s.renderingPath, "m_RenderingPath");
    transfer.Transfer(s.targetTexture, "m_TargetTexture");
    transfer.Transfer(s.targetDisplay, "m_TargetDisplay");
    transfer.Transfer(s.targetEye, "m_TargetEye");
    transfer.Transfer(s.hdr, "m_HDR");
    transfer.Transfer(s.allowMSAA, "m_AllowMSAA");
    transfer.Transfer(s.forceIntoRT, "m_ForceIntoRT");
    transfer.Transfer(s.occlusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(s.stereoConvergence, "m_StereoConvergence");
    transfer.Transfer(s.stereoSeparation, "m_StereoSeparation");
    transfer.Transfer(s.stereoMirrorMode, "m_StereoMirrorMode");
}

void Camera::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Camera::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Camera::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Camera::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Camera::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Camera::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

// ---- settings ----

void Camera::SetProjectionDirty() noexcept
{
    m_State.dirtyProjection = 1;
    m_State.dirtyWorldToClip = 1;
    m_State.dirtyNonObliqueProjection = 1;
}

float Camera::GetFov() const noexcept
{
    // No VR device in this build asks to control the field of view, so the camera's own value
    // always applies.
    return m_State.fieldOfView;
}

void Camera::SetFov(float fov) noexcept
{
    m_State.fieldOfView = fov;
    SetProjectionDirty();
}

void Camera::SetNear(float nearClip) noexcept
{
    m_State.nearClip = nearClip;
    SetProjectionDirty();
}

void Camera::SetFar(float farClip) noexcept
{
    m_State.farClip = farClip;
    SetProjectionDirty();
}

void Camera::SetOrthographicSize(float size) noexcept
{
    m_State.orthographicSize = size;
    SetProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic) noexcept
{
    m_State.orthographic = orthographic;
    SetProjectionDirty();
}

void Camera::SetAspect(float aspect) noexcept
{
    m_State.aspect = aspect;
    m_State.implicitAspect = 0;
    SetProjectionDirty();
}

void Camera::ResetAspect() noexcept
{
    const Rectf rect = GetScreenViewportRect(false);
    m_State.aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    m_State.implicitAspect = 1;
    SetProjectionDirty();
}

void Camera::SetDepth(float depth) noexcept
{
    m_State.depth = depth;
    if (IsAddedToManager())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::SetTransparencySortMode(int32_t mode) noexcept
{
    m_State.transparencySortMode = mode;
    m_State.useDefaultTransparencySort = 0;
}

void Camera::SetDepthTextureMode(uint32_t mode) noexcept
{
    if ((mode & kDepthTexMotionVectorsBit) != 0 && (mode & kDepthTexDepthBit) == 0)
    {
        WarningString("Motion vectors require depth texture. Adding this flag to depthTexureMode");
        mode |= kDepthTexDepthBit;
    }
    m_State.depthTextureMode = mode;
}

void Camera::SetTargetBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept
{
    m_State.targetColorSurfaces[0] = color;
    m_State.targetColorSurfaceCount = 1;
    m_State.targetDepthSurface = depth;
    if (m_State.implicitAspect)
        ResetAspect();
}

void Camera::DetachTargetSurface(const RenderSurfaceBase* surface) noexcept
{
    if (surface == nullptr)
        return;
    for (RenderSurfaceBase*& color : m_State.targetColorSurfaces)
        if (color == surface)
            color = nullptr;
    if (m_State.targetDepthSurface == surface)
        m_State.targetDepthSurface = nullptr;
}

int32_t Camera::GetRenderingPath() const noexcept
{
    int32_t path = m_State.renderingPath;
    if (path == -1)
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        path = settings != nullptr ? settings->GetCurrentTierSettings().renderingPath
                                   : TierGraphicsSettings().renderingPath;
    }
    if (path == 2 || path == 3)
    {
        const GraphicsCaps* caps = GetGraphicsCaps();
        const bool supported =
            caps != nullptr && (path == 2 ? caps->hasPrePassRenderLoop : caps->hasDeferredRenderLoop);
        if (!supported || m_State.orthographic || HasObliqueTerms(GetProjectionMatrix()))
            path = 1;
    }
    return path;
}

bool Camera::GetStereoEnabled() const noexcept
{
    if (m_State.cameraType != kCameraTypeVR && m_State.targetTexture.GetInstanceID() != 0)
        return false;
    if (ActiveVRDevice() != nullptr && m_State.targetEye != 0)
        return true;
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsStereoscopic();
}

void Camera::UpdateVelocity() noexcept
{
    const Vector3f position = GetCameraPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    m_State.velocity = (position - m_State.lastPosition) * inverseDelta;
    m_State.lastPosition = position;
}

bool Camera::IsValidToRender() const noexcept
{
    const CopiableState& s = m_State;
    const Rectf& r = s.normalizedViewportRect;
    if (r.width <= 1e-05f || r.height <= 1e-05f)
        return false;
    if (r.x >= 1.0f || r.x + r.width <= 0.0f || r.y >= 1.0f || r.y + r.height <= 0.0f)
        return false;
    if (s.farClip <= s.nearClip)
        return false;
    if (s.orthographic)
        return std::fabs(s.orthographicSize) >= 1e-06f;
    if (s.nearClip <= 0.0f)
        return false;
    return std::fabs(s.fieldOfView) >= 1e-06f;
}

void Camera::CopyFrom(const Camera* other) noexcept
{
    if (other == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    if (other == this)
        return;
    GameObject* mine = GetGameObjectPtr();
    GameObject* theirs = other->GetGameObjectPtr();
    Transform* myTransform = mine != nullptr ? mine->QueryTransform() : nullptr;
    Transform* theirTransform = theirs != nullptr ? theirs->QueryTransform() : nullptr;
    if (myTransform != nullptr && theirTransform != nullptr)
    {
        myTransform->SetLocalScale(theirTransform->GetLocalScale());
        myTransform->SetPositionAndRotation(theirTransform->GetPosition(),
                                            Normalize(theirTransform->GetRotation()));
    }
    if (mine != nullptr && theirs != nullptr)
        mine->SetLayer(theirs->GetLayer());
    m_State = other->m_State;
}

// ---- matrices ----

Vector3f Camera::GetCameraPosition() const noexcept
{
    const GameObject* owner = GetGameObjectPtr();
    const Transform* transform = owner != nullptr ? owner->QueryTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

Vector3f Camera::GetCameraForward() const noexcept
{
    const GameObject* owner = GetGameObjectPtr();
    const Transform* transform = owner != nullptr ? owner->QueryTransform() : nullptr;
    return transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
}

void Camera::OnTransformChanged() noexcept
{
    m_State.dirtyWorldToCamera = 1;
    m_State.dirtyWorldToClip = 1;
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const noexcept
{
    CopiableState& s = m_State;
    if (s.dirtyWorldToCamera && s.implicitWorldToCamera)
    {
        const GameObject* owner = GetGameObjectPtr();
        const Transform* transform = owner != nullptr ? owner->QueryTransform() : nullptr;
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Matrix4x4f worldToLocal =
            transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        MultiplyMatrices4x4(flip, worldToLocal, s.worldToCameraMatrix);
        s.dirtyWorldToCamera = 0;
    }
    return s.worldToCameraMatrix;
}

Matrix4x4f Camera::CalculateProjectionMatrix(float nearPlane, float farPlane, float fov,
                                             float aspect) const noexcept
{
    Matrix4x4f result;
    if (m_State.orthographic)
    {
        const float size = m_State.orthographicSize;
        const float a = m_State.aspect;
        result.SetOrtho(-a * size, a * size, -size, size, nearPlane, farPlane);
        return result;
    }
    const float f = 1.0f / std::tan(fov * kDegreesToRadians * 0.5f);
    result.SetZero();
    result.m_Data[0] = f / aspect;
    result.m_Data[5] = f;
    result.m_Data[10] = (nearPlane + farPlane) / (nearPlane - farPlane);
    result.m_Data[14] = 2.0f * nearPlane * farPlane / (nearPlane - farPlane);
    result.m_Data[11] = -1.0f;
    result.m_Data[15] = 0.0f;
    return result;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const noexcept
{
    CopiableState& s = m_State;
    if (s.dirtyProjection && s.implicitProjection)
    {
        s.projectionMatrix = CalculateProjectionMatrix(s.nearClip, s.farClip, GetFov(), s.aspect);
        s.dirtyProjection = 0;
    }
    return s.projectionMatrix;
}

const Matrix4x4f& Camera::GetNonObliqueProjectionMatrix() const noexcept
{
    CopiableState& s = m_State;
    if (s.dirtyNonObliqueProjection && s.implicitNonObliqueProjection)
    {
        s.nonObliqueProjectionMatrix = CalculateProjectionMatrix(s.nearClip, s.farClip, GetFov(), s.aspect);
        s.dirtyNonObliqueProjection = 0;
    }
    return s.nonObliqueProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const noexcept
{
    CopiableState& s = m_State;
    if (s.dirtyWorldToClip)
    {
        const Matrix4x4f& projection = GetProjectionMatrix();
        const Matrix4x4f& view = GetWorldToCameraMatrix();
        MultiplyMatrices4x4(projection, view, s.worldToClipMatrix);
        s.dirtyWorldToClip = 0;
    }
    return s.worldToClipMatrix;
}

const Matrix4x4f& Camera::GetCullingMatrix() const noexcept
{
    if (m_State.implicitCullingMatrix)
        CopyMatrix4x4(GetWorldToClipMatrix(), m_State.cullingMatrix);
    return m_State.cullingMatrix;
}

Matrix4x4f Camera::GetSkyboxProjectionMatrix(float nearPlane) const noexcept
{
    const CopiableState& s = m_State;
    Matrix4x4f result;
    if (s.orthographic)
    {
        const float size = s.orthographicSize;
        result.SetOrtho(-s.aspect * size, s.aspect * size, -size, size, nearPlane, s.farClip);
        return result;
    }
    // Recover the frustum's edges at the near plane from the matrix, so that a projection a script
    // set keeps its shape, and move them to the new near plane.
    const Matrix4x4f& m = GetNonObliqueProjectionMatrix();
    const float left = nearPlane * (m[8] - 1.0f) / m[0];
    const float right = nearPlane * (m[8] + 1.0f) / m[0];
    const float bottom = nearPlane * (m[9] - 1.0f) / m[5];
    const float top = nearPlane * (m[9] + 1.0f) / m[5];
    result.SetFrustum(left, right, bottom, top, nearPlane, s.farClip);
    return result;
}

const Matrix4x4f& Camera::GetStereoViewMatrix(int eye) const noexcept
{
    // Without a VR device the per-eye matrices are what the camera stored.
    return m_State.stereoViewMatrices[eye == 1 ? 1 : 0];
}

const Matrix4x4f& Camera::GetStereoProjectionMatrix(int eye) const noexcept
{
    return m_State.stereoProjectionMatrices[eye == 1 ? 1 : 0];
}

const Matrix4x4f& Camera::GetStereoWorldToClipMatrix(int eye) const noexcept
{
    const int index = eye == 1 ? 1 : 0;
    MultiplyMatrices4x4(GetStereoProjectionMatrix(index), GetStereoViewMatrix(index),
                        m_State.stereoWorldToClipMatrices[index]);
    return m_State.stereoWorldToClipMatrices[index];
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix) noexcept
{
    CopyMatrix4x4(matrix, m_State.projectionMatrix);
    m_State.implicitProjection = 0;
    m_State.dirtyWorldToClip = 1;
    if (!HasObliqueTerms(matrix))
    {
        m_State.implicitNonObliqueProjection = 0;
        CopyMatrix4x4(matrix, m_State.nonObliqueProjectionMatrix);
    }
}

void Camera::ResetProjectionMatrix() noexcept
{
    m_State.implicitProjection = 1;
    m_State.implicitNonObliqueProjection = 1;
    SetProjectionDirty();
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix) noexcept
{
    CopyMatrix4x4(matrix, m_State.worldToCameraMatrix);
    m_State.implicitWorldToCamera = 0;
    m_State.dirtyWorldToClip = 1;
}

void Camera::ResetWorldToCameraMatrix() noexcept
{
    m_State.implicitWorldToCamera = 1;
    m_State.dirtyWorldToCamera = 1;
    m_State.dirtyWorldToClip = 1;
}

Camera::MatrixState Camera::SaveMatrixState() const noexcept
{
    MatrixState state;
    CopyMatrix4x4(m_State.worldToCameraMatrix, state.worldToCameraMatrix);
    CopyMatrix4x4(m_State.projectionMatrix, state.projectionMatrix);
    CopyMatrix4x4(m_State.nonObliqueProjectionMatrix, state.nonObliqueProjectionMatrix);
    state.implicitWorldToCamera = m_State.implicitWorldToCamera;
    state.implicitProjection = m_State.implicitProjection;
    state.implicitNonObliqueProjection = m_State.implicitNonObliqueProjection;
    return state;
}

void Camera::RestoreMatrixState(const MatrixState& state) noexcept
{
    CopyMatrix4x4(state.worldToCameraMatrix, m_State.worldToCameraMatrix);
    CopyMatrix4x4(state.projectionMatrix, m_State.projectionMatrix);
    CopyMatrix4x4(state.nonObliqueProjectionMatrix, m_State.nonObliqueProjectionMatrix);
    m_State.implicitWorldToCamera = state.implicitWorldToCamera;
    m_State.implicitProjection = state.implicitProjection;
    m_State.implicitNonObliqueProjection = state.implicitNonObliqueProjection;
    m_State.dirtyWorldToCamera = 1;
    m_State.dirtyProjection = 1;
    m_State.dirtyWorldToClip = 1;
    m_State.dirtyNonObliqueProjection = 1;
}

namespace
{
bool HasOffDiagonal3x3(const Matrix4x4f& m) noexcept
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            if (row != column && m.Get(row, column) != 0.0f)
                return true;
    return false;
}
} // namespace

float Camera::GetProjectionNear() const noexcept
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_State.orthographic || HasOffDiagonal3x3(m))
        return m_State.nearClip;
    const Vector3f sum(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(sum);
}

float Camera::GetProjectionFar() const noexcept
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_State.orthographic || HasOffDiagonal3x3(m))
        return m_State.farClip;
    const Vector3f difference(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1),
                              m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(difference);
}

// ---- viewport and conversions ----

void Camera::SetNormalizedViewportRect(const Rectf& rect) noexcept
{
    m_State.normalizedViewportRect = rect;
    if (m_State.implicitAspect)
        ResetAspect();
}

Vector2f Camera::GetRenderTargetSize(bool stereo) const noexcept
{
    if (const RenderTexture* texture = GetTargetRenderTexture())
        return Vector2f(float(texture->GetWidth()), float(texture->GetHeight()));
    // No display but the main one exists, so the target-display step never matches yet.
    const RenderSurfaceBase* color = m_State.targetColorSurfaces[0];
    if (color != nullptr && !color->backBuffer)
        return Vector2f(float(color->width), float(color->height));
    // A stereo request would take the VR device's eye texture size here; no device reports one in
    // this build, so a back-buffer surface and the screen answer alike.
    (void)stereo;
    if (color != nullptr)
        return Vector2f(float(color->width), float(color->height));
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(float(screen->GetWidth()), float(screen->GetHeight()));
}

Rectf Camera::GetScreenViewportRect(bool stereo) const noexcept
{
    const Vector2f size = GetRenderTargetSize(stereo && GetStereoEnabled());
    const Rectf& n = m_State.normalizedViewportRect;
    const Rectf rect(n.x * size.x, n.y * size.y, n.width * size.x, n.height * size.y);
    return ClampRectToRect(rect, Rectf(0.0f, 0.0f, size.x, size.y));
}

RectInt Camera::GetScreenViewportRectInt() const noexcept
{
    return RoundRectToInt(GetScreenViewportRect(true));
}

const TypeRTTI* RenderTextureReference::GetTypeStatic() noexcept
{
    const TypeRTTI* registered = ClassIDToRTTI(84);
    return registered != nullptr ? registered : GetEngineClassTypeStorage(84);
}

Rectf Camera::GetCurrentTargetRect() const noexcept
{
    // An intermediate texture of the camera's stack is measured whole; the camera's own targets
    // are measured through its rect.
    const RenderTexture* current = m_CurrentTargetTexture;
    if (current != nullptr && current != GetTargetRenderTexture() &&
        current != m_State.targetColorTextures[0] && (current->GetVRUsage() == 0 || !m_IsRenderingStereoEyes))
        return Rectf(0.0f, 0.0f, float(current->GetWidth()), float(current->GetHeight()));
    return GetScreenViewportRect(false);
}

RenderTexture* Camera::GetTargetRenderTexture() const noexcept
{
    Object* object = Object::ResolveInstanceID(m_State.targetTexture.GetInstanceID());
    return object != nullptr && object->IsDerivedFrom(RenderTexture::GetTypeStatic())
               ? static_cast<RenderTexture*>(object)
               : nullptr;
}

void Camera::SetTargetTextureID(int32_t id) noexcept
{
    m_State.targetTexture = PPtr<RenderTextureReference>(id);
    if (m_State.implicitAspect)
        ResetAspect();
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* outSucceeded) const noexcept
{
    const RectInt r = GetScreenViewportRectInt();
    const Vector4f clip = MultiplyVector4(GetWorldToClipMatrix(), Vector4f(point, 1.0f));
    if (std::fabs(clip.w) <= 1e-07f)
    {
        if (outSucceeded != nullptr)
            *outSucceeded = false;
        return Vector3f(0, 0, 0);
    }
    if (outSucceeded != nullptr)
        *outSucceeded = true;
    const float x = float(r.x) + (clip.x / clip.w + 1.0f) * float(r.width) * 0.5f;
    const float y = float(r.y) + (clip.y / clip.w + 1.0f) * float(r.height) * 0.5f;
    const float z = Dot(point - GetCameraPosition(), GetCameraForward());
    return Vector3f(x, y, z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const noexcept
{
    const Rectf r = GetScreenViewportRect(true);
    return Vector3f((point.x - r.x) / r.width, (point.y - r.y) / r.height, point.z);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const noexcept
{
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& point) const noexcept
{
    const Rectf r = GetScreenViewportRect(true);
    return Vector3f(r.x + point.x * r.width, r.y + point.y * r.height, point.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const noexcept
{
    return ScreenToWorldPoint(ViewportToScreenPoint(point));
}

bool Camera::CameraUnProject(const Vector3f& screen, const RectInt& rect, Vector3f& out) const noexcept
{
    out = Vector3f(0, 0, 0);
    Matrix4x4f clipToWorld;
    Matrix4x4f::InvertGeneral(GetWorldToClipMatrix(), clipToWorld);
    const float x = (screen.x - float(rect.x)) * 2.0f / float(rect.width) - 1.0f;
    const float y = (screen.y - float(rect.y)) * 2.0f / float(rect.height) - 1.0f;
    const Vector4f h = MultiplyVector4(clipToWorld, Vector4f(x, y, 0.95f, 1.0f));
    if (std::fabs(h.w) <= 1e-07f)
        return false;
    const Vector3f onRay(h.x / h.w, h.y / h.w, h.z / h.w);
    const Vector3f position = GetCameraPosition();
    const Vector3f forward = GetCameraForward();
    const float distance = Dot(onRay - position, forward);
    if (std::fabs(distance) < 1e-06f)
        return false;
    const bool perspective = clipToWorld.Get(3, 0) != 0.0f || clipToWorld.Get(3, 1) != 0.0f ||
                             clipToWorld.Get(3, 2) != 0.0f || clipToWorld.Get(3, 3) != 1.0f;
    if (perspective)
        out = position + (onRay - position) * (screen.z / distance);
    else
        out = onRay + forward * (screen.z - distance);
    return true;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, bool* outSucceeded) const noexcept
{
    Vector3f result;
    const bool succeeded = CameraUnProject(point, GetScreenViewportRectInt(), result);
    if (outSucceeded != nullptr)
        *outSucceeded = succeeded;
    return result;
}

void Camera::ScreenPointToRay(float x, float y, Vector3f& origin, Vector3f& direction) const noexcept
{
    const RectInt rect = GetScreenViewportRectInt();
    const float nearPlane = m_State.nearClip;
    Vector3f start;
    if (!CameraUnProject(Vector3f(x, y, nearPlane), rect, start))
    {
        origin = GetCameraPosition();
        direction = Vector3f(0, 0, 1);
        return;
    }
    if (m_State.orthographic)
    {
        origin = start;
        direction = GetCameraForward();
        return;
    }
    Vector3f end;
    if (!CameraUnProject(Vector3f(x, y, nearPlane + 1000.0f), rect, end))
    {
        origin = GetCameraPosition();
        direction = Vector3f(0, 0, 1);
        return;
    }
    origin = start;
    direction = Normalize(end - start);
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const noexcept
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertGeneral(GetProjectionMatrix(), inverse);
    const float depth = 2.0f * (point.z - m_State.nearClip) / m_State.farClip - 1.0f;
    const Vector4f h =
        MultiplyVector4(inverse, Vector4f(2.0f * point.x - 1.0f, 2.0f * point.y - 1.0f, depth, 1.0f));
    if (std::fabs(h.w) > 1e-07f)
        return Vector3f(h.x / h.w, h.y / h.w, point.z);
    return Vector3f(0.0f, 0.0f, point.z);
}

float Camera::GetFrustumWidthAtFar() const noexcept
{
    const RectInt rect = GetScreenViewportRectInt();
    Vector3f left;
    Vector3f right;
    CameraUnProject(Vector3f(float(rect.x), float(rect.y), m_State.farClip), rect, left);
    CameraUnProject(Vector3f(float(rect.x + rect.width), float(rect.y), m_State.farClip), rect, right);
    return Magnitude(right - left);
}

template void Camera::Transfer(BinaryStreamWriter&) noexcept;
template void Camera::Transfer(BinaryStreamReaderT<false>&) noexcept;
template void Camera::Transfer(BinaryStreamReaderT<true>&) noexcept;
template void Camera::Transfer(PPtrRemapTransfer&) noexcept;
template void Camera::Transfer(TypeTreeGenerator&) noexcept;
template void Camera::Transfer(TypeCheckedReader&) noexcept;

void RegisterCameraClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{Behaviour::GetTypeStorage(), &ProduceCamera, "Camera", "", 20,
                              int32_t(sizeof(Camera)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<Camera>(),
                             {&InitializeCameraClass, nullptr, nullptr}});
}
