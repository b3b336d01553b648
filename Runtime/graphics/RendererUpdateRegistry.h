#pragma once
// Renderers keep transform-derived data (world matrix, bounds) that must follow their transforms.
// Each renderer type registers an update job here; the type gets a change system of the transform
// change dispatch (types with the same functions share one), and culling asks the registry to run
// the jobs over every transform that changed since, before it reads bounds. A single renderer can
// be brought up to date on its own when someone reads its data in between.
//
// Main thread; the update jobs run on job workers over disjoint transforms while it waits.
#include <cstdint>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/objects/TransformChangeDispatch.h"

class Renderer;
struct SceneNode;

// What an update job works with: the renderer scene's nodes and bounds, and the frame it was made for (-1
// until stamped). Types that need more derive their own record from it.
struct RendererUpdateJobData
{
    SceneNode* nodes = nullptr;
    AABB* bounds = nullptr; // the scene's world bounds, indexed by scene handle
    int32_t frame = -1;
};

typedef void (*RendererUpdateJob)(RendererUpdateJobData* data, const TransformChangeRecord* records,
                                  unsigned count);
typedef RendererUpdateJobData* (*RendererCreateBatchJobData)();
typedef RendererUpdateJobData* (*RendererCreateSingleJobData)(Renderer& renderer);
typedef void (*RendererFinishUpdate)(RendererUpdateJobData* data);
typedef void (*RendererSceneCallback)();

namespace RendererUpdateRegistry
{
// Once per type, from its class set-up. Needs the transform change dispatch.
void RegisterType(RendererType type, RendererUpdateJob update, RendererCreateBatchJobData createBatch,
                  RendererCreateSingleJobData createSingle, RendererFinishUpdate finish) noexcept;
// Runs every owning entry's job over the transforms changed for its system, then the finish calls.
void UpdateAll() noexcept;
// Nothing when the renderer's transform is watched by its type's system and has no pending change
// for it, or when the type cannot update one renderer; else runs the job on that transform alone.
void UpdateOne(Renderer& renderer) noexcept;
void SetSceneCallback(RendererType type, RendererSceneCallback callback) noexcept;
void RunSceneCallbacks() noexcept;

// The type's change system, -1 when the type has none.
int32_t GetSystem(RendererType type) noexcept;
// The systems of every registered type.
uint32_t GetCombinedSystemMask() noexcept;
// The frame the job data is stamped with.
uint32_t GetCurrentFrame() noexcept;
// Forgets every entry (class tear-down); the dispatch keeps its systems.
void Clear() noexcept;

// The default job data: the scene's nodes, frame -1; stamped by the registry.
RendererUpdateJobData* CreateJobData() noexcept;
RendererUpdateJobData* CreateSingleJobData(Renderer& renderer) noexcept;
void InitJobData(RendererUpdateJobData& data) noexcept;
void DestroyJobData(RendererUpdateJobData* data) noexcept;
} // namespace RendererUpdateRegistry
