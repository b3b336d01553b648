#pragma once
// The forward render loop: draws one render-object list of a camera (the opaque or the
// transparent one) with the passes forward and vertex-lit rendering use. Preparation, on the
// thread that renders the camera, chooses each object's subshader and passes, packs its light list
// and appends one pass entry per pass to draw; one job sorts the entries (opaque: state first,
// transparent: back to front); the rendering cuts the sorted entries into ranges of at least 128
// that run as asynchronous render commands, each with its own pass-context copy and batch of
// consecutive draws that share their state, interleaving the queue's callback nodes by render
// queue.
//
// The loop's data is written before the sort job starts and only read while the ranges run; the
// loop and every range hold a reference to the camera's render-loop context.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/camera/LightProbeContext.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderTags.h"

class Pass;
struct SharedMaterialData;

// One pass to draw of one render object.
struct ForwardPassEntry
{
    Pass* pass;
    int32_t objectIndex; // into the loop's copy of the render objects
    uint32_t flags;      // ForwardPassEntryFlags
};

enum ForwardPassEntryFlags : uint32_t
{
    kForwardPassIndexMask = 0xFFu,
    kForwardPassTypeShift = 8,
    kForwardPassTypeMask = 0xFF00u,
    kForwardPassFirst = 1u << 24,
    kForwardPassMultiPass = 1u << 25,
    kForwardPassInstanced = 1u << 26,
    kForwardPassLightmappedOrProbeLit = 1u << 27,
};

enum ForwardLoopFlags : uint8_t
{
    kForwardLoopShadows = 1 << 0,
    kForwardLoopDynamicBatching = 1 << 1,
    kForwardLoopInstancing = 1 << 2,
    kForwardLoopSoftShadows = 1 << 3,
    kForwardLoopInstancedPass = 1 << 4, // forces a single range
};

enum : int32_t
{
    kRenderingPathVertexLit = 0,
    kRenderingPathForward = 1,
    kForwardLightListReserve = 168, // bytes per object
    kOpaqueCallEndQueue = 2501,
    kTransparentCallEndQueue = 5000,
};

// Camera events the forward loop fires.
enum ForwardCameraEvent : int32_t
{
    kCameraEventBeforeForwardOpaque = 10,
    kCameraEventAfterForwardOpaque = 11,
    kCameraEventBeforeForwardAlpha = 16,
    kCameraEventAfterForwardAlpha = 17,
};

class ForwardShaderRenderLoop : public AsyncCommandArg
{
public:
    // Takes a reference to the context.
    static ForwardShaderRenderLoop* Create(RenderLoopContext& context) noexcept;

    RenderLoopContext* context = nullptr;
    const ActiveLight* mainLight = nullptr;
    RenderObjectList objects;
    dynamic_array<uint32_t> lightOffsets;
    dynamic_array<uint8_t> lightBuffer;
    dynamic_array<ForwardPassEntry> passes;
    int32_t shadowProjection = 0;
    LightProbeContext lighting;
    uint8_t flags = 0;
    bool distanceSort = false;
    ActiveLights noLights; // what objects are lit by when the context carries no scene

    // Renders the sorted entries and releases the loop.
    static void PerformRendering(ForwardShaderRenderLoop* loop, const JobFence& sortFence, bool afterDeferred,
                                 bool clearCamera, bool opaque, uint8_t flagsByte) noexcept;
    // Splits the entries into ranges, runs them and waits for them.
    void ExecuteJobs(const JobFence& sortFence, bool opaque, ShaderPassContext& passContext) noexcept;

private:
    explicit ForwardShaderRenderLoop(MemLabelIdentifier label) noexcept;
    ~ForwardShaderRenderLoop() noexcept override;
};

// The draw of one command: a pass-entry range with its own pass context.
class ForwardShaderRenderLoopScratch : public AsyncCommandArg
{
public:
    static ForwardShaderRenderLoopScratch* Create(RenderLoopContext& context) noexcept;
    void ReleaseArg() noexcept override;

    ShaderPassContext passContext;
    RenderLoopContext* context = nullptr;
    int32_t first = 0;
    int32_t end = 0;
    int32_t lowestQueue = 0;
    int32_t endQueue = 0;
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    bool last = false;

private:
    explicit ForwardShaderRenderLoopScratch(MemLabelIdentifier label) noexcept;
    ~ForwardShaderRenderLoopScratch() noexcept override;
};

// The only entry: prepares, sorts and renders one list.
void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectList& objects, CullResults& results,
                               bool opaque, bool afterDeferred, bool clearCamera, uint8_t flagsByte) noexcept;

bool IsForwardPassApplicable(bool softVegetation, int32_t passFlags, ShaderPassType type, bool lightmapped,
                             bool rgbmLightmaps, bool vertexLit, bool hasAdditiveLights,
                             const SharedMaterialData* material) noexcept;

// "Less" draws first. Objects are the loop's copy, nodes the frame's render nodes.
bool CompareOpaqueForwardPasses(const ForwardPassEntry& a, const ForwardPassEntry& b,
                                const RenderObjectRecord* objects, const RenderNode* nodes,
                                bool distanceSort) noexcept;
bool CompareTransparentForwardPasses(const ForwardPassEntry& a, const ForwardPassEntry& b,
                                     const RenderObjectRecord* objects, const RenderNode* nodes) noexcept;

// One job sorting all entries after dependsOn; the returned fence completes with it.
JobFence ScheduleOpaquePassSort(ForwardShaderRenderLoop& loop, const JobFence& dependsOn,
                                bool distanceSort) noexcept;
JobFence ScheduleTransparentPassSort(ForwardShaderRenderLoop& loop, const JobFence& dependsOn) noexcept;

// Fires a camera event of a render loop: the camera's callbacks registered for it (events 10, 16
// and 17), then its command buffers of the event, which have no native form yet.
void FireCameraRenderEvent(Camera& camera, int32_t event) noexcept;

// Makes the forward loop the cameras' forward and vertex-lit path loop.
void InstallForwardRenderLoop() noexcept;
