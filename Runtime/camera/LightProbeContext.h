#pragma once
// The light-probe state a render pass lights its objects with: the ambient SH of the render
// settings and the scene's probes. Scenes carry no probe data yet, so the lookups give the answers
// of a scene without probes: zero SH and full (1) occlusion.
#include <cstdint>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/core/math/SphericalHarmonicsL2.h"

struct LightProbeContext
{
    SphericalHarmonicsL2 ambientProbe;
    float realtimeBlend = 0.f;
    bool hasLightProbes = false;
    bool lightmapCondition = false;
};

SphericalHarmonicsL2 GetProbeSH(const LightProbeContext& context, int32_t probeIndex) noexcept;
SphericalHarmonicsL2 InterpolateLightProbeSH(const LightProbeContext& context,
                                             const LightProbeInterpolation& weights) noexcept;
float GetLightOcclusionAtWeights(const LightProbeContext& context, const LightProbeInterpolation& weights,
                                 int32_t lightOcclusionIndex) noexcept;
float GetLightOcclusionAtProbe(const LightProbeContext& context, int32_t probeIndex,
                               int32_t lightOcclusionIndex) noexcept;
