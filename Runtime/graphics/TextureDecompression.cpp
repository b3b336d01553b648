#include "Runtime/graphics/TextureDecompression.h"

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/log/LogAssert.h"

namespace
{
bool IsCompressedFamilyFormat(int32_t format) noexcept
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 29) ||
           (format >= 30 && format <= 36) || (format >= 41 && format <= 47) || (format >= 48 && format <= 59);
}

void DecodeDXTColors(const uint8_t* block, uint8_t colors[4][4], bool allowTransparent) noexcept
{
    const uint16_t c0 = uint16_t(block[0] | (block[1] << 8));
    const uint16_t c1 = uint16_t(block[2] | (block[3] << 8));
    auto expand = [](uint16_t c, uint8_t out[4])
    {
        const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
        out[0] = uint8_t((r << 3) | (r >> 2));
        out[1] = uint8_t((g << 2) | (g >> 4));
        out[2] = uint8_t((b << 3) | (b >> 2));
        out[3] = 255;
    };
    expand(c0, colors[0]);
    expand(c1, colors[1]);
    if (c0 > c1 || !allowTransparent)
        for (int i = 0; i < 3; ++i)
        {
            colors[2][i] = uint8_t((2 * colors[0][i] + colors[1][i]) / 3);
            colors[3][i] = uint8_t((colors[0][i] + 2 * colors[1][i]) / 3);
        }
    else
        for (int i = 0; i < 3; ++i)
        {
            colors[2][i] = uint8_t((colors[0][i] + colors[1][i]) / 2);
            colors[3][i] = 0;
        }
    colors[2][3] = 255;
    colors[3][3] = (c0 > c1 || !allowTransparent) ? 255 : 0;
}

void DecodeDXT5Alpha(const uint8_t* block, uint8_t alphas[8]) noexcept
{
    alphas[0] = block[0];
    alphas[1] = block[1];
    if (alphas[0] > alphas[1])
        for (int i = 1; i < 7; ++i)
            alphas[i + 1] = uint8_t(((7 - i) * alphas[0] + i * alphas[1]) / 7);
    else
    {
        for (int i = 1; i < 5; ++i)
            alphas[i + 1] = uint8_t(((5 - i) * alphas[0] + i * alphas[1]) / 5);
        alphas[6] = 0;
        alphas[7] = 255;
    }
}
} // namespace

bool IsUnsupportedCompressedFormat(int32_t format) noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return IsCompressedFamilyFormat(format) && (caps == nullptr || !caps->IsFormatSupported(format));
}

void PrintDecompressionWarning(int32_t format) noexcept
{
    const char* family = nullptr;
    if (format >= 10 && format <= 12)
        family = "DXT";
    else if (format >= 30 && format <= 33)
        family = "PVRTC";
    else if (format == 34)
        family = "ETC";
    else if (format == 35 || format == 36)
        family = "ATC";
    else if (format >= 41 && format <= 44)
        family = "EAC";
    else if (format >= 45 && format <= 47)
        family = "ETC2";
    else if (format == 24 || format == 25)
        family = "BC6H/BC7";
    else if (format == 26 || format == 27)
        family = "BC4/BC5";
    else if (format == 28 || format == 29)
        family = "Crunch";
    else if (format >= 48 && format <= 59)
        family = "ASTC";
    if (family != nullptr)
        PrintfConsole("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        PrintfConsole("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n",
                      format);
}

int GetBlockSize(int32_t format) noexcept
{
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33 || format == 60 || format == 61)
        return 8;
    if ((format >= 34 && format <= 36) || (format >= 41 && format <= 47) || (format >= 10 && format <= 12) ||
        (format >= 24 && format <= 27))
        return 4;
    return 1;
}

bool DecompressNativeTextureFormat(int32_t sourceFormat, int32_t destinationFormat, int width, int height,
                                   const uint8_t* source, int destinationWidth, int destinationHeight,
                                   uint8_t* destination) noexcept
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 ||
        (sourceFormat != 10 && sourceFormat != 12))
        return false;
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    const size_t blockBytes = sourceFormat == 10 ? 8 : 16;
    const bool reversed = sourceFormat == 12;
    for (int by = 0; by < blocksHigh; ++by)
        for (int bx = 0; bx < blocksWide; ++bx)
        {
            const uint8_t* block = source + (size_t(by) * size_t(blocksWide) + size_t(bx)) * blockBytes;
            uint8_t alphas[8] = {255, 255, 255, 255, 255, 255, 255, 255};
            uint64_t alphaBits = 0;
            if (sourceFormat == 12)
            {
                DecodeDXT5Alpha(block, alphas);
                for (int i = 0; i < 6; ++i)
                    alphaBits |= uint64_t(block[2 + i]) << (8 * i);
                block += 8;
            }
            uint8_t colors[4][4];
            DecodeDXTColors(block, colors, sourceFormat == 10);
            const uint32_t indices =
                uint32_t(block[4] | (block[5] << 8) | (block[6] << 16) | (uint32_t(block[7]) << 24));
            for (int py = 0; py < 4; ++py)
                for (int px = 0; px < 4; ++px)
                {
                    const int x = bx * 4 + px;
                    const int y = by * 4 + py;
                    if (x >= destinationWidth || y >= destinationHeight)
                        continue;
                    const int pixel = py * 4 + px;
                    uint8_t rgba[4];
                    std::memcpy(rgba, colors[(indices >> (2 * pixel)) & 3], 4);
                    if (sourceFormat == 12)
                        rgba[3] = alphas[(alphaBits >> (3 * pixel)) & 7];
                    uint8_t* out = destination + (size_t(y) * size_t(destinationWidth) + size_t(x)) * 4;
                    if (reversed)
                    {
                        out[0] = rgba[3];
                        out[1] = rgba[2];
                        out[2] = rgba[1];
                        out[3] = rgba[0];
                    }
                    else
                        std::memcpy(out, rgba, 4);
                }
        }
    (void)destinationFormat;
    return true;
}
