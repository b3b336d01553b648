#include "Runtime/camera/LightProbeContext.h"

SphericalHarmonicsL2 GetProbeSH(const LightProbeContext&, int32_t) noexcept
{
    SphericalHarmonicsL2 sh;
    sh.Clear();
    return sh;
}

SphericalHarmonicsL2 InterpolateLightProbeSH(const LightProbeContext&,
                                             const LightProbeInterpolation&) noexcept
{
    SphericalHarmonicsL2 sh;
    sh.Clear();
    return sh;
}

float GetLightOcclusionAtWeights(const LightProbeContext&, const LightProbeInterpolation&, int32_t) noexcept
{
    return 1.f;
}

float GetLightOcclusionAtProbe(const LightProbeContext&, int32_t, int32_t) noexcept
{
    return 1.f;
}
