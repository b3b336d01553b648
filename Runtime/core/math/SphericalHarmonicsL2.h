#pragma once
// Incoming light around a point as second-order spherical harmonics: nine coefficients per colour
// channel. A probe is a plain value; any thread may work on its own probes.
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"

class SphericalHarmonicsL2
{
public:
    enum
    {
        kCoeffCount = 9,
        kColorChannelCount = 3,
        kFloatCount = kCoeffCount * kColorChannelCount,
        kShaderConstantCount = 7,
    };

    // Channel-major: coefficient k of channel c (0 red, 1 green, 2 blue) is sh[9c + k]. Within a
    // channel: constant; linear y, z, x; quadratic xy, yz, z^2 - 1/3, xz, x^2 - y^2.
    float sh[kFloatCount];

    float& GetCoefficient(int channel, int k) { return sh[channel * kCoeffCount + k]; }
    float GetCoefficient(int channel, int k) const { return sh[channel * kCoeffCount + k]; }

    void Clear() noexcept;
    void Add(const SphericalHarmonicsL2& other) noexcept;
    void AddWeighted(const SphericalHarmonicsL2& other, float weight) noexcept;
    void AddAmbientLight(const ColorRGBAf& color) noexcept;
    // direction is used as given: the caller passes a unit vector.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color) noexcept;
    // The seven shader vectors "vemro_SHAr", "vemro_SHAg", "vemro_SHAb", "vemro_SHBr", "vemro_SHBg",
    // "vemro_SHBb" and "vemro_SHC", in this order.
    void GetShaderConstants(Vector4f out[kShaderConstantCount]) const noexcept;

    bool operator==(const SphericalHarmonicsL2& other) const noexcept;
    bool operator!=(const SphericalHarmonicsL2& other) const noexcept { return !(*this == other); }
};
static_assert(sizeof(SphericalHarmonicsL2) == 27 * sizeof(float), "three channels of nine coefficients");
