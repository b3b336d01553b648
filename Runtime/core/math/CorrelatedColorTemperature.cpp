#include "Runtime/core/math/CorrelatedColorTemperature.h"

#include <algorithm>

namespace
{
float Clamp01(float x)
{
    return x < 0.0f ? 0.0f : std::min(x, 1.0f);
}
} // namespace

ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin) noexcept
{
    // Rational fits in kilokelvin over [1, 40].
    const float t = kelvin < 1000.0f ? 1.0f : std::min(kelvin, 40000.0f) / 1000.0f;
    const float t2 = t * t;

    float red;
    float green;
    if (t < 6.57f)
    {
        red = 1.0f;
        green =
            Clamp01((414.271f * t - 399.809f + 111.543f * t2) / (164.143f * t + 2779.24f + 84.7356f * t2));
    }
    else
    {
        red = Clamp01((0.216422f * t + 1.35651f + 0.000633715f * t2) / (0.918711f * t - 3.24223f));
        green = Clamp01((734.616f * t + 1370.38f + 0.689955f * t2) / (1699.87f * t - 4625.69f));
    }

    float blue;
    if (t > 6.57f)
        blue = 1.0f;
    else
        blue = Clamp01((348.963f - 523.53f * t + 183.62f * t2) / (2848.82f - 214.52f * t + 78.8614f * t2));

    return ColorRGBAf(red, green, blue, 1.0f);
}
