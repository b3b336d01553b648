#pragma once
// The node filters of a camera's scene cull: a node is kept when its layer is in the camera's
// mask, it has a renderer whose removal is not pending, its LOD group (if any) shows one of its
// levels, its box lies inside or touches every culling plane, and it lies within its layer's far
// cull distance. CullSceneNodes writes the kept node indices in order. Any thread; it only reads.
#include <cstdint>

#include "Runtime/camera/CullingParameters.h"
#include "Runtime/core/geometry/AABB.h"

struct SceneNode;
struct LODDataArray;

// Layer, renderer, pending removal and LOD selection; lodData holds one entry per LOD provider.
bool IsNodeVisible(const SceneNode& node, uint32_t layerMask, const LODDataArray* lodData,
                   uint32_t lodDataCount) noexcept;
// The node's layer's far cull value: a plane along the camera's forward axis (planar) or a
// distance around the camera, where 0 never culls (spherical).
bool PassesLayerCullDistance(const AABB& bounds, uint32_t layer, const Vector3f& cameraForward,
                             const CameraCullingParameters& parameters) noexcept;

// Writes the indices of the kept nodes of [0, count) into visible and returns their number.
int CullSceneNodes(const CameraCullingParameters& parameters, const LODDataArray* lodData,
                   uint32_t lodDataCount, const SceneNode* nodes, const AABB* bounds, int count,
                   int32_t* visible) noexcept;
