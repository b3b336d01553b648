#pragma once
// The managed colours: four floats, nominally 0 to 1, and four bytes. Native code reads both by
// layout (a Color32 read as a little-endian word has r in its lowest byte). Conversions between
// them truncate, never round: the game's colours were tuned against that. Any thread.
#include <cstddef>
#include <cstdint>

#include "ScriptApi/Vector.h"

namespace VemroEngine
{

struct Color
{
    MORLAT_MEMBERS(Color);
    float r; // 4 bytes
    float g; // 4 bytes
    float b; // 4 bytes
    float a; // 4 bytes

    Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) noexcept : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color(float r_, float g_, float b_) noexcept : r(r_), g(g_), b(b_), a(1.0f) {}

    operator Vector4() const noexcept { return Vector4(r, g, b, a); }

    static Color Lerp(Color from, Color to, float t) noexcept
    {
        t = Mathf::Clamp01(t);
        return Color(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                     from.a + (to.a - from.a) * t);
    }

    morlat::Ref<System::String> ToString() const;
    int32_t GetHashCode() const noexcept { return Vector4(*this).GetHashCode(); }
    bool Equals(morlat::Ref<System::Object> other) const;
    bool Equals(const Color& other) const noexcept { return Vector4(*this).Equals(Vector4(other)); }

    static Color get_red() noexcept { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
    static Color get_green() noexcept { return Color(0.0f, 1.0f, 0.0f, 1.0f); }
    static Color get_blue() noexcept { return Color(0.0f, 0.0f, 1.0f, 1.0f); }
    static Color get_white() noexcept { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    static Color get_black() noexcept { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    static Color get_yellow() noexcept { return Color(1.0f, 0.921568632f, 0.0156862754f, 1.0f); }
    static Color get_cyan() noexcept { return Color(0.0f, 1.0f, 1.0f, 1.0f); }
    static Color get_gray() noexcept { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    static Color get_clear() noexcept { return Color(0.0f, 0.0f, 0.0f, 0.0f); }
};

inline Color operator+(Color l, Color r) noexcept
{
    return Color(l.r + r.r, l.g + r.g, l.b + r.b, l.a + r.a);
}
inline Color operator-(Color l, Color r) noexcept
{
    return Color(l.r - r.r, l.g - r.g, l.b - r.b, l.a - r.a);
}
inline Color operator*(Color l, Color r) noexcept
{
    return Color(l.r * r.r, l.g * r.g, l.b * r.b, l.a * r.a);
}
inline Color operator*(Color c, float d) noexcept
{
    return Color(c.r * d, c.g * d, c.b * d, c.a * d);
}
inline Color operator*(float d, Color c) noexcept
{
    return Color(c.r * d, c.g * d, c.b * d, c.a * d);
}
// Approximate, as vectors compare.
inline bool operator==(Color l, Color r) noexcept
{
    return Vector4(l) == Vector4(r);
}
inline bool operator!=(Color l, Color r) noexcept
{
    return !(l == r);
}

struct Color32
{
    MORLAT_MEMBERS(Color32);
    uint8_t r; // 1 byte, the lowest of the word
    uint8_t g; // 1 byte
    uint8_t b; // 1 byte
    uint8_t a; // 1 byte

    Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) noexcept : r(r_), g(g_), b(b_), a(a_) {}
    // Each component clamped to 0..1, times 255, truncated: 0.999 gives 254.
    Color32(const Color& c) noexcept;

    operator Color() const noexcept { return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

    // The runtime's value-type equality: the four bytes; lists of colours use it for their lookups.
    bool Equals(const Color32& other) const noexcept
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }

    // In float with the signed difference, truncated.
    static Color32 Lerp(Color32 from, Color32 to, float t) noexcept;

    morlat::Ref<System::String> ToString() const;
};

static_assert(sizeof(Color) == 16 && offsetof(Color, a) == 12);
static_assert(sizeof(Color32) == 4 && offsetof(Color32, r) == 0 && offsetof(Color32, a) == 3);

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::Color, "VemroEngine.dll", "VemroEngine", "Color", true);
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::Color32, "VemroEngine.dll", "VemroEngine", "Color32", true);
