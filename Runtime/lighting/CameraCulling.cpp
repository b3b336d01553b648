// A camera's cull: the culling input from the camera, the LOD selection of its LOD providers, the
// scene's node lists filtered into visible indices, "OnWillRenderObject" to the visible renderers
// that want it and the renderer-type callbacks with the visible renderers of their type; with the
// lighting flag, the camera's lights. It lives beside the
// renderer scene it reads; the render manager reaches it through the camera operations, which the render
// manager installs when none are set.
#include "Runtime/lighting/CameraCulling.h"

#include <cmath>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderOperations.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/geometry/Frustum.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/graphics/LODGroupManager.h"
#include "Runtime/graphics/Renderer.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/lighting/RendererScene.h"
#include "Runtime/lighting/SceneCulling.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/TimeManager.h"

extern MessageIdentifier kWillRenderObject;
MessageIdentifier kPreCull("OnPreCull",
                           MessageIdentifier::kSendToScripts | MessageIdentifier::kOnlyWhileEnabled);

namespace
{
void SendToGameObject(GameObject* owner, const MessageIdentifier& message) noexcept
{
    if (owner != nullptr)
        owner->SendMessage<void>(message, nullptr, nullptr);
}

GameObject* OwnerOf(const BaseRenderer& renderer) noexcept
{
    Object* object = Object::ResolveInstanceID(renderer.GetRendererInstanceID());
    if (object == nullptr || !object->IsDerivedFrom(Vemro::Component::GetTypeStatic()))
        return nullptr;
    return static_cast<Vemro::Component*>(object)->GetGameObjectPtr();
}

void CalculateLODs(const Camera& camera, CullResults& results) noexcept
{
    dynamic_array<LODGroupManager*> providers(kMemTempAlloc);
    PrepareLODProviders(camera, providers, false);
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.f;
    const CameraCullingParameters& p = results.cullingParameters;
    LODParameters lod;
    lod.orthographic = p.lodOrthographic;
    lod.cameraPosition = p.lodPosition;
    lod.fieldOfView = p.lodFieldOfView;
    lod.orthoSize = p.lodOrthoSize;
    results.lodData.clear();
    for (LODGroupManager* provider : providers)
    {
        results.lodData.push_back(provider != nullptr ? provider->CalculateLODs(lod, camera, now, delta)
                                                      : LODDataArray());
        if (provider != nullptr)
            provider->GarbageCollectCameraData(now);
    }
}

void PrepareSceneLists(Camera& camera, CullResults& results) noexcept
{
    RendererScene& scene = GetRendererScene();
    for (CullNodeList& list : results.lists)
        list = CullNodeList();
    results.lists[kCullListStatic] =
        CullNodeList{scene.GetNodes(), scene.GetBounds(), scene.GetStaticNodeCount()};
    results.lists[kCullListDynamic] =
        CullNodeList{scene.GetDynamicNodes(), scene.GetDynamicBounds(), scene.GetDynamicNodeCount()};
    const IntermediateRenderers& global = GetGlobalIntermediateRenderers();
    results.lists[kCullListGlobalIntermediate] =
        CullNodeList{global.GetNodes(), global.GetBounds(), int(global.GetCount())};
    const IntermediateRenderers& own = camera.GetIntermediateRenderers();
    results.lists[kCullListCameraIntermediate] =
        CullNodeList{own.GetNodes(), own.GetBounds(), int(own.GetCount())};
    for (uint32_t i = 0; i < kCullListCount; ++i)
        results.visible[i].resize_uninitialized(size_t(results.lists[i].count));
}

void CullAndNotify(Camera& camera, CullResults& results) noexcept
{
    const LODDataArray* lod = results.lodData.data();
    const uint32_t lodCount = uint32_t(results.lodData.size());
    results.willRenderObject.clear();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    bool typeWanted[kRendererTypeCount];
    bool anyTypeWanted = false;
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        results.byRendererType[type].clear();
        typeWanted[type] = !callbacks.rendererTypeCallbacks[type].IsEmpty();
        anyTypeWanted = anyTypeWanted || typeWanted[type];
    }
    for (uint32_t i = 0; i < kCullListCount; ++i)
    {
        const CullNodeList& list = results.lists[i];
        const int kept = CullSceneNodes(results.cullingParameters, lod, lodCount, list.nodes, list.bounds,
                                        list.count, results.visible[i].data());
        results.visible[i].resize_uninitialized(size_t(kept));
        for (int32_t index : results.visible[i])
        {
            BaseRenderer* renderer = list.nodes[index].renderer;
            if ((list.nodes[index].flags & kSceneNodeWillRenderObject) != 0)
                results.willRenderObject.push_back(renderer);
            // Reading the renderer itself costs a cache miss per node: only when a type asks.
            if (!anyTypeWanted)
                continue;
            const uint32_t type = uint32_t(renderer->GetRendererType()) & kRendererFlagTypeMask;
            if (type < kRendererTypeCount && typeWanted[type])
                results.byRendererType[type].push_back(renderer);
        }
    }
    // Scripts may add or remove renderers meanwhile: the scene keeps its size until the messages end.
    RendererScene& scene = GetRendererScene();
    scene.SetCullingInProgress(true);
    for (BaseRenderer* renderer : results.willRenderObject)
        SendToGameObject(OwnerOf(*renderer), kWillRenderObject);
    scene.SetCullingInProgress(false);
    scene.ApplyPendingChanges();
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        if (!results.byRendererType[type].empty())
            callbacks.rendererTypeCallbacks[type].Invoke(results.byRendererType[type].data(),
                                                         results.byRendererType[type].size(), camera,
                                                         camera.GetWorldToCameraMatrix());
}

// The camera's lights: the directional ones now, the local ones in jobs the results' fence carries.
void CullCameraLights(const Camera& camera, CullResults& results) noexcept
{
    SyncFence(results.lightCullingFence);
    results.activeLights.Clear();
    if ((results.cullFlags & Camera::kCullFlagNeedsLighting) == 0)
        return;
    CullingParameters parameters;
    SetupCullingParameters(camera.GetGameObject().QueryTransform()->GetLocalToWorldMatrixNoScale(),
                           camera.GetWorldToClipMatrix(), camera.GetNear(), camera.GetFar(),
                           results.cullingParameters.cullingMask, parameters);
    CullLights(parameters, results.activeLights, results.lightCullingFence);
}

void CullWithDefaults(Camera& camera, CullResults& results) noexcept
{
    camera.Cull(results);
}

void ClearIntermediateRenderers(Camera& camera, size_t fromIndex) noexcept
{
    camera.GetIntermediateRenderers().Clear(fromIndex);
}
} // namespace

CullResults::CullResults() noexcept
    : visible{dynamic_array<int32_t>(kMemTempJobAlloc), dynamic_array<int32_t>(kMemTempJobAlloc),
              dynamic_array<int32_t>(kMemTempJobAlloc), dynamic_array<int32_t>(kMemTempJobAlloc),
              dynamic_array<int32_t>(kMemTempJobAlloc)},
      lodData(kMemTempJobAlloc), willRenderObject(kMemTempJobAlloc)
{
}

CullResults::~CullResults() noexcept
{
    // The light jobs write into these results.
    SyncFence(lightCullingFence);
    if (sharedScene != nullptr)
        sharedScene->Release();
    sharedScene = nullptr;
}

void InstallCameraCulling() noexcept
{
    CameraRenderOperations operations = GetCameraRenderOperations();
    if (operations.cull == nullptr)
        operations.cull = &CullWithDefaults;
    if (operations.clearIntermediateRenderers == nullptr)
        operations.clearIntermediateRenderers = &ClearIntermediateRenderers;
    SetCameraRenderOperations(operations);
}

void Camera::Cull(CullResults& results, uint32_t extraFlags) noexcept
{
    uint32_t flags = extraFlags | kCullFlagNeedsLighting;
    if (GetOcclusionCulling())
        flags |= kCullFlagOcclusionCull;
    CullWithParameters(flags, results);
}

void Camera::CullWithParameters(uint32_t flags, CullResults& results) noexcept
{
    if (m_IsCulling)
    {
        LogMessage("Recursive culling with the same camera is not possible.", 0, "", __LINE__, kError,
                   GetInstanceID(), 0, nullptr);
        return;
    }
    if (!IsValidToRender())
        return;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* previousCamera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    CameraStackRenderingState* previousStack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;

    GameObject* owner = GetGameObjectPtr();
    SendToGameObject(owner, kPreCull);
    const bool active = owner != nullptr && owner->IsActive() && GetEnabled();
    if (!active && (flags & kCullFlagForceEvenIfCameraIsNotActive) == 0)
        return;
    if (manager != nullptr && manager->GetCurrentCamera() != previousCamera)
        manager->SetCurrentCamera(previousCamera, previousStack);

    m_IsCulling = true;
    CalculateCullingParameters(results.cullingParameters);
    results.cullFlags = flags & (kCullFlagNeedsLighting | kCullFlagStereo);
    results.renderingPath = GetRenderingPath();
    // The render loops set their view from these; left unset they would draw through a zero view.
    results.cameraParameters.worldToCamera = GetWorldToCameraMatrix();
    results.cameraParameters.projection = GetProjectionMatrix();
    results.cameraParameters.worldToClip = GetWorldToClipMatrix();
    // No occlusion data, culling groups or terrain exist yet.
    GetRendererScene().ApplyPendingChanges();
    PrepareSceneLists(*this, results);
    CalculateLODs(*this, results);
    // The light jobs run while the scene is culled and scripts hear "OnWillRenderObject"; lights
    // edited meanwhile copy their data, so the records keep what was culled.
    CullCameraLights(*this, results);
    CullAndNotify(*this, results);
    results.isCulled = true;
    m_IsCulling = false;
}

void Camera::CalculateCullingParameters(CameraCullingParameters& parameters) const noexcept
{
    CameraCullingParameters& p = parameters;
    p.cullingMatrix = GetCullingMatrix();
    p.position = GetPosition();
    ExtractProjectionPlanes(p.cullingMatrix, p.cullingPlanes);

    float farBase;
    if (!m_State.implicitWorldToCamera)
        farBase = p.cullingPlanes[5].distance - m_State.farClip;
    else
    {
        Vector3f forward = GetCameraForward();
        const float length = Magnitude(forward);
        forward = length < 1e-05f ? Vector3f(0.f, 0.f, 0.f) : forward / length;
        const float along = Dot(forward, p.position);
        p.cullingPlanes[4] = Plane(forward, -along - m_State.nearClip);
        p.cullingPlanes[5] = Plane(-forward, along + m_State.farClip);
        farBase = along;
    }

    p.lodOrthographic = m_State.orthographic;
    p.lodPosition = p.position;
    p.lodFieldOfView = GetFov();
    p.lodOrthoSize = m_State.orthographicSize;
    p.lodCameraPixelHeight = GetScreenViewportRectInt().height;
    p.cullingMask = GetCullingMask();
    p.cullingPlaneCount = 6;

    if (m_State.layerCullSpherical)
    {
        p.layerCullMode = kLayerCullSpherical;
        for (int i = 0; i < 32; ++i)
            p.layerFarCullDistances[i] = m_State.layerCullDistances[i];
    }
    else
    {
        p.layerCullMode = kLayerCullPlanar;
        for (int i = 0; i < 32; ++i)
        {
            const float d = m_State.layerCullDistances[i];
            p.layerFarCullDistances[i] = farBase + (d == 0.f ? m_State.farClip : d);
        }
    }
}
