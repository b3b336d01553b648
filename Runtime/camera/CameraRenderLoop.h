#pragma once
// The render of one camera's scene objects after culling: the visible render nodes become two flat
// lists of render objects (opaque up to queue 2500, transparent above), the rendering path's loop
// draws the opaque list, then come the skybox, the opaque image effects and the transparent list;
// the deferred paths add the objects they leave to the forward loop to the camera's depth and
// depth-normals textures.
//
// RenderLoopContext is the state of one render, shared by reference with the jobs of the path
// loops; CameraRenderLoop is what each camera owns: the context of the render in progress and the
// camera's image-filter list, whose opaque filters run after the skybox and the rest after the whole
// stack. The path loops, depth passes, skybox, image effects and command
// buffers are reached through installable render-loop operations; unset ones do nothing.
//
// Main thread; the path loops' jobs hold their own references to the context.
#include <cstdint>

#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/ImageFilters.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"

class Camera;
class CameraRenderLoop;
class CameraShadowCache;
class RenderTexture;
class Shader;
class SharedMaterialData;

// One visible render node and material slot.
struct RenderObjectRecord
{
    Shader* shader;
    uint32_t batchKey; // bits 20-31 the material's instance identifier, 0-19 the node's geometry key
    uint32_t nodeIndex;
    int16_t renderQueue;
    uint16_t subMesh;
    int16_t subShader; // -1 without replacement
    uint16_t materialIndex;
    float sortDistance;
    float viewDepth;
    uint32_t meshWord;
    uint32_t sortingKey;
    uint32_t groupWord;
};

typedef dynamic_array<RenderObjectRecord> RenderObjectList;

enum TransparencySortMode : int32_t
{
    kTransparencySortDefault = 0,
    kTransparencySortPerspective = 1,
    kTransparencySortOrthographic = 2,
    kTransparencySortCustomAxis = 3,
};

enum : int32_t
{
    kRenderingPathLegacyDeferred = 2,
    kRenderingPathDeferredShading = 3,
    kLastOpaqueRenderQueue = 2500,
};

class RenderLoopContext : public ThreadSharedObject
{
public:
    // Stored in the loop (a reference the loop owns); raises the scene's count.
    static RenderLoopContext* Create(Camera* camera, SharedRendererScene* scene,
                                     CameraRenderLoop& loop) noexcept;

    Camera* camera = nullptr;
    CameraRenderParameters cameraParameters;
    CameraShadowCache* shadowCache = nullptr;
    Matrix4x4f sortMatrix;
    float pixelRect[4] = {};
    Vector3f sortOrigin;
    Vector3f sortAxis;
    int32_t transparencySortMode = 0;
    uint8_t loopFlag = 0;
    uint8_t hasReplacement = 0;
    int32_t renderingMode = 2;
    SharedRendererScene* scene = nullptr;
    const RenderNode* nodes = nullptr;
    const SortingGroupEntry* sortingGroups = nullptr;
    RenderObjectList opaqueList;
    RenderObjectList transparentList;
    ReplacementShaderRequest emptyReplacement;
    CameraRenderLoop* owner = nullptr;

protected:
    explicit RenderLoopContext(MemLabelIdentifier label) noexcept;
    ~RenderLoopContext() noexcept override;
};

class CameraRenderLoop
{
public:
    static CameraRenderLoop* Create() noexcept;
    static void Destroy(CameraRenderLoop* loop) noexcept;
    // Releases the context of the render that ended.
    static void EndRender(CameraRenderLoop& loop) noexcept;

    RenderLoopContext* GetContext() const noexcept { return m_Context; }
    ImageFilters& GetImageFilters() noexcept { return m_ImageFilters; }

private:
    friend class RenderLoopContext;
    CameraRenderLoop() noexcept;

    RenderLoopContext* m_Context;
    ImageFilters m_ImageFilters;
};

struct DeferredLoopResult
{
    RenderObjectList* leftovers = nullptr;
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool combined = false;
};

struct RenderLoopOperations
{
    void (*forwardLoop)(RenderLoopContext& context, RenderObjectList& list, CullResults& results,
                        bool opaque) = nullptr;
    // Draws the opaque list; fills the leftovers list and the targets of the result.
    void (*deferredShadingLoop)(RenderLoopContext& context, RenderObjectList& opaque, CullResults& results,
                                DeferredLoopResult& out) = nullptr;
    void (*legacyDeferredLoop)(RenderLoopContext& context, RenderObjectList& opaque, CullResults& results,
                               DeferredLoopResult& out) = nullptr;
    // The sub-shader of the replacement shader a material uses; negative: none matches.
    int32_t (*replacementSubShader)(const ReplacementShaderRequest& request,
                                    const SharedMaterialData& material) = nullptr;
    void (*executeCommandBuffers)(Camera& camera, int32_t event) = nullptr;
    // Runs the camera's opaque or final image filters.
    void (*renderImageEffects)(Camera& camera, bool opaque) = nullptr;
    void (*setupRenderTargetAndMatrices)(Camera& camera) = nullptr;
    void (*renderSkybox)(Camera& camera) = nullptr;
    void (*renderMotionVectors)(RenderLoopContext& context) = nullptr;
    void (*depthPass)(RenderLoopContext& context, RenderTexture& target, const RenderObjectList& list,
                      const ReplacementShaderRequest& replacement) = nullptr;
    void (*replacementPass)(RenderLoopContext& context, RenderTexture& target, const RenderObjectList& list,
                            const ReplacementShaderRequest& replacement) = nullptr;
    // The render settings' fog switch.
    bool (*getFog)() = nullptr;
    void (*setFog)(bool enabled) = nullptr;
};

// Installs the operations; returns the previous ones.
RenderLoopOperations SetRenderLoopOperations(const RenderLoopOperations& operations) noexcept;

void DoRenderLoop(CameraRenderLoop& loop, int32_t renderingPath, CullResults& results,
                  CameraShadowCache* shadowCache, uint8_t loopFlag) noexcept;
void SetupTransparencySort(CameraRenderLoop& loop, uint8_t loopFlag, bool hasReplacement) noexcept;
// The sort distance; viewZ receives the view-space z of the position.
float ComputeSortDistances(const RenderLoopContext& context, const Vector3f& position, float bias,
                           float& viewZ) noexcept;
void RenderImageEffectsStage(CameraRenderLoop& loop, bool opaque) noexcept;
void SetCameraMatricesForPass(Camera& camera, bool standardProjection) noexcept;
void RenderForwardObjectsIntoDepthTextures(RenderLoopContext& context, RenderTexture* depth,
                                           RenderTexture* depthNormals, const RenderObjectList& list,
                                           bool combined, uint32_t flags) noexcept;
