#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/bindings/ShaderPropertyToID.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/graphics/Texture.h"

namespace
{
Texture& TextureOf(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<Texture>(self);
}

void Texture_set_filterMode(MorlatObject* self, int32_t mode)
{
    TextureOf(self).SetFilterMode(mode);
}

int32_t Texture_get_wrapMode(MorlatObject* self)
{
    return TextureOf(self).GetSettings().m_WrapMode;
}

void Texture_set_wrapMode(MorlatObject* self, int32_t mode)
{
    TextureOf(self).SetWrapMode(mode);
}

void Texture_set_anisoLevel(MorlatObject* self, int32_t level)
{
    TextureOf(self).SetAnisoLevel(level);
}

int32_t Texture_Internal_GetWidth(MorlatObject* texture)
{
    return TextureOf(texture).GetDataWidth();
}

int32_t Texture_Internal_GetHeight(MorlatObject* texture)
{
    return TextureOf(texture).GetDataHeight();
}

void Texture_INTERNAL_get_texelSize(MorlatObject* self, Vector2f* result)
{
    TextureOf(self).GetTexelSize(result->x, result->y);
}

const morlat::InternalCallEntry kGraphicsCalls[] = {
    morlat::InternalCall("VemroEngine.Shader::PropertyToID",
                         static_cast<int32_t (*)(MorlatString*)>(&ShaderPropertyToID)),
    morlat::InternalCall("VemroEngine.Texture::set_filterMode", &Texture_set_filterMode),
    morlat::InternalCall("VemroEngine.Texture::get_wrapMode", &Texture_get_wrapMode),
    morlat::InternalCall("VemroEngine.Texture::set_wrapMode", &Texture_set_wrapMode),
    morlat::InternalCall("VemroEngine.Texture::set_anisoLevel", &Texture_set_anisoLevel),
    morlat::InternalCall("VemroEngine.Texture::Internal_GetWidth", &Texture_Internal_GetWidth),
    morlat::InternalCall("VemroEngine.Texture::Internal_GetHeight", &Texture_Internal_GetHeight),
    morlat::InternalCall("VemroEngine.Texture::INTERNAL_get_texelSize", &Texture_INTERNAL_get_texelSize),
};
} // namespace

InternalCallTable GetGraphicsBindingsTable() noexcept
{
    return InternalCallTable{kGraphicsCalls, std::size(kGraphicsCalls)};
}
