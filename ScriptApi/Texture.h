#pragma once
// Textures as scripts see them: the abstract twin of every texture asset and the 2D and 3D kinds,
// whose constructors create the native texture. The managed side adds the overload defaults, the
// mip-level size of the whole-image pixel calls and the refusal to resize through the size
// properties; every other check (readable, format, array length, bounds) is the native side's.
// Main thread.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

enum class FilterMode : int32_t
{
    Point = 0,
    Bilinear = 1,
    Trilinear = 2,
};

enum class TextureWrapMode : int32_t
{
    Repeat = 0,
    Clamp = 1,
};

// Values are the engine's texture formats; only the number crosses.
enum class TextureFormat : int32_t
{
    Alpha8 = 1,
    ARGB4444 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
};

class Texture : public VemroEngine::Object
{
    MORLAT_CLASS(Texture, VemroEngine::Object, "VemroEngine.dll", "VemroEngine", "Texture")
    MORLAT_MEMBERS(Texture);
    Texture() = default;

    virtual int32_t get_width();
    // Always raises: a texture is never resized through its size properties.
    virtual void set_width(int32_t value);
    virtual int32_t get_height();
    virtual void set_height(int32_t value);
    void set_filterMode(FilterMode value);
    void set_anisoLevel(int32_t value);
    TextureWrapMode get_wrapMode();
    void set_wrapMode(TextureWrapMode value);
    Vector2 get_texelSize();

    static int32_t Internal_GetWidth(morlat::Ref<Texture> texture);
    static int32_t Internal_GetHeight(morlat::Ref<Texture> texture);
};

class Texture2D final : public Texture
{
    MORLAT_CLASS(Texture2D, Texture, "VemroEngine.dll", "VemroEngine", "Texture2D")
    MORLAT_MEMBERS(Texture2D);
    // The twin the native side makes for a texture it already has.
    Texture2D() = default;
    // RGBA32 with mipmaps, not linear.
    Texture2D(int32_t width, int32_t height);
    Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap);
    Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear);

    static morlat::Ref<Texture2D> get_whiteTexture();

    void SetPixel(int32_t x, int32_t y, Color color);
    Color GetPixelBilinear(float u, float v);
    void SetPixels(morlat::Ref<morlat::Array<Color>> colors);
    // The whole image at that mip level: width and height shifted down, at least 1.
    void SetPixels(morlat::Ref<morlat::Array<Color>> colors, int32_t miplevel);
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                   morlat::Ref<morlat::Array<Color>> colors, int32_t miplevel);
    morlat::Ref<morlat::Array<Color>> GetPixels();
    morlat::Ref<morlat::Array<Color>> GetPixels(int32_t miplevel);
    morlat::Ref<morlat::Array<Color>> GetPixels(int32_t x, int32_t y, int32_t blockWidth,
                                                int32_t blockHeight);
    morlat::Ref<morlat::Array<Color>> GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                                int32_t miplevel);
    // Stays readable.
    bool LoadImage(morlat::Ref<morlat::Array<uint8_t>> data);
    bool LoadImage(morlat::Ref<morlat::Array<uint8_t>> data, bool markNonReadable);
    // Recomputes the mipmaps and stays readable.
    void Apply();
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    // Recalculates the mipmaps.
    void ReadPixels(Rect source, int32_t destX, int32_t destY);
    void ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps);
    morlat::Ref<morlat::Array<uint8_t>> EncodeToPNG();
    // Quality 75.
    morlat::Ref<morlat::Array<uint8_t>> EncodeToJPG();
    morlat::Ref<morlat::Array<uint8_t>> EncodeToJPG(int32_t quality);
};

class Texture3D final : public Texture
{
    MORLAT_CLASS(Texture3D, Texture, "VemroEngine.dll", "VemroEngine", "Texture3D")
    MORLAT_MEMBERS(Texture3D);
    Texture3D() = default;
    Texture3D(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipmap);

    void SetPixels(morlat::Ref<morlat::Array<Color>> colors);
    void SetPixels(morlat::Ref<morlat::Array<Color>> colors, int32_t miplevel);
    void Apply();
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::FilterMode, "VemroEngine.dll", "VemroEngine", "FilterMode");
MORLAT_ENUM(VemroEngine::TextureWrapMode, "VemroEngine.dll", "VemroEngine", "TextureWrapMode");
MORLAT_ENUM(VemroEngine::TextureFormat, "VemroEngine.dll", "VemroEngine", "TextureFormat");
