#include "ScriptApi/Color.h"

#include "Platform/morlat/Arithmetic.h"
#include "Platform/morlat/corlib/Format.h"

namespace VemroEngine
{
namespace
{
uint8_t ColorByte(float value) noexcept
{
    return morlat::ConvertToInteger<uint8_t>(value);
}
} // namespace

morlat::Ref<System::String> Color::ToString() const
{
    return System::Format(MORLAT_LITERAL(u"RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})"), r, g, b, a);
}
bool Color::Equals(morlat::Ref<System::Object> other) const
{
    return EqualsBoxedValue(*this, other);
}

Color32::Color32(const Color& c) noexcept
    : r(ColorByte(Mathf::Clamp01(c.r) * 255.0f)), g(ColorByte(Mathf::Clamp01(c.g) * 255.0f)),
      b(ColorByte(Mathf::Clamp01(c.b) * 255.0f)), a(ColorByte(Mathf::Clamp01(c.a) * 255.0f))
{
}

Color32 Color32::Lerp(Color32 from, Color32 to, float t) noexcept
{
    t = Mathf::Clamp01(t);
    auto step = [t](uint8_t a, uint8_t b)
    { return ColorByte(static_cast<float>(a) + static_cast<float>(int32_t(b) - int32_t(a)) * t); };
    return Color32(step(from.r, to.r), step(from.g, to.g), step(from.b, to.b), step(from.a, to.a));
}

morlat::Ref<System::String> Color32::ToString() const
{
    return System::Format(MORLAT_LITERAL(u"RGBA({0}, {1}, {2}, {3})"), r, g, b, a);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Color, r)
{
    r.method("Equals", static_cast<bool (Color::*)(morlat::Ref<System::Object>) const>(&Color::Equals));
    r.method("GetHashCode", &Color::GetHashCode);
    r.method("ToString", &Color::ToString);
}
MORLAT_DESCRIBE(VemroEngine::Color32, r)
{
    r.method("ToString", &Color32::ToString);
}
