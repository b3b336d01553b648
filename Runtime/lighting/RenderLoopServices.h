#pragma once
// What the render loops share: the shader property names they set (registered once at start-up;
// the loops use only the identifiers), the sampling of the frame's light probes for probe-lit
// objects, and the per-job caches that keep unchanged probe values from reaching the device.
//
// The names are registered on the main thread at start-up and read from any thread afterwards.
// Probe sampling reads data that does not change while a frame renders; the caches belong to
// the render job that owns them.
#include <cstdint>

#include "Runtime/core/math/SphericalHarmonicsL2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/shaders/ShaderPropertyName.h"

struct BuiltinShaderParamValues;
class GfxDevice;

struct RenderLoopPropertyNames
{
    // Lights.
    ShaderPropertyName lightPos, lightDir, lightColor, lightTexture0, lightBuffer, lightAsQuad,
        stencilNonBackground, shadowMapTexture;
    // Depth and normals.
    ShaderPropertyName cameraDepthTexture, cameraNormalsTexture, lastCameraDepthTexture,
        lastCameraNormalsTexture;
    // Deferred shading.
    ShaderPropertyName cameraReflectionsTexture, cameraGBufferTexture[5], srcBlend, dstBlend;
    // Motion vectors.
    ShaderPropertyName hasLastPositionData, forceNoMotion, previousM, previousVP, nonJitteredVP,
        motionVectorDepthBias, cameraMotionVectorsTexture;
    // The light and shadow-map names as the forward and the legacy deferred loops hold them.
    ShaderPropertyName forwardLightTexture0, forwardShadowMapTexture;
    ShaderPropertyName legacyLightTexture0, legacyShadowMapTexture;
};

// Registers every name (again after a shader-module restart); the start-up step.
void RegisterRenderLoopPropertyNames() noexcept;
const RenderLoopPropertyNames& GetRenderLoopPropertyNames() noexcept;
// Registered on first use.
int32_t GetLightTextureB0PropertyID() noexcept;
int32_t GetCameraDepthNormalsTexturePropertyID() noexcept;
int32_t GetLastCameraDepthNormalsTexturePropertyID() noexcept;

// The frame's light probes as the loops sample them.
struct LightProbeOcclusion
{
    int8_t channel[4]; // shadow-mask channel 0-3 each slot names, -1 none
    float value[4];
};

struct LightProbeTetrahedron
{
    int32_t probes[4]; // the fourth negative: an outer cell of three probes
};

struct LightProbeSamplingData
{
    const SphericalHarmonicsL2* sh = nullptr; // one per probe
    const Vector3f* positions = nullptr;      // one per probe
    int32_t probeCount = 0;
    // A second coefficient set blended in by its global weight (null: none).
    const SphericalHarmonicsL2* secondSH = nullptr;
    int32_t secondCount = 0;
    float secondWeight = 0.f;
    const LightProbeOcclusion* occlusion = nullptr; // one per probe, or null
    const LightProbeTetrahedron* tetrahedra = nullptr;
    int32_t tetrahedronCount = 0;
};

struct ProbeWeights
{
    float weights[4] = {};
};

class LightProbeSampling
{
public:
    explicit LightProbeSampling(const LightProbeSamplingData& data) noexcept : m_Data(data) {}

    SphericalHarmonicsL2 GetProbeSH(int32_t probe) const noexcept;
    SphericalHarmonicsL2 InterpolateProbeSH(int32_t tetrahedron, const ProbeWeights& weights) const noexcept;
    Vector4f GetProbeOcclusion(int32_t probe) const noexcept;
    Vector4f InterpolateProbeOcclusion(int32_t tetrahedron, const ProbeWeights& weights) const noexcept;
    float GetProbeOcclusionForLight(int32_t probe, int32_t channel) const noexcept;
    float GetProbeOcclusionForLight(int32_t tetrahedron, const ProbeWeights& weights,
                                    int32_t channel) const noexcept;
    // The cell holding the position, tried from lastTetrahedron first; -1 without probes or when
    // no cell holds it.
    int32_t FindProbeTetrahedron(const Vector3f& position, int32_t lastTetrahedron,
                                 ProbeWeights& outWeights) const noexcept;

private:
    bool IsValidTetrahedron(int32_t tetrahedron) const noexcept;

    LightProbeSamplingData m_Data;
};

// Per-job probe state: values reach the device only when they change.
struct ProbeSHCache
{
    SphericalHarmonicsL2 last;
    bool valid = false;
    // True when the coefficients differed and were written.
    bool Apply(const SphericalHarmonicsL2& sh, BuiltinShaderParamValues& builtins) noexcept;
};

struct ProbeOcclusionCache
{
    Vector4f last;
    bool valid = false;
    bool Apply(const Vector4f& occlusion, BuiltinShaderParamValues& builtins) noexcept;
};
