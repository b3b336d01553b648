#include "Runtime/lighting/SceneCulling.h"

#include <cmath>

#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/graphics/LODGroupManager.h"
#include "Runtime/lighting/RendererScene.h"

bool IsNodeVisible(const SceneNode& node, uint32_t layerMask, const LODDataArray* lodData,
                   uint32_t lodDataCount) noexcept
{
    if (node.layer > 31 || (layerMask & (1u << node.layer)) == 0)
        return false;
    if (node.renderer == nullptr || (node.flags & kSceneNodeRemovalPending) != 0)
        return false;
    const uint32_t group = node.flags & kSceneNodeLODGroupMask;
    // Group 0 is no record: the renderers of a disabled group draw as if they had no group.
    if (group == 0)
        return true;
    const uint32_t provider = node.lodIndexAndMask & 0xffffu;
    if (lodData == nullptr || provider >= lodDataCount || group >= lodData[provider].count ||
        lodData[provider].masks == nullptr)
        return false;
    return (lodData[provider].masks[group] & (node.lodIndexAndMask >> 16)) != 0;
}

bool PassesLayerCullDistance(const AABB& bounds, uint32_t layer, const Vector3f& cameraForward,
                             const CameraCullingParameters& parameters) noexcept
{
    const float d = parameters.layerFarCullDistances[layer & 31u];
    if (parameters.layerCullMode == kLayerCullSpherical)
        return d == 0.f || SqrMagnitude(bounds.m_Center - parameters.position) <= d * d;
    if (parameters.layerCullMode == kLayerCullPlanar)
    {
        // The far plane of the layer: normal against the forward axis, offset d.
        const Plane plane(-cameraForward, d);
        return IntersectAABBPlanes(bounds, &plane, 1);
    }
    return true;
}

int CullSceneNodes(const CameraCullingParameters& parameters, const LODDataArray* lodData,
                   uint32_t lodDataCount, const SceneNode* nodes, const AABB* bounds, int count,
                   int32_t* visible) noexcept
{
    // The far plane's normal is the negated forward axis whichever way the planes were made.
    const Vector3f forward = -parameters.cullingPlanes[5].normal;
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const SceneNode& node = nodes[i];
        if (!IsNodeVisible(node, parameters.cullingMask, lodData, lodDataCount))
            continue;
        if (!IntersectAABBPlanes(bounds[i], parameters.cullingPlanes, parameters.cullingPlaneCount))
            continue;
        if (!PassesLayerCullDistance(bounds[i], node.layer, forward, parameters))
            continue;
        visible[kept++] = i;
    }
    return kept;
}
