// What one camera does to draw its culling results: script messages, device set-up and the
// camera's built-in shader parameters, clearing, the render function that runs the render loop,
// the stack's final image filters, and clean-up; plus the one-off renders scripts start.
//
// The rendering and standalone marks guard against re-entry for one camera; every exit clears them.
#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/camera/CameraRenderOperations.h"
#include "Runtime/camera/CameraStacks.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/ImageFilters.h"
#include "Runtime/core/geometry/Frustum.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/lighting/ActiveColorSpace.h"
#include "Runtime/lighting/CameraShadowCache.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/lighting/RendererScene.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "Runtime/shaders/ShaderTags.h"

MessageIdentifier kPreRender("OnPreRender",
                             MessageIdentifier::kSendToScripts | MessageIdentifier::kOnlyWhileEnabled);
MessageIdentifier kPostRender("OnPostRender",
                              MessageIdentifier::kSendToScripts | MessageIdentifier::kOnlyWhileEnabled);

namespace
{
constexpr int kHideFlagDontSave = 0x40;
constexpr uint32_t kClearColor = 1;
constexpr uint32_t kClearDepth = 2;
constexpr uint32_t kClearStencil = 4;
constexpr uint32_t kClearAll = kClearColor | kClearDepth | kClearStencil;
constexpr int kCameraTypeHidden = 4;

ShaderPropertyName gReflectionName;

int BuiltinVector(const char* name) noexcept
{
    int index = -1;
    FindBuiltinVectorParam(name, &index);
    return index;
}

int BuiltinMatrix(const char* name) noexcept
{
    int index = -1;
    FindBuiltinMatrixParam(name, &index);
    return index;
}

void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value) noexcept
{
    const int index = BuiltinVector(name);
    if (index >= 0)
        device.GetBuiltinParamValues().SetVector(index, value);
}

void SetBuiltinMatrix(GfxDevice& device, const char* name, const Matrix4x4f& value) noexcept
{
    const int index = BuiltinMatrix(name);
    if (index >= 0)
        device.GetBuiltinParamValues().GetWritableMatrix(index) = value;
}

// The six world-space planes of the view-projection, for shaders that clip against the frustum.
void SetFrustumPlaneParams(GfxDevice& device, const Matrix4x4f& viewProjection) noexcept
{
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    for (int i = 0; i < 6; ++i)
        SetBuiltinVector(
            device, FormatString("vemro_CameraWorldClipPlanes%d", i).c_str(),
            Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance));
}

float SRGBToLinear(float c) noexcept
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

bool IsRenderingCameraActive(const Camera& camera) noexcept
{
    const GameObject* owner = camera.GetGameObjectPtr();
    return owner != nullptr && owner->IsActive() && camera.GetEnabled();
}

CameraStackRenderingState* CurrentStackState() noexcept
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentStackState() : nullptr;
}

// The render state a standalone render saves: matrices, viewport, active target and current camera.
class CameraRenderStateScope
{
public:
    explicit CameraRenderStateScope(bool active) noexcept : m_Active(active && IsGfxDevice())
    {
        if (!m_Active)
            return;
        GfxDevice& device = GetGfxDevice();
        m_World = device.GetWorldMatrix();
        m_View = device.GetViewMatrix();
        m_Projection = device.GetProjectionMatrix();
        m_Viewport = device.GetViewport();
        m_ActiveTexture = RenderTexture::GetActive();
        RenderManager* manager = GetRenderManagerPtr();
        m_Camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    }
    ~CameraRenderStateScope() noexcept
    {
        if (!m_Active || !IsGfxDevice())
            return;
        GfxDevice& device = GetGfxDevice();
        RenderTexture::SetActive(m_ActiveTexture, 0, -1, 0, 0);
        device.SetViewport(m_Viewport);
        device.SetWorldMatrix(m_World);
        device.SetViewMatrix(m_View);
        device.SetProjectionMatrix(m_Projection);
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetCurrentCameraOnly(m_Camera);
    }
    CameraRenderStateScope(const CameraRenderStateScope&) = delete;
    CameraRenderStateScope& operator=(const CameraRenderStateScope&) = delete;

private:
    bool m_Active;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    RectInt m_Viewport{};
    RenderTexture* m_ActiveTexture = nullptr;
    Camera* m_Camera = nullptr;
};

void RenderWithDefaultOperation(Camera& camera, CullResults& results, int renderFlags) noexcept
{
    ShaderPassContext* context = GetDefaultPassContext();
    if (context != nullptr)
        camera.Render(results, *context, renderFlags);
}

// The render loop's opaque image-filter stage runs in place on what the camera draws into; the
// final list is the camera's own last step (it reads the stack's intermediate).
void RenderOpaqueImageFilters(Camera& camera, bool opaque) noexcept
{
    ShaderPassContext* context = GetDefaultPassContext();
    if (!opaque || context == nullptr)
        return;
    CameraStackRenderingState* stack = CurrentStackState();
    camera.GetImageFilters().DoRenderOpaque(*context, stack != nullptr ? stack->GetTargetTexture(true)
                                                                       : camera.GetCurrentTargetTexture());
}

void RenderCameraSkybox(Camera& camera) noexcept
{
    camera.RenderSkybox();
}

// After a filter stage the camera draws into its own target with its own matrices again.
void SetupCameraAgain(Camera& camera) noexcept
{
    if (ShaderPassContext* context = GetDefaultPassContext())
        camera.SetupRender(*context, kRenderFlagSetupViewport);
}
} // namespace

void Camera::DefaultPerformRenderFunctionObject::operator()(Camera* camera, int renderFlags,
                                                            CullResults* results) noexcept
{
    (void)renderFlags;
    if (camera != nullptr && results != nullptr)
        camera->DefaultPerformRenderFunction(results);
}

Camera::PerformRenderFunction& Camera::GetDefaultRenderFunction() noexcept
{
    static DefaultPerformRenderFunctionObject function;
    return function;
}

void InstallCameraRendering() noexcept
{
    CameraRenderOperations operations = GetCameraRenderOperations();
    if (operations.render == nullptr)
        operations.render = &RenderWithDefaultOperation;
    SetCameraRenderOperations(operations);

    RenderLoopOperations loop = SetRenderLoopOperations(RenderLoopOperations());
    if (loop.renderImageEffects == nullptr)
        loop.renderImageEffects = &RenderOpaqueImageFilters;
    if (loop.renderSkybox == nullptr)
        loop.renderSkybox = &RenderCameraSkybox;
    if (loop.setupRenderTargetAndMatrices == nullptr)
        loop.setupRenderTargetAndMatrices = &SetupCameraAgain;
    SetRenderLoopOperations(loop);
}

void Camera::Render(CullResults& results, ShaderPassContext& passContext, int renderFlags) noexcept
{
    RenderWithCallback(results, passContext, renderFlags, GetDefaultRenderFunction());
}

void Camera::RenderCustom(CullResults& results, ShaderPassContext& passContext, int renderFlags) noexcept
{
    RenderWithCallback(results, passContext, renderFlags, GetDefaultRenderFunction());
}

void Camera::RenderWithCallback(CullResults& results, ShaderPassContext& passContext, int renderFlags,
                                PerformRenderFunction& function) noexcept
{
    if (!IsValidToRender() || !results.isCulled)
        return;
    if (m_IsRendering)
    {
        LogMessage(
            "Attempting to render from a camera that is currently rendering. Create a copy of the camera "
            "(Camera.CopyFrom) if you wish to do this.",
            0, "", __LINE__, kScriptingWarning, GetInstanceID(), 0, nullptr);
        return;
    }
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    if (device != nullptr && !device->IsInsideFrame())
        device->BeginFrame();
    m_IsRendering = true;

    const bool messages = (renderFlags & kRenderFlagReplacementShader) == 0;
    if (messages)
    {
        RendererScene& scene = GetRendererScene();
        scene.SetCullingInProgress(true);
        const int hideFlags = GetHideFlags();
        SetHideFlags(hideFlags | kHideFlagDontSave);
        RenderTexture* targetBefore = m_CurrentTargetTexture;
        if (GameObject* owner = GetGameObjectPtr())
            owner->SendMessage<void>(kPreRender, nullptr, nullptr);
        if (m_CurrentTargetTexture != targetBefore)
            SetupViewport(passContext);
        SetHideFlags(hideFlags);
        scene.SetCullingInProgress(false);
        scene.ApplyPendingChanges();
    }
    if (!IsValidToRender() ||
        ((renderFlags & kRenderFlagExplicitRender) == 0 && !IsRenderingCameraActive(*this)))
    {
        LogMessage("After executing OnPreRender callback Camera is no longer valid to render.", 0, "",
                   __LINE__, kScriptingWarning, GetInstanceID(), 0, nullptr);
        m_IsRendering = false;
        return;
    }
    GetRendererScene().ApplyPendingChanges();
    results.GetOrCreateSharedRendererScene();

    // No managed render pipeline and no depth textures exist in this build.
    CameraStackRenderingState* stack = CurrentStackState();
    if (stack != nullptr)
    {
        stack->SetCurrentCamera(this);
        m_CurrentTargetTexture = stack->GetRenderTarget();
    }
    else
        m_CurrentTargetTexture = GetTargetRenderTexture();

    SetupRender(passContext, renderFlags);
    if (IsValidToRender())
    {
        DoRenderPre(passContext, results);
        function(this, renderFlags, &results);
        DoRenderPost(passContext, renderFlags);
    }

    if ((renderFlags & kRenderFlagExplicitRender) != 0 || IsRenderingCameraActive(*this))
    {
        // The stack's final image filters: from what this camera drew into to where its output goes.
        // A stack without filters resolves its intermediate here; a direct stack copies nothing.
        if (stack != nullptr)
        {
            RenderTexture* source = stack->GetTargetTexture(true);
            RenderTexture* destination = stack->GetTargetTexture(false);
            GetImageFilters().DoRenderAfterAll(passContext, source, destination);
            m_CurrentTargetTexture = destination;
            SetupRender(passContext, kRenderFlagSetupViewport);
        }
    }
    if (!m_IsRenderingStereoEyes)
        m_CurrentTargetTexture = GetTargetRenderTexture();
    m_IsRendering = false;
    CleanupAfterRendering();
}

void Camera::DoRenderPre(ShaderPassContext& passContext, CullResults& results) noexcept
{
    if (m_RenderLoop != nullptr)
        RenderLoopContext::Create(this, results.GetOrCreateSharedRendererScene(), *m_RenderLoop);
    CameraStackRenderingState* stack = CurrentStackState();
    if (stack == nullptr || !stack->IsFirstCamera(this))
        return;
    const int32_t type = stack->GetTargetType();
    const bool intermediate = type == kCameraTargetIntermediate || type >= kCameraTargetStereoIntermediate;
    if (!intermediate || (GetClearFlags() != kCameraClearDepth && GetClearFlags() != kCameraClearNothing))
        return;
    // A first camera that keeps what is there starts from a copy of the final target.
    CopyPreviousContentsToStackTarget(passContext);
}

void Camera::CopyPreviousContentsToStackTarget(ShaderPassContext& passContext) noexcept
{
    // The VR layer hands out no eye textures here, so the final target is the camera's own.
    RenderTexture* final = GetTargetRenderTexture();
    RenderTexture* current = m_CurrentTargetTexture;
    if (current == nullptr || current == final || !IsGfxDevice())
        return;
    const RectInt r = RoundRectToInt(GetScreenViewportRect(true));
    const int x = r.x, w = r.width, h = r.height;
    // Render textures count as flipped on every device of this build.
    const int y = final != nullptr ? final->GetHeight() - r.y - h : r.y;
    const int finalSamples = final != nullptr ? final->GetAntiAliasing() : 1;
    RenderTexture* grab = current;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    const bool temporary = final == nullptr || finalSamples != current->GetAntiAliasing();
    if (temporary)
    {
        grab = pool != nullptr
                   ? pool->GetTempBuffer(w, h, 0, current->GetColorFormat(), 0, 0, 0, finalSamples)
                   : nullptr;
        if (grab == nullptr)
            return;
        grab->Create();
    }
    RenderTexture* remembered = RenderTexture::GetActive();
    RenderTexture::SetActive(final, 0, -1, 0, 0);
    grab->GrabPixels(x, y, std::min(grab->GetWidth(), w), std::min(grab->GetHeight(), h));
    if (temporary)
    {
        grab->SetTexelSizeYSign(false);
        CopyTextureToTarget(passContext, grab, current, 0, false);
        pool->ReleaseTempBuffer(grab);
    }
    SetTargetUseResolvedBuffer(remembered, true);
    RenderTexture::SetActive(remembered, 0, -1, 0, 0);
}

RenderTexture* Camera::GetBuiltinRenderTexture(int32_t type) const noexcept
{
    if (type == kBuiltinRenderTextureCurrent)
        return m_CurrentTargetTexture;
    CameraStackRenderingState* stack = CurrentStackState();
    return stack != nullptr ? stack->FindBuiltinTemporaryRT(type) : nullptr;
}

void Camera::DoRenderPost(ShaderPassContext& passContext, int renderFlags) noexcept
{
    (void)passContext;
    if ((renderFlags & kRenderFlagReplacementShader) == 0)
        if (GameObject* owner = GetGameObjectPtr())
            owner->SendMessage<void>(kPostRender, nullptr, nullptr);
    // No real-time global illumination runs in this build.
    if (IsGfxDevice())
        GetGfxDevice().SetWorldWindingFlip(false);
}

void Camera::CleanupAfterRendering() noexcept
{
    if (m_RenderLoop != nullptr)
        CameraRenderLoop::EndRender(*m_RenderLoop);
    // A stereo camera's maps serve both eyes and go when its stereo render ends.
    if (!GetStereoEnabled() && m_ShadowCache != nullptr)
        m_ShadowCache->Clear();
}

void Camera::SetupRender(ShaderPassContext& passContext, int renderFlags) noexcept
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool != nullptr)
    {
        const bool singlePass = IsGfxDevice() && GetGfxDevice().GetSinglePassStereoMode() != 0;
        pool->SetStereoMode(!GetStereoEnabled() ? 0 : singlePass ? 2 : 1);
    }
    m_State.targetIsHDR =
        m_CurrentTargetTexture != nullptr && IsHDRRTFormat(m_CurrentTargetTexture->GetColorFormat()) ? 1 : 0;
    if ((renderFlags & kRenderFlagSetupViewport) != 0)
        SetupViewport(passContext);
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetProjectionMatrix(GetProjectionMatrix());
        device.SetViewMatrix(GetWorldToCameraMatrix());
        SetCameraShaderProps(passContext);
    }
    if (pool != nullptr)
        pool->SetStereoMode(0);
}

void Camera::SetupViewport(ShaderPassContext& passContext) noexcept
{
    (void)passContext;
    if (m_CurrentTargetTexture != nullptr && !m_CurrentTargetTexture->IsCreated())
        m_CurrentTargetTexture->Create();
    const bool backBuffer = SetActiveTargets();
    if (!IsGfxDevice())
        return;
    Rectf rect = backBuffer ? GetScreenViewportRect(false) : GetCurrentTargetRect();
    if (GetStereoEnabled())
    {
        rect.x = 0.0f;
        rect.y = 0.0f;
    }
    GetGfxDevice().SetViewport(RoundRectToInt(rect));
}

bool Camera::SetActiveTargets() noexcept
{
    if (!IsGfxDevice())
        return m_CurrentTargetTexture == nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderTargetSetup setup;
    if (m_CurrentTargetTexture != nullptr)
    {
        setup.color[0] = m_CurrentTargetTexture->GetColorSurface();
        setup.colorCount = 1;
        setup.depth = m_TargetBuffersSetByScript ? m_State.targetDepthSurface
                                                 : m_CurrentTargetTexture->GetDepthSurface();
    }
    else
    {
        const int count = std::max(1, std::min(int(m_State.targetColorSurfaceCount), 8));
        for (int i = 0; i < count; ++i)
            setup.color[i] = m_State.targetColorSurfaces[i];
        if (setup.color[0] == nullptr)
            setup.color[0] = device.GetBackBufferColorSurface();
        setup.colorCount = count;
        setup.depth = m_State.targetDepthSurface != nullptr ? m_State.targetDepthSurface
                                                            : device.GetBackBufferDepthSurface();
        if (!m_TargetBuffersSetByScript)
            m_CurrentTargetTexture = m_State.targetColorTextures[0];
    }
    if (setup.color[0] == nullptr)
        return false;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    setup.depthSlice = 0;
    setup.flags = 1;
    SetRenderTargets(device, setup);
    return setup.color[0]->backBuffer;
}

void Camera::SetCameraShaderProps(ShaderPassContext& passContext) noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Vector3f position = GetPosition();
    SetBuiltinVector(device, "_WorldSpaceCameraPos", Vector4f(position.x, position.y, position.z, 0.0f));
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f worldToCamera = flipZ * GetWorldToCameraMatrix();
    Matrix4x4f cameraToWorld;
    Matrix4x4f::InvertGeneral(worldToCamera, cameraToWorld);
    SetBuiltinMatrix(device, "vemro_WorldToCamera", worldToCamera);
    SetBuiltinMatrix(device, "vemro_CameraToWorld", cameraToWorld);
    if (passContext.properties != nullptr)
    {
        if (!gReflectionName.IsValid())
            ShaderPropertyName::Init(gReflectionName, "_Reflection");
        Matrix4x4f flipY;
        flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        if (gReflectionName.IsValid())
            passContext.properties->SetMatrix(gReflectionName.index, worldToCamera * flipY);
    }
    SetFrustumPlaneParams(device, GetProjectionMatrix() * GetWorldToCameraMatrix());

    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    SetBuiltinVector(device, "_ProjectionParams",
                     Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane, farPlane,
                              farPlane == 0.0f ? 1.0f : 1.0f / farPlane));
    const Rectf pixels = GetScreenViewportRect(false);
    SetBuiltinVector(
        device, "_ScreenParams",
        Vector4f(pixels.width, pixels.height, 1.0f + 1.0f / pixels.width, 1.0f + 1.0f / pixels.height));
    const float ratio = nearPlane == 0.0f ? farPlane : farPlane / nearPlane;
    const GraphicsCaps* caps = GetGraphicsCaps();
    const float invFar = farPlane == 0.0f ? 1.0f : 1.0f / farPlane;
    const float invNear = nearPlane == 0.0f ? 1.0f : 1.0f / nearPlane;
    if (caps != nullptr && caps->usesReversedDepth)
        SetBuiltinVector(device, "_ZBufferParams",
                         Vector4f(ratio - 1.0f, 1.0f, (ratio - 1.0f) * invFar, invFar));
    else
        SetBuiltinVector(device, "_ZBufferParams",
                         Vector4f(1.0f - ratio, ratio, (1.0f - ratio) * invFar, invNear));
    const float size = GetOrthographicSize();
    SetBuiltinVector(device, "vemro_OrthoParams",
                     Vector4f(size * GetAspect(), size, 0.0f, GetOrthographic() ? 1.0f : 0.0f));
    Matrix4x4f inverseProjection;
    Matrix4x4f::InvertGeneral(GetProjectionMatrix(), inverseProjection);
    SetBuiltinMatrix(device, "vemro_CameraProjection", GetProjectionMatrix());
    SetBuiltinMatrix(device, "vemro_CameraInvProjection", inverseProjection);
}

void Camera::ClearNoSkybox(bool colorOnly) noexcept
{
    ClearWithFlags(GetClearFlags(), GetBackgroundColor(), GetSkyboxMaterial() != nullptr, colorOnly,
                   GetCurrentTargetRect());
}

void Camera::ClearWithFlags(uint32_t clearFlags, const ColorRGBAf& color, bool hasSkyboxMaterial,
                            bool colorOnly, const Rectf& rect) noexcept
{
    ColorRGBAf clearColor = color;
    if (clearFlags == kCameraClearSkybox && hasSkyboxMaterial)
        clearColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    else if (IsActiveColorSpaceLinear())
        clearColor = ColorRGBAf(SRGBToLinear(color.r), SRGBToLinear(color.g), SRGBToLinear(color.b), color.a);

    uint32_t mask = 0;
    switch (clearFlags)
    {
    case kCameraClearSkybox:
        // No capability asks for full clears in this build.
        mask = hasSkyboxMaterial ? kClearDepth | kClearStencil : kClearAll;
        break;
    case kCameraClearSolidColor:
        mask = kClearAll;
        break;
    case kCameraClearDepth:
        mask = kClearDepth | kClearStencil;
        break;
    default:
        return;
    }
    if (colorOnly)
        mask &= kClearColor;
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Rectf scissor = rect;
    // Eye textures hold the camera's rect alone.
    if (GetIVRDevice() != nullptr)
    {
        scissor.x = 0.0f;
        scissor.y = 0.0f;
    }
    device.SetScissorRect(RoundRectToInt(scissor));
    device.Clear(mask, clearColor, 1.0f, 0);
    device.DisableScissor();
}

Material* Camera::GetSkyboxMaterial() const noexcept
{
    return GetCameraSkyboxMaterial(*this);
}

void Camera::RenderSkybox() noexcept
{
    Material* material = GetSkyboxMaterial();
    if (GetClearFlags() == kCameraClearSkybox && material != nullptr)
        ::RenderSkybox(material, *this);
}

void Camera::RenderSkyboxImmediate(bool clearDepth) noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f projection = GetSkyboxProjectionMatrix(GetNear());
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetFrustumPlaneParams(device, projection * GetWorldToCameraMatrix());
    if (clearDepth)
        device.Clear(kClearDepth | kClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    ::RenderSkybox(GetSkyboxMaterial(), *this);
}

void Camera::StandaloneRender(int renderFlags, Shader* replacementShader, const core::string& replacementTag,
                              PerformRenderFunction& function) noexcept
{
    if (m_IsStandaloneRendering)
        return;
    m_IsStandaloneRendering = true;
    GetRendererScene().ApplyPendingChanges();
    {
        // Declared first so that it is restored last, after the stack state went.
        CameraRenderStateScope savedState((renderFlags & kRenderFlagKeepRenderState) == 0);
        CameraStackScope stack(*this);
        if (HasImplicitAspect())
            ResetAspect();

        CullResults results;
        if (replacementShader != nullptr)
        {
            results.replacement.shader = replacementShader;
            results.replacement.tag =
                replacementTag.empty() ? 0 : int32_t(GetShaderTagID(replacementTag.c_str()));
        }
        CullWithParameters(kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting |
                               (GetOcclusionCulling() ? kCullFlagOcclusionCull : 0u),
                           results);
        GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        bool beganFrame = false;
        if (device != nullptr && !device->IsInsideFrame())
        {
            device->BeginFrame();
            beganFrame = true;
        }
        // An invalid device draws nothing, but the marks and saved state still unwind below.
        if (device == nullptr || device->IsValidState())
        {
            UpdateVelocity();
            ShaderPassContext* context = GetDefaultPassContext();
            // The camera's own target is bound for the render: a script's render must not land in
            // whatever target happens to be active.
            const int base = renderFlags | kRenderFlagExplicitRender | kRenderFlagSetupViewport;
            const int flags = replacementShader != nullptr ? base | kRenderFlagReplacementShader : base;
            if (context != nullptr)
                RenderWithCallback(results, *context, flags, function);
            m_IntermediateRenderers.Clear(0);
        }
        if (beganFrame)
            device->EndFrame();
    }
    m_IsStandaloneRendering = false;
}

void Camera::RenderWithShader(int renderFlags, Shader* shader, const core::string& replacementTag) noexcept
{
    StandaloneRender(renderFlags, shader, replacementTag, GetDefaultRenderFunction());
}

void Camera::MakeCurrentAndSetupRender(ShaderPassContext& passContext) noexcept
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCameraOnly(this);
    SetupRender(passContext, kRenderFlagExplicitRender | kRenderFlagSetupViewport);
}

void Camera::AddCameraCallback(CameraCallbackFunction function, void* userData, int32_t event) noexcept
{
    for (const CameraCallback& entry : m_Callbacks)
        if (entry.function == function && entry.userData == userData && entry.event == event)
            return;
    m_Callbacks.push_back(CameraCallback{function, userData, event});
}

void Camera::RemoveCameraCallback(CameraCallbackFunction function, void* userData, int32_t event) noexcept
{
    for (size_t i = 0; i < m_Callbacks.size(); ++i)
    {
        const CameraCallback& entry = m_Callbacks[i];
        if (entry.function == function && entry.userData == userData && entry.event == event)
        {
            m_Callbacks.erase(m_Callbacks.begin() + i);
            return;
        }
    }
}

void Camera::InvokeCameraCallbacks(int32_t event) noexcept
{
    // A callback may add or remove entries: walk by index over the list as it is now.
    for (size_t i = 0; i < m_Callbacks.size(); ++i)
        if (m_Callbacks[i].event == event)
            m_Callbacks[i].function(this, m_Callbacks[i].userData);
}
