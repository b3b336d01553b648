#pragma once
// The engine's two colour types. Float channels are nominally 0..1 but never clamped; the byte colour
// is what vertex streams and textures store.
#include <algorithm>
#include <cstdint>

struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA)
    {
    }

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }
    ColorRGBAf& operator+=(const ColorRGBAf& c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
};
static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four packed floats: r, g, b, a");

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& c, float s)
{
    return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}

struct ColorRGBA32
{
    uint8_t r, g, b, a; // in this memory order: one little-endian "rgba" word has r in its low byte

    ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA)
    {
    }
    // Each channel clamped to [0, 1], times 255, plus 0.5, truncated.
    explicit ColorRGBA32(const ColorRGBAf& c)
        : r(FloatToByte(c.r)), g(FloatToByte(c.g)), b(FloatToByte(c.b)), a(FloatToByte(c.a))
    {
    }

    bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    // The serialized "rgba" word.
    uint32_t GetUInt32() const
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
    static ColorRGBA32 FromUInt32(uint32_t rgba)
    {
        return ColorRGBA32(uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24));
    }

private:
    static uint8_t FloatToByte(float v)
    {
        // NaN fails both comparisons of the clamp and would stay NaN: send it to 0 like a negative value.
        const float clamped = v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
        return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
    }
};
static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is four bytes: r, g, b, a");
