#include "Runtime/core/math/Gradient.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Clamps to [0, 1] and rounds to the 16-bit time line. A NaN time has no place on it and would make
// the conversion undefined; it goes to 0 like any time before the start.
uint16_t GradientTimeToFixed(float time)
{
    if (!(time > 0.0f))
        return 0;
    const float clamped = std::min(time, 1.0f);
    return static_cast<uint16_t>(clamped * 65535.0f + 0.5f);
}

// Sorts by stepping through adjacent pairs: a swapped pair steps back one place, so an element
// walks down to where it belongs. Equal times never swap, so their order is kept.
template <class Swap>
void GradientStepSort(uint16_t* times, int count, Swap swapPayload)
{
    int j = 0;
    while (j < count - 1)
    {
        if (times[j] > times[j + 1])
        {
            std::swap(times[j], times[j + 1]);
            swapPayload(j, j + 1);
            j = j > 0 ? j - 1 : 1;
        }
        else
            ++j;
    }
}

void GradientStepSortFloats(float* times, int count)
{
    int j = 0;
    while (j < count - 1)
    {
        if (times[j] > times[j + 1])
        {
            std::swap(times[j], times[j + 1]);
            j = j > 0 ? j - 1 : 1;
        }
        else
            ++j;
    }
}

// A stored count comes from data as well as from the setters; never index past the eight keys.
inline int GradientUsableCount(uint8_t count)
{
    return std::min<int>(count, Gradient::kMaxKeys);
}

// Blend: the key pair around `sample` interpolated; fixed: the first key at or after it. Works on
// one kind (colour or alpha) through `times` and writes `channels` values from `value(key)`.
template <bool kFixed, int kChannels, class Value>
void GradientEvaluateKind(const uint16_t* times, int count, const Vector4f& when, Value value,
                          Vector4f* const (&channels)[kChannels])
{
    if (count < 2)
    {
        for (int c = 0; c < kChannels; ++c)
            *channels[c] = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    const float firstTime = times[0];
    const float lastTime = times[count - 1];
    for (int lane = 0; lane < 4; ++lane)
    {
        float sample = when[lane] * 65535.0f;
        sample = std::min(std::max(sample, firstTime), lastTime);
        if (kFixed)
        {
            int j = 0;
            while (j < count - 1 && float(times[j]) < sample)
                ++j;
            for (int c = 0; c < kChannels; ++c)
                (*channels[c])[lane] = value(j, c);
        }
        else
        {
            // Segment (j - 1, j) with j the first key from 1 whose time is at or after the sample.
            int j = 1;
            while (j < count - 1 && float(times[j]) < sample)
                ++j;
            const float t0 = times[j - 1];
            const float t1 = times[j];
            const float f = std::min((sample - t0) / std::max(t1 - t0, 0.00001f), 1.0f);
            for (int c = 0; c < kChannels; ++c)
            {
                const float v0 = value(j - 1, c);
                const float v1 = value(j, c);
                (*channels[c])[lane] = v0 + (v1 - v0) * f;
            }
        }
    }
}
inline float GradientRGB(const ColorRGBAf& color, int channel)
{
    return channel == 0 ? color.r : channel == 1 ? color.g : color.b;
}
} // namespace

Gradient::Gradient() noexcept
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = i < 2 ? ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_ColorTimes[1] = kMaxTime;
    m_AlphaTimes[1] = kMaxTime;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
    m_Mode = kModeBlend;
}

void Gradient::SetColorKeys(const GradientColorKey* keys, int count) noexcept
{
    const int n = std::clamp(count, 0, int(kMaxKeys));
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = keys[i].color.r;
        m_Keys[i].g = keys[i].color.g;
        m_Keys[i].b = keys[i].color.b;
        m_ColorTimes[i] = GradientTimeToFixed(keys[i].time);
    }
    m_NumColorKeys = uint8_t(n);
    if (n >= 2)
    {
        GradientStepSort(m_ColorTimes, n,
                         [this](int a, int b)
                         {
                             std::swap(m_Keys[a].r, m_Keys[b].r);
                             std::swap(m_Keys[a].g, m_Keys[b].g);
                             std::swap(m_Keys[a].b, m_Keys[b].b);
                         });
    }
    ValidateColorKeys();
}

void Gradient::SetAlphaKeys(const GradientAlphaKey* keys, int count) noexcept
{
    const int n = std::clamp(count, 0, int(kMaxKeys));
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = keys[i].alpha;
        m_AlphaTimes[i] = GradientTimeToFixed(keys[i].time);
    }
    m_NumAlphaKeys = uint8_t(n);
    if (n >= 2)
        GradientStepSort(m_AlphaTimes, n, [this](int a, int b) { std::swap(m_Keys[a].a, m_Keys[b].a); });
    ValidateAlphaKeys();
}

void Gradient::ValidateColorKeys() noexcept
{
    if (m_NumColorKeys >= 2)
        return;
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = kMaxTime;
}

void Gradient::ValidateAlphaKeys() noexcept
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = kMaxTime;
}

GradientColors4 Gradient::Evaluate4(const Vector4f& times) const noexcept
{
    GradientColors4 out;
    Vector4f* const rgb[3] = {&out.r, &out.g, &out.b};
    Vector4f* const alpha[1] = {&out.a};
    GradientEvaluateKind<false, 3>(
        m_ColorTimes, GradientUsableCount(m_NumColorKeys), times,
        [this](int key, int channel) { return GradientRGB(m_Keys[key], channel); }, rgb);
    GradientEvaluateKind<false, 1>(
        m_AlphaTimes, GradientUsableCount(m_NumAlphaKeys), times,
        [this](int key, int) { return m_Keys[key].a; }, alpha);
    return out;
}

GradientColors4 Gradient::Evaluate4Fixed(const Vector4f& times) const noexcept
{
    GradientColors4 out;
    Vector4f* const rgb[3] = {&out.r, &out.g, &out.b};
    Vector4f* const alpha[1] = {&out.a};
    GradientEvaluateKind<true, 3>(
        m_ColorTimes, GradientUsableCount(m_NumColorKeys), times,
        [this](int key, int channel) { return GradientRGB(m_Keys[key], channel); }, rgb);
    GradientEvaluateKind<true, 1>(
        m_AlphaTimes, GradientUsableCount(m_NumAlphaKeys), times,
        [this](int key, int) { return m_Keys[key].a; }, alpha);
    return out;
}

void Gradient::EvaluateColor32x4(const float times[4], ColorRGBA32 out[4]) const noexcept
{
    const Vector4f when(times[0], times[1], times[2], times[3]);
    const GradientColors4 colors = m_Mode == kModeFixed ? Evaluate4Fixed(when) : Evaluate4(when);
    for (int i = 0; i < 4; ++i)
        out[i] = ColorRGBA32(ColorRGBAf(colors.r[i], colors.g[i], colors.b[i], colors.a[i]));
}

void OptimizedGradient::Bake(const Gradient& gradient) noexcept
{
    const int colorCount = GradientUsableCount(gradient.m_NumColorKeys);
    const int alphaCount = GradientUsableCount(gradient.m_NumAlphaKeys);

    // The two kinds' times come to floats by different roads; the last bit may differ for the same
    // 16-bit time, and then both samples are kept.
    float sampleTimes[kMaxSamples];
    int n = 0;
    for (int i = 0; i < colorCount; ++i)
        sampleTimes[n++] = float(gradient.m_ColorTimes[i]) * 1.5259022e-05f;
    for (int i = 0; i < alphaCount; ++i)
        sampleTimes[n++] = float(double(gradient.m_AlphaTimes[i]) / 65535.0);

    for (int i = 0; i < n; ++i)
    {
        int k = i + 1;
        while (k < n)
        {
            if (sampleTimes[k] == sampleTimes[i])
            {
                --n;
                std::swap(sampleTimes[k], sampleTimes[n]);
            }
            else
                ++k;
        }
    }

    // Fixed mode samples just before each key, where the colour that holds up to the key still shows.
    if (gradient.m_Mode == Gradient::kModeFixed)
    {
        for (int i = 0; i < n; ++i)
            sampleTimes[i] -= 1.5259022e-05f;
    }

    if (n >= 2)
    {
        GradientStepSortFloats(sampleTimes, n);
        if (n > 15)
            sampleTimes[n - 1] = 1.0f;
        else
            sampleTimes[n++] = 1.0f;
    }
    else
        sampleTimes[n++] = 1.0f;

    int padded = n;
    while (padded % 4 != 0)
        sampleTimes[padded++] = 1.0f;
    for (int i = 0; i < kMaxSamples; ++i)
        times[i] = i < padded ? sampleTimes[i] : 1.0f;

    for (int group = 0; group < padded; group += 4)
        gradient.EvaluateColor32x4(&times[group], &colors[group]);
    for (int i = padded; i < kMaxSamples; ++i)
        colors[i] = colors[padded - 1];
    count = n;

    for (int i = 0; i < kMaxSamples; ++i)
        inverseDeltas[i] = 0.0f;
    if (n >= 2)
    {
        // Whole groups of four, as the vector form computes them; padding steps may be infinite and
        // are never read.
        for (int group = 0; group < n; group += 4)
        {
            for (int k = std::max(group, 1); k < group + 4; ++k)
                inverseDeltas[k] = 1.0f / (times[k] - times[k - 1]);
        }
    }
}
