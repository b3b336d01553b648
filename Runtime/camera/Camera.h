#pragma once
// The component that looks at the scene from its game object's transform: its settings, their
// stored form, its membership of the render manager, the matrices it derives from them and the
// conversions between world, screen and viewport space.
//
// Matrices are derived lazily: each carries a dirty flag (its inputs changed) and an implicit flag
// (it is computed, not set by a script). A read recomputes only when both are set, so a matrix a
// script set survives every change of the inputs until the script resets it.
//
// Main thread only.
#include <algorithm>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/camera/ImageFilters.h"
#include "Runtime/camera/IntermediateRenderers.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/serialize/BitField.h"

struct CameraCullingParameters;
class CameraRenderLoop;
struct CullResults;
struct ImageFilterEntry;
struct RenderSurfaceBase;
class CameraShadowCache;
class Material;
class Shader;
struct ShaderPassContext;
class RenderTexture;
class Texture;
class Transform;

// The stored reference to the camera's render texture. It names the class by its identifier so
// that the camera does not depend on the texture classes: the registered render texture class when
// there is one, else the class table's record, so that type names match stored trees and remaps
// still visit it either way.
struct RenderTextureReference
{
    static const TypeRTTI* GetTypeStatic() noexcept;
};

enum CameraClearFlags : uint32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepth = 3,
    kCameraClearNothing = 4,
};

enum DepthTextureModeFlags : uint32_t
{
    kDepthTexDepthBit = 1,
    kDepthTexDepthNormalsBit = 2,
    kDepthTexMotionVectorsBit = 4,
};

// Bits of a camera render's flags.
enum CameraRenderFlag : uint32_t
{
    kRenderFlagExplicitRender = 1,      // render even when the camera is disabled
    kRenderFlagSetupViewport = 4,       // set up the viewport as well
    kRenderFlagKeepRenderState = 0x10,  // standalone renders: leave the surrounding state alone
    kRenderFlagReplacementShader = 0x40 // no script messages and no GUI layer
};

class Camera;
// Native per-camera callbacks (video players register here), fired by the render loops by event.
typedef void (*CameraCallbackFunction)(Camera* camera, void* userData);

class Camera : public Behaviour
{
public:
    // How a render draws the culled results; the default runs the camera's render loop.
    class PerformRenderFunction
    {
    public:
        virtual void operator()(Camera* camera, int renderFlags, CullResults* results) noexcept = 0;
        virtual ~PerformRenderFunction() noexcept = default;
    };
    class DefaultPerformRenderFunctionObject : public PerformRenderFunction
    {
    public:
        void operator()(Camera* camera, int renderFlags, CullResults* results) noexcept override;
    };
    // One shared object, made on first use.
    static PerformRenderFunction& GetDefaultRenderFunction() noexcept;

    // Everything CopyFrom copies as one block: settings, matrices, flags, targets, replacement tag.
    struct CopiableState
    {
        Matrix4x4f worldToCameraMatrix;
        Matrix4x4f projectionMatrix;
        Matrix4x4f worldToClipMatrix;
        Matrix4x4f nonObliqueProjectionMatrix; // the projection without oblique terms (skybox)
        float fieldOfView;                     // degrees, vertical
        float fieldOfViewSavedForVR;           // -1 when the VR device replaced nothing
        Matrix4x4f stereoViewMatrices[2];
        Matrix4x4f stereoProjectionMatrices[2];
        Matrix4x4f stereoWorldToClipMatrices[2];
        Matrix4x4f cullingMatrix;
        PPtr<RenderTextureReference> targetTexture;
        RenderSurfaceBase* targetColorSurfaces[8];
        int32_t targetColorSurfaceCount;
        RenderSurfaceBase* targetDepthSurface;
        RenderTexture* targetColorTextures[8];
        int32_t targetDisplay;
        int32_t targetEye; // 0 none, 1 left, 2 right, 3 both
        core::string replacementTag;
        uint32_t clearFlags;
        ColorRGBAf backgroundColor;
        Rectf normalizedViewportRect;
        BitField cullingMask;
        BitField eventMask;
        float depth;
        Vector3f velocity;
        Vector3f lastPosition;
        float orthographicSize;
        float nearClip;
        float farClip;
        int32_t renderingPath; // -1 takes the graphics settings' tier
        float layerCullDistances[32];
        float aspect;
        int32_t opaqueSortMode;
        int32_t transparencySortMode;
        Vector3f transparencySortAxis;
        uint8_t useDefaultTransparencySort;
        uint32_t depthTextureMode;
        uint8_t dirtyWorldToCamera;
        uint8_t dirtyProjection;
        uint8_t dirtyWorldToClip;
        uint8_t dirtyNonObliqueProjection;
        uint8_t implicitWorldToCamera;
        uint8_t implicitProjection;
        uint8_t implicitNonObliqueProjection;
        uint8_t implicitStereoView;
        uint8_t implicitStereoProjection;
        uint8_t implicitCullingMatrix;
        uint8_t implicitAspect;
        bool orthographic;
        bool occlusionCulling;
        uint8_t layerCullSpherical;
        bool hdr;
        uint8_t targetIsHDR;
        bool allowMSAA;
        bool forceIntoRT;
        uint8_t clearStencilAfterLighting;
        float stereoSeparation;
        float stereoConvergence;
        int32_t cameraType;
        bool stereoMirrorMode;
    };

    struct MatrixState
    {
        Matrix4x4f worldToCameraMatrix;
        Matrix4x4f projectionMatrix;
        Matrix4x4f nonObliqueProjectionMatrix;
        uint8_t implicitWorldToCamera;
        uint8_t implicitProjection;
        uint8_t implicitNonObliqueProjection;
    };

    explicit Camera(MemLabelIdentifier label) noexcept;
    ~Camera() noexcept override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void PrepareDestroy() noexcept override;
    void AfterLoad(int mode) noexcept override;
    void CheckConsistency() noexcept override;
    void Reset() noexcept override;
    void AddToManager() noexcept override;
    void RemoveFromManager() noexcept override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // Settings. Setters of values that enter the projection mark the projections dirty.
    float GetFov() const noexcept;
    void SetFov(float fov) noexcept;
    float GetNear() const noexcept { return m_State.nearClip; }
    void SetNear(float nearClip) noexcept;
    float GetFar() const noexcept { return m_State.farClip; }
    void SetFar(float farClip) noexcept;
    float GetOrthographicSize() const noexcept { return m_State.orthographicSize; }
    void SetOrthographicSize(float size) noexcept;
    bool GetOrthographic() const noexcept { return m_State.orthographic; }
    void SetOrthographic(bool orthographic) noexcept;
    float GetAspect() const noexcept { return m_State.aspect; }
    void SetAspect(float aspect) noexcept;
    bool HasImplicitAspect() const noexcept { return m_State.implicitAspect != 0; }
    // Pixel width over pixel height of the camera rect (1 for a zero height); implicit again.
    void ResetAspect() noexcept;
    float GetDepth() const noexcept { return m_State.depth; }
    // Re-sorts the render manager's list when the camera is in it.
    void SetDepth(float depth) noexcept;
    uint32_t GetCullingMask() const noexcept { return m_State.cullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) noexcept { m_State.cullingMask.m_Bits = mask; }
    uint32_t GetEventMask() const noexcept { return m_State.eventMask.m_Bits; }
    void SetEventMask(uint32_t mask) noexcept { m_State.eventMask.m_Bits = mask; }
    const ColorRGBAf& GetBackgroundColor() const noexcept { return m_State.backgroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) noexcept { m_State.backgroundColor = color; }
    uint32_t GetClearFlags() const noexcept { return m_State.clearFlags; }
    void SetClearFlags(uint32_t flags) noexcept { m_State.clearFlags = flags; }
    int32_t GetStoredRenderingPath() const noexcept { return m_State.renderingPath; }
    void SetRenderingPath(int32_t path) noexcept { m_State.renderingPath = path; }
    // The path in effect: the tier's for -1, forward where a deferred path cannot run.
    int32_t GetRenderingPath() const noexcept;
    bool GetHDR() const noexcept { return m_State.hdr; }
    bool GetAllowMSAA() const noexcept { return m_State.allowMSAA; }
    bool GetForceIntoRT() const noexcept { return m_State.forceIntoRT; }
    bool GetOcclusionCulling() const noexcept { return m_State.occlusionCulling; }
    int32_t GetTargetDisplay() const noexcept { return m_State.targetDisplay; }
    int32_t GetTargetEye() const noexcept { return m_State.targetEye; }
    void SetStereoTargetEye(int32_t eye) noexcept { m_State.targetEye = eye; }
    float GetStereoConvergence() const noexcept { return m_State.stereoConvergence; }
    float GetStereoSeparation() const noexcept { return m_State.stereoSeparation; }
    bool GetStereoMirrorMode() const noexcept { return m_State.stereoMirrorMode; }
    int32_t GetTransparencySortMode() const noexcept { return m_State.transparencySortMode; }
    // 0 default (front to back unless the GPU removes hidden surfaces), 1 front to back, 2 none.
    int32_t GetOpaqueSortMode() const noexcept { return m_State.opaqueSortMode; }
    void SetOpaqueSortMode(int32_t mode) noexcept { m_State.opaqueSortMode = mode; }
    // An explicit mode stops the camera following the graphics settings.
    void SetTransparencySortMode(int32_t mode) noexcept;
    const Vector3f& GetTransparencySortAxis() const noexcept { return m_State.transparencySortAxis; }
    // The transform's world position.
    Vector3f GetPosition() const noexcept { return GetCameraPosition(); }
    bool GetUsesDefaultTransparencySort() const noexcept { return m_State.useDefaultTransparencySort != 0; }
    uint32_t GetDepthTextureMode() const noexcept { return m_State.depthTextureMode; }
    // Motion vectors need the depth texture: asking for them alone adds it, with a warning.
    void SetDepthTextureMode(uint32_t mode) noexcept;
    int32_t GetCameraType() const noexcept { return m_State.cameraType; }
    int32_t GetTargetTextureID() const noexcept { return m_State.targetTexture.GetInstanceID(); }
    const PPtr<RenderTextureReference>& GetTargetTexture() const noexcept { return m_State.targetTexture; }
    // Surfaces the camera renders into instead of the screen; a back-buffer surface keeps the
    // screen's size only after a VR device's eye textures.
    void SetTargetBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept;
    RenderSurfaceBase* GetTargetColorSurface(int index) const noexcept
    {
        return m_State.targetColorSurfaces[index];
    }
    int32_t GetTargetColorSurfaceCount() const noexcept { return m_State.targetColorSurfaceCount; }
    RenderSurfaceBase* GetTargetDepthSurface() const noexcept { return m_State.targetDepthSurface; }
    RenderTexture* GetTargetColorTexture(int index) const noexcept
    {
        return m_State.targetColorTextures[index];
    }
    // Forgets a surface that is being destroyed wherever the camera renders into it.
    void DetachTargetSurface(const RenderSurfaceBase* surface) noexcept;
    bool GetStereoEnabled() const noexcept;
    const Vector3f& GetVelocity() const noexcept { return m_State.velocity; }
    void UpdateVelocity() noexcept;

    // Matrices, brought up to date on read.
    const Matrix4x4f& GetWorldToCameraMatrix() const noexcept;
    const Matrix4x4f& GetProjectionMatrix() const noexcept;
    const Matrix4x4f& GetWorldToClipMatrix() const noexcept;
    const Matrix4x4f& GetNonObliqueProjectionMatrix() const noexcept;
    const Matrix4x4f& GetCullingMatrix() const noexcept;
    // The non-oblique projection as a frustum whose near plane is `nearPlane`.
    Matrix4x4f GetSkyboxProjectionMatrix(float nearPlane) const noexcept;
    const Matrix4x4f& GetStereoViewMatrix(int eye) const noexcept;
    const Matrix4x4f& GetStereoProjectionMatrix(int eye) const noexcept;
    const Matrix4x4f& GetStereoWorldToClipMatrix(int eye) const noexcept;
    void SetProjectionMatrix(const Matrix4x4f& matrix) noexcept;
    void ResetProjectionMatrix() noexcept;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix) noexcept;
    void ResetWorldToCameraMatrix() noexcept;
    MatrixState SaveMatrixState() const noexcept;
    void RestoreMatrixState(const MatrixState& state) noexcept;
    Matrix4x4f CalculateProjectionMatrix(float nearPlane, float farPlane, float fov,
                                         float aspect) const noexcept;
    float GetProjectionNear() const noexcept;
    float GetProjectionFar() const noexcept;
    // The "OnTransformChanged" handler.
    void OnTransformChanged() noexcept;

    bool IsValidToRender() const noexcept;

    // Culling (CameraCulling.cpp). Flag bits of a cull.
    enum CullFlag : uint32_t
    {
        kCullFlagForceEvenIfCameraIsNotActive = 1,
        kCullFlagOcclusionCull = 2,
        kCullFlagNeedsLighting = 4,
        kCullFlagStereo = 8,
    };
    // Culls with the lighting flag (and occlusion when the camera asks for it) added to extraFlags.
    void Cull(CullResults& results, uint32_t extraFlags = 0) noexcept;
    void CullWithParameters(uint32_t flags, CullResults& results) noexcept;
    // Planes from the culling matrix with the near and far planes along the camera's forward axis
    // (kept as extracted for an explicit world-to-camera matrix), the LOD values and the per-layer
    // far cull values.
    void CalculateCullingParameters(CameraCullingParameters& parameters) const noexcept;
    bool IsCulling() const noexcept { return m_IsCulling; }
    // Renderers drawn by this camera alone, deleted once it has rendered.
    IntermediateRenderers& GetIntermediateRenderers() noexcept { return m_IntermediateRenderers; }
    const float* GetLayerCullDistances() const noexcept { return m_State.layerCullDistances; }
    void SetLayerCullDistances(const float distances[32]) noexcept
    {
        std::copy(distances, distances + 32, m_State.layerCullDistances);
    }
    bool GetLayerCullSpherical() const noexcept { return m_State.layerCullSpherical != 0; }
    void SetLayerCullSpherical(bool spherical) noexcept { m_State.layerCullSpherical = spherical ? 1 : 0; }
    CameraRenderLoop* GetRenderLoop() const noexcept { return m_RenderLoop; }
    // Draws the cull results through the camera's render loop.
    void DefaultPerformRenderFunction(CullResults* results) noexcept;
    // Logs "Camera to copy from must not be null" and copies nothing for null.
    void CopyFrom(const Camera* other) noexcept;
    // Image filters run over the camera's picture, kept in its render loop.
    void AddImageFilter(const ImageFilterEntry& entry) noexcept;
    void RemoveImageFilter(const ImageFilterEntry& entry) noexcept;
    // Renders the faces in faceMask (bit f: face f) of a cubemap or a cube render texture from
    // the camera's position; the camera's settings and target are as before afterwards. False, with the
    // reason logged, when nothing could be rendered.
    bool RenderToCubemap(Texture* texture, int faceMask) noexcept;

    // Viewport and conversions. Screen space is in pixels of the camera's target with the origin at
    // the lower left; viewport space is 0..1 over the camera's pixel rect; z is the distance in
    // front of the camera in world units.
    const Rectf& GetNormalizedViewportRect() const noexcept { return m_State.normalizedViewportRect; }
    void SetNormalizedViewportRect(const Rectf& rect) noexcept;
    Vector2f GetRenderTargetSize(bool stereo) const noexcept;
    Rectf GetScreenViewportRect(bool stereo) const noexcept;
    RectInt GetScreenViewportRectInt() const noexcept;
    Rectf GetCurrentTargetRect() const noexcept;
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* outSucceeded = nullptr) const noexcept;
    Vector3f WorldToViewportPoint(const Vector3f& point) const noexcept;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const noexcept;
    Vector3f ViewportToScreenPoint(const Vector3f& point) const noexcept;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const noexcept;
    Vector3f ScreenToWorldPoint(const Vector3f& point, bool* outSucceeded = nullptr) const noexcept;
    // Origin and normalized direction; (camera position, (0, 0, 1)) when unprojection fails.
    void ScreenPointToRay(float x, float y, Vector3f& origin, Vector3f& direction) const noexcept;
    Vector3f ViewportToCameraPoint(const Vector3f& point) const noexcept;
    float GetFrustumWidthAtFar() const noexcept;

    // Rendering (CameraRender.cpp). Each render is guarded against re-entry for this camera; every
    // exit clears its mark.
    void Render(CullResults& results, ShaderPassContext& passContext, int renderFlags) noexcept;
    void RenderCustom(CullResults& results, ShaderPassContext& passContext, int renderFlags) noexcept;
    void RenderWithCallback(CullResults& results, ShaderPassContext& passContext, int renderFlags,
                            PerformRenderFunction& function) noexcept;
    // Culls and renders outside the render manager's loop, with the surrounding render state
    // saved and restored unless kRenderFlagKeepRenderState is given.
    void StandaloneRender(int renderFlags, Shader* replacementShader, const core::string& replacementTag,
                          PerformRenderFunction& function) noexcept;
    void RenderWithShader(int renderFlags, Shader* shader, const core::string& replacementTag) noexcept;
    void MakeCurrentAndSetupRender(ShaderPassContext& passContext) noexcept;
    void SetupRender(ShaderPassContext& passContext, int renderFlags) noexcept;
    void SetupViewport(ShaderPassContext& passContext) noexcept;
    // True when the first bound colour surface is the back buffer.
    bool SetActiveTargets() noexcept;
    void SetCameraShaderProps(ShaderPassContext& passContext) noexcept;
    void ClearNoSkybox(bool colorOnly) noexcept;
    void ClearWithFlags(uint32_t clearFlags, const ColorRGBAf& color, bool hasSkyboxMaterial, bool colorOnly,
                        const Rectf& rect) noexcept;
    Material* GetSkyboxMaterial() const noexcept;
    void RenderSkybox() noexcept;
    // The scripts' sky clear: the sky drawn now with the camera's matrices, after an optional
    // depth and stencil clear.
    void RenderSkyboxImmediate(bool clearDepth) noexcept;
    void DoRenderPre(ShaderPassContext& passContext, CullResults& results) noexcept;
    void DoRenderPost(ShaderPassContext& passContext, int renderFlags) noexcept;
    // The first camera of an intermediate stack that clears only depth or nothing starts from what
    // the final target already holds.
    void CopyPreviousContentsToStackTarget(ShaderPassContext& passContext) noexcept;
    // Type 2 is the current target texture, 1 the active render texture, others the current stack's
    // temporaries (none is made here).
    RenderTexture* GetBuiltinRenderTexture(int32_t type) const noexcept;
    void CleanupAfterRendering() noexcept;
    bool IsRendering() const noexcept { return m_IsRendering; }
    bool IsStandaloneRendering() const noexcept { return m_IsStandaloneRendering; }
    bool IsRenderingStereoEyes() const noexcept { return m_IsRenderingStereoEyes; }
    // The texture the camera draws into at this moment; null is the back buffer.
    RenderTexture* GetCurrentTargetTexture() const noexcept { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) noexcept { m_CurrentTargetTexture = texture; }
    // The target texture when it names a render texture.
    RenderTexture* GetTargetRenderTexture() const noexcept;
    bool GetTargetBuffersSetByScript() const noexcept { return m_TargetBuffersSetByScript != 0; }
    void SetTargetBuffersSetByScript(bool set) noexcept { m_TargetBuffersSetByScript = set ? 1 : 0; }
    void SetHDR(bool hdr) noexcept { m_State.hdr = hdr; }
    void SetAllowMSAA(bool allow) noexcept { m_State.allowMSAA = allow; }
    void SetForceIntoRT(bool force) noexcept { m_State.forceIntoRT = force; }
    void SetTargetTextureID(int32_t id) noexcept;
    // The filter lists live in the camera's render loop.
    ImageFilters& GetImageFilters() noexcept;
    const ImageFilters& GetImageFilters() const noexcept;
    bool HasImageFilters() const noexcept;
    void AddCameraCallback(CameraCallbackFunction function, void* userData, int32_t event) noexcept;
    void RemoveCameraCallback(CameraCallbackFunction function, void* userData, int32_t event) noexcept;
    void InvokeCameraCallbacks(int32_t event) noexcept;

    // Shadow maps rendered for this camera's current render, by light.
    CameraShadowCache& GetShadowCache() const noexcept { return *m_ShadowCache; }

    // Every camera that exists, in the order they were made (a destroyed one swapped out).
    static const dynamic_array<Camera*>& GetAllCameras() noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    Vector3f GetCameraPosition() const noexcept;
    Vector3f GetCameraForward() const noexcept;
    void SetProjectionDirty() noexcept;
    void CopyTransparencySortFromSettings() noexcept;
    void LeaveCameraList() noexcept;
    bool CameraUnProject(const Vector3f& screen, const RectInt& rect, Vector3f& out) const noexcept;

    mutable CopiableState m_State;
    Matrix4x4f m_PreviousViewProjection;
    uint8_t m_PreviousViewProjectionValid;
    CameraRenderLoop* m_RenderLoop;
    CameraShadowCache* m_ShadowCache; // owned
    bool m_IsCulling = false;
    IntermediateRenderers m_IntermediateRenderers;
    bool m_IsRendering = false;
    bool m_IsStandaloneRendering = false;
    bool m_IsRenderingStereoEyes = false;
    uint8_t m_TargetBuffersSetByScript = 0;
    RenderTexture* m_CurrentTargetTexture = nullptr;
    struct CameraCallback
    {
        CameraCallbackFunction function;
        void* userData;
        int32_t event;
    };
    dynamic_array<CameraCallback> m_Callbacks{kMemRenderer};

    static TypeRTTI ms_Type;
};

// Registers Camera (class ID 20) with its older field names and its transform handler.
void RegisterCameraClass() noexcept;
