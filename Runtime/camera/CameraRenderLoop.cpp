#include "Runtime/camera/CameraRenderLoop.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderOperations.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderTags.h"

namespace
{
RenderLoopOperations gRenderLoopOperations;

constexpr uint32_t kNoSortingGroup = 0xFFFFFu;

// Camera events around the stages of the loop.
enum CameraEvent : int32_t
{
    kCameraEventBeforeImageEffectsOpaque = 12,
    kCameraEventAfterImageEffectsOpaque = 13,
    kCameraEventBeforeSkybox = 14,
    kCameraEventAfterSkybox = 15,
    kCameraEventBeforeImageEffects = 18,
    kCameraEventAfterImageEffects = 19,
};

int32_t ShaderQueue(const Shader* shader) noexcept
{
    const IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->GetQueue() : kDefaultShaderQueue;
}

void BuildRenderObjectLists(RenderLoopContext& context, const CullResults& results) noexcept
{
    const SharedRendererScene* scene = context.scene;
    if (scene == nullptr)
        return;
    const uint32_t nodeCount = scene->queue.GetCount();
    const uint32_t groupCount = uint32_t(scene->sortingGroups.size());
    const bool replacing = results.replacement.shader != nullptr;
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        const RenderNode& node = context.nodes[n];
        if (((node.data.flags >> kRendererFlagShadowCastingShift) & 3u) == 3u || node.materials == nullptr)
            continue;
        Vector3f position = node.data.worldAABB.m_Center;
        uint32_t sortingKey = node.data.sortingKey;
        const uint32_t groupWord = node.data.sortingGroupKey;
        const uint32_t group = groupWord >> 12;
        if (group != kNoSortingGroup && group < groupCount)
        {
            position = context.sortingGroups[group].sortPosition;
            sortingKey = context.sortingGroups[group].sortingKey;
        }
        float viewZ = 0.f;
        const float sortDistance = ComputeSortDistances(context, position, node.sortingOffset, viewZ);
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            const RenderNodeMaterial& material = node.materials[slot];
            const SharedMaterialData* data = material.sharedMaterialData;
            int32_t subShader = -1;
            Shader* shader = data != nullptr ? data->shader : nullptr;
            if (replacing)
            {
                subShader = data != nullptr && gRenderLoopOperations.replacementSubShader != nullptr
                                ? gRenderLoopOperations.replacementSubShader(results.replacement, *data)
                                : -1;
                if (subShader < 0)
                    continue;
                shader = results.replacement.shader;
            }
            int32_t queue = material.customRenderQueue;
            if (queue < 0)
            {
                if (replacing)
                {
                    const IntShader* runtime = shader->GetRuntimeShader();
                    queue = runtime != nullptr ? runtime->GetSubShaderQueue(subShader) : kDefaultShaderQueue;
                }
                else
                    queue = ShaderQueue(shader);
            }
            uint32_t materialIndex = uint32_t(slot);
            const uint32_t subMeshCount = node.data.staticBatch.subMeshCount;
            if (subMeshCount != 0 && materialIndex >= subMeshCount)
                materialIndex = subMeshCount - 1;
            RenderObjectRecord record;
            record.shader = shader;
            const uint32_t materialID = data != nullptr ? uint32_t(data->materialInstanceID) : 0u;
            record.batchKey = (materialID & 0xFFFu) << 20 | (uint32_t(node.kindWord) & 0xFFFFFu);
            record.nodeIndex = n;
            record.renderQueue = int16_t(queue);
            record.subMesh = uint16_t(node.data.staticBatch.firstSubMesh + materialIndex);
            record.subShader = int16_t(subShader);
            record.materialIndex = uint16_t(slot);
            record.sortDistance = sortDistance;
            record.viewDepth = -viewZ;
            // Meshes carry no 16-bit identifier in their nodes yet.
            record.meshWord = record.subMesh;
            record.sortingKey = sortingKey;
            record.groupWord = groupWord;
            (queue <= kLastOpaqueRenderQueue ? context.opaqueList : context.transparentList)
                .push_back(record);
        }
    }
}

void RunForwardLoop(RenderLoopContext& context, RenderObjectList& list, CullResults& results,
                    bool opaque) noexcept
{
    if (gRenderLoopOperations.forwardLoop != nullptr)
        gRenderLoopOperations.forwardLoop(context, list, results, opaque);
}

void RenderDeferredLeftovers(int32_t path, RenderLoopContext& context, CullResults& results,
                             const DeferredLoopResult& deferred) noexcept
{
    if (deferred.leftovers == nullptr || deferred.leftovers->empty())
        return;
    // Deferred shading already applied fog to the lit image; the leftovers must not add it again.
    // The switch is the render settings' own unless operations were installed for it.
    bool (*getFog)() = gRenderLoopOperations.getFog;
    void (*setFog)(bool) = gRenderLoopOperations.setFog;
    if (getFog == nullptr && setFog == nullptr && GetRenderSettingsPtr() != nullptr)
    {
        getFog = [] { return GetRenderSettingsPtr()->GetUseFog(); };
        setFog = [](bool enabled) { GetRenderSettingsPtr()->SetUseFog(enabled); };
    }
    const bool touchFog = path == kRenderingPathDeferredShading && getFog != nullptr && setFog != nullptr;
    const bool fog = touchFog && getFog();
    if (touchFog)
        setFog(false);
    RunForwardLoop(context, *deferred.leftovers, results, true);
    RenderForwardObjectsIntoDepthTextures(context, deferred.depth, deferred.depthNormals, *deferred.leftovers,
                                          deferred.combined, 1u);
    if (touchFog)
        setFog(fog);
}
} // namespace

RenderLoopOperations SetRenderLoopOperations(const RenderLoopOperations& operations) noexcept
{
    const RenderLoopOperations previous = gRenderLoopOperations;
    gRenderLoopOperations = operations;
    return previous;
}

RenderLoopContext::RenderLoopContext(MemLabelIdentifier label) noexcept
    : ThreadSharedObject(label), opaqueList(kMemTempJobAlloc), transparentList(kMemTempJobAlloc)
{
    cameraParameters.worldToCamera.SetIdentity();
    cameraParameters.projection.SetIdentity();
    cameraParameters.worldToClip.SetIdentity();
    sortMatrix.SetIdentity();
}

RenderLoopContext::~RenderLoopContext() noexcept
{
    if (scene != nullptr)
        scene->Release();
}

RenderLoopContext* RenderLoopContext::Create(Camera* camera, SharedRendererScene* scene,
                                             CameraRenderLoop& loop) noexcept
{
    RenderLoopContext* context = VEMRO_NEW(RenderLoopContext, kMemTempJobAlloc)(kMemTempJobAlloc);
    if (loop.m_Context != nullptr)
        loop.m_Context->Release();
    loop.m_Context = context;
    if (scene != nullptr)
        scene->AddRef();
    context->camera = camera;
    context->scene = scene;
    context->nodes = scene != nullptr ? scene->queue.GetNodes() : nullptr;
    context->sortingGroups = scene != nullptr ? scene->sortingGroups.data() : nullptr;
    context->owner = &loop;
    const RenderManager* manager = GetRenderManagerPtr();
    const CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    if (stack != nullptr)
        context->renderingMode = stack->GetStackRenderingMode();
    return context;
}

CameraRenderLoop::CameraRenderLoop() noexcept
    : m_Context(nullptr)
{
}

CameraRenderLoop* CameraRenderLoop::Create() noexcept
{
    return VEMRO_NEW(CameraRenderLoop, kMemNewDelete)();
}

void CameraRenderLoop::Destroy(CameraRenderLoop* loop) noexcept
{
    if (loop == nullptr)
        return;
    if (loop->m_Context != nullptr)
        loop->m_Context->Release();
    VEMRO_DELETE(loop, kMemNewDelete);
}

void CameraRenderLoop::EndRender(CameraRenderLoop& loop) noexcept
{
    if (loop.m_Context != nullptr)
        loop.m_Context->Release();
    loop.m_Context = nullptr;
}

float ComputeSortDistances(const RenderLoopContext& context, const Vector3f& position, float bias,
                           float& viewZ) noexcept
{
    const Matrix4x4f& m = context.sortMatrix;
    viewZ = m.Get(2, 0) * position.x + m.Get(2, 1) * position.y + m.Get(2, 2) * position.z + m.Get(2, 3);
    switch (context.transparencySortMode)
    {
    case kTransparencySortOrthographic:
        return viewZ - bias;
    case kTransparencySortCustomAxis:
        return -(Dot(position, context.sortAxis) + bias);
    default:
    {
        const float distance = Magnitude(position - context.sortOrigin);
        if (bias == 0.f)
            return -(distance * distance);
        const float biased = distance + bias;
        return -(biased * biased * (biased < 0.f ? -1.f : 1.f));
    }
    }
}

void SetupTransparencySort(CameraRenderLoop& loop, uint8_t loopFlag, bool hasReplacement) noexcept
{
    RenderLoopContext& context = *loop.GetContext();
    Camera& camera = *context.camera;
    context.sortMatrix = camera.GetWorldToCameraMatrix();
    context.sortOrigin = camera.GetPosition();
    const Rectf rect = camera.GetScreenViewportRect(false);
    context.pixelRect[0] = rect.x;
    context.pixelRect[1] = rect.y;
    context.pixelRect[2] = rect.width;
    context.pixelRect[3] = rect.height;
    int32_t mode = camera.GetTransparencySortMode();
    Vector3f axis = camera.GetTransparencySortAxis();
    if (camera.GetUsesDefaultTransparencySort())
    {
        if (const GraphicsSettings* settings = GetGraphicsSettings())
        {
            mode = settings->GetTransparencySortMode();
            axis = settings->GetTransparencySortAxis();
        }
    }
    // A stored mode outside the known ones sorts as the default.
    if (mode < kTransparencySortDefault || mode > kTransparencySortCustomAxis)
        mode = kTransparencySortDefault;
    if (mode == kTransparencySortDefault)
        mode = camera.GetOrthographic() ? kTransparencySortOrthographic : kTransparencySortPerspective;
    context.transparencySortMode = mode;
    context.sortAxis = axis;
    context.loopFlag = loopFlag;
    context.hasReplacement = hasReplacement ? 1 : 0;
}

void RenderImageEffectsStage(CameraRenderLoop& loop, bool opaque) noexcept
{
    Camera& camera = *loop.GetContext()->camera;
    if (gRenderLoopOperations.executeCommandBuffers != nullptr)
        gRenderLoopOperations.executeCommandBuffers(camera, opaque ? kCameraEventBeforeImageEffectsOpaque
                                                                   : kCameraEventBeforeImageEffects);
    if (gRenderLoopOperations.renderImageEffects != nullptr)
        gRenderLoopOperations.renderImageEffects(camera, opaque);
    if (gRenderLoopOperations.setupRenderTargetAndMatrices != nullptr)
        gRenderLoopOperations.setupRenderTargetAndMatrices(camera);
    if (gRenderLoopOperations.executeCommandBuffers != nullptr)
        gRenderLoopOperations.executeCommandBuffers(camera, opaque ? kCameraEventAfterImageEffectsOpaque
                                                                   : kCameraEventAfterImageEffects);
}

void SetCameraMatricesForPass(Camera& camera, bool standardProjection) noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
}

void RenderForwardObjectsIntoDepthTextures(RenderLoopContext& context, RenderTexture* depth,
                                           RenderTexture* depthNormals, const RenderObjectList& list,
                                           bool combined, uint32_t flags) noexcept
{
    if (list.empty() || depth == nullptr)
        return;
    Camera& camera = *context.camera;
    const GraphicsCaps* caps = GetGraphicsCaps();
    if ((flags & 1u) == 0 && caps != nullptr && caps->hasDepthTextures &&
        (camera.GetDepthTextureMode() & kDepthTexDepthBit) != 0 && gRenderLoopOperations.depthPass != nullptr)
    {
        gRenderLoopOperations.depthPass(context, *depth, list, context.emptyReplacement);
        if (gRenderLoopOperations.setupRenderTargetAndMatrices != nullptr)
            gRenderLoopOperations.setupRenderTargetAndMatrices(camera);
    }
    if (depthNormals == nullptr || (camera.GetDepthTextureMode() & kDepthTexDepthNormalsBit) == 0)
        return;
    GraphicsSettings* settings = GetGraphicsSettings();
    Object* shaderObject =
        settings != nullptr
            ? Object::ResolveInstanceID(
                  settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader.GetInstanceID())
            : nullptr;
    if (shaderObject == nullptr || !shaderObject->IsDerivedFrom(Shader::GetTypeStatic()) ||
        gRenderLoopOperations.replacementPass == nullptr)
        return;
    ReplacementShaderRequest request;
    request.shader = static_cast<Shader*>(shaderObject);
    request.tag = int32_t(GetShaderTagID("RenderType"));
    gRenderLoopOperations.replacementPass(context, *depthNormals, list, request);
    if (gRenderLoopOperations.setupRenderTargetAndMatrices != nullptr)
        gRenderLoopOperations.setupRenderTargetAndMatrices(camera);
}

void DoRenderLoop(CameraRenderLoop& loop, int32_t renderingPath, CullResults& results,
                  CameraShadowCache* shadowCache, uint8_t loopFlag) noexcept
{
    RenderLoopContext* context = loop.GetContext();
    if (context == nullptr || context->camera == nullptr)
        return;
    Camera& camera = *context->camera;
    context->cameraParameters = results.cameraParameters;
    context->shadowCache = shadowCache;
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    const bool wireframe = device != nullptr && device->GetWireframe();

    SetupTransparencySort(loop, loopFlag, results.replacement.shader != nullptr);
    BuildRenderObjectLists(*context, results);

    const PlayerSettings* player = GetPlayerSettingsIfLoaded();
    if (device != nullptr)
        device->SetSRGBWrite(player != nullptr && player->GetActiveColorSpace() == 1);

    RenderObjectList leftovers(kMemTempJobAlloc);
    DeferredLoopResult deferred;
    if (renderingPath == kRenderingPathDeferredShading || renderingPath == kRenderingPathLegacyDeferred)
    {
        deferred.leftovers = &leftovers;
        auto pathLoop = renderingPath == kRenderingPathDeferredShading
                            ? gRenderLoopOperations.deferredShadingLoop
                            : gRenderLoopOperations.legacyDeferredLoop;
        if (pathLoop != nullptr)
            pathLoop(*context, context->opaqueList, results, deferred);
        deferred.leftovers = &leftovers;
        RenderDeferredLeftovers(renderingPath, *context, results, deferred);
    }
    else
        RunForwardLoop(*context, context->opaqueList, results, true);

    if (camera.GetClearFlags() == kCameraClearSkybox)
    {
        if (gRenderLoopOperations.executeCommandBuffers != nullptr)
            gRenderLoopOperations.executeCommandBuffers(camera, kCameraEventBeforeSkybox);
        if (gRenderLoopOperations.renderSkybox != nullptr)
            gRenderLoopOperations.renderSkybox(camera);
        else
            RenderSkybox(GetCameraSkyboxMaterial(camera), camera);
        if (gRenderLoopOperations.executeCommandBuffers != nullptr)
            gRenderLoopOperations.executeCommandBuffers(camera, kCameraEventAfterSkybox);
    }
    if (gRenderLoopOperations.renderMotionVectors != nullptr)
        gRenderLoopOperations.renderMotionVectors(*context);

    RenderImageEffectsStage(loop, true);
    SetCameraMatricesForPass(camera, false);
    RunForwardLoop(*context, context->transparentList, results, false);
    RenderForwardObjectsIntoDepthTextures(*context, deferred.depth, deferred.depthNormals,
                                          context->transparentList, deferred.combined, 0u);
    SetCameraMatricesForPass(camera, true);
    if (device != nullptr)
        device->SetWireframe(wireframe);
}
