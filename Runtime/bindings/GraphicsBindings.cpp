#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/bindings/ShaderPropertyToID.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/shaders/Material.h"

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

Material& MaterialOf(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<Material>(self);
}

void Material_SetFloatImpl(MorlatObject* self, int32_t nameID, float value)
{
    MaterialOf(self).SetFloat(nameID, value);
}

void Material_SetIntImpl(MorlatObject* self, int32_t nameID, int32_t value)
{
    MaterialOf(self).SetFloat(nameID, float(value));
}

void Material_SetColorImpl(MorlatObject* self, int32_t nameID, const ColorRGBAf* color)
{
    MaterialOf(self).SetColor(nameID, *color);
}

void Material_SetVectorImpl(MorlatObject* self, int32_t nameID, const Vector4f* vector)
{
    MaterialOf(self).SetColor(nameID, ColorRGBAf(vector->x, vector->y, vector->z, vector->w));
}

void Material_SetMatrixImpl(MorlatObject* self, int32_t nameID, const Matrix4x4f* matrix)
{
    MaterialOf(self).SetMatrix(nameID, *matrix);
}

// A null or destroyed texture clears the property rather than raising: scripts unset textures so.
void Material_SetTextureImpl(MorlatObject* self, int32_t nameID, MorlatObject* texture)
{
    Material& material = MaterialOf(self);
    void* native = texture != nullptr ? ScriptingObjectGetCachedPtr(texture) : nullptr;
    material.SetTexture(nameID, static_cast<Texture*>(native));
}

void Material_SetTextureOffsetImpl(MorlatObject* self, int32_t nameID, const Vector2f* offset)
{
    Material& material = MaterialOf(self);
    const Vector4f current = material.GetTextureScaleAndOffset(nameID);
    material.SetTextureScaleAndOffset(nameID, Vector2f(current.x, current.y), *offset);
}

void Material_SetTextureScaleImpl(MorlatObject* self, int32_t nameID, const Vector2f* scale)
{
    Material& material = MaterialOf(self);
    const Vector4f current = material.GetTextureScaleAndOffset(nameID);
    material.SetTextureScaleAndOffset(nameID, *scale, Vector2f(current.z, current.w));
}

float Material_GetFloatImpl(MorlatObject* self, int32_t nameID)
{
    return MaterialOf(self).GetFloat(nameID);
}

void Material_GetColorImpl(MorlatObject* self, int32_t nameID, ColorRGBAf* result)
{
    const Vector4f value = MaterialOf(self).GetVector(nameID);
    *result = ColorRGBAf(value.x, value.y, value.z, value.w);
}

MorlatObject* Material_GetTextureImpl(MorlatObject* self, int32_t nameID)
{
    Texture* texture = MaterialOf(self).GetTexture(nameID);
    return texture != nullptr ? ScriptingWrapperFor(texture) : nullptr;
}

void Material_GetTextureScaleAndOffsetImpl(MorlatObject* self, int32_t nameID, Vector4f* result)
{
    *result = MaterialOf(self).GetTextureScaleAndOffset(nameID);
}

bool Material_HasProperty(MorlatObject* self, int32_t nameID)
{
    return MaterialOf(self).HasProperty(nameID);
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
    morlat::InternalCall("VemroEngine.Material::SetFloatImpl", &Material_SetFloatImpl),
    morlat::InternalCall("VemroEngine.Material::SetIntImpl", &Material_SetIntImpl),
    morlat::InternalCall("VemroEngine.Material::SetColorImpl", &Material_SetColorImpl),
    morlat::InternalCall("VemroEngine.Material::SetVectorImpl", &Material_SetVectorImpl),
    morlat::InternalCall("VemroEngine.Material::SetMatrixImpl", &Material_SetMatrixImpl),
    morlat::InternalCall("VemroEngine.Material::SetTextureImpl", &Material_SetTextureImpl),
    morlat::InternalCall("VemroEngine.Material::SetTextureOffsetImpl", &Material_SetTextureOffsetImpl),
    morlat::InternalCall("VemroEngine.Material::SetTextureScaleImpl", &Material_SetTextureScaleImpl),
    morlat::InternalCall("VemroEngine.Material::GetFloatImpl", &Material_GetFloatImpl),
    morlat::InternalCall("VemroEngine.Material::GetColorImpl", &Material_GetColorImpl),
    morlat::InternalCall("VemroEngine.Material::GetTextureImpl", &Material_GetTextureImpl),
    morlat::InternalCall("VemroEngine.Material::GetTextureScaleAndOffsetImpl",
                         &Material_GetTextureScaleAndOffsetImpl),
    morlat::InternalCall("VemroEngine.Material::HasProperty", &Material_HasProperty),
};
} // namespace

InternalCallTable GetGraphicsBindingsTable() noexcept
{
    return InternalCallTable{kGraphicsCalls, std::size(kGraphicsCalls)};
}
