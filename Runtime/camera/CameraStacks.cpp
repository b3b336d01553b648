#include "Runtime/camera/CameraStacks.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/player/QualitySettings.h"

namespace
{
// Surface flag telling the device to read a multisampled target through its resolved buffer.
constexpr uint32_t kStackSurfaceUseResolvedBuffer = 4;

Camera* ResolveStackCamera(int32_t id) noexcept
{
    Object* object = Object::ResolveInstanceID(id);
    return object != nullptr && object->IsDerivedFrom(Camera::GetTypeStatic()) ? static_cast<Camera*>(object)
                                                                               : nullptr;
}

bool IsStackCameraActive(const Camera& camera) noexcept
{
    const GameObject* owner = camera.GetGameObjectPtr();
    return owner != nullptr && owner->IsActive() && camera.GetEnabled();
}

bool TierUsesHDR() noexcept
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetCurrentTierSettings().useHDR;
}

bool DeviceSupportsRenderTextureFormat(int32_t format) noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr && format >= 0 && format < kGraphicsCapsRenderTextureFormatCount &&
           caps->renderTextureFormatSupport[format];
}

bool IsDeferredPath(int32_t path) noexcept
{
    return path == kRenderingPathLegacyDeferred || path == kRenderingPathDeferredShading;
}

CameraStackFlags FlagsOf(const Camera& camera) noexcept
{
    CameraStackFlags flags;
    flags.needsIntermediate = camera.HasImageFilters() || camera.GetForceIntoRT();
    flags.hdr = camera.GetHDR();
    flags.deferred = IsDeferredPath(camera.GetRenderingPath());
    flags.msaa = camera.GetAllowMSAA();
    // Cameras carry no command buffers in this build.
    flags.commandBuffers = false;
    return flags;
}

RenderTexture* ResolveStackTexture(int32_t id) noexcept
{
    Object* object = Object::ResolveInstanceID(id);
    return object != nullptr && object->IsDerivedFrom(RenderTexture::GetTypeStatic())
               ? static_cast<RenderTexture*>(object)
               : nullptr;
}

void ReleaseToPool(RenderTexture*& texture) noexcept
{
    if (texture == nullptr)
        return;
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(texture);
    texture = nullptr;
}
} // namespace

CameraStackKey CameraStackKey::FromCamera(const Camera& camera) noexcept
{
    CameraStackKey key;
    key.viewportRect = camera.GetNormalizedViewportRect();
    key.targetTexture = camera.GetTargetTextureID();
    for (int i = 0; i < 8; ++i)
    {
        key.colorSurfaces[i] = camera.GetTargetColorSurface(i);
        if (key.colorSurfaces[i] != nullptr && !key.colorSurfaces[i]->backBuffer)
            ++key.nonBackBufferColorCount;
    }
    key.depthSurface = camera.GetTargetDepthSurface();
    key.targetDisplay = camera.GetTargetDisplay();
    key.stereo = camera.GetStereoEnabled();
    return key;
}

bool CameraStackKey::operator==(const CameraStackKey& other) const noexcept
{
    if (viewportRect.x != other.viewportRect.x || viewportRect.y != other.viewportRect.y ||
        viewportRect.width != other.viewportRect.width || viewportRect.height != other.viewportRect.height)
        return false;
    for (int i = 0; i < 8; ++i)
        if (colorSurfaces[i] != other.colorSurfaces[i])
            return false;
    return targetTexture == other.targetTexture && depthSurface == other.depthSurface &&
           targetDisplay == other.targetDisplay && stereo == other.stereo;
}

int32_t GetMSAASampleCount() noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->hasMultiSample)
        return 1;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t samples = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    return samples < 1 ? 1 : samples > 8 ? 8 : samples;
}

int32_t GetIntermediateColorFormat(bool hdr, bool deferred, bool allowDefault) noexcept
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool gles2 = caps != nullptr && caps->isGLES2;
    if (settings != nullptr && settings->GetCurrentTierSettings().useHDR && hdr && !(gles2 && deferred))
    {
        const int32_t mode = settings->GetCurrentTierSettings().hdrMode;
        if (mode == 1 && DeviceSupportsRenderTextureFormat(2))
            return 2;
        if (mode == 2 && DeviceSupportsRenderTextureFormat(22))
            return 22;
        if (DeviceSupportsRenderTextureFormat(2))
            return 2;
    }
    if (!allowDefault && DeviceSupportsRenderTextureFormat(8))
        return 8;
    // The VR device reports no eye texture format in this build, so the default serves it too.
    return kRTFormatDefault;
}

void FindCameraStacks(const dynamic_array<int32_t>& cameras, dynamic_array<CameraStack>& stacks) noexcept
{
    stacks.clear();
    const CameraStackKey* previous = nullptr;
    for (int32_t id : cameras)
    {
        Camera* camera = ResolveStackCamera(id);
        if (camera == nullptr || !IsStackCameraActive(*camera))
            continue;
        const CameraStackKey key = CameraStackKey::FromCamera(*camera);
        if (previous == nullptr || *previous != key)
        {
            stacks.push_back(CameraStack());
            stacks.back().key = key;
        }
        CameraStack& stack = stacks.back();
        stack.cameras.push_back(id);
        const CameraStackFlags flags = FlagsOf(*camera);
        stack.flags.needsIntermediate |= flags.needsIntermediate;
        stack.flags.hdr |= flags.hdr;
        stack.flags.deferred |= flags.deferred;
        stack.flags.msaa |= flags.msaa;
        stack.flags.commandBuffers |= flags.commandBuffers;
        previous = &stack.key;
    }
    const bool tierHDR = TierUsesHDR();
    const int32_t samples = GetMSAASampleCount();
    for (CameraStack& stack : stacks)
    {
        if (stack.flags.deferred || samples <= 1)
            stack.flags.msaa = false;
        if (!tierHDR)
            stack.flags.hdr = false;
    }
}

void CameraStackRenderingState::FindEyeCameras(const CameraStack& stack) noexcept
{
    m_LeftEyeCamera = 0;
    m_RightEyeCamera = 0;
    if (stack.cameras.empty())
        return;
    const size_t lastIndex = stack.cameras.size() - 1;
    const Camera* last = ResolveStackCamera(stack.cameras[lastIndex]);
    if (last == nullptr)
        return;
    int32_t* taken = nullptr;
    int32_t* other = nullptr;
    if (last->GetTargetEye() == 1)
    {
        taken = &m_LeftEyeCamera;
        other = &m_RightEyeCamera;
    }
    else if (last->GetTargetEye() == 2)
    {
        taken = &m_RightEyeCamera;
        other = &m_LeftEyeCamera;
    }
    if (taken == nullptr)
        return;
    *taken = stack.cameras[lastIndex];
    if (lastIndex > 0)
    {
        const Camera* before = ResolveStackCamera(stack.cameras[lastIndex - 1]);
        if (before != nullptr && before->GetStereoEnabled())
            *other = stack.cameras[lastIndex - 1];
    }
}

void CameraStackRenderingState::Setup(const CameraStack& stack, bool directRenderingAllowed) noexcept
{
    ReleaseTemporaries();
    m_Flags = stack.flags;
    m_Key = stack.key;
    FindEyeCameras(stack);
    m_DirectRenderingAllowed = directRenderingAllowed;
    m_TargetType = DecideTargetType();
    m_FirstCamera = stack.cameras.empty() ? 0 : stack.cameras.front();
    m_LastCamera = stack.cameras.empty() ? 0 : stack.cameras.back();
    m_CurrentCamera = nullptr;
}

void CameraStackRenderingState::SetupSingleCamera(Camera& camera) noexcept
{
    CameraStack stack;
    stack.cameras.push_back(camera.GetInstanceID());
    stack.key = CameraStackKey::FromCamera(camera);
    stack.flags = FlagsOf(camera);
    stack.flags.hdr = stack.flags.hdr && TierUsesHDR();
    stack.flags.msaa = !stack.flags.deferred && stack.flags.msaa && GetMSAASampleCount() > 1;
    Setup(stack, true);
    m_CurrentCamera = &camera;
    camera.SetCurrentTargetTexture(GetRenderTarget());
}

int32_t CameraStackRenderingState::DecideStereoTargetType() const noexcept
{
    const Rectf& r = m_Key.viewportRect;
    const bool fullRect = std::fabs(r.x) <= 1e-06f && std::fabs(r.y) <= 1e-06f &&
                          std::fabs(r.width - 1.f) <= 1e-06f && std::fabs(r.height - 1.f) <= 1e-06f;
    if (!fullRect || m_Flags.needsIntermediate || m_Flags.hdr || m_Flags.deferred || m_Flags.commandBuffers ||
        !m_DirectRenderingAllowed)
        return kCameraTargetStereoIntermediate;
    // The VR device reports no eye texture kind here: every kind but arrays and 2D textures draws
    // straight into the eye textures, multisampled or not.
    return kCameraTargetStereoEyeTextures;
}

int32_t CameraStackRenderingState::DecideTargetType() const noexcept
{
    if (m_Key.stereo)
        return DecideStereoTargetType();
    if (const RenderTexture* texture = ResolveStackTexture(m_Key.targetTexture))
    {
        const int32_t format = texture->GetColorFormat();
        if (m_Flags.hdr && !IsHDRRTFormat(format) && format != kRTFormatDefaultHDR)
            return kCameraTargetIntermediate;
        return !m_Flags.deferred || texture->GetAntiAliasing() <= 1 ? kCameraTargetTexture
                                                                    : kCameraTargetIntermediate;
    }
    if (!m_Flags.deferred && m_Key.nonBackBufferColorCount > 0)
        return kCameraTargetTexture;
    if (!m_Flags.needsIntermediate && !m_Flags.hdr && !m_Flags.deferred)
        return kCameraTargetBackBuffer;
    return kCameraTargetIntermediate;
}

Camera* CameraStackRenderingState::GetFirstCamera() const noexcept
{
    return ResolveStackCamera(m_FirstCamera);
}

Camera* CameraStackRenderingState::GetLastCamera() const noexcept
{
    return ResolveStackCamera(m_LastCamera);
}

bool CameraStackRenderingState::IsFirstCamera(const Camera* camera) const noexcept
{
    return camera != nullptr && camera->GetInstanceID() == m_FirstCamera;
}

bool CameraStackRenderingState::IsLastCamera(const Camera* camera) const noexcept
{
    return camera != nullptr && camera->GetInstanceID() == m_LastCamera;
}

RenderTexture* CameraStackRenderingState::GetStereoTargetTexture(bool intermediate) const noexcept
{
    switch (m_TargetType)
    {
    case kCameraTargetStereoMSAAIntermediate:
        return Intermediate();
    case kCameraTargetStereoEyeTextures:
        // The VR layer hands out no eye textures in this build.
        return nullptr;
    case kCameraTargetStereoIntermediate:
    {
        const int32_t current = m_CurrentCamera != nullptr ? m_CurrentCamera->GetInstanceID() : 0;
        if (!intermediate &&
            (current == m_LastCamera || current == m_LeftEyeCamera || current == m_RightEyeCamera))
            return nullptr;
        return Intermediate();
    }
    default:
        LogMessage(FormatString("Unknown camera stack stereo target type: %d.", m_TargetType).c_str(), 0, "",
                   __LINE__, kError, 0, 0, nullptr);
        return nullptr;
    }
}

RenderTexture* CameraStackRenderingState::GetTargetTexture(bool intermediate) noexcept
{
    switch (m_TargetType)
    {
    case kCameraTargetBackBuffer:
        return nullptr;
    case kCameraTargetTexture:
        if (RenderTexture* texture = ResolveStackTexture(m_Key.targetTexture))
            return texture;
        if (m_CurrentCamera != nullptr && m_CurrentCamera->GetInstanceID() != m_LastCamera)
            return m_CurrentCamera->GetTargetColorTexture(0);
        return nullptr;
    case kCameraTargetIntermediate:
        if (!intermediate && m_CurrentCamera != nullptr && m_CurrentCamera->GetInstanceID() == m_LastCamera)
            return m_CurrentCamera->GetTargetRenderTexture();
        return Intermediate();
    default:
        return GetStereoTargetTexture(intermediate);
    }
}

RenderTexture* CameraStackRenderingState::GetRenderTarget() noexcept
{
    switch (m_TargetType)
    {
    case kCameraTargetTexture:
        return ResolveStackTexture(m_Key.targetTexture);
    case kCameraTargetBackBuffer:
    case kCameraTargetStereoEyeTextures:
        return nullptr;
    default:
        break;
    }
    if (Intermediate() != nullptr)
        return Intermediate();
    if (!m_HasIntermediateDesc)
    {
        // Sized by the camera: the pool measures -1 on the render manager's current camera.
        m_IntermediateDesc = RenderTextureDesc();
        m_IntermediateDesc.width = -1;
        m_IntermediateDesc.height = -1;
        m_IntermediateDesc.depthFormat = 2;
        m_IntermediateDesc.colorFormat = GetIntermediateColorFormat(m_Flags.hdr, m_Flags.deferred, true);
        m_IntermediateDesc.antiAliasing =
            m_Flags.msaa && m_TargetType != kCameraTargetStereoIntermediate ? GetMSAASampleCount() : 1;
        m_IntermediateDesc.flags = 0;
        m_HasIntermediateDesc = true;
    }
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    RenderTextureDesc desc = m_IntermediateDesc;
    RenderTexture* texture = pool->GetTempBufferFromDesc(desc);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("CameraStackIntermediate");
    m_Intermediate[m_CurrentEye] = texture;
    return texture;
}

RenderTexture* CameraStackRenderingState::GetFinalTarget() const noexcept
{
    if (m_TargetType == kCameraTargetBackBuffer)
        return nullptr;
    if (m_TargetType >= kCameraTargetStereoIntermediate)
        return nullptr; // the VR eye texture, which no device hands out in this build
    return m_CurrentCamera != nullptr ? m_CurrentCamera->GetTargetRenderTexture() : nullptr;
}

RenderTexture* CameraStackRenderingState::GetBuiltinTemporaryRT(int32_t type, int32_t width, int32_t height,
                                                                int32_t depthFormat, int32_t colorFormat,
                                                                uint32_t flags) noexcept
{
    if (type == kBuiltinRenderTextureActive)
        return RenderTexture::GetActive();
    if (type < 0 || type >= kBuiltinRenderTextureCount)
        return nullptr;
    if (m_Builtin[type] != nullptr)
        return m_Builtin[type];
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, colorFormat, flags, 0) : nullptr;
    if (texture == nullptr)
    {
        LogMessage(
            FormatString("Failed to create temporary builtin render texture (type %i size %ix%i color format "
                         "%i depth format %i)",
                         type, width, height, colorFormat, depthFormat)
                .c_str(),
            0, "", __LINE__, kScriptingWarning, 0, 0, nullptr);
        return nullptr;
    }
    m_Builtin[type] = texture;
    return texture;
}

RenderTexture* CameraStackRenderingState::FindBuiltinTemporaryRT(int32_t type) const noexcept
{
    if (type == kBuiltinRenderTextureActive)
        return RenderTexture::GetActive();
    return type >= 0 && type < kBuiltinRenderTextureCount ? m_Builtin[type] : nullptr;
}

void CameraStackRenderingState::ReleaseTemporaries() noexcept
{
    for (RenderTexture*& texture : m_Builtin)
        ReleaseToPool(texture);
    for (RenderTexture*& texture : m_Intermediate)
        ReleaseToPool(texture);
    m_HasIntermediateDesc = false;
}

void CameraStackRenderingState::EndStack() noexcept
{
    // Only stereo stacks hand eye textures back, and no VR device takes them in this build.
}

void CameraStackRenderingState::SetTargetTexture(RenderTexture* texture) noexcept
{
    m_Key.targetTexture = texture != nullptr ? texture->GetInstanceID() : 0;
}

CameraStackScope::CameraStackScope(Camera& camera) noexcept
{
    RenderManager* manager = GetRenderManagerPtr();
    m_PreviousCamera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    m_PreviousState = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    // The pool sizes the intermediate by the current camera, so it is made current first.
    if (manager != nullptr)
        manager->SetCurrentCamera(&camera, &m_State);
    m_State.SetupSingleCamera(camera);
}

CameraStackScope::~CameraStackScope() noexcept
{
    m_State.ReleaseTemporaries();
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(m_PreviousCamera, m_PreviousState);
}

void SetTargetUseResolvedBuffer(RenderTexture* texture, bool on) noexcept
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (texture != nullptr)
    {
        color = texture->GetColorSurface();
        depth = texture->GetDepthSurface();
    }
    else if (IsGfxDevice())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    if (color == nullptr || color->samples <= 1)
        return;
    for (RenderSurfaceBase* surface : {color, depth})
    {
        if (surface == nullptr)
            continue;
        if (on)
            surface->flags |= kStackSurfaceUseResolvedBuffer;
        else
            surface->flags &= ~kStackSurfaceUseResolvedBuffer;
    }
}
