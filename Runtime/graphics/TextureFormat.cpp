#include "Runtime/graphics/TextureFormat.h"

#include <algorithm>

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
        static const int64_t kSides[6] = {4, 5, 6, 8, 10, 12};
        const int64_t side = kSides[(format - 48) % 6];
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
