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

namespace
{
// Inside or touching: the box's projected radius reaches the plane's front.
inline bool BoxReachesPlane(const AABB& box, const Plane& p) noexcept
{
    const float distance =
        p.normal.x * box.m_Center.x + p.normal.y * box.m_Center.y + p.normal.z * box.m_Center.z + p.distance;
    const float radius = std::fabs(p.normal.x) * box.m_Extent.x + std::fabs(p.normal.y) * box.m_Extent.y +
                         std::fabs(p.normal.z) * box.m_Extent.z;
    return distance + radius >= 0.f;
}
} // namespace

int CullSceneNodes(const CameraCullingParameters& parameters, const LODDataArray* lodData,
                   uint32_t lodDataCount, const SceneNode* nodes, const AABB* bounds, int count,
                   int32_t* visible) noexcept
{
    // Every cull tests thousands of boxes: the per-layer far planes are made once, and the plane
    // tests are inlined with an early out.
    const Vector3f farNormal = parameters.cullingPlanes[5].normal;
    Plane layerPlanes[32];
    const bool planar = parameters.layerCullMode == kLayerCullPlanar;
    const bool spherical = parameters.layerCullMode == kLayerCullSpherical;
    for (int layer = 0; layer < 32; ++layer)
        layerPlanes[layer] = Plane(farNormal, parameters.layerFarCullDistances[layer]);
    const Plane* planes = parameters.cullingPlanes;
    const int planeCount = parameters.cullingPlaneCount;
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const SceneNode& node = nodes[i];
        if (!IsNodeVisible(node, parameters.cullingMask, lodData, lodDataCount))
            continue;
        const AABB& box = bounds[i];
        bool inside = true;
        for (int p = 0; p < planeCount && inside; ++p)
            inside = BoxReachesPlane(box, planes[p]);
        if (!inside)
            continue;
        if (planar && !BoxReachesPlane(box, layerPlanes[node.layer]))
            continue;
        if (spherical)
        {
            const float d = parameters.layerFarCullDistances[node.layer];
            if (d != 0.f && SqrMagnitude(box.m_Center - parameters.position) > d * d)
                continue;
        }
        visible[kept++] = i;
    }
    return kept;
}
