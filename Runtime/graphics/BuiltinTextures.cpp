#include "Runtime/graphics/BuiltinTextures.h"

#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/objects/Object.h"

namespace
{
// Kept by identifier: a texture destroyed behind this module's back is made again, never reused.
PPtr<Texture2D> gWhiteTexture;

void WhitePixel(uint8_t* pixel, int32_t, int32_t, int32_t, int32_t)
{
    pixel[0] = pixel[1] = pixel[2] = pixel[3] = 255;
}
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

Texture2D* GetBuiltinWhiteTexture() noexcept
{
    if (Texture2D* texture = gWhiteTexture)
        return texture;
    Texture2D* texture = CreateBuiltinTexture("VemroWhite", 4, 4, kTexFormatRGBA32, &WhitePixel, 1, false);
    gWhiteTexture = PPtr<Texture2D>(texture);
    return texture;
}
