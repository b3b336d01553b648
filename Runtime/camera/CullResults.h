#pragma once
// What a camera's culling hands to its rendering: the camera parameters it culled with, the
// shared renderer scene of the visible render nodes, and the replacement request of a camera that
// renders with a replacement shader. The culling code fills it; the render loop reads it.
#include <cstdint>

#include "Runtime/camera/CullingParameters.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/PerObjectLightCulling.h"
#include "Runtime/lighting/RenderNodeQueue.h"

class Shader;

// The matrices the render loop copies at its start.
struct CameraRenderParameters
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Matrix4x4f worldToClip;
};

// A sorting group's entry: where its members sort from and their shared sorting key.
struct SortingGroupEntry
{
    Vector3f sortPosition;
    uint32_t sortingKey = 0;
};

struct CullResults;

// The visible render nodes of one cull, shared by reference with the jobs that draw them.
class SharedRendererScene : public ThreadSharedObject
{
public:
    explicit SharedRendererScene(MemLabelIdentifier label) noexcept
        : ThreadSharedObject(label), sortingGroups(label)
    {
    }
    // The per-object light jobs write into this scene: it cannot go before they end.
    ~SharedRendererScene() noexcept override;

    // Fills `activeLights` with the records of `source`, each holding a reference of its own.
    void CopyActiveLights(const ActiveLights& source) noexcept;
    // Copies the cull's lights once its light jobs have ended and, when the cull asked for
    // lighting, schedules the per-node light lists of this scene's nodes.
    void TakeLightsFromCull(CullResults& results) noexcept;
    // The per-node light index table, once the jobs that make it have ended; waits for them.
    const ObjectLightLists& GetObjectLights() noexcept;

    RenderNodeQueue queue;
    RenderNodeQueue secondQueue; // made empty; nothing fills it yet
    ActiveLights activeLights;
    // Node i of `queue` is lit by the lights of entry i (see ObjectLightLists); empty until the
    // fence below is synced, and empty for good when nothing needed lights.
    ObjectLightLists objectLights;
    JobFence objectLightsFence;
    dynamic_array<SortingGroupEntry> sortingGroups;
};

struct ReplacementShaderRequest
{
    Shader* shader = nullptr;
    int32_t tag = 0;
};

struct LODDataArray;
class BaseRenderer;

// The renderer lists a cull walks, in this order.
enum CullListIndex : uint32_t
{
    kCullListStatic = 0,
    kCullListDynamic = 1,
    kCullListGlobalIntermediate = 2,
    kCullListCameraIntermediate = 3,
    kCullListTerrain = 4,
    kCullListCount = 5,
};

// One list: scene nodes and their world bounds.
struct CullNodeList
{
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    int count = 0;
};

struct CullResults
{
    CullResults() noexcept;
    ~CullResults() noexcept;
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    CameraRenderParameters cameraParameters;
    SharedRendererScene* sharedScene = nullptr; // one reference held while set
    ReplacementShaderRequest replacement;

    // The cull's input and output: the lists walked and, per list, the indices of visible nodes.
    CameraCullingParameters cullingParameters;
    uint32_t cullFlags = 0;
    int32_t renderingPath = 0;
    CullNodeList lists[kCullListCount];
    dynamic_array<int32_t> visible[kCullListCount];
    // The camera's LOD selection per LOD provider (an empty entry for a missing provider).
    dynamic_array<LODDataArray> lodData;
    // Visible renderers whose game objects want "OnWillRenderObject".
    dynamic_array<BaseRenderer*> willRenderObject;
    // Visible renderers of each renderer type 0-9 that has renderer-type callbacks registered.
    dynamic_array<BaseRenderer*> byRendererType[10];
    bool isCulled = false;
    // The lights the cull found: the local ones are complete once `lightCullingFence` is synced.
    ActiveLights activeLights;
    JobFence lightCullingFence;

    // The snapshot the camera's render jobs read: made from the visible renderers on first use,
    // the same one afterwards. The results hold one reference, released when they go.
    SharedRendererScene* GetOrCreateSharedRendererScene() noexcept;
};
