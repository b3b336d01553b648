// Building the shared renderer scene of a set of culling results: one render node per visible
// renderer, prepared with the camera's LOD selection. The scene and the renderer scene's lists
// share one node array (static nodes first), so both are prepared in one go; the intermediate
// renderers' lists have node arrays of their own and are appended after them on the main thread.
// The scene keeps its own copy of the cull's lights, so that the jobs reading them may outlive the
// culling results, and the per-node light lists made from them in jobs.
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/LODGroupManager.h"

namespace
{
void AppendListNodes(RenderNodeQueue& queue, const CullNodeList& list,
                     const dynamic_array<int32_t>& visible) noexcept
{
    for (int32_t index : visible)
    {
        BaseRenderer* renderer = list.nodes[index].renderer;
        if (renderer == nullptr)
            continue;
        const uint32_t slot = queue.AddEmpty(1);
        RenderNodeBuildContext build;
        build.renderer = renderer;
        build.index = slot;
        build.scratch = &queue.GetScratch();
        if (renderer->AddAsRenderNode(queue, build) == -1)
            queue.Resize(slot);
    }
    queue.SetRendererNodeCount(queue.GetCount());
}
} // namespace

SharedRendererScene::~SharedRendererScene() noexcept
{
    SyncFence(objectLightsFence);
}

void SharedRendererScene::CopyActiveLights(const ActiveLights& source) noexcept
{
    activeLights.Clear();
    activeLights.lights.reserve(source.lights.size());
    for (const ActiveLight& record : source.lights)
    {
        activeLights.lights.push_back(record);
        record.lightData->AddRef();
    }
    activeLights.hasMainLight = source.hasMainLight;
    activeLights.directionalCount = source.directionalCount;
    activeLights.visibleSpotCount = source.visibleSpotCount;
    activeLights.visiblePointCount = source.visiblePointCount;
    activeLights.fadingSpotCount = source.fadingSpotCount;
    activeLights.fadingPointCount = source.fadingPointCount;
    activeLights.directionalShadows = source.directionalShadows;
    activeLights.directionalShadowMask = source.directionalShadowMask;
    activeLights.localShadowMask = source.localShadowMask;
}

const ObjectLightLists& SharedRendererScene::GetObjectLights() noexcept
{
    SyncFence(objectLightsFence);
    return objectLights;
}

void SharedRendererScene::TakeLightsFromCull(CullResults& results) noexcept
{
    // The local lights are still being culled in jobs until this fence.
    SyncFence(results.lightCullingFence);
    SyncFence(objectLightsFence);
    CopyActiveLights(results.activeLights);
    if ((results.cullFlags & Camera::kCullFlagNeedsLighting) != 0)
        objectLightsFence =
            SchedulePerObjectLightCulling(results.renderingPath, queue.GetNodes(), int(queue.GetCount()),
                                          activeLights, objectLights, JobFence());
}

SharedRendererScene* CullResults::GetOrCreateSharedRendererScene() noexcept
{
    if (sharedScene != nullptr)
        return sharedScene;
    sharedScene = VEMRO_NEW(SharedRendererScene, kMemTempJobAlloc)(kMemTempJobAlloc);

    const CullNodeList& staticList = lists[kCullListStatic];
    const CullNodeList& dynamicList = lists[kCullListDynamic];
    RenderNodeVisibleList sceneLists[kVisibleListCount] = {};
    sceneLists[0] =
        RenderNodeVisibleList{visible[kCullListStatic].data(), uint32_t(visible[kCullListStatic].size()), 0};
    sceneLists[1] =
        RenderNodeVisibleList{visible[kCullListDynamic].data(), uint32_t(visible[kCullListDynamic].size()),
                              uint32_t(staticList.count)};
    const SceneNode* base = staticList.nodes != nullptr ? staticList.nodes : dynamicList.nodes;
    if (base != nullptr)
        FinishRenderNodeQueue(PrepareRenderNodeQueue(sharedScene->queue, base, sceneLists, 0, nullptr,
                                                     lodData.data(), uint32_t(lodData.size())));
    for (uint32_t list = kCullListGlobalIntermediate; list <= kCullListCameraIntermediate; ++list)
        if (lists[list].nodes != nullptr)
            AppendListNodes(sharedScene->queue, lists[list], visible[list]);

    sharedScene->TakeLightsFromCull(*this);
    return sharedScene;
}
