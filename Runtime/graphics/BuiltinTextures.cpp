#include "Runtime/graphics/BuiltinTextures.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/CubemapArray.h"
#include "Runtime/graphics/DefaultTextures.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/Texture2DArray.h"
#include "Runtime/graphics/Texture3D.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/objects/Object.h"

namespace
{
constexpr int32_t kDimensionCount = 7;
constexpr int32_t kBuiltinPropertyCount = 21;
constexpr float kPi = 3.14159265358979323846f;

enum BuiltinTextureIndex
{
    kNormalMap,
    kWhite,
    kBlack,
    kRandomRotation,
    kRed,
    kGrey,
    kGrayscaleRamp,
    kHalo,
    kAttenuation,
    kBlackCube,
    kDefault2D,
    kDefault3D,
    kDefault2DArray,
    kDefaultCubeArray,
    kDefaultCube,
    kDitherMask2D,
    kDitherMask3D,
    kNHxRoughness,
    kBuiltinTextureCount,
};

// Kept by identifier: a texture destroyed behind this module's back reads as missing, never as
// freed memory.
PPtr<Texture> gTextures[kBuiltinTextureCount];
bool gCreated = false;
TexEnvValue gDefaultTexEnvs[kDimensionCount];

// The random-rotation generator (xorshift128); never reseeded, so every run makes the same texture.
uint32_t gRandom[4] = {0, 1, 0x6C078966u, 0x714ACB3Fu};

uint32_t NextRandom()
{
    const uint32_t t = gRandom[0] ^ (gRandom[0] << 11);
    gRandom[0] = gRandom[1];
    gRandom[1] = gRandom[2];
    gRandom[2] = gRandom[3];
    gRandom[3] = gRandom[3] ^ (gRandom[3] >> 19) ^ t ^ (t >> 8);
    return gRandom[3];
}

uint8_t UnitToByte(float v)
{
    return uint8_t(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f + 0.5f);
}

void Fill(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = a;
}

void NormalMapPixel(uint8_t* p, int32_t, int32_t, int32_t, int32_t)
{
    Fill(p, 127, 127, 255, 127);
}
void WhitePixel(uint8_t* p, int32_t, int32_t, int32_t, int32_t)
{
    Fill(p, 255, 255, 255, 255);
}
void BlackPixel(uint8_t* p, int32_t, int32_t, int32_t, int32_t)
{
    Fill(p, 0, 0, 0, 0);
}
void RedPixel(uint8_t* p, int32_t, int32_t, int32_t, int32_t)
{
    Fill(p, 255, 0, 0, 0);
}
void GreyPixel(uint8_t* p, int32_t, int32_t, int32_t, int32_t)
{
    Fill(p, 127, 127, 127, 127);
}
void DefaultPixel(uint8_t* p, int32_t, int32_t, int32_t, int32_t)
{
    Fill(p, 128, 128, 128, 128);
}
void GrayscaleRampPixel(uint8_t* p, int32_t x, int32_t, int32_t, int32_t)
{
    Fill(p, uint8_t(x), uint8_t(x), uint8_t(x), uint8_t(x));
}

void RandomRotationPixel(uint8_t* p, int32_t, int32_t, int32_t, int32_t)
{
    const float angle = float(NextRandom() & 0x7FFFFF) * (1.0f / 8388608.0f) * 2.0f * kPi;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Fill(p, UnitToByte(0.5f + 0.5f * c), UnitToByte(0.5f - 0.5f * s), UnitToByte(0.5f + 0.5f * s),
         UnitToByte(0.5f + 0.5f * c));
}

void HaloPixel(uint8_t* p, int32_t x, int32_t y, int32_t width, int32_t)
{
    const float half = float(width / 2);
    const float dx = (float(x) - half + 0.5f) / half;
    const float dy = (float(y) - half + 0.5f) / half;
    p[0] = uint8_t(std::floor((1.0f - std::fmin(1.0f, dx * dx + dy * dy)) * 255.0f + 0.5f));
}

float Attenuation(int32_t x, int32_t width)
{
    if (x >= width - 1)
        return 0.0f;
    const float t = float(x) / float(width);
    const float a = 1.0f / (1.0f + 25.0f * t);
    if (t < 0.64000005f)
        return a;
    if (t <= 1.0f)
        return a * (1.0f - (t - 0.64000005f) / 0.35999995f);
    return 0.0f;
}
void Attenuation16Pixel(uint8_t* p, int32_t x, int32_t, int32_t width, int32_t)
{
    const uint16_t v = uint16_t(std::floor(Attenuation(x, width) * 65535.0f + 0.5f));
    std::memcpy(p, &v, 2);
}
void Attenuation8Pixel(uint8_t* p, int32_t x, int32_t, int32_t width, int32_t)
{
    p[0] = uint8_t(std::floor(Attenuation(x, width) * 255.0f + 0.5f));
}

float SpecularLookup(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const float n = std::pow(float(x) / float(width - 1), 0.25f);
    const float r = float(y) / (float(height) - 0.5f);
    float p = std::log2((1.0f - r) * 0.968f + 0.03f);
    p = (10.0f / p) * (10.0f / p) * 0.25f;
    float v = std::pow(n, p) * ((p + 2.0f) / (2.0f * kPi)) / 445.72195f;
    v = std::fmin(std::fmax(v, 0.0f), 1.0f);
    if (v <= 0.0031308f)
        v *= 12.92f;
    else if (v < 1.0f)
        v = 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    if (x >= width - 1 && r <= 0.05f)
        v = r / 0.05f * v;
    return v;
}
void NHxRoughness16Pixel(uint8_t* p, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const uint16_t v = uint16_t(std::floor(SpecularLookup(x, y, width, height) * 65535.0f + 0.5f));
    std::memcpy(p, &v, 2);
}
void NHxRoughness8Pixel(uint8_t* p, int32_t x, int32_t y, int32_t width, int32_t height)
{
    p[0] = uint8_t(std::floor(SpecularLookup(x, y, width, height) * 255.0f + 0.5f));
}

// 16 layers of 4 x 4: layer 0 empty, layer 15 full, the layers between filling in the table's order.
uint8_t gDitherMask[256];
void BuildDitherMask()
{
    static const int kOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 16; ++j)
        {
            gDitherMask[16 * i + j] = kOrder[j] < i ? 255 : 0;
            gDitherMask[240 - 16 * i + j] = kOrder[j] < i ? 0 : 255;
        }
}
void DitherMaskPixel(uint8_t* p, int32_t x, int32_t y, int32_t width, int32_t)
{
    p[0] = gDitherMask[y * width + x];
}

Texture2D* Make(BuiltinTextureIndex index, const char* name, int32_t width, int32_t height, int32_t format,
                BuiltinTexturePixelGenerator generator, int32_t colorSpace, bool mipmaps)
{
    Texture2D* texture = CreateBuiltinTexture(name, width, height, format, generator, colorSpace, mipmaps);
    gTextures[index] = PPtr<Texture>(texture);
    return texture;
}

template <class T>
T* ProduceHidden(const char* name, int32_t colorSpace)
{
    T* texture = static_cast<T*>(Object::Produce(T::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(61);
    texture->Reset();
    texture->SetStoredColorSpaceNoApply(colorSpace);
    texture->SetName(name);
    texture->SetAnisoLevel(0);
    return texture;
}

// A 1 x 1 RGBA32 cube whose six faces hold one colour.
Cubemap* MakeCube(BuiltinTextureIndex index, const char* name, uint8_t value)
{
    Cubemap* cube = ProduceHidden<Cubemap>(name, 1);
    if (cube == nullptr)
        return nullptr;
    if (!cube->InitTexture(1, 1, kTexFormatRGBA32, 0, Cubemap::kFaceCount, -1))
    {
        DeleteObjectInternal(cube);
        return nullptr;
    }
    if (uint8_t* faces = cube->GetWriteRawImageData())
        std::memset(faces, value, size_t(4 * Cubemap::kFaceCount));
    cube->UpdateImageDataDontTouchMipmap();
    gTextures[index] = PPtr<Texture>(cube);
    return cube;
}

// The volume and array defaults: one texel (or one per cube face) of 128 in every channel.
void MakeDefault3D()
{
    Texture3D* volume = ProduceHidden<Texture3D>("VemroDefault3D", 1);
    if (volume == nullptr)
        return;
    if (!volume->Init(1, 1, 1, kTexFormatRGBA32, false))
    {
        DeleteObjectInternal(volume);
        return;
    }
    std::memset(volume->GetData(), 128, 4);
    volume->Apply(false);
    gTextures[kDefault3D] = PPtr<Texture>(volume);
}

void MakeDefault2DArray()
{
    Texture2DArray* array = ProduceHidden<Texture2DArray>("VemroDefault2DArray", 1);
    if (array == nullptr)
        return;
    if (!array->Init(1, 1, 1, kTexFormatRGBA32, false))
    {
        DeleteObjectInternal(array);
        return;
    }
    std::memset(array->GetData(), 128, 4);
    array->Apply(false);
    gTextures[kDefault2DArray] = PPtr<Texture>(array);
}

void MakeDefaultCubeArray()
{
    CubemapArray* array = ProduceHidden<CubemapArray>("VemroDefaultCubeArray", 1);
    if (array == nullptr)
        return;
    if (!array->InitTexture(1, 1, 1, kTexFormatRGBA32, false))
    {
        DeleteObjectInternal(array);
        return;
    }
    std::memset(array->GetData(), 128, size_t(4 * Cubemap::kFaceCount));
    array->Apply(false);
    gTextures[kDefaultCubeArray] = PPtr<Texture>(array);
}

// The dither layers as 16 slices of 4 x 4, uploaded as they are: a mip chain would blend layers.
void MakeDitherMask3D()
{
    Texture3D* mask = ProduceHidden<Texture3D>("VemroDitherMask3D", 0);
    if (mask == nullptr)
        return;
    if (!mask->Init(4, 4, 16, kTexFormatAlpha8, false))
    {
        DeleteObjectInternal(mask);
        return;
    }
    std::memcpy(mask->GetData(), gDitherMask, sizeof(gDitherMask));
    mask->Apply(false);
    mask->SetFilterMode(0);
    mask->SetAnisoLevel(0);
    mask->ApplySettings();
    gTextures[kDitherMask3D] = PPtr<Texture>(mask);
}

void ClampWrap(Texture* texture)
{
    if (texture == nullptr)
        return;
    texture->SetWrapMode(1);
    texture->ApplySettings();
}

TextureID IDOf(BuiltinTextureIndex index)
{
    const Texture* texture = gTextures[index];
    return texture != nullptr ? texture->GetTextureID() : TextureID();
}

void InitializeBuiltinTexturesWhenGraphicsReady()
{
    InitializeBuiltinTextures();
}

void RegisterBuiltinTextures(void*)
{
    CallbackArray& ready = GetGlobalCallbacks().engineGraphicsReady;
    if (!ready.IsRegistered(&InitializeBuiltinTexturesWhenGraphicsReady))
        ready.Register(&InitializeBuiltinTexturesWhenGraphicsReady);
}

void UnregisterBuiltinTextures(void*)
{
    GetGlobalCallbacks().engineGraphicsReady.Unregister(&InitializeBuiltinTexturesWhenGraphicsReady);
}

RuntimeInitializeAndCleanup gBuiltinTexturesRegistration(&RegisterBuiltinTextures,
                                                         &UnregisterBuiltinTextures);
} // namespace

Texture2D* CreateBuiltinTexture(const char* name, int32_t width, int32_t height, int32_t format,
                                BuiltinTexturePixelGenerator generator, int32_t colorSpace,
                                bool mipmaps) noexcept
{
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(Texture2D::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(125);
    if (!texture->InitTexture(width, height, format, mipmaps ? uint32_t(Texture2D::kMipmapMask) : 0u, 1, -1))
    {
        DeleteObjectInternal(texture);
        return nullptr;
    }
    texture->SetStoredColorSpaceNoApply(colorSpace);
    texture->SetName(name);
    texture->SetAnisoLevel(0);
    uint8_t* pixels = texture->GetWriteRawImageData();
    const uint32_t pixelBytes = GetBytesFromTextureFormat(format);
    for (int32_t y = 0; pixels != nullptr && y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            generator(pixels + (size_t(y) * size_t(width) + size_t(x)) * pixelBytes, x, y, width, height);
    if (mipmaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

void InitializeBuiltinTextures() noexcept
{
    if (gCreated)
        return;
    gCreated = true;
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool r16 = caps != nullptr && caps->IsFormatSupported(kTexFormatR16);
    const bool volumes = caps != nullptr && caps->has3DTextures;
    const bool arrays = caps != nullptr && caps->has2DArrayTextures;
    const bool cubeArrays = caps != nullptr && caps->hasCubeArrayTextures;

    Make(kNormalMap, "VemroNormalMap", 4, 4, kTexFormatRGBA32, &NormalMapPixel, 0, false);
    GetBuiltinWhiteTexture(); // kept when a script asked for it before graphics were ready
    Make(kBlack, "VemroBlack", 4, 4, kTexFormatRGBA32, &BlackPixel, 1, false);
    Make(kRandomRotation, "VemroRandomRotation", 16, 16, kTexFormatRGBA32, &RandomRotationPixel, 0, false);
    Make(kRed, "VemroRed", 4, 4, kTexFormatRGBA32, &RedPixel, 1, true);
    Make(kGrey, "VemroGrey", 4, 4, kTexFormatRGBA32, &GreyPixel, 1, false);
    ClampWrap(
        Make(kGrayscaleRamp, "VemroGrayscaleRamp", 256, 2, kTexFormatRGBA32, &GrayscaleRampPixel, 0, false));
    ClampWrap(Make(kHalo, "VemroHalo", 64, 64, kTexFormatAlpha8, &HaloPixel, 0, false));
    ClampWrap(Make(kAttenuation, "VemroAttenuation", 1024, 1, r16 ? kTexFormatR16 : kTexFormatAlpha8,
                   r16 ? &Attenuation16Pixel : &Attenuation8Pixel, 0, false));
    ClampWrap(MakeCube(kBlackCube, "VemroBlackCube", 0));
    Make(kDefault2D, "VemroDefault2D", 16, 16, kTexFormatRGBA32, &DefaultPixel, 1, false);
    if (volumes)
        MakeDefault3D();
    if (arrays)
        MakeDefault2DArray();
    if (cubeArrays)
        MakeDefaultCubeArray();
    ClampWrap(MakeCube(kDefaultCube, "VemroDefaultCube", 128));

    SetDefaultTextureForDimension(kTexDim2D, IDOf(kDefault2D));
    SetDefaultTextureForDimension(kTexDim3D, IDOf(kDefault3D));
    SetDefaultTextureForDimension(kTexDim2DArray, IDOf(kDefault2DArray));
    SetDefaultTextureForDimension(kTexDimCubeArray, IDOf(kDefaultCubeArray));
    SetDefaultTextureForDimension(kTexDimCUBE, IDOf(kDefaultCube));
    for (int32_t dimension = 0; dimension < kDimensionCount; ++dimension)
    {
        TexEnvValue& record = gDefaultTexEnvs[dimension];
        record.textureID = GetDefaultTextureForDimension(TextureDimension(dimension));
        record.dimension = dimension;
    }

    BuildDitherMask();
    if (Texture2D* mask =
            Make(kDitherMask2D, "VemroDitherMask2D", 4, 64, kTexFormatAlpha8, &DitherMaskPixel, 0, false))
    {
        mask->SetFilterMode(0);
        mask->SetAnisoLevel(0);
        mask->ApplySettings();
    }
    if (volumes)
        MakeDitherMask3D();
    ClampWrap(Make(kNHxRoughness, "VemroNHxRoughness", 256, 64, r16 ? kTexFormatR16 : kTexFormatAlpha8,
                   r16 ? &NHxRoughness16Pixel : &NHxRoughness8Pixel, 0, false));

    // Requests for any dimension answer the 2D default; its property record keeps texture 0.
    SetDefaultTextureForDimension(kTexDimAny, GetDefaultTextureForDimension(kTexDim2D));
    SetBuiltinTextureProperties();
}

void SetBuiltinTextureProperties() noexcept
{
    if (!IsGfxDevice())
        return;
    // A texture that was not made (volumes on a device without them) is bound as (0, 0).
    static const int kDefaults[kBuiltinPropertyCount] = {
        kWhite,     kBlack,     kRed,          kGrey,         kGrey,           kGrayscaleRamp, kGrayscaleRamp,
        kNormalMap, kBlackCube, kBlack,        kBlack,        kBlack,          kWhite,         kBlack,
        kBlack,     kBlack,     kDitherMask3D, kDitherMask2D, kRandomRotation, kNHxRoughness,  kBlackCube,
    };
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int k = 0; k < kBuiltinPropertyCount; ++k)
    {
        TexEnvValue record = values.GetTexEnv(k);
        const Texture* texture = gTextures[kDefaults[k]];
        record.textureID = texture != nullptr ? texture->GetTextureID() : TextureID();
        record.dimension = texture != nullptr ? texture->GetDimension() : 0;
        values.SetTexEnv(k, record);
    }
}

Texture2D* GetBuiltinWhiteTexture() noexcept
{
    if (Texture* texture = gTextures[kWhite])
        return static_cast<Texture2D*>(texture);
    // Before the set is made (or after the white texture was destroyed) it is made on its own.
    return Make(kWhite, "VemroWhite", 4, 4, kTexFormatRGBA32, &WhitePixel, 1, false);
}

Texture2D* GetBuiltinBlackTexture() noexcept
{
    return static_cast<Texture2D*>(static_cast<Texture*>(gTextures[kBlack]));
}

Texture2D* GetAttenuationTexture() noexcept
{
    return static_cast<Texture2D*>(static_cast<Texture*>(gTextures[kAttenuation]));
}

Texture2D* GetHaloTexture() noexcept
{
    return static_cast<Texture2D*>(static_cast<Texture*>(gTextures[kHalo]));
}

Cubemap* GetBlackCubeTexture() noexcept
{
    return static_cast<Cubemap*>(static_cast<Texture*>(gTextures[kBlackCube]));
}

TextureID GetBlackTextureID() noexcept
{
    return IDOf(kBlack);
}

TextureID GetBlackCubeTextureID() noexcept
{
    return IDOf(kBlackCube);
}

TextureID GetDefaultTextureID(int32_t dimension) noexcept
{
    return GetDefaultTextureForDimension(TextureDimension(dimension));
}

TexEnvValue GetDefaultTexEnv(int32_t dimension) noexcept
{
    return dimension >= 0 && dimension < kDimensionCount ? gDefaultTexEnvs[dimension] : TexEnvValue();
}
