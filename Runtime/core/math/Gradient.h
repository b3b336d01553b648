#pragma once
// Colour over normalised time: up to eight colour keys and eight alpha keys, blended or stepped.
// Line and trail renderers, particles and scripts own gradients; particle code samples the baked
// OptimizedGradient, which is built once per change.
//
// Plain values without locks: any thread may evaluate or bake a gradient that nobody is changing.
#include <cstdint>

#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Vector4.h"

struct GradientColorKey
{
    ColorRGBAf color;
    float time;
};

struct GradientAlphaKey
{
    float alpha;
    float time;
};

// Four colours channel by channel, as the four-at-once evaluation produces them.
struct GradientColors4
{
    Vector4f r, g, b, a;
};

class Gradient
{
public:
    enum
    {
        kMaxKeys = 8,
        kMaxTime = 65535, // key times 0..65535 stand for 0..1
    };
    enum Mode : int32_t
    {
        kModeBlend = 0, // linear interpolation between keys
        kModeFixed = 1, // each key's value holds up to and including its time
    };

    // Keys 0 and 1 opaque white at times 0 and 1, blended.
    Gradient() noexcept;

    // Up to eight keys are kept; times are clamped to [0, 1] and sorted (equal times keep their
    // order). Fewer than two keys are repaired to two: the one given (or the stored key 0) at both
    // ends. Colour keys leave the stored alpha alone and alpha keys the stored colour.
    void SetColorKeys(const GradientColorKey* keys, int count) noexcept;
    void SetAlphaKeys(const GradientAlphaKey* keys, int count) noexcept;
    // Repair a kind whose count is below two, as the setters do; otherwise nothing changes.
    void ValidateColorKeys() noexcept;
    void ValidateAlphaKeys() noexcept;

    // Four times in [0, 1] at once. Each kind is read on its own; a kind with fewer than two keys
    // gives 1 for its channels.
    GradientColors4 Evaluate4(const Vector4f& times) const noexcept;
    // The fixed-mode form: per kind the value of the first key at or after the time.
    GradientColors4 Evaluate4Fixed(const Vector4f& times) const noexcept;
    // Evaluate4 or Evaluate4Fixed by the gradient's mode, each channel clamped and rounded to a byte.
    void EvaluateColor32x4(const float times[4], ColorRGBA32 out[4]) const noexcept;

    int GetNumColorKeys() const noexcept { return m_NumColorKeys; }
    int GetNumAlphaKeys() const noexcept { return m_NumAlphaKeys; }

    // Colour key i supplies r, g, b of m_Keys[i]; alpha key i supplies its a.
    ColorRGBAf m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
    int32_t m_Mode;
};
static_assert(sizeof(Gradient) == 168, "8 keys of 16 bytes, 2 x 8 times of 2 bytes, 2 counts, padding, mode");

// A gradient sampled at the times where something changes, for cheap per-particle lookups: a sample
// finds its segment among at most 16 ascending times and interpolates two packed colours with one
// multiplication by the stored inverse step.
struct OptimizedGradient
{
    enum
    {
        kMaxSamples = 16,
    };

    ColorRGBA32 colors[kMaxSamples];
    float times[kMaxSamples];         // ascending in [0, 1], the last used one 1
    float inverseDeltas[kMaxSamples]; // entry k >= 1: 1 / (times[k] - times[k - 1]); entry 0 unused
    int32_t count;                    // samples in use, 1..16

    void Bake(const Gradient& gradient) noexcept;
};
static_assert(sizeof(OptimizedGradient) == 16 * 4 + 16 * 4 + 16 * 4 + 4, "colours, times, steps, count");
