#include "Runtime/core/math/SphericalHarmonicsL2.h"

void SphericalHarmonicsL2::Clear() noexcept
{
    for (float& v : sh)
        v = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other) noexcept
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight) noexcept
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbientLight(const ColorRGBAf& color) noexcept
{
    sh[0] += color.r;
    sh[kCoeffCount] += color.g;
    sh[2 * kCoeffCount] += color.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color) noexcept
{
    const float x = direction.x, y = direction.y, z = direction.z;
    // Term k is basis function k at the direction times its normalisation; 2.956793 is 16 pi / 17.
    const float basis[kCoeffCount] = {
        0.2820948f,
        0.48860252f * -y,
        0.48860252f * z,
        0.48860252f * -x,
        1.0925485f * (x * y),
        1.0925485f * -(y * z),
        0.9461747f * (z * z - 0.33333334f),
        1.0925485f * -(x * z),
        0.54627424f * (x * x - y * y),
    };
    const float normalization[kCoeffCount] = {0.28209478f,  -0.32573497f, 0.32573497f,
                                              -0.32573497f, 0.2731371f,   -0.2731371f,
                                              0.07884789f,  -0.2731371f,  0.13656855f};
    const float scale[kColorChannelCount] = {color.r * 2.956793f, color.g * 2.956793f, color.b * 2.956793f};
    for (int k = 0; k < kCoeffCount; ++k)
    {
        const float f = basis[k] * normalization[k];
        for (int c = 0; c < kColorChannelCount; ++c)
            sh[c * kCoeffCount + k] += f * scale[c];
    }
}

void SphericalHarmonicsL2::GetShaderConstants(Vector4f out[kShaderConstantCount]) const noexcept
{
    for (int c = 0; c < kColorChannelCount; ++c)
    {
        out[c] = Vector4f(GetCoefficient(c, 3), GetCoefficient(c, 1), GetCoefficient(c, 2),
                          GetCoefficient(c, 0) - GetCoefficient(c, 6));
        out[3 + c] = Vector4f(GetCoefficient(c, 4), GetCoefficient(c, 5), 3.0f * GetCoefficient(c, 6),
                              GetCoefficient(c, 7));
    }
    out[6] = Vector4f(GetCoefficient(0, 8), GetCoefficient(1, 8), GetCoefficient(2, 8), 1.0f);
}

bool SphericalHarmonicsL2::operator==(const SphericalHarmonicsL2& other) const noexcept
{
    for (int i = 0; i < kFloatCount; ++i)
    {
        if (sh[i] != other.sh[i])
            return false;
    }
    return true;
}
