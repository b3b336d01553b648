#pragma once
// High-quality resampling of float images by the resizing rules of the stb resize library (pixel
// centres at +0.5, the filter stretched over the source when shrinking, weights normalised per
// output pixel, clamped edges, alpha taken as premultiplied). It exists for the filter the stock
// library lacks: the Mitchell-Netravali kernel raised by 2/27 and rescaled, which the engine uses
// to shrink high-dynamic-range images. Pure: any thread.
#include <cstdint>

enum ImageResampleFilter
{
    kResampleCubicBSpline = 3,
    kResampleMitchell = 5,
    kResampleRaisedMitchell = 6,
};

float EvaluateResampleFilter(int filter, float x) noexcept;

// Resamples packed float pixels of `channels` components; channels other than alphaChannel are
// filtered in linear light when sRGB is set. False, writing nothing, for a channel count outside
// 1..4, an alpha index outside -1..channels-1 or an unknown filter.
bool ResampleFloatImage(const float* input, int32_t inputWidth, int32_t inputHeight, float* output,
                        int32_t outputWidth, int32_t outputHeight, int channels, int alphaChannel,
                        int filterX, int filterY, bool sRGB) noexcept;
