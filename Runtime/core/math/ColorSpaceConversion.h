#pragma once
// sRGB transfer functions. Renderers, material setters and texture code apply them to colour values
// when the project renders in linear space.
#include <cmath>

// sRGB-encoded channel to linear. Values above 1 (HDR colours) follow a plain 2.2 power.
inline float GammaToLinearSpace(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}

// Linear channel to sRGB-encoded; negative values give 0.
inline float LinearToGammaSpace(float v)
{
    if (v <= 0.0f)
        return 0.0f;
    if (v <= 0.0031308f)
        return 12.92f * v;
    if (v < 1.0f)
        return 1.055f * std::pow(v, 0.4166667f) - 0.055f;
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 0.45454547f);
}
