#include "ScriptApi/Texture.h"

#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{
namespace
{
using TextureSelf = System::Object*;
WrapperSlot<int32_t (*)(TextureSelf)>
    gTextureCallWidth("VemroEngine.Texture::Internal_GetWidth(VemroEngine.Texture)");
WrapperSlot<int32_t (*)(TextureSelf)>
    gTextureCallHeight("VemroEngine.Texture::Internal_GetHeight(VemroEngine.Texture)");
WrapperSlot<void (*)(TextureSelf, int32_t)>
    gTextureCallFilterMode("VemroEngine.Texture::set_filterMode(VemroEngine.FilterMode)");
WrapperSlot<void (*)(TextureSelf, int32_t)>
    gTextureCallAnisoLevel("VemroEngine.Texture::set_anisoLevel(System.Int32)");
WrapperSlot<int32_t (*)(TextureSelf)> gTextureCallWrapMode("VemroEngine.Texture::get_wrapMode()");
WrapperSlot<void (*)(TextureSelf, int32_t)>
    gTextureCallSetWrapMode("VemroEngine.Texture::set_wrapMode(VemroEngine.TextureWrapMode)");
WrapperSlot<void (*)(TextureSelf, Vector2f*)>
    gTextureCallTexelSize("VemroEngine.Texture::INTERNAL_get_texelSize(VemroEngine.Vector2&)");

WrapperSlot<void (*)(TextureSelf, int32_t, int32_t, int32_t, bool, bool, intptr_t)> gTexture2DCallCreate(
    "VemroEngine.Texture2D::Internal_Create(VemroEngine.Texture2D,System.Int32,System.Int32,VemroEngine."
    "TextureFormat,System.Boolean,System.Boolean,System.IntPtr)");
WrapperSlot<System::Object* (*)()> gTexture2DCallWhite("VemroEngine.Texture2D::get_whiteTexture()");
WrapperSlot<void (*)(TextureSelf, int32_t, int32_t, const ColorRGBAf*)>
    gTexture2DCallSetPixel("VemroEngine.Texture2D::INTERNAL_CALL_SetPixel(VemroEngine.Texture2D,System.Int32,"
                           "System.Int32,VemroEngine."
                           "Color&)");
WrapperSlot<void (*)(TextureSelf, float, float, ColorRGBAf*)> gTexture2DCallBilinear(
    "VemroEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear(VemroEngine.Texture2D,System.Single,System.Single,"
    "VemroEngine.Color&)");
WrapperSlot<void (*)(TextureSelf, int32_t, int32_t, int32_t, int32_t, System::Array*, int32_t)>
    gTexture2DCallSetPixels(
        "VemroEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,"
        "VemroEngine.Color[],System.Int32)");
WrapperSlot<bool (*)(TextureSelf, System::Array*, bool)>
    gTexture2DCallLoadImage("VemroEngine.Texture2D::LoadImage(System.Byte[],System.Boolean)");
WrapperSlot<System::Array* (*)(TextureSelf, int32_t, int32_t, int32_t, int32_t, int32_t)>
    gTexture2DCallGetPixels(
        "VemroEngine.Texture2D::GetPixels(System.Int32,System.Int32,System.Int32,System.Int32,"
        "System.Int32)");
WrapperSlot<void (*)(TextureSelf, bool, bool)>
    gTexture2DCallApply("VemroEngine.Texture2D::Apply(System.Boolean,System.Boolean)");
WrapperSlot<void (*)(TextureSelf, const Rectf*, int32_t, int32_t, bool)>
    gTexture2DCallReadPixels("VemroEngine.Texture2D::INTERNAL_CALL_ReadPixels(VemroEngine.Texture2D,"
                             "VemroEngine.Rect&,System.Int32,System."
                             "Int32,System.Boolean)");
WrapperSlot<System::Array* (*)(TextureSelf)> gTexture2DCallEncodePNG("VemroEngine.Texture2D::EncodeToPNG()");
WrapperSlot<System::Array* (*)(TextureSelf, int32_t)>
    gTexture2DCallEncodeJPG("VemroEngine.Texture2D::EncodeToJPG(System.Int32)");

WrapperSlot<void (*)(TextureSelf, int32_t, int32_t, int32_t, int32_t, bool)> gTexture3DCallCreate(
    "VemroEngine.Texture3D::Internal_Create(VemroEngine.Texture3D,System.Int32,System.Int32,System.Int32,"
    "VemroEngine.TextureFormat,System.Boolean)");
WrapperSlot<void (*)(TextureSelf, System::Array*, int32_t)>
    gTexture3DCallSetPixels("VemroEngine.Texture3D::SetPixels(VemroEngine.Color[],System.Int32)");
WrapperSlot<void (*)(TextureSelf, bool, bool)>
    gTexture3DCallApply("VemroEngine.Texture3D::Apply(System.Boolean,System.Boolean)");

// A size at a mip level as the managed shift gives it (count taken modulo 32), at least 1.
int32_t MipSize(int32_t size, int32_t miplevel) noexcept
{
    const int32_t shifted = size >> (miplevel & 31);
    return shifted < 1 ? 1 : shifted;
}

[[noreturn]] void RaiseNoResize()
{
    morlat::RaiseNew<System::Exception>(
        MORLAT_LITERAL(u"not implemented: a texture cannot be resized this way"));
}

morlat::Ref<morlat::Array<Color>> ColorArrayOf(System::Array* result) noexcept
{
    return morlat::Ref<morlat::Array<Color>>(static_cast<morlat::Array<Color>*>(result));
}

morlat::Ref<morlat::Array<uint8_t>> ByteArrayOf(System::Array* result) noexcept
{
    return morlat::Ref<morlat::Array<uint8_t>>(static_cast<morlat::Array<uint8_t>*>(result));
}
} // namespace

int32_t Texture::Internal_GetWidth(morlat::Ref<Texture> texture)
{
    return gTextureCallWidth.Get()(texture.Get());
}
int32_t Texture::Internal_GetHeight(morlat::Ref<Texture> texture)
{
    return gTextureCallHeight.Get()(texture.Get());
}
int32_t Texture::get_width()
{
    return Internal_GetWidth(morlat::Ref<Texture>(this));
}
void Texture::set_width(int32_t)
{
    RaiseNoResize();
}
int32_t Texture::get_height()
{
    return Internal_GetHeight(morlat::Ref<Texture>(this));
}
void Texture::set_height(int32_t)
{
    RaiseNoResize();
}
void Texture::set_filterMode(FilterMode value)
{
    gTextureCallFilterMode.Get()(this, int32_t(value));
}
void Texture::set_anisoLevel(int32_t value)
{
    gTextureCallAnisoLevel.Get()(this, value);
}
TextureWrapMode Texture::get_wrapMode()
{
    return TextureWrapMode(gTextureCallWrapMode.Get()(this));
}
void Texture::set_wrapMode(TextureWrapMode value)
{
    gTextureCallSetWrapMode.Get()(this, int32_t(value));
}
Vector2 Texture::get_texelSize()
{
    return SameLayout<Vector2>(
        CallWithValueResult<Vector2f>(gTextureCallTexelSize, static_cast<TextureSelf>(this)));
}

Texture2D::Texture2D(int32_t width, int32_t height)
    : Texture2D(width, height, TextureFormat::RGBA32, true, false)
{
}
Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap)
    : Texture2D(width, height, format, mipmap, false)
{
}
Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear)
{
    gTexture2DCallCreate.Get()(this, width, height, int32_t(format), mipmap, linear, 0);
}
morlat::Ref<Texture2D> Texture2D::get_whiteTexture()
{
    return morlat::Ref<Texture2D>(static_cast<Texture2D*>(gTexture2DCallWhite.Get()()));
}
void Texture2D::SetPixel(int32_t x, int32_t y, Color color)
{
    const ColorRGBAf copy = SameLayout<ColorRGBAf>(color);
    gTexture2DCallSetPixel.Get()(this, x, y, &copy);
}
Color Texture2D::GetPixelBilinear(float u, float v)
{
    return SameLayout<Color>(
        CallWithValueResult<ColorRGBAf>(gTexture2DCallBilinear, static_cast<TextureSelf>(this), u, v));
}
void Texture2D::SetPixels(morlat::Ref<morlat::Array<Color>> colors)
{
    SetPixels(colors, 0);
}
void Texture2D::SetPixels(morlat::Ref<morlat::Array<Color>> colors, int32_t miplevel)
{
    SetPixels(0, 0, MipSize(get_width(), miplevel), MipSize(get_height(), miplevel), colors, miplevel);
}
void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                          morlat::Ref<morlat::Array<Color>> colors, int32_t miplevel)
{
    gTexture2DCallSetPixels.Get()(this, x, y, blockWidth, blockHeight, colors.Get(), miplevel);
}
morlat::Ref<morlat::Array<Color>> Texture2D::GetPixels()
{
    return GetPixels(0);
}
morlat::Ref<morlat::Array<Color>> Texture2D::GetPixels(int32_t miplevel)
{
    return GetPixels(0, 0, MipSize(get_width(), miplevel), MipSize(get_height(), miplevel), miplevel);
}
morlat::Ref<morlat::Array<Color>> Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth,
                                                       int32_t blockHeight)
{
    return GetPixels(x, y, blockWidth, blockHeight, 0);
}
morlat::Ref<morlat::Array<Color>> Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth,
                                                       int32_t blockHeight, int32_t miplevel)
{
    return ColorArrayOf(gTexture2DCallGetPixels.Get()(this, x, y, blockWidth, blockHeight, miplevel));
}
bool Texture2D::LoadImage(morlat::Ref<morlat::Array<uint8_t>> data)
{
    return LoadImage(data, false);
}
bool Texture2D::LoadImage(morlat::Ref<morlat::Array<uint8_t>> data, bool markNonReadable)
{
    return gTexture2DCallLoadImage.Get()(this, data.Get(), markNonReadable);
}
void Texture2D::Apply()
{
    Apply(true, false);
}
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    gTexture2DCallApply.Get()(this, updateMipmaps, makeNoLongerReadable);
}
void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY)
{
    ReadPixels(source, destX, destY, true);
}
void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps)
{
    const Rectf copy = SameLayout<Rectf>(source);
    gTexture2DCallReadPixels.Get()(this, &copy, destX, destY, recalculateMipMaps);
}
morlat::Ref<morlat::Array<uint8_t>> Texture2D::EncodeToPNG()
{
    return ByteArrayOf(gTexture2DCallEncodePNG.Get()(this));
}
morlat::Ref<morlat::Array<uint8_t>> Texture2D::EncodeToJPG()
{
    return EncodeToJPG(75);
}
morlat::Ref<morlat::Array<uint8_t>> Texture2D::EncodeToJPG(int32_t quality)
{
    return ByteArrayOf(gTexture2DCallEncodeJPG.Get()(this, quality));
}

Texture3D::Texture3D(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipmap)
{
    gTexture3DCallCreate.Get()(this, width, height, depth, int32_t(format), mipmap);
}
void Texture3D::SetPixels(morlat::Ref<morlat::Array<Color>> colors)
{
    SetPixels(colors, 0);
}
void Texture3D::SetPixels(morlat::Ref<morlat::Array<Color>> colors, int32_t miplevel)
{
    gTexture3DCallSetPixels.Get()(this, colors.Get(), miplevel);
}
void Texture3D::Apply()
{
    Apply(true, false);
}
void Texture3D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    gTexture3DCallApply.Get()(this, updateMipmaps, makeNoLongerReadable);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Texture, r)
{
    r.property("width", &Texture::get_width, &Texture::set_width);
    r.property("height", &Texture::get_height, &Texture::set_height);
    r.method("set_filterMode", &Texture::set_filterMode);
    r.method("set_anisoLevel", &Texture::set_anisoLevel);
    r.property("wrapMode", &Texture::get_wrapMode, &Texture::set_wrapMode);
    r.property("texelSize", &Texture::get_texelSize);
    r.method("Internal_GetWidth", &Texture::Internal_GetWidth);
    r.method("Internal_GetHeight", &Texture::Internal_GetHeight);
}
MORLAT_DESCRIBE(VemroEngine::Texture2D, r)
{
    using Colors = morlat::Ref<morlat::Array<Color>>;
    using Bytes = morlat::Ref<morlat::Array<uint8_t>>;
    r.property("whiteTexture", &Texture2D::get_whiteTexture);
    r.method("SetPixel", &Texture2D::SetPixel);
    r.method("GetPixelBilinear", &Texture2D::GetPixelBilinear);
    r.method("SetPixels", static_cast<void (Texture2D::*)(Colors)>(&Texture2D::SetPixels));
    r.method("SetPixels", static_cast<void (Texture2D::*)(Colors, int32_t)>(&Texture2D::SetPixels));
    r.method("SetPixels",
             static_cast<void (Texture2D::*)(int32_t, int32_t, int32_t, int32_t, Colors, int32_t)>(
                 &Texture2D::SetPixels));
    r.method("GetPixels", static_cast<Colors (Texture2D::*)()>(&Texture2D::GetPixels));
    r.method("GetPixels", static_cast<Colors (Texture2D::*)(int32_t)>(&Texture2D::GetPixels));
    r.method("GetPixels",
             static_cast<Colors (Texture2D::*)(int32_t, int32_t, int32_t, int32_t)>(&Texture2D::GetPixels));
    r.method("GetPixels", static_cast<Colors (Texture2D::*)(int32_t, int32_t, int32_t, int32_t, int32_t)>(
                              &Texture2D::GetPixels));
    r.method("LoadImage", static_cast<bool (Texture2D::*)(Bytes)>(&Texture2D::LoadImage));
    r.method("LoadImage", static_cast<bool (Texture2D::*)(Bytes, bool)>(&Texture2D::LoadImage));
    r.method("Apply", static_cast<void (Texture2D::*)()>(&Texture2D::Apply));
    r.method("Apply", static_cast<void (Texture2D::*)(bool, bool)>(&Texture2D::Apply));
    r.method("ReadPixels", static_cast<void (Texture2D::*)(Rect, int32_t, int32_t)>(&Texture2D::ReadPixels));
    r.method("ReadPixels",
             static_cast<void (Texture2D::*)(Rect, int32_t, int32_t, bool)>(&Texture2D::ReadPixels));
    r.method("EncodeToPNG", &Texture2D::EncodeToPNG);
    r.method("EncodeToJPG", static_cast<Bytes (Texture2D::*)()>(&Texture2D::EncodeToJPG));
    r.method("EncodeToJPG", static_cast<Bytes (Texture2D::*)(int32_t)>(&Texture2D::EncodeToJPG));
}
MORLAT_DESCRIBE(VemroEngine::Texture3D, r)
{
    using Colors = morlat::Ref<morlat::Array<Color>>;
    r.method("SetPixels", static_cast<void (Texture3D::*)(Colors)>(&Texture3D::SetPixels));
    r.method("SetPixels", static_cast<void (Texture3D::*)(Colors, int32_t)>(&Texture3D::SetPixels));
    r.method("Apply", static_cast<void (Texture3D::*)()>(&Texture3D::Apply));
    r.method("Apply", static_cast<void (Texture3D::*)(bool, bool)>(&Texture3D::Apply));
}
