// Every pair of image formats converted by a plain blit, checked against pixels this test encodes
// and decodes itself from the formats' bit layouts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
enum ConversionKind
{
    kConvInteger,
    kConvHalf,
    kConvFloat
};

// Per channel red, green, blue, alpha: bit count and shift for integer formats, component index
// for float and half ones; -1 or 0 bits when absent.
struct ConversionLayout
{
    int32_t format;
    ConversionKind kind;
    int bytes;
    int bits[4];
    int place[4];
};

const ConversionLayout kConversionLayouts[] = {
    {1, kConvInteger, 1, {0, 0, 0, 8}, {0, 0, 0, 0}},   {2, kConvInteger, 2, {4, 4, 4, 4}, {8, 4, 0, 12}},
    {3, kConvInteger, 3, {8, 8, 8, 0}, {0, 8, 16, 0}},  {4, kConvInteger, 4, {8, 8, 8, 8}, {0, 8, 16, 24}},
    {5, kConvInteger, 4, {8, 8, 8, 8}, {8, 16, 24, 0}}, {6, kConvFloat, 16, {1, 1, 1, 1}, {1, 2, 3, 0}},
    {7, kConvInteger, 2, {5, 6, 5, 0}, {11, 5, 0, 0}},  {8, kConvInteger, 3, {8, 8, 8, 0}, {16, 8, 0, 0}},
    {13, kConvInteger, 2, {4, 4, 4, 4}, {12, 8, 4, 0}}, {14, kConvInteger, 4, {8, 8, 8, 8}, {16, 8, 0, 24}},
    {15, kConvHalf, 2, {1, 0, 0, 0}, {0, 0, 0, 0}},     {16, kConvHalf, 4, {1, 1, 0, 0}, {0, 1, 0, 0}},
    {17, kConvHalf, 8, {1, 1, 1, 1}, {0, 1, 2, 3}},     {18, kConvFloat, 4, {1, 0, 0, 0}, {0, 0, 0, 0}},
    {19, kConvFloat, 8, {1, 1, 0, 0}, {0, 1, 0, 0}},    {20, kConvFloat, 16, {1, 1, 1, 1}, {0, 1, 2, 3}},
    {23, kConvFloat, 12, {1, 1, 1, 0}, {0, 1, 2, 0}},   {62, kConvInteger, 2, {8, 8, 0, 0}, {8, 0, 0, 0}},
    {63, kConvInteger, 1, {8, 0, 0, 0}, {0, 0, 0, 0}},  {1000, kConvInteger, 4, {8, 8, 8, 8}, {24, 16, 8, 0}},
};

uint16_t ConversionHalfTruncated(float f)
{
    if (f == 0.0f)
        return 0;
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    const uint32_t exponent = ((bits >> 23) & 255) - 127 + 15;
    return uint16_t(exponent << 10 | ((bits >> 13) & 0x3FF));
}

float ConversionHalfToFloat(uint16_t h)
{
    if (h == 0)
        return 0.0f;
    return std::ldexp(1.0f + float(h & 0x3FF) / 1024.0f, int(h >> 10) - 15);
}

void ConversionEncode(const ConversionLayout& layout, const float rgba[4], uint8_t* pixel)
{
    std::memset(pixel, 0, size_t(layout.bytes));
    uint64_t word = 0;
    for (int c = 0; c < 4; ++c)
    {
        if (layout.bits[c] == 0)
            continue;
        const float v = rgba[c];
        if (layout.kind == kConvInteger)
        {
            const uint32_t max = (1u << layout.bits[c]) - 1;
            word |= uint64_t(uint32_t(std::floor(v * float(max) + 0.5f))) << layout.place[c];
        }
        else if (layout.kind == kConvHalf)
        {
            const uint16_t h = ConversionHalfTruncated(v);
            std::memcpy(pixel + 2 * layout.place[c], &h, 2);
        }
        else
            std::memcpy(pixel + 4 * layout.place[c], &v, 4);
    }
    if (layout.kind == kConvInteger)
        for (int b = 0; b < layout.bytes; ++b)
            pixel[b] = uint8_t(word >> (8 * b));
}

void ConversionDecode(const ConversionLayout& layout, const uint8_t* pixel, float rgba[4])
{
    uint64_t word = 0;
    for (int b = 0; b < layout.bytes && layout.kind == kConvInteger; ++b)
        word |= uint64_t(pixel[b]) << (8 * b);
    for (int c = 0; c < 4; ++c)
    {
        rgba[c] = 1.0f; // absent channels read as full
        if (layout.bits[c] == 0)
            continue;
        if (layout.kind == kConvInteger)
        {
            const uint32_t max = (1u << layout.bits[c]) - 1;
            rgba[c] = float((word >> layout.place[c]) & max) / float(max);
        }
        else if (layout.kind == kConvHalf)
        {
            uint16_t h;
            std::memcpy(&h, pixel + 2 * layout.place[c], 2);
            rgba[c] = ConversionHalfToFloat(h);
        }
        else
            std::memcpy(&rgba[c], pixel + 4 * layout.place[c], 4);
    }
}

TEST(ImageConversion, EveryPairOfFormatsConvertsByTheBitLayouts)
{
    const float colours[][4] = {{1.0f, 0.0f, 0.5f, 0.25f},
                                {0.25f, 0.75f, 1.0f, 0.0f},
                                {0.0f, 0.0f, 0.0f, 1.0f},
                                {0.5f, 0.5f, 0.25f, 0.75f}};
    for (const ConversionLayout& from : kConversionLayouts)
        for (const ConversionLayout& to : kConversionLayouts)
            for (const auto& colour : colours)
            {
                uint8_t source[16], target[16], expected[16];
                ConversionEncode(from, colour, source);
                float decoded[4];
                ConversionDecode(from, source, decoded);
                ConversionEncode(to, decoded, expected);
                std::memset(target, 0xEE, sizeof(target));
                ImageView(1, 1, to.bytes, to.format, target)
                    .BlitImage(ImageView(1, 1, from.bytes, from.format, source), kImageBlitCopy);
                ASSERT_EQ(std::memcmp(target, expected, size_t(to.bytes)), 0)
                    << "from " << from.format << " to " << to.format << " colour " << colour[0] << ", "
                    << colour[1] << ", " << colour[2] << ", " << colour[3];
            }
}
} // namespace
