#include "Runtime/camera/CullingParameters.h"

#include "Runtime/core/geometry/Frustum.h"

void SetupCullingParameters(const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                            float nearDistance, float farDistance, uint32_t cullingMask,
                            CullingParameters& parameters) noexcept
{
    CullingParameters& p = parameters;
    p.position = cameraToWorld.GetPosition();
    p.forward = Normalize(cameraToWorld.GetAxisZ());
    p.nearDistance = nearDistance;
    p.farDistance = farDistance;
    p.shadowDistance = 0.0f;
    p.shadowCullCenter = Vector3f(0.0f, 0.0f, 0.0f);
    p.shadowCullRadius = 0.0f;
    p.hasShadowCullSphere = false;
    p.cullingMask = cullingMask;
    p.stereo = false;
    p.worldToClip = worldToClip;
    p.stereoWorldToClip[0] = worldToClip;
    p.stereoWorldToClip[1] = worldToClip;
    ExtractProjectionPlanes(worldToClip, p.cullingPlanes);
    p.cullingPlaneCount = 6;
}
