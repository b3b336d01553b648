#pragma once
// What a camera's cull needs to know of the camera, gathered once per cull on the main thread and
// read by the culling jobs. Only the parts the light culling reads exist so far.
#include <cstdint>

#include "Runtime/core/geometry/Plane.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"

struct CullingParameters
{
    enum
    {
        kMaxCullingPlanes = 10,
    };

    Vector3f position;
    Vector3f forward; // unit length
    float nearDistance;
    float farDistance;
    float shadowDistance;
    Vector3f shadowCullCenter;
    float shadowCullRadius;
    bool hasShadowCullSphere;
    uint32_t cullingMask;
    bool stereo;
    Matrix4x4f worldToClip;          // without stereo
    Matrix4x4f stereoWorldToClip[2]; // with stereo: left and right eye
    Plane cullingPlanes[kMaxCullingPlanes];
    int32_t cullingPlaneCount;
};

// Position, forward axis, near and far, the view-projection matrix and its six planes from the
// matrices given; no stereo, no shadow-culling sphere, shadow distance 0.
void SetupCullingParameters(const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                            float nearDistance, float farDistance, uint32_t cullingMask,
                            CullingParameters& parameters) noexcept;

// Per-layer far culling of a camera's scene cull.
enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,    // per layer the far plane's offset
    kLayerCullSpherical = 2, // per layer a distance around the camera
};

// What a camera's scene cull tests nodes against, filled from the camera once per cull.
struct CameraCullingParameters
{
    Matrix4x4f cullingMatrix;
    Vector3f position;
    Plane cullingPlanes[6]; // left, right, bottom, top, near, far; normals inward
    int32_t cullingPlaneCount = 6;
    // Level-of-detail selection.
    bool lodOrthographic = false;
    Vector3f lodPosition;
    float lodFieldOfView = 60.f;
    float lodOrthoSize = 5.f;
    int32_t lodCameraPixelHeight = 0;
    uint32_t cullingMask = ~0u;
    float layerFarCullDistances[32] = {};
    int32_t layerCullMode = kLayerCullPlanar;
};
