#include "Runtime/graphics/TextureFormat.h"

#include <algorithm>
#include <cmath>

int32_t GetBytesFromTextureFormat(int32_t format) noexcept
{
    static const int8_t kBytes[64] = {
        0,  1, 2, 3,  4, 4, 16, 2, 3, 2, // 0-9
        0,  0, 0, 2,  4, 2, 4,  8, 4, 8, // 10-19
        16, 2, 4, 12, 0, 0, 0,  0, 0, 0, // 20-29
        0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 30-39
        0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 40-49
        0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 50-59
        0,  0, 2, 1,                     // 60-63
    };
    if (format == kTexFormatABGR32)
        return 4;
    return format >= 0 && format < 64 ? kBytes[format] : 0;
}

int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format) noexcept
{
    return width * GetBytesFromTextureFormat(format);
}

int32_t GetBytesPerPixelUncompressed(int32_t format) noexcept
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
}

bool IsCompressedTextureFormat(int32_t format) noexcept
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 36) || (format >= 41 && format <= 59);
}

bool IsValidTextureFormat(int32_t format) noexcept
{
    return (format >= 1 && format <= 27) || (format >= 30 && format <= 36) || (format >= 41 && format <= 63);
}

bool IsImageFormat(int32_t format) noexcept
{
    return (format >= 1 && format <= 8) || (format >= 13 && format <= 23) || format == 62 || format == 63 ||
           format == kTexFormatABGR32;
}

bool IsFloatTextureFormat(int32_t format) noexcept
{
    return format == 6 || format == 18 || format == 19 || format == 20 || format == 23;
}

bool IsHalfTextureFormat(int32_t format) noexcept
{
    return format >= 15 && format <= 17;
}

bool IsHDRTextureFormat(int32_t format) noexcept
{
    return IsHalfTextureFormat(format) || IsFloatTextureFormat(format) || format == 22 || format == 24;
}

bool HasAlphaTextureFormat(int32_t format) noexcept
{
    switch (format)
    {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
    case 17:
    case 20:
    case 25:
    case 31:
    case 33:
    case 36:
    case 46:
    case 47:
    case 61:
        return true;
    default:
        return format >= 54 && format <= 59;
    }
}

int32_t GetTextureFormatBlockMultiple(int32_t format) noexcept
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 29) ||
                   (format >= 34 && format <= 36) || (format >= 41 && format <= 47)
               ? 4
               : 1;
}

int32_t GetCompressedBlockBytes(int32_t format) noexcept
{
    switch (format)
    {
    case 10:
    case 26:
    case 34:
    case 35:
    case 41:
    case 42:
    case 45:
    case 46:
        return 8;
    default:
        return 16;
    }
}

int32_t GetCompressedBlockSide(int32_t format) noexcept
{
    static const int32_t kAstcSides[6] = {4, 5, 6, 8, 10, 12};
    return format >= 48 && format <= 59 ? kAstcSides[(format - 48) % 6] : 4;
}

int64_t CalculateImageSize(int32_t width, int32_t height, int32_t format) noexcept
{
    if (width < 1 || height < 1)
        return 0;
    const int64_t w = width;
    const int64_t h = height;
    const int64_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    switch (format)
    {
    case 35:
    case 10:
    case 26:
        return blocks * 8;
    case 11:
    case 12:
    case 24:
    case 25:
    case 27:
    case 36:
        return blocks * 16;
    case 30:
    case 31:
        return (std::max<int64_t>(w, 16) * std::max<int64_t>(h, 8) * 2 + 7) / 8;
    case 32:
    case 33:
        return (std::max<int64_t>(w, 8) * std::max<int64_t>(h, 8) * 4 + 7) / 8;
    case 41:
    case 42:
    case 45:
    case 46:
    case 60:
    case 34:
        return (std::max<int64_t>(w, 4) * std::max<int64_t>(h, 4) * 4 + 7) / 8;
    case 43:
    case 47:
    case 44:
    case 61:
        return std::max<int64_t>(w, 4) * std::max<int64_t>(h, 4);
    case 21:
        return w * h * 2;
    default:
        break;
    }
    if (format >= 48 && format <= 59)
    {
        const int64_t side = GetCompressedBlockSide(format);
        return ((w + side - 1) / side) * ((h + side - 1) / side) * 16;
    }
    return h * int64_t(GetRowBytesFromWidthAndFormat(width, format));
}

int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth) noexcept
{
    int32_t largest = std::max(width, std::max(height, depth));
    int32_t levels = 0;
    while (largest > 0)
    {
        ++levels;
        largest >>= 1;
    }
    return levels;
}

int64_t CalculateImageMipMapSize(int32_t width, int32_t height, int32_t format, int32_t levelCount) noexcept
{
    if (width == 0 || height == 0)
        return 0;
    int64_t total = 0;
    for (int32_t level = 0; level < levelCount; ++level)
        total += CalculateImageSize(std::max(1, width >> level), std::max(1, height >> level), format);
    return total;
}

int64_t CalculateImageMipMapSize(int32_t width, int32_t height, int32_t format) noexcept
{
    return CalculateImageMipMapSize(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

int64_t CalculateMipLevelSize(int32_t width, int32_t height, int32_t format, int32_t level) noexcept
{
    return CalculateImageSize(std::max(1, width >> level), std::max(1, height >> level), format);
}

namespace
{
float TextureDecodeGammaToLinear(float v) noexcept
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}
} // namespace

TextureDecodeValues GetTextureDecodeValuesScaled(int32_t usageMode, int32_t textureColorSpace,
                                                 int32_t activeColorSpace, float intensity) noexcept
{
    const float i = activeColorSpace == 1 ? TextureDecodeGammaToLinear(intensity) : intensity;
    switch (usageMode)
    {
    case 0:
        return TextureDecodeValues{i, 1, 0, 0};
    case 1:
    case 7:
        return TextureDecodeValues{textureColorSpace != 0 ? TextureDecodeGammaToLinear(2.0f * intensity)
                                                          : 2.0f * intensity,
                                   1, 0, 0};
    case 2:
    case 5:
        return textureColorSpace == 0
                   ? TextureDecodeValues{5.0f * i, 1, 0, 1}
                   : TextureDecodeValues{TextureDecodeGammaToLinear(intensity) * 34.493244f, 2.2f, 0, 1};
    case 4:
        return TextureDecodeValues{2, 1, -1, 0};
    default:
        return TextureDecodeValues{1, 1, 0, 0};
    }
}
