#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/RenderSettings.h"

namespace
{
Light& LightSelf(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<Light>(self);
}

void Light_INTERNAL_get_color(MorlatObject* self, ColorRGBAf* result)
{
    *result = LightSelf(self).GetColor();
}
void Light_INTERNAL_set_color(MorlatObject* self, const ColorRGBAf* value)
{
    LightSelf(self).SetColor(*value);
}
void Light_set_intensity(MorlatObject* self, float value)
{
    LightSelf(self).SetIntensity(value);
}
void Light_set_shadowStrength(MorlatObject* self, float value)
{
    LightSelf(self).SetShadowStrength(value);
}

// The render settings of the active scene; every scene has them, but a script running while no
// scene is active finds none, and then reads defaults and writes nothing.
void RenderSettings_INTERNAL_set_ambientSkyColor(const ColorRGBAf* value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientSkyColor(*value);
}
void RenderSettings_INTERNAL_set_ambientEquatorColor(const ColorRGBAf* value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientEquatorColor(*value);
}
void RenderSettings_INTERNAL_set_ambientGroundColor(const ColorRGBAf* value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientGroundColor(*value);
}
int32_t RenderSettings_get_fogMode()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFogMode() : 0;
}
float RenderSettings_get_fogDensity()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFogDensity() : 0.0f;
}
float RenderSettings_get_fogStartDistance()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetLinearFogStart() : 0.0f;
}
float RenderSettings_get_fogEndDistance()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetLinearFogEnd() : 0.0f;
}

#define VEMRO_LIGHT_CALL(name) morlat::InternalCall("VemroEngine.Light::" #name, &Light_##name)
#define VEMRO_RENDER_SETTINGS_CALL(name)                                                                     \
    morlat::InternalCall("VemroEngine.RenderSettings::" #name, &RenderSettings_##name)
const morlat::InternalCallEntry kLightingInternalCalls[] = {
    VEMRO_LIGHT_CALL(INTERNAL_get_color),
    VEMRO_LIGHT_CALL(INTERNAL_set_color),
    VEMRO_LIGHT_CALL(set_intensity),
    VEMRO_LIGHT_CALL(set_shadowStrength),
    VEMRO_RENDER_SETTINGS_CALL(INTERNAL_set_ambientSkyColor),
    VEMRO_RENDER_SETTINGS_CALL(INTERNAL_set_ambientEquatorColor),
    VEMRO_RENDER_SETTINGS_CALL(INTERNAL_set_ambientGroundColor),
    VEMRO_RENDER_SETTINGS_CALL(get_fogMode),
    VEMRO_RENDER_SETTINGS_CALL(get_fogDensity),
    VEMRO_RENDER_SETTINGS_CALL(get_fogStartDistance),
    VEMRO_RENDER_SETTINGS_CALL(get_fogEndDistance),
};
#undef VEMRO_RENDER_SETTINGS_CALL
#undef VEMRO_LIGHT_CALL
} // namespace

InternalCallTable GetLightingBindingsTable() noexcept
{
    return InternalCallTable{kLightingInternalCalls, std::size(kLightingInternalCalls)};
}
