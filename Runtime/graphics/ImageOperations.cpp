#include "Runtime/graphics/ImageOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/core/hash/HalfFloat.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/FloatToHalfTables.h"
#include "Runtime/graphics/TextureDecompression.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
const char* const kPixelOpsReadUnsupported =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, "
    "RGB24, Alpha8, RGBAFloat, RGBAHalf or one of supported compressed "
    "formats.";
const char* const kPixelOpsWriteUnsupported =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

int32_t PixelOpsAddress(int32_t c, int32_t n, int32_t wrapMode) noexcept
{
    if (wrapMode == kTexWrapClamp)
    {
        if (n < 1 || c < 0)
            return 0;
        return c >= n ? n - 1 : c;
    }
    if (n == 0)
        return 0;
    if (c < 0)
        c += (1 - c / n) * n;
    return c % n;
}

// ETC, ETC2 and ASTC decode any rectangle; PVRTC only the whole image.
bool PixelOpsPartiallyDecodable(int32_t format) noexcept
{
    return format == kTexFormatETC_RGB4 ||
           (format >= kTexFormatETC2_RGB && format <= kTexFormatASTC_RGBA_12x12);
}

bool PixelOpsIsAstc(int32_t format) noexcept
{
    return format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12;
}

ColorRGBAf PixelOpsRegionColor(const DecompressedImageRegion& region, int32_t i, int32_t j, int32_t x,
                               int32_t y) noexcept
{
    const size_t pixel = size_t(x % region.step + i) + size_t(region.rowPixels) * size_t(y % region.step + j);
    if (region.isFloat)
        return ReadPixelFloat(region.buffer.data() + pixel * 16, kTexFormatRGBAFloat);
    const uint8_t* p = region.buffer.data() + pixel * 4;
    const float k = 1.0f / 255.0f;
    return ColorRGBAf(p[0] * k, p[1] * k, p[2] * k, p[3] * k);
}

ColorRGBA32 PixelOpsRegionColor32(const DecompressedImageRegion& region, int32_t i, int32_t j, int32_t x,
                                  int32_t y) noexcept
{
    if (region.isFloat)
        return ColorRGBA32(PixelOpsRegionColor(region, i, j, x, y));
    const size_t pixel = size_t(x % region.step + i) + size_t(region.rowPixels) * size_t(y % region.step + j);
    const uint8_t* p = region.buffer.data() + pixel * 4;
    return ColorRGBA32(p[0], p[1], p[2], p[3]);
}

// The rectangle tests shared by the two readers; logs the one error they report.
bool PixelOpsCheckReadRectangle(int32_t width, int32_t height, int32_t x, int32_t y, int32_t bw,
                                int32_t bh) noexcept
{
    if (bw <= 0 || bh <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    const int64_t right = int64_t(x) + bw;
    const int64_t top = int64_t(y) + bh;
    if (x >= 0 && y >= 0 && right <= width && top <= height)
        return true;
    char message[256] = "Texture rectangle is out of bounds";
    if (x < 0)
        std::snprintf(message, 255, "Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        std::snprintf(message, 255, "Texture rectangle is out of bounds (%d < 0)", y);
    if (right > width)
        std::snprintf(message, 255, "Texture rectangle is out of bounds (%d + %d > %d)", x, bw, width);
    if (top > height)
        std::snprintf(message, 255, "Texture rectangle is out of bounds (%d + %d > %d)", y, bh, height);
    ErrorString(message);
    return false;
}

bool PixelOpsCopyableFormat(int32_t format) noexcept
{
    switch (format)
    {
    case 1:
    case 3:
    case 4:
    case 5:
    case 7:
    case 14:
    case 17:
    case 20:
    case 22:
        return true;
    default:
        return false;
    }
}

// Shared by both readers: Out is ColorRGBAf or ColorRGBA32.
template <class Out, class ReadUncompressed, class ReadRegion>
bool PixelOpsGetRectangle(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x,
                          int32_t y, int32_t bw, int32_t bh, Out* out, ReadUncompressed readPixel,
                          ReadRegion readRegion) noexcept
{
    if (!PixelOpsCheckReadRectangle(width, height, x, y, bw, bh))
        return false;
    if (!IsCompressedTextureFormat(format))
    {
        if (!PixelOpsCopyableFormat(format))
        {
            ErrorString(kPixelOpsReadUnsupported);
            return false;
        }
        const size_t bpp = size_t(GetBytesFromTextureFormat(format));
        for (int32_t j = 0; j < bh; ++j)
        {
            const uint8_t* row = data + (size_t(y + j) * size_t(width) + size_t(x)) * bpp;
            for (int32_t i = 0; i < bw; ++i)
                out[size_t(j) * size_t(bw) + size_t(i)] = readPixel(row + size_t(i) * bpp, format);
        }
        return true;
    }
    const bool pvrtcWhole = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4 && x == 0 &&
                            y == 0 && bw == width && bh == height;
    if (!PixelOpsPartiallyDecodable(format) && !pvrtcWhole)
    {
        ErrorString("Cannot access pixel data of compressed texture formats which cannot be partially "
                    "decompressed (such as Crunch).");
        return false;
    }
    DecompressedImageRegion region;
    DecompressImageRegion(data, width, height, format, x, y, bw, bh, region);
    for (int32_t j = 0; j < bh; ++j)
        for (int32_t i = 0; i < bw; ++i)
            out[size_t(j) * size_t(bw) + size_t(i)] = readRegion(region, i, j, x, y);
    return true;
}
} // namespace

void CreateMipMap(uint8_t* data, int32_t width, int32_t height, int32_t depth, int32_t format) noexcept
{
    if (width == 0 || height == 0)
    {
        char message[128];
        std::snprintf(message, sizeof(message),
                      "Invalid width (%d) or height (%d) used for creating mipmaps.", width, height);
        WarningString(message);
        return;
    }
    const int32_t levels = CalculateMipMapCount3D(width, height, depth);
    if (levels < 2 || data == nullptr)
        return;
    const int32_t bpp = GetBytesFromTextureFormat(format);
    dynamic_array<uint8_t> temporary(kMemTempAlloc);
    int32_t w = width, h = height, d = std::max(depth, 1);
    uint8_t* current = data;
    for (int32_t level = 0; level + 1 < levels; ++level)
    {
        const int32_t nw = std::max(1, w / 2), nh = std::max(1, h / 2), nd = std::max(1, d / 2);
        uint8_t* next = current + size_t(bpp) * size_t(w) * size_t(h) * size_t(d);
        if (d < 2)
        {
            const ImageView from(w, h, bpp * w, format, current);
            const ImageView to(nw, nh, bpp * nw, format, next);
            ImageView::BlitImage(to, from, false, kImageBlitBilinear);
        }
        else
        {
            const size_t sliceBytes = size_t(bpp) * size_t(w) * size_t(h);
            const size_t nextSliceBytes = size_t(bpp) * size_t(nw) * size_t(nh);
            if (temporary.empty())
                temporary.resize_initialized(size_t(bpp) + nextSliceBytes);
            for (int32_t j = 0; j < nd; ++j)
            {
                uint8_t* target = next + nextSliceBytes * size_t(j);
                const ImageView first(w, h, bpp * w, format, current + sliceBytes * size_t(2 * j));
                const ImageView second(w, h, bpp * w, format, current + sliceBytes * size_t(2 * j + 1));
                ImageView::BlitImage(ImageView(nw, nh, bpp * nw, format, target), first, false,
                                     kImageBlitBilinear);
                ImageView::BlitImage(ImageView(nw, nh, bpp * nw, format, temporary.data()), second, false,
                                     kImageBlitBilinear);
                if (!IsImageFormat(format))
                    continue;
                if (IsHalfTextureFormat(format))
                    for (size_t k = 0; k + 1 < nextSliceBytes; k += 2)
                    {
                        uint16_t a, b;
                        std::memcpy(&a, target + k, 2);
                        std::memcpy(&b, temporary.data() + k, 2);
                        const uint16_t v = FloatToHalfTruncated((HalfToFloat(a) + HalfToFloat(b)) * 0.5f);
                        std::memcpy(target + k, &v, 2);
                    }
                else if (IsFloatTextureFormat(format))
                    for (size_t k = 0; k + 3 < nextSliceBytes; k += 4)
                    {
                        float a, b;
                        std::memcpy(&a, target + k, 4);
                        std::memcpy(&b, temporary.data() + k, 4);
                        const float v = (a + b) * 0.5f;
                        std::memcpy(target + k, &v, 4);
                    }
                else
                    for (size_t k = 0; k < nextSliceBytes; ++k)
                        target[k] = uint8_t((target[k] + temporary[k]) >> 1);
            }
        }
        current = next;
        w = nw, h = nh, d = nd;
    }
}

bool DecompressImageRegion(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x,
                           int32_t y, int32_t bw, int32_t bh, DecompressedImageRegion& out) noexcept
{
    if (data == nullptr || width < 1 || height < 1 || bw < 1 || bh < 1)
        return false;
    const size_t totalBytes = size_t(CalculateImageSize(width, height, format));
    int32_t step, rowPixels, regionHeight, startX, startY;
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
    {
        step = width;
        rowPixels = width;
        regionHeight = height;
        startX = startY = 0;
    }
    else
    {
        // ASTC rows of blocks are found by their block side, not by the 1 the fixed-block rule gives.
        step =
            PixelOpsIsAstc(format) ? GetCompressedBlockSide(format) : GetTextureFormatBlockMultiple(format);
        startX = x / step * step;
        startY = y / step * step;
        rowPixels = (x + bw - startX + step - 1) / step * step;
        regionHeight = (y + bh - startY + step - 1) / step * step;
    }
    out.step = step;
    out.rowPixels = rowPixels;
    out.isFloat = format == kTexFormatBC6H;
    const int32_t outputFormat = out.isFloat ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    // Cleared, so that blocks without a decoder read as zeroes rather than leftover memory.
    out.buffer.resize_initialized(size_t(CalculateImageSize(rowPixels, regionHeight, outputFormat)), 0);
    bool decoded = true;
    for (int32_t row = 0; row < regionHeight; row += step)
    {
        const int32_t blockRowStart = startY + row;
        const size_t offset = size_t(CalculateImageSize(std::max(width, step), blockRowStart, format)) +
                              size_t(CalculateImageSize(startX, step, format));
        if (offset >= totalBytes)
            break;
        uint8_t* target = out.buffer.data() + size_t(row) * size_t(rowPixels) * (out.isFloat ? 16 : 4);
        const int32_t rows = std::min(step, regionHeight - row);
        decoded = DecompressNativeTextureFormatBounded(format, rowPixels, rows, data + offset,
                                                       totalBytes - offset, rowPixels, rows, target) &&
                  decoded;
    }
    return decoded;
}

ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t wrapMode,
                         int32_t x, int32_t y) noexcept
{
    x = PixelOpsAddress(x, width, wrapMode);
    y = PixelOpsAddress(y, height, wrapMode);
    if (PixelOpsPartiallyDecodable(format))
    {
        DecompressedImageRegion region;
        DecompressImageRegion(data, width, height, format, x, y, 1, 1, region);
        return region.buffer.empty() ? ColorRGBAf(1, 1, 1, 1) : PixelOpsRegionColor(region, 0, 0, x, y);
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kPixelOpsReadUnsupported);
        return ColorRGBAf(1, 1, 1, 1);
    }
    if (data == nullptr || width < 1 || height < 1)
        return ColorRGBAf(1, 1, 1, 1);
    const size_t bpp = size_t(GetBytesFromTextureFormat(format));
    return ReadPixelFloat(data + (size_t(y) * size_t(width) + size_t(x)) * bpp, format);
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, int32_t format,
                                 int32_t wrapMode, float u, float v) noexcept
{
    const float fx = u * float(width);
    const float fy = v * float(height);
    const int32_t x0 = fx >= 0.0f ? int32_t(fx) : int32_t(fx - 0.99999994f);
    const int32_t y0 = fy >= 0.0f ? int32_t(fy) : int32_t(fy - 0.99999994f);
    const int32_t xs[2] = {PixelOpsAddress(x0, width, wrapMode), PixelOpsAddress(x0 + 1, width, wrapMode)};
    const int32_t ys[2] = {PixelOpsAddress(y0, height, wrapMode), PixelOpsAddress(y0 + 1, height, wrapMode)};
    ColorRGBAf c[2][2];
    if (PixelOpsPartiallyDecodable(format))
    {
        if (xs[1] == xs[0] + 1 && ys[1] == ys[0] + 1)
        {
            ColorRGBAf square[4];
            GetImagePixels(data, width, height, format, xs[0], ys[0], 2, 2, square);
            c[0][0] = square[0], c[0][1] = square[1], c[1][0] = square[2], c[1][1] = square[3];
        }
        else
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    c[j][i] = GetImagePixel(data, width, height, format, wrapMode, xs[i], ys[j]);
    }
    else if (IsCompressedTextureFormat(format))
    {
        ErrorString(kPixelOpsReadUnsupported);
        return ColorRGBAf(1, 1, 1, 1);
    }
    else
    {
        if (data == nullptr || width < 1 || height < 1)
            return ColorRGBAf(1, 1, 1, 1);
        const size_t bpp = size_t(GetBytesFromTextureFormat(format));
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                c[j][i] =
                    ReadPixelFloat(data + (size_t(ys[j]) * size_t(width) + size_t(xs[i])) * bpp, format);
    }
    const float a = fx - float(x0);
    const float b = fy - float(y0);
    auto mix = [a, b](float c00, float c10, float c01, float c11)
    { return (c00 * (1 - a) + c10 * a) * (1 - b) + (c01 * (1 - a) + c11 * a) * b; };
    return ColorRGBAf(
        mix(c[0][0].r, c[0][1].r, c[1][0].r, c[1][1].r), mix(c[0][0].g, c[0][1].g, c[1][0].g, c[1][1].g),
        mix(c[0][0].b, c[0][1].b, c[1][0].b, c[1][1].b), mix(c[0][0].a, c[0][1].a, c[1][0].a, c[1][1].a));
}

bool GetImagePixels(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                    int32_t bw, int32_t bh, ColorRGBAf* out) noexcept
{
    return PixelOpsGetRectangle(data, width, height, format, x, y, bw, bh, out, &ReadPixelFloat,
                                &PixelOpsRegionColor);
}

bool GetImagePixels32(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x,
                      int32_t y, int32_t bw, int32_t bh, ColorRGBA32* out) noexcept
{
    return PixelOpsGetRectangle(data, width, height, format, x, y, bw, bh, out, &ReadPixel32,
                                &PixelOpsRegionColor32);
}

bool SetImagePixels(uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                    int32_t bw, int32_t bh, int32_t arrayLength, const ColorRGBAf* colors) noexcept
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kPixelOpsWriteUnsupported);
        return false;
    }
    if (bw <= 0 || bh <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    if (int64_t(arrayLength) < int64_t(bw) * bh)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + bw > width || int64_t(y) + bh > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    switch (format)
    {
    case 1:
    case 3:
    case 4:
    case 5:
    case 7:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 22:
        break;
    default:
        ErrorString(kPixelOpsWriteUnsupported);
        return false;
    }
    const size_t bpp = size_t(GetBytesFromTextureFormat(format));
    for (int32_t j = 0; j < bh; ++j)
    {
        uint8_t* row = data + (size_t(y + j) * size_t(width) + size_t(x)) * bpp;
        for (int32_t i = 0; i < bw; ++i)
            WritePixelFloat(row + size_t(i) * bpp, colors[size_t(j) * size_t(bw) + size_t(i)], format);
    }
    return true;
}

void SetImagePixel(const ImageView& image, int32_t x, int32_t y, int32_t wrapMode,
                   const ColorRGBAf& color) noexcept
{
    if (image.GetImageData() == nullptr)
        return;
    x = PixelOpsAddress(x, image.GetWidth(), wrapMode);
    y = PixelOpsAddress(y, image.GetHeight(), wrapMode);
    WritePixelFloat(image.GetRowPtr(y) + ptrdiff_t(x) * GetBytesFromTextureFormat(image.GetFormat()), color,
                    image.GetFormat());
}

void CopyCompressedRowsPadded(int32_t format, const uint8_t* src, int32_t srcWidth, int32_t srcHeight,
                              uint8_t* dst, int32_t dstWidth, int32_t dstHeight, bool zeroFill) noexcept
{
    if (src == nullptr || dst == nullptr || srcWidth < 1 || srcHeight < 1 || dstWidth < srcWidth ||
        dstHeight < srcHeight)
        return;
    const size_t side = size_t(GetCompressedBlockSide(format));
    const size_t blockBytes = size_t(GetCompressedBlockBytes(format));
    const size_t srcRowBytes = (size_t(srcWidth) + side - 1) / side * blockBytes;
    const size_t dstRowBytes = (size_t(dstWidth) + side - 1) / side * blockBytes;
    const size_t srcRows = (size_t(srcHeight) + side - 1) / side;
    const size_t dstRows = (size_t(dstHeight) + side - 1) / side;
    for (size_t row = 0; row < srcRows; ++row)
    {
        std::memcpy(dst + row * dstRowBytes, src + row * srcRowBytes, srcRowBytes);
        if (zeroFill)
            std::memset(dst + row * dstRowBytes + srcRowBytes, 0, dstRowBytes - srcRowBytes);
    }
    if (zeroFill && dstRows > srcRows)
        std::memset(dst + srcRows * dstRowBytes, 0, (dstRows - srcRows) * dstRowBytes);
}

void ExpandColorBlocksWithOpaqueAlpha(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                                      int32_t dstWidth) noexcept
{
    if (src == nullptr || dst == nullptr || width < 1 || height < 1)
        return;
    const size_t blocksWide = (size_t(width) + 3) / 4;
    const size_t dstPitch = (size_t(std::max(dstWidth, width)) + 3) / 4 * 16;
    for (size_t row = 0; row < (size_t(height) + 3) / 4; ++row)
        for (size_t block = 0; block < blocksWide; ++block)
        {
            uint8_t* out = dst + row * dstPitch + block * 16;
            std::memset(out, 0xFF, 8);
            std::memcpy(out + 8, src + (row * blocksWide + block) * 8, 8);
        }
}

void PadImageBorders(const ImageView& image, int32_t validWidth, int32_t validHeight) noexcept
{
    uint8_t* data = image.GetImageData();
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    if (data == nullptr || validWidth < 1 || validHeight < 1 || validWidth > width || validHeight > height)
        return;
    const size_t bpp = size_t(GetBytesFromTextureFormat(image.GetFormat()));
    for (int32_t y = 0; y < validHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int32_t x = validWidth; x < width; ++x)
            std::memcpy(row + size_t(x) * bpp, row + size_t(validWidth - 1) * bpp, bpp);
    }
    const uint8_t* last = image.GetRowPtr(validHeight - 1);
    for (int32_t y = validHeight; y < height; ++y)
        std::memcpy(image.GetRowPtr(y), last, size_t(width) * bpp);
}
