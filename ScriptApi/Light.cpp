#include "ScriptApi/Light.h"

#include "Runtime/core/math/ColorRGBA.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)(System::Object*, ColorRGBAf*)>
    gLightCallGetColor("VemroEngine.Light::INTERNAL_get_color(VemroEngine.Color&)");
WrapperSlot<void (*)(System::Object*, const ColorRGBAf*)>
    gLightCallSetColor("VemroEngine.Light::INTERNAL_set_color(VemroEngine.Color&)");
WrapperSlot<void (*)(System::Object*, float)>
    gLightCallSetIntensity("VemroEngine.Light::set_intensity(System.Single)");
WrapperSlot<void (*)(System::Object*, float)>
    gLightCallSetShadowStrength("VemroEngine.Light::set_shadowStrength(System.Single)");
} // namespace

Color Light::get_color()
{
    return SameLayout<Color>(CallWithValueResult<ColorRGBAf>(gLightCallGetColor, this));
}
void Light::set_color(Color value)
{
    CallWithValueArgument(gLightCallSetColor, this, SameLayout<ColorRGBAf>(value));
}
void Light::set_intensity(float value)
{
    gLightCallSetIntensity.Get()(this, value);
}
void Light::set_shadowStrength(float value)
{
    gLightCallSetShadowStrength.Get()(this, value);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Light, r)
{
    r.property("color", &Light::get_color, &Light::set_color);
    r.method("set_intensity", &Light::set_intensity);
    r.method("set_shadowStrength", &Light::set_shadowStrength);
}
