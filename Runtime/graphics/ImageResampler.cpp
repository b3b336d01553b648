#include "Runtime/graphics/ImageResampler.h"

#include <cmath>
#include <vector>

#include "Runtime/core/containers/dynamic_array.h"

namespace
{
struct ResampleTap
{
    int32_t source; // already clamped to the image
    float weight;
};

float ResampleMitchell(float x) noexcept
{
    x = std::fabs(x);
    if (x < 1.0f)
        return (16 + x * x * (21 * x - 36)) / 18;
    if (x < 2.0f)
        return (32 + x * (-60 + x * (36 - 7 * x))) / 18;
    return 0.0f;
}

// The taps of every output pixel along one axis, `first[o]` indexing into `taps`.
void BuildResampleTaps(int filter, int32_t inputSize, int32_t outputSize, dynamic_array<ResampleTap>& taps,
                       dynamic_array<uint32_t>& first) noexcept
{
    const float scale = float(outputSize) / float(inputSize);
    const float support = 2.0f; // every filter here reaches two units from its centre
    first.resize_initialized(size_t(outputSize) + 1);
    taps.clear_dealloc();
    auto clampIndex = [inputSize](int32_t n) { return n < 0 ? 0 : (n >= inputSize ? inputSize - 1 : n); };
    for (int32_t o = 0; o < outputSize; ++o)
    {
        first[size_t(o)] = uint32_t(taps.size());
        const size_t start = taps.size();
        float total = 0.0f;
        if (scale > 1.0f)
        {
            // Enlarging: the filter in source pixels around the output pixel's centre.
            const float centre = (float(o) + 0.5f) / scale;
            const int32_t lo = int32_t(std::floor(centre - support + 0.5f));
            const int32_t hi = int32_t(std::floor(centre + support - 0.5f));
            for (int32_t n = lo; n <= hi; ++n)
            {
                const float w = EvaluateResampleFilter(filter, centre - (float(n) + 0.5f));
                if (w != 0.0f)
                {
                    taps.push_back(ResampleTap{clampIndex(n), w});
                    total += w;
                }
            }
        }
        else
        {
            // Shrinking: every source pixel spreads over output pixels by the filter in output units.
            const float radius = support / scale;
            const float centreIn = (float(o) + 0.5f) / scale;
            const int32_t lo = int32_t(std::floor(centreIn - radius)) - 1;
            const int32_t hi = int32_t(std::ceil(centreIn + radius)) + 1;
            for (int32_t n = lo; n <= hi; ++n)
            {
                const float x = (float(o) + 0.5f) - (float(n) + 0.5f) * scale;
                const float w = EvaluateResampleFilter(filter, x) * scale;
                if (w != 0.0f)
                {
                    taps.push_back(ResampleTap{clampIndex(n), w});
                    total += w;
                }
            }
        }
        if (total != 0.0f)
            for (size_t t = start; t < taps.size(); ++t)
                taps[t].weight /= total;
    }
    first[size_t(outputSize)] = uint32_t(taps.size());
}

float ResampleToLinear(float f) noexcept
{
    return f <= 0.04045f ? f / 12.92f : float(std::pow((f + 0.055f) / 1.055f, 2.4f));
}
float ResampleToSRGB(float f) noexcept
{
    return f <= 0.0031308f ? f * 12.92f : 1.055f * float(std::pow(f, 1 / 2.4f)) - 0.055f;
}
} // namespace

float EvaluateResampleFilter(int filter, float x) noexcept
{
    x = std::fabs(x);
    switch (filter)
    {
    case kResampleCubicBSpline:
        if (x < 1.0f)
            return (4 + x * x * (3 * x - 6)) / 6;
        if (x < 2.0f)
            return (8 + x * (-12 + x * (6 - x))) / 6;
        return 0.0f;
    case kResampleMitchell:
        return ResampleMitchell(x);
    case kResampleRaisedMitchell:
        return x < 2.0f ? (ResampleMitchell(x) + 2.0f / 27.0f) * (27.0f / 35.0f) : 0.0f;
    default:
        return 0.0f;
    }
}

bool ResampleFloatImage(const float* input, int32_t inputWidth, int32_t inputHeight, float* output,
                        int32_t outputWidth, int32_t outputHeight, int channels, int alphaChannel,
                        int filterX, int filterY, bool sRGB) noexcept
{
    auto known = [](int f)
    { return f == kResampleCubicBSpline || f == kResampleMitchell || f == kResampleRaisedMitchell; };
    if (input == nullptr || output == nullptr || channels < 1 || channels > 4 || alphaChannel < -1 ||
        alphaChannel >= channels || !known(filterX) || !known(filterY) || inputWidth < 1 || inputHeight < 1 ||
        outputWidth < 1 || outputHeight < 1)
        return false;
    const size_t c = size_t(channels);
    // Source in linear light, then horizontal, then vertical, then back.
    dynamic_array<float> source(kMemTempAlloc);
    source.assign(input, input + size_t(inputWidth) * size_t(inputHeight) * c);
    if (sRGB)
        for (size_t i = 0; i < source.size(); ++i)
            if (int(i % c) != alphaChannel)
                source[i] = ResampleToLinear(source[i]);

    dynamic_array<ResampleTap> taps(kMemTempAlloc);
    dynamic_array<uint32_t> first(kMemTempAlloc);
    BuildResampleTaps(filterX, inputWidth, outputWidth, taps, first);
    dynamic_array<float> rows(size_t(outputWidth) * size_t(inputHeight) * c, kMemTempAlloc);
    for (int32_t y = 0; y < inputHeight; ++y)
        for (int32_t x = 0; x < outputWidth; ++x)
        {
            float* out = &rows[(size_t(y) * size_t(outputWidth) + size_t(x)) * c];
            for (size_t k = 0; k < c; ++k)
                out[k] = 0.0f;
            for (uint32_t t = first[size_t(x)]; t < first[size_t(x) + 1]; ++t)
            {
                const float* in = &source[(size_t(y) * size_t(inputWidth) + size_t(taps[t].source)) * c];
                for (size_t k = 0; k < c; ++k)
                    out[k] += in[k] * taps[t].weight;
            }
        }
    BuildResampleTaps(filterY, inputHeight, outputHeight, taps, first);
    for (int32_t y = 0; y < outputHeight; ++y)
        for (int32_t x = 0; x < outputWidth; ++x)
        {
            float* out = &output[(size_t(y) * size_t(outputWidth) + size_t(x)) * c];
            float sum[4] = {0, 0, 0, 0};
            for (uint32_t t = first[size_t(y)]; t < first[size_t(y) + 1]; ++t)
            {
                const float* in = &rows[(size_t(taps[t].source) * size_t(outputWidth) + size_t(x)) * c];
                for (size_t k = 0; k < c; ++k)
                    sum[k] += in[k] * taps[t].weight;
            }
            for (size_t k = 0; k < c; ++k)
                out[k] = sRGB && int(k) != alphaChannel ? ResampleToSRGB(sum[k]) : sum[k];
        }
    return true;
}
