#pragma once
// Per-object light lists: after a camera has culled its renderers and lights, every visible node
// that forward lighting reaches gets the lights that touch it, most important first, so that the
// render loop can give the brightest ones pixel passes and the rest vertex or SH lighting.
//
// The main thread schedules; block jobs each write only their own entries and their slice of the
// offsets; the combine step runs alone after them and writes the output, which the caller reads
// once the returned fence is synced.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/jobs/BlockRange.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"

struct ActiveLight;
struct ActiveLights;
struct RenderNode;

// One light of an object's list: which ActiveLights record, and how much it matters.
struct ObjectLightEntry
{
    uint32_t lightIndex; // 4 bytes
    float score;         // 4 bytes
};
static_assert(sizeof(ObjectLightEntry) == 8, "index and score");

// Set in a node's offset when its list holds lights that fade out at the camera's edge.
constexpr uint32_t kObjectLightsFadingBit = 0x80000000u;

// Node i's lights are lights[offsets[i] & ~kObjectLightsFadingBit, offsets[i + 1] & ~bit); the
// last offset is the total. Belongs to the camera's cull results for its frame.
struct ObjectLightLists
{
    ObjectLightLists() noexcept : lights(kMemTempJobAlloc), offsets(kMemTempJobAlloc) {}
    dynamic_array<ObjectLightEntry> lights;
    dynamic_array<uint32_t> offsets;
};

// Rendering paths: 0 vertex lit, 1 forward, 2 legacy deferred lighting, 3 deferred shading.
// Nothing is scheduled (and the fence comes back empty) without nodes or without lights.
JobFence SchedulePerObjectLightCulling(int32_t renderingPath, const RenderNode* nodes, int nodeCount,
                                       const ActiveLights& lights, ObjectLightLists& output,
                                       const JobFence& dependsOn) noexcept;

// The block ranges the nodes are split into (room for 16); returns how many.
int SplitPerObjectLightCulling(int nodeCount, int lightCount, BlockRange* blocks) noexcept;

// Scores one light for a node centred at `center` and appends it.
void AddObjectLight(const ActiveLights& lights, const Vector3f& center, uint32_t lightIndex,
                    dynamic_array<ObjectLightEntry>& entries) noexcept;
bool IsOutsideSpotLight(const ActiveLight& light, uint32_t layerBit, bool lightmapped, const Vector3f& center,
                        const AABB& localBounds, const RenderNode& node) noexcept;
// Highest score first.
void SortObjectLights(ObjectLightEntry* first, ObjectLightEntry* last) noexcept;
