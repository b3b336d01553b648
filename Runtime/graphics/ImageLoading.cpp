#include "Runtime/graphics/ImageLoading.h"

#include <cstring>

#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
constexpr int32_t kPlaceholderSide = 8;

// Red columns of each row, from the bottom row (stored first) up; one bit per column.
constexpr uint8_t kPlaceholderRedColumns[kPlaceholderSide] = {
    0x18, // 3, 4
    0x18, // 3, 4
    0x00,
    0x18, // 3, 4
    0x30, // 4, 5
    0x66, // 1, 2, 5, 6
    0x66, // 1, 2, 5, 6
    0x3C, // 2-5
};

bool IsBlockCompressedDXT(int32_t format)
{
    return format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
}

void WritePlaceholder(uint8_t* pixels)
{
    for (int32_t y = 0; y < kPlaceholderSide; ++y)
        for (int32_t x = 0; x < kPlaceholderSide; ++x)
        {
            uint8_t* pixel = pixels + (y * kPlaceholderSide + x) * 3;
            const bool red = (kPlaceholderRedColumns[y] >> x & 1) != 0;
            pixel[0] = 255;
            pixel[1] = red ? 0 : 255;
            pixel[2] = red ? 0 : 255;
        }
}
} // namespace

bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, int flags,
                          bool markNonReadable) noexcept
{
    (void)data;
    (void)size;
    (void)flags;
    texture.UnshareTextureData();
    // Without codecs no decode attempt can succeed, so every input shows the placeholder.
    if (!texture.InitTexture(kPlaceholderSide, kPlaceholderSide, kTexFormatRGB24, 0, 1, -1))
        return false;
    texture.UnshareTextureData();
    uint8_t* pixels = texture.GetWriteRawImageData();
    if (pixels == nullptr)
        return false;
    WritePlaceholder(pixels);
    if (IsBlockCompressedDXT(texture.GetTextureFormat()))
        return false;
    if (markNonReadable)
        texture.MarkNoLongerReadable();
    return true;
}

bool LoadImage(Texture2D& texture, const uint8_t* data, size_t size, int flags, bool markNonReadable) noexcept
{
    if (!LoadImageIntoTexture(texture, data, size, flags, markNonReadable))
        return false;
    if (IsBlockCompressedDXT(texture.GetTextureFormat()))
        texture.UpdateImageDataDontTouchMipmap();
    else
        texture.UpdateImageData();
    return true;
}
