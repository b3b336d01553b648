#include "Runtime/graphics/Image.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/hash/HalfFloat.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/FloatToHalfTables.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/ImageResampler.h"
#include "Runtime/graphics/TextureFormat.h"

#include <stb/stb_image_resize.h>
#include <utility>

namespace
{
bool ImageViewHasData(int32_t width, int32_t height, int32_t format)
{
    return width >= 1 && height >= 1 && IsImageFormat(format);
}

// Pixel formats store half floats truncated, not rounded.
uint16_t PixelFloatToHalf(float value)
{
    return FloatToHalfTruncated(value);
}

uint8_t PixelUnitToByte(float c)
{
    const float clamped = c >= 0.0f ? std::min(c, 1.0f) : 0.0f;
    return uint8_t(clamped * 255.0f + 0.5f);
}

uint32_t PixelUnitToBits(float c, float maximum)
{
    const float clamped = c >= 0.0f ? std::min(c, 1.0f) : 0.0f;
    return uint32_t(clamped * maximum + 0.5f);
}

uint16_t PixelLoad16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
void PixelStore16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
float PixelLoadFloat(const uint8_t* p, int index)
{
    float v;
    std::memcpy(&v, p + 4 * index, 4);
    return v;
}
void PixelStoreFloat(uint8_t* p, int index, float v)
{
    std::memcpy(p + 4 * index, &v, 4);
}
float PixelLoadHalf(const uint8_t* p, int index)
{
    return HalfToFloat(PixelLoad16(p + 2 * index));
}
void PixelStoreHalf(uint8_t* p, int index, float v)
{
    PixelStore16(p + 2 * index, PixelFloatToHalf(v));
}

ColorRGBAf PixelLerp(const ColorRGBAf& a, const ColorRGBAf& b, float t)
{
    return ColorRGBAf(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                      a.a + (b.a - a.a) * t);
}
uint32_t PixelLoad32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

ColorRGBAf DecodeSharedExponent(uint32_t v)
{
    const float scale = std::ldexp(1.0f, int((v >> 27) & 31) - 24);
    return ColorRGBAf(float(v & 511) * scale, float((v >> 9) & 511) * scale, float((v >> 18) & 511) * scale,
                      1.0f);
}

// Red, green and blue into one shared-exponent word, as the shared-exponent texture extension defines it.
uint32_t EncodeSharedExponent(const ColorRGBAf& c)
{
    const float kMax = 65408.0f; // (2^9 - 1) / 2^9 * 2^16
    auto clampChannel = [kMax](float v) { return v > 0.0f ? std::min(v, kMax) : 0.0f; };
    const float r = clampChannel(c.r), g = clampChannel(c.g), b = clampChannel(c.b);
    const float largest = std::max(r, std::max(g, b));
    int exponent = -16;
    if (largest > 0.0f)
        exponent = std::max(-16, int(std::floor(std::log2(largest))));
    double scale = std::ldexp(1.0, exponent - 8);
    if (int(std::floor(largest / scale + 0.5)) == 512)
    {
        scale *= 2.0;
        ++exponent;
    }
    const uint32_t mr = uint32_t(std::floor(r / scale + 0.5));
    const uint32_t mg = uint32_t(std::floor(g / scale + 0.5));
    const uint32_t mb = uint32_t(std::floor(b / scale + 0.5));
    return (mr & 511) | (mg & 511) << 9 | (mb & 511) << 18 | uint32_t(exponent + 16) << 27;
}

ColorRGBAf ImageBlitReadPixel(const uint8_t* p, int32_t format) noexcept
{
    const float k = 1.0f / 255.0f;
    switch (format)
    {
    case kTexFormatAlpha8:
        return ColorRGBAf(1.0f, 1.0f, 1.0f, p[0] * k);
    case kTexFormatARGB4444:
    {
        const uint16_t v = PixelLoad16(p);
        const float f = 1.0f / 15.0f;
        return ColorRGBAf(((v >> 8) & 15) * f, ((v >> 4) & 15) * f, (v & 15) * f, ((v >> 12) & 15) * f);
    }
    case kTexFormatRGB24:
        return ColorRGBAf(p[0] * k, p[1] * k, p[2] * k, 1.0f);
    case kTexFormatRGBA32:
        return ColorRGBAf(p[0] * k, p[1] * k, p[2] * k, p[3] * k);
    case kTexFormatARGB32:
        return ColorRGBAf(p[1] * k, p[2] * k, p[3] * k, p[0] * k);
    case kTexFormatARGBFloat:
        return ColorRGBAf(PixelLoadFloat(p, 1), PixelLoadFloat(p, 2), PixelLoadFloat(p, 3),
                          PixelLoadFloat(p, 0));
    case kTexFormatRGB565:
    {
        const uint16_t v = PixelLoad16(p);
        return ColorRGBAf(((v >> 11) & 31) * (1.0f / 31.0f), ((v >> 5) & 63) * (1.0f / 63.0f),
                          (v & 31) * (1.0f / 31.0f), 1.0f);
    }
    case kTexFormatBGR24:
        return ColorRGBAf(p[2] * k, p[1] * k, p[0] * k, 1.0f);
    case kTexFormatRGBA4444:
    {
        const uint16_t v = PixelLoad16(p);
        const float f = 1.0f / 15.0f;
        return ColorRGBAf(((v >> 12) & 15) * f, ((v >> 8) & 15) * f, ((v >> 4) & 15) * f, (v & 15) * f);
    }
    case kTexFormatBGRA32:
        return ColorRGBAf(p[2] * k, p[1] * k, p[0] * k, p[3] * k);
    case kTexFormatRHalf:
        return ColorRGBAf(PixelLoadHalf(p, 0), 1.0f, 1.0f, 1.0f);
    case kTexFormatRGHalf:
        return ColorRGBAf(PixelLoadHalf(p, 0), PixelLoadHalf(p, 1), 1.0f, 1.0f);
    case kTexFormatRGBAHalf:
        return ColorRGBAf(PixelLoadHalf(p, 0), PixelLoadHalf(p, 1), PixelLoadHalf(p, 2), PixelLoadHalf(p, 3));
    case kTexFormatRFloat:
        return ColorRGBAf(PixelLoadFloat(p, 0), 1.0f, 1.0f, 1.0f);
    case kTexFormatRGFloat:
        return ColorRGBAf(PixelLoadFloat(p, 0), PixelLoadFloat(p, 1), 1.0f, 1.0f);
    case kTexFormatRGBAFloat:
        return ColorRGBAf(PixelLoadFloat(p, 0), PixelLoadFloat(p, 1), PixelLoadFloat(p, 2),
                          PixelLoadFloat(p, 3));
    case kTexFormatRGBFloat:
        return ColorRGBAf(PixelLoadFloat(p, 0), PixelLoadFloat(p, 1), PixelLoadFloat(p, 2), 1.0f);
    case kTexFormatRGB9e5Float:
        return DecodeSharedExponent(PixelLoad32(p));
    case kTexFormatRG16:
        return ColorRGBAf(p[1] * k, p[0] * k, 1.0f, 1.0f);
    case kTexFormatR8:
        return ColorRGBAf(p[0] * k, 1.0f, 1.0f, 1.0f);
    case kTexFormatABGR32:
        return ColorRGBAf(p[3] * k, p[2] * k, p[1] * k, p[0] * k);
    default:
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void ImageBlitWritePixel(uint8_t* p, const ColorRGBAf& c, int32_t format) noexcept
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = PixelUnitToByte(c.a);
        break;
    case kTexFormatARGB4444:
        PixelStore16(p, PixelUnitToBits(c.a, 15) << 12 | PixelUnitToBits(c.r, 15) << 8 |
                            PixelUnitToBits(c.g, 15) << 4 | PixelUnitToBits(c.b, 15));
        break;
    case kTexFormatRGB24:
        p[0] = PixelUnitToByte(c.r);
        p[1] = PixelUnitToByte(c.g);
        p[2] = PixelUnitToByte(c.b);
        break;
    case kTexFormatRGBA32:
        p[0] = PixelUnitToByte(c.r);
        p[1] = PixelUnitToByte(c.g);
        p[2] = PixelUnitToByte(c.b);
        p[3] = PixelUnitToByte(c.a);
        break;
    case kTexFormatARGB32:
        p[0] = PixelUnitToByte(c.a);
        p[1] = PixelUnitToByte(c.r);
        p[2] = PixelUnitToByte(c.g);
        p[3] = PixelUnitToByte(c.b);
        break;
    case kTexFormatARGBFloat:
        PixelStoreFloat(p, 0, c.a);
        PixelStoreFloat(p, 1, c.r);
        PixelStoreFloat(p, 2, c.g);
        PixelStoreFloat(p, 3, c.b);
        break;
    case kTexFormatRGB565:
        PixelStore16(p, PixelUnitToBits(c.r, 31) << 11 | PixelUnitToBits(c.g, 63) << 5 |
                            PixelUnitToBits(c.b, 31));
        break;
    case kTexFormatBGR24:
        p[0] = PixelUnitToByte(c.b);
        p[1] = PixelUnitToByte(c.g);
        p[2] = PixelUnitToByte(c.r);
        break;
    case kTexFormatRGBA4444:
        PixelStore16(p, PixelUnitToBits(c.r, 15) << 12 | PixelUnitToBits(c.g, 15) << 8 |
                            PixelUnitToBits(c.b, 15) << 4 | PixelUnitToBits(c.a, 15));
        break;
    case kTexFormatBGRA32:
        p[0] = PixelUnitToByte(c.b);
        p[1] = PixelUnitToByte(c.g);
        p[2] = PixelUnitToByte(c.r);
        p[3] = PixelUnitToByte(c.a);
        break;
    case kTexFormatRHalf:
        PixelStoreHalf(p, 0, c.r);
        break;
    case kTexFormatRGHalf:
        PixelStoreHalf(p, 0, c.r);
        PixelStoreHalf(p, 1, c.g);
        break;
    case kTexFormatRGBAHalf:
        PixelStoreHalf(p, 0, c.r);
        PixelStoreHalf(p, 1, c.g);
        PixelStoreHalf(p, 2, c.b);
        PixelStoreHalf(p, 3, c.a);
        break;
    case kTexFormatRFloat:
        PixelStoreFloat(p, 0, c.r);
        break;
    case kTexFormatRGFloat:
        PixelStoreFloat(p, 0, c.r);
        PixelStoreFloat(p, 1, c.g);
        break;
    case kTexFormatRGBAFloat:
        PixelStoreFloat(p, 0, c.r);
        PixelStoreFloat(p, 1, c.g);
        PixelStoreFloat(p, 2, c.b);
        PixelStoreFloat(p, 3, c.a);
        break;
    case kTexFormatRGBFloat:
        PixelStoreFloat(p, 0, c.r);
        PixelStoreFloat(p, 1, c.g);
        PixelStoreFloat(p, 2, c.b);
        break;
    case kTexFormatRGB9e5Float:
    {
        const uint32_t v = EncodeSharedExponent(c);
        std::memcpy(p, &v, 4);
        break;
    }
    case kTexFormatRG16:
        p[1] = PixelUnitToByte(c.r);
        p[0] = PixelUnitToByte(c.g);
        break;
    case kTexFormatR8:
        p[0] = PixelUnitToByte(c.r);
        break;
    case kTexFormatABGR32:
        p[0] = PixelUnitToByte(c.a);
        p[1] = PixelUnitToByte(c.b);
        p[2] = PixelUnitToByte(c.g);
        p[3] = PixelUnitToByte(c.r);
        break;
    default:
        break;
    }
}

// Converts between formats whose channels are bit fields of one pixel word, with per-channel tables
// that give what the float path gives: each field rounded to the nearest value of the target width,
// absent source channels at their maximum.
class IntegerPixelConverter
{
public:
    bool Prepare(int32_t srcFormat, int32_t dstFormat) noexcept
    {
        if (!IsIntegerRowFormat(srcFormat) || !IsIntegerRowFormat(dstFormat))
            return false;
        const PixelFormatDesc& from = GetPixelFormatDesc(srcFormat);
        const PixelFormatDesc& to = GetPixelFormatDesc(dstFormat);
        m_SrcBytes = from.bytesPerPixel;
        m_DstBytes = to.bytesPerPixel;
        m_Constant = 0;
        for (int c = 1; c < 5; ++c)
        {
            const int srcBits = from.channels[c][0], dstBits = to.channels[c][0];
            m_Shift[c - 1] = 0;
            m_Mask[c - 1] = 0;
            m_Table[c - 1][0] = 0;
            if (dstBits == 0)
                continue;
            if (srcBits == 0)
            {
                m_Constant |= uint32_t(to.channels[c][2]);
                continue;
            }
            const uint32_t srcMax = (1u << srcBits) - 1u, dstMax = (1u << dstBits) - 1u;
            for (uint32_t v = 0; v <= srcMax; ++v)
                m_Table[c - 1][v] = ((v * dstMax + srcMax / 2) / srcMax) << to.channels[c][1];
            m_Mask[c - 1] = srcMax;
            m_Shift[c - 1] = from.channels[c][1];
        }
        return true;
    }

    void ConvertRow(const uint8_t* src, uint8_t* dst, int32_t width) const noexcept
    {
        // Pixel sizes as constants let the byte loops unroll.
        switch (m_SrcBytes * 8 + m_DstBytes)
        {
        case 4 * 8 + 2:
            return ConvertRowOf<4, 2>(src, dst, width);
        case 4 * 8 + 4:
            return ConvertRowOf<4, 4>(src, dst, width);
        case 4 * 8 + 3:
            return ConvertRowOf<4, 3>(src, dst, width);
        case 3 * 8 + 4:
            return ConvertRowOf<3, 4>(src, dst, width);
        case 2 * 8 + 4:
            return ConvertRowOf<2, 4>(src, dst, width);
        default:
            for (int32_t x = 0; x < width; ++x, src += m_SrcBytes, dst += m_DstBytes)
            {
                uint32_t word = 0;
                for (int32_t b = 0; b < m_SrcBytes; ++b)
                    word |= uint32_t(src[b]) << (8 * b);
                const uint32_t out = Convert(word);
                for (int32_t b = 0; b < m_DstBytes; ++b)
                    dst[b] = uint8_t(out >> (8 * b));
            }
        }
    }

private:
    uint32_t Convert(uint32_t word) const noexcept
    {
        // Channels that are not converted have mask 0 and a zero first entry: no branches.
        return m_Constant | m_Table[0][(word >> m_Shift[0]) & m_Mask[0]] |
               m_Table[1][(word >> m_Shift[1]) & m_Mask[1]] | m_Table[2][(word >> m_Shift[2]) & m_Mask[2]] |
               m_Table[3][(word >> m_Shift[3]) & m_Mask[3]];
    }

    template <int SrcBytes, int DstBytes>
    void ConvertRowOf(const uint8_t* src, uint8_t* dst, int32_t width) const noexcept
    {
        for (int32_t x = 0; x < width; ++x, src += SrcBytes, dst += DstBytes)
        {
            uint32_t word = 0;
            for (int b = 0; b < SrcBytes; ++b)
                word |= uint32_t(src[b]) << (8 * b);
            const uint32_t out = Convert(word);
            for (int b = 0; b < DstBytes; ++b)
                dst[b] = uint8_t(out >> (8 * b));
        }
    }

    static bool IsIntegerRowFormat(int32_t format) noexcept
    {
        switch (format)
        {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 8:
        case 13:
        case 14:
        case 62:
        case 63:
        case kTexFormatABGR32:
            return true;
        default:
            return false;
        }
    }

    uint32_t m_Table[4][256] = {};
    uint32_t m_Mask[4] = {};
    int32_t m_Shift[4] = {};
    uint32_t m_Constant = 0;
    int32_t m_SrcBytes = 0;
    int32_t m_DstBytes = 0;
};
} // namespace

// ---- pixels ----
namespace
{
bool ReadPixelFloatSupported(int32_t format)
{
    return (format >= 1 && format <= 8) || format == 13 || format == 14 || (format >= 15 && format <= 20) ||
           format == 22 || format == 23;
}
bool WritePixelFloatSupported(int32_t format)
{
    return ReadPixelFloatSupported(format) || format == kTexFormatABGR32;
}
bool WritePixel32Supported(int32_t format)
{
    return WritePixelFloatSupported(format) && format != kTexFormatARGBFloat &&
           format != kTexFormatRGB9e5Float;
}
const char* const kReadPixelUnsupported =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, "
    "Alpha8, RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char* const kWritePixelUnsupported =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
} // namespace

ColorRGBAf ReadPixelFloat(const uint8_t* source, int32_t format) noexcept
{
    if (!ReadPixelFloatSupported(format))
    {
        ErrorString(kReadPixelUnsupported);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    return ImageBlitReadPixel(source, format);
}

ColorRGBA32 ReadPixel32(const uint8_t* p, int32_t format) noexcept
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return ColorRGBA32(255, 255, 255, p[0]);
    case kTexFormatARGB4444:
    {
        const uint16_t v = PixelLoad16(p);
        return ColorRGBA32(uint8_t(((v >> 8) & 15) * 17), uint8_t(((v >> 4) & 15) * 17),
                           uint8_t((v & 15) * 17), uint8_t(((v >> 12) & 15) * 17));
    }
    case kTexFormatRGBA4444:
    {
        const uint16_t v = PixelLoad16(p);
        return ColorRGBA32(uint8_t(((v >> 12) & 15) * 17), uint8_t(((v >> 8) & 15) * 17),
                           uint8_t(((v >> 4) & 15) * 17), uint8_t((v & 15) * 17));
    }
    case kTexFormatRGB565:
    {
        const uint16_t v = PixelLoad16(p);
        const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        return ColorRGBA32(uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255);
    }
    case kTexFormatRGB24:
        return ColorRGBA32(p[0], p[1], p[2], 255);
    case kTexFormatBGR24:
        return ColorRGBA32(p[2], p[1], p[0], 255);
    case kTexFormatRGBA32:
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    case kTexFormatARGB32:
        return ColorRGBA32(p[1], p[2], p[3], p[0]);
    case kTexFormatBGRA32:
        return ColorRGBA32(p[2], p[1], p[0], p[3]);
    default:
        return ColorRGBA32(ReadPixelFloat(p, format));
    }
}

void WritePixelFloat(uint8_t* destination, const ColorRGBAf& color, int32_t format) noexcept
{
    if (!WritePixelFloatSupported(format))
    {
        ErrorString(kWritePixelUnsupported);
        return;
    }
    ImageBlitWritePixel(destination, color, format);
}

void WritePixel32(uint8_t* p, const ColorRGBA32& c, int32_t format) noexcept
{
    if (!WritePixel32Supported(format))
    {
        ErrorString(kWritePixelUnsupported);
        return;
    }
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = c.a;
        return;
    case kTexFormatRGB24:
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
        return;
    case kTexFormatBGR24:
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
        return;
    case kTexFormatRGBA32:
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        return;
    case kTexFormatARGB32:
        p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b;
        return;
    case kTexFormatBGRA32:
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
        return;
    case kTexFormatABGR32:
        p[0] = c.a, p[1] = c.b, p[2] = c.g, p[3] = c.r;
        return;
    default:
    {
        const float k = 1.0f / 255.0f;
        ImageBlitWritePixel(p, ColorRGBAf(c.r * k, c.g * k, c.b * k, c.a * k), format);
        return;
    }
    }
}

// ---- ImageView ----

ImageView::ImageView(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data) noexcept
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes),
      m_Data(ImageViewHasData(width, height, format) ? static_cast<uint8_t*>(data) : nullptr)
{
}

ImageView ImageView::GetSubImage(int32_t x, int32_t y, int32_t width, int32_t height) const noexcept
{
    if (m_Data == nullptr)
        return ImageView(0, 0, 0, m_Format, nullptr);
    const int32_t left = std::clamp(x, 0, m_Width);
    const int32_t bottom = std::clamp(y, 0, m_Height);
    const int64_t right = std::min<int64_t>(int64_t(left) + width, m_Width);
    const int64_t top = std::min<int64_t>(int64_t(bottom) + height, m_Height);
    const int32_t subWidth = int32_t(std::max<int64_t>(right - left, 0));
    const int32_t subHeight = int32_t(std::max<int64_t>(top - bottom, 0));
    uint8_t* data =
        m_Data + ptrdiff_t(left) * GetBytesFromTextureFormat(m_Format) + ptrdiff_t(bottom) * m_RowBytes;
    return ImageView(subWidth, subHeight, m_RowBytes, m_Format, data);
}

void ImageView::BlitImage(const ImageView& source, int mode) const noexcept
{
    if (m_Data == nullptr || source.m_Data == nullptr || mode < kImageBlitCopy || mode > kImageBlitBilinear)
        return;
    const int32_t srcBpp = GetBytesFromTextureFormat(source.m_Format);
    const int32_t dstBpp = GetBytesFromTextureFormat(m_Format);
    const bool sameSize = source.m_Width == m_Width && source.m_Height == m_Height;
    if (mode == kImageBlitCopy || sameSize)
    {
        const int32_t width = std::min(source.m_Width, m_Width);
        const int32_t height = std::min(source.m_Height, m_Height);
        IntegerPixelConverter integer;
        const bool integerPath = source.m_Format != m_Format && integer.Prepare(source.m_Format, m_Format);
        for (int32_t y = 0; y < height; ++y)
        {
            const uint8_t* src = source.GetRowPtr(y);
            uint8_t* dst = GetRowPtr(y);
            if (source.m_Format == m_Format)
            {
                std::memmove(dst, src, size_t(width) * size_t(dstBpp));
                continue;
            }
            if (integerPath)
            {
                integer.ConvertRow(src, dst, width);
                continue;
            }
            for (int32_t x = 0; x < width; ++x)
                ImageBlitWritePixel(dst + x * dstBpp, ImageBlitReadPixel(src + x * srcBpp, source.m_Format),
                                    m_Format);
        }
        return;
    }

    auto read = [&source, srcBpp](int32_t x, int32_t y)
    { return ImageBlitReadPixel(source.GetRowPtr(y) + ptrdiff_t(x) * srcBpp, source.m_Format); };
    const float scaleX = float(source.m_Width) / float(m_Width);
    const float scaleY = float(source.m_Height) / float(m_Height);
    for (int32_t y = 0; y < m_Height; ++y)
    {
        uint8_t* dst = GetRowPtr(y);
        for (int32_t x = 0; x < m_Width; ++x)
        {
            ColorRGBAf color;
            if (mode == kImageBlitNearest)
            {
                const int32_t sx = std::min(int32_t(float(x) * scaleX), source.m_Width - 1);
                const int32_t sy = std::min(int32_t(float(y) * scaleY), source.m_Height - 1);
                color = read(sx, sy);
            }
            else
            {
                // Sample at the destination pixel's centre; a halving averages each 2 x 2 block.
                const float fx =
                    std::clamp((float(x) + 0.5f) * scaleX - 0.5f, 0.0f, float(source.m_Width - 1));
                const float fy =
                    std::clamp((float(y) + 0.5f) * scaleY - 0.5f, 0.0f, float(source.m_Height - 1));
                const int32_t x0 = int32_t(fx);
                const int32_t y0 = int32_t(fy);
                const int32_t x1 = std::min(x0 + 1, source.m_Width - 1);
                const int32_t y1 = std::min(y0 + 1, source.m_Height - 1);
                const float tx = fx - float(x0);
                const float ty = fy - float(y0);
                color = PixelLerp(PixelLerp(read(x0, y0), read(x1, y0), tx),
                                  PixelLerp(read(x0, y1), read(x1, y1), tx), ty);
            }
            ImageBlitWritePixel(dst + ptrdiff_t(x) * dstBpp, color, m_Format);
        }
    }
}

namespace
{
// The stb resize layout of a high-quality intermediate format: channels and the alpha index.
bool HighQualityLayout(int32_t format, int& channels, int& alpha, bool& isFloat) noexcept
{
    isFloat = false;
    switch (format)
    {
    case kTexFormatAlpha8:
        channels = 1, alpha = 0;
        return true;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        channels = 3, alpha = -1;
        return true;
    case kTexFormatRGBA32:
    case kTexFormatBGRA32:
        channels = 4, alpha = 3;
        return true;
    case kTexFormatARGB32:
        channels = 4, alpha = 0;
        return true;
    case kTexFormatARGBFloat:
        channels = 4, alpha = 0, isFloat = true;
        return true;
    case kTexFormatRGBAFloat:
        channels = 4, alpha = 3, isFloat = true;
        return true;
    case kTexFormatRGBFloat:
        channels = 3, alpha = -1, isFloat = true;
        return true;
    default:
        return false;
    }
}

int32_t HighQualityIntermediate(int32_t src, int32_t dst) noexcept
{
    static const int32_t kPreference[] = {1, 3, 8, 4, 14, 5, 23, 6, 20};
    const bool dstTakes = !HasAlphaTextureFormat(src) || HasAlphaTextureFormat(dst);
    for (int32_t e : kPreference)
        if (e == src || (e == dst && dstTakes))
            return e;
    if (src == kTexFormatARGB4444 || dst == kTexFormatARGB4444)
        return kTexFormatARGB32;
    if (src == kTexFormatRGBA4444 || dst == kTexFormatRGBA4444)
        return kTexFormatRGBA32;
    if (src == kTexFormatRGB565 || dst == kTexFormatRGB565)
        return kTexFormatRGB24;
    return kTexFormatNone;
}

// Scales `from` into `to`, both of one intermediate format; packed rows as Image gives them.
void HighQualityResample(const ImageView& from, const ImageView& to, bool sRGB) noexcept
{
    int channels = 0, alpha = -1;
    bool isFloat = false;
    if (from.GetImageData() == nullptr || to.GetImageData() == nullptr ||
        !HighQualityLayout(from.GetFormat(), channels, alpha, isFloat))
        return;
    const bool hdr = IsHDRTextureFormat(from.GetFormat());
    const int filterX = to.GetWidth() < from.GetWidth() ? (hdr ? kResampleRaisedMitchell : kResampleMitchell)
                                                        : kResampleCubicBSpline;
    const int filterY = to.GetHeight() < from.GetHeight()
                            ? (hdr ? kResampleRaisedMitchell : kResampleMitchell)
                            : kResampleCubicBSpline;
    if (filterX == kResampleRaisedMitchell || filterY == kResampleRaisedMitchell)
    {
        // The stock library has no such kernel; float rows are packed, so the pixels are plain arrays.
        ResampleFloatImage(reinterpret_cast<const float*>(from.GetImageData()), from.GetWidth(),
                           from.GetHeight(), reinterpret_cast<float*>(to.GetImageData()), to.GetWidth(),
                           to.GetHeight(), channels, alpha, filterX, filterY, sRGB);
        return;
    }
    stbir_resize_region(
        from.GetImageData(), from.GetWidth(), from.GetHeight(), from.GetRowBytes(), to.GetImageData(),
        to.GetWidth(), to.GetHeight(), to.GetRowBytes(), isFloat ? STBIR_TYPE_FLOAT : STBIR_TYPE_UINT8,
        channels, alpha, STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
        stbir_filter(filterX), stbir_filter(filterY), sRGB ? STBIR_COLORSPACE_SRGB : STBIR_COLORSPACE_LINEAR,
        nullptr, 0.0f, 0.0f, 1.0f, 1.0f);
}
} // namespace

void ImageView::BlitImage(const ImageView& dst, const ImageView& src, bool sRGB, int mode) noexcept
{
    if (dst.m_Data == nullptr || src.m_Data == nullptr || mode < kImageBlitCopy ||
        mode > kImageBlitHighQuality)
        return;
    if (mode != kImageBlitHighQuality)
    {
        dst.BlitImage(src, mode);
        return;
    }
    const int32_t e = HighQualityIntermediate(src.m_Format, dst.m_Format);
    if (src.m_Width == dst.m_Width && src.m_Height == dst.m_Height)
    {
        dst.BlitImage(src, kImageBlitCopy);
        return;
    }
    if (e == src.m_Format && e == dst.m_Format)
    {
        HighQualityResample(src, dst, sRGB);
        return;
    }
    if (e == src.m_Format)
    {
        Image scaled(dst.m_Width, dst.m_Height, e);
        HighQualityResample(src, scaled, sRGB);
        dst.BlitImage(scaled, kImageBlitCopy);
        return;
    }
    Image converted(src.m_Width, src.m_Height, e);
    converted.BlitImage(src, kImageBlitCopy);
    if (e == dst.m_Format)
    {
        HighQualityResample(converted, dst, sRGB);
        return;
    }
    Image scaled(dst.m_Width, dst.m_Height, e);
    HighQualityResample(converted, scaled, sRGB);
    dst.BlitImage(scaled, kImageBlitCopy);
}

void ImageView::FlipImageY() const noexcept
{
    if (m_Data == nullptr)
        return;
    const size_t bytes = size_t(m_Width) * size_t(GetBytesFromTextureFormat(m_Format));
    dynamic_array<uint8_t> row(bytes, kMemTempAlloc);
    for (int32_t y = 0; y < m_Height / 2; ++y)
    {
        uint8_t* a = GetRowPtr(y);
        uint8_t* b = GetRowPtr(m_Height - 1 - y);
        std::memcpy(row.data(), a, bytes);
        std::memcpy(a, b, bytes);
        std::memcpy(b, row.data(), bytes);
    }
}

void ImageView::ClearImage(const ColorRGBA32& color, int channelMask) const noexcept
{
    if (m_Data == nullptr)
        return;
    if (IsFloatTextureFormat(m_Format) || IsHalfTextureFormat(m_Format) || m_Format == kTexFormatRGB9e5Float)
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    const int32_t bpp = GetBytesFromTextureFormat(m_Format);
    const float k = 1.0f / 255.0f;
    const ColorRGBAf wanted(color.r * k, color.g * k, color.b * k, color.a * k);
    for (int32_t y = 0; y < m_Height; ++y)
        for (int32_t x = 0; x < m_Width; ++x)
        {
            uint8_t* p = GetRowPtr(y) + ptrdiff_t(x) * bpp;
            ColorRGBAf c = ImageBlitReadPixel(p, m_Format);
            if ((channelMask & 1) != 0)
                c.r = wanted.r, c.g = wanted.g, c.b = wanted.b;
            if ((channelMask & 2) != 0)
                c.a = wanted.a;
            ImageBlitWritePixel(p, c, m_Format);
        }
}

void ImageView::BlitImageRect(const ImageView& dst, int32_t x, int32_t y) const noexcept
{
    if (m_Data == nullptr || dst.m_Data == nullptr)
        return;
    const ImageView from = GetSubImage(x, y, dst.m_Width, dst.m_Height);
    if (from.m_Data == nullptr)
        return;
    dst.BlitImage(from, kImageBlitCopy);
}

namespace
{
PixelFormatDesc MakeIntegerDesc(int32_t bytes, std::initializer_list<std::pair<int, int>> argb)
{
    PixelFormatDesc d{};
    d.isInteger = 1;
    d.bytesPerPixel = bytes;
    int i = 1;
    for (const auto& [bits, shift] : argb)
    {
        if (bits > 0)
        {
            d.channels[i][0] = bits;
            d.channels[i][1] = shift;
            d.channels[i][2] = int32_t(((1u << bits) - 1u) << shift);
        }
        ++i;
    }
    return d;
}

PixelFormatDesc MakeComponentDesc(bool half, int32_t bytes, std::initializer_list<int> argb)
{
    PixelFormatDesc d{};
    d.isFloat = half ? 0 : 1;
    d.isHalf = half ? 1 : 0;
    d.bytesPerPixel = bytes;
    int i = 1;
    for (int index : argb)
    {
        if (index >= 0)
        {
            d.channels[i][0] = 1;
            d.channels[i][1] = index;
            d.channels[i][2] = 1 << index;
        }
        ++i;
    }
    return d;
}

struct PixelFormatDescTable
{
    PixelFormatDesc rgba32;
    PixelFormatDesc byFormat[64];
    PixelFormatDesc abgr32;
    bool present[64] = {};

    PixelFormatDescTable()
    {
        rgba32 = MakeIntegerDesc(4, {{8, 24}, {8, 0}, {8, 8}, {8, 16}});
        auto set = [this](int f, const PixelFormatDesc& d)
        {
            byFormat[f] = d;
            present[f] = true;
        };
        set(1, MakeIntegerDesc(1, {{8, 0}, {0, 0}, {0, 0}, {0, 0}}));
        set(2, MakeIntegerDesc(2, {{4, 12}, {4, 8}, {4, 4}, {4, 0}}));
        set(3, MakeIntegerDesc(3, {{0, 0}, {8, 0}, {8, 8}, {8, 16}}));
        set(4, rgba32);
        set(5, MakeIntegerDesc(4, {{8, 0}, {8, 8}, {8, 16}, {8, 24}}));
        set(6, MakeComponentDesc(false, 16, {0, 1, 2, 3}));
        set(7, MakeIntegerDesc(2, {{0, 0}, {5, 11}, {6, 5}, {5, 0}}));
        set(8, MakeIntegerDesc(3, {{0, 0}, {8, 16}, {8, 8}, {8, 0}}));
        set(13, MakeIntegerDesc(2, {{4, 0}, {4, 12}, {4, 8}, {4, 4}}));
        set(14, MakeIntegerDesc(4, {{8, 24}, {8, 16}, {8, 8}, {8, 0}}));
        set(15, MakeComponentDesc(true, 2, {-1, 0, -1, -1}));
        set(16, MakeComponentDesc(true, 4, {-1, 0, 1, -1}));
        set(17, MakeComponentDesc(true, 8, {3, 0, 1, 2}));
        set(18, MakeComponentDesc(false, 4, {-1, 0, -1, -1}));
        set(19, MakeComponentDesc(false, 8, {-1, 0, 1, -1}));
        set(20, MakeComponentDesc(false, 16, {3, 0, 1, 2}));
        set(23, MakeComponentDesc(false, 12, {-1, 0, 1, 2}));
        set(62, MakeIntegerDesc(2, {{0, 0}, {8, 8}, {8, 0}, {0, 0}}));
        set(63, MakeIntegerDesc(1, {{0, 0}, {8, 0}, {0, 0}, {0, 0}}));
        abgr32 = MakeIntegerDesc(4, {{8, 0}, {8, 24}, {8, 16}, {8, 8}});
    }
};

// Built by static initialisation, before any image operation runs.
const PixelFormatDescTable g_PixelFormatDescs;
} // namespace

const PixelFormatDesc& GetPixelFormatDesc(int32_t format) noexcept
{
    if (format == kTexFormatABGR32)
        return g_PixelFormatDescs.abgr32;
    if (format >= 0 && format < 64 && g_PixelFormatDescs.present[format])
        return g_PixelFormatDescs.byFormat[format];
    return g_PixelFormatDescs.rgba32;
}

void UnpackNormalMap(const ImageView& image) noexcept
{
    uint8_t* data = image.GetImageData();
    if (data == nullptr || GetBytesFromTextureFormat(image.GetFormat()) != 4)
        return;
    const size_t count = size_t(image.GetWidth()) * size_t(image.GetHeight());
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* p = data + i * 4;
        const float x = p[3] / 255.0f * 2.0f - 1.0f;
        const float y = p[1] / 255.0f * 2.0f - 1.0f;
        const float zz = 1.0f - x * x - y * y;
        p[0] = p[3];
        p[2] = zz < 0.0f ? 0 : uint8_t(std::sqrt(zz) * 255.0f);
        p[3] = 255;
    }
}

// ---- Image ----

Image::Image(int32_t width, int32_t height, int32_t format) noexcept
{
    ReformatImage(width, height, format, true);
}

Image::~Image() noexcept
{
    FreeBuffer();
}

void Image::FreeBuffer() noexcept
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, kMemNewDelete);
    m_Data = nullptr;
}

void Image::ReformatImage(int32_t width, int32_t height, int32_t format, bool exactSize) noexcept
{
    const int64_t oldSize = int64_t(m_Height) * m_RowBytes + GetBytesFromTextureFormat(m_Format);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const int64_t newSize = int64_t(height) * m_RowBytes + GetBytesFromTextureFormat(format);
    // A layout that cannot carry pixels (a block format, an empty side) lets the buffer go, so that a
    // view never holds data it cannot describe.
    if (!ImageViewHasData(width, height, format))
    {
        FreeBuffer();
        return;
    }
    if (m_Data != nullptr && ((oldSize >= newSize && !exactSize) || (oldSize == newSize && exactSize)))
        return;
    FreeBuffer();
    const size_t pixels = size_t(height) * size_t(m_RowBytes);
    m_Data = static_cast<uint8_t*>(MallocWithLabel(pixels + 16, kMemNewDelete, 16, __FILE__, __LINE__));
    if (m_Data != nullptr)
        std::memset(m_Data + pixels, 0, 16);
}

void Image::ReformatImage(int32_t width, int32_t height, int32_t format, int blitMode) noexcept
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    Image fresh(width, height, format);
    fresh.BlitImage(*this, blitMode);
    FreeBuffer();
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
    m_Data = fresh.m_Data;
    fresh.m_Data = nullptr;
}

void Image::SetImage(const ImageView& src, bool exactSize) noexcept
{
    if (&src == this)
        return;
    ReformatImage(src.GetWidth(), src.GetHeight(), src.GetFormat(), exactSize);
    BlitImage(src, kImageBlitCopy);
}

// ---- compressed blocks and mip maps ----

void BlitCompressedImage(int32_t format, const uint8_t* source, int32_t srcWidth, int32_t srcHeight,
                         uint8_t* destination, int32_t dstWidth, int32_t dstHeight, bool zeroFill) noexcept
{
    (void)zeroFill; // the atlas clears its whole image first
    if (source == nullptr || destination == nullptr || srcWidth < 1 || srcHeight < 1 || dstWidth < 1 ||
        dstHeight < 1)
        return;
    const size_t blockBytes = size_t(GetCompressedBlockBytes(format));
    const int32_t srcBlocksX = (srcWidth + 3) / 4;
    const int32_t dstBlocksX = (dstWidth + 3) / 4;
    const int32_t rows = std::min((srcHeight + 3) / 4, (dstHeight + 3) / 4);
    const size_t rowBytes = size_t(std::min(srcBlocksX, dstBlocksX)) * blockBytes;
    for (int32_t row = 0; row < rows; ++row)
        std::memcpy(destination + size_t(row) * size_t(dstBlocksX) * blockBytes,
                    source + size_t(row) * size_t(srcBlocksX) * blockBytes, rowBytes);
}
