// ASTC images encoded by the codec library here, and void-extent blocks, decoded by our fallback
// decoder and by Mesa: every channel within 1 (the two round 16-bit results to 8 bits differently).
#include <gtest/gtest.h>

#include <astcenc.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/graphics/TextureDecompression.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/graphics/tests/mesa/MesaDecoding.h"

namespace
{
using mesadecoding::DecodeWithMesa;
using mesadecoding::MesaContext;

// A picture with gradients, hard edges and noise, so that the encoder uses several partitions and
// weight grids rather than one colour.
std::vector<uint8_t> AstcTestPicture(int width, int height, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(x * 255 / width);
            p[1] = uint8_t((x / 7 + y / 5) % 2 ? 220 : 30);
            p[2] = uint8_t(y * 255 / height ^ (random() & 15));
            p[3] = uint8_t(255 - (random() & 63) * ((x + y) % 3));
        }
    return pixels;
}

std::vector<uint8_t> EncodeAstc(const std::vector<uint8_t>& pixels, int width, int height, int side)
{
    astcenc_config config;
    astcenc_context* context = nullptr;
    if (astcenc_config_init(ASTCENC_PRF_LDR, unsigned(side), unsigned(side), 1, ASTCENC_PRE_FASTEST, 0,
                            &config) != ASTCENC_SUCCESS ||
        astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        return {};
    std::vector<uint8_t> copy = pixels;
    void* slices[1] = {copy.data()};
    astcenc_image image{unsigned(width), unsigned(height), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    std::vector<uint8_t> blocks(size_t((width + side - 1) / side) * size_t((height + side - 1) / side) * 16);
    const astcenc_error result =
        astcenc_compress_image(context, &image, &identity, blocks.data(), blocks.size(), 0);
    astcenc_context_free(context);
    return result == ASTCENC_SUCCESS ? blocks : std::vector<uint8_t>{};
}

// An LDR void-extent block of one colour given in 16-bit channels.
void WriteVoidExtentBlock(uint8_t* block, const uint16_t rgba[4])
{
    const uint8_t header[8] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 8; ++i)
        block[i] = header[i];
    for (int c = 0; c < 4; ++c)
    {
        block[8 + 2 * c] = uint8_t(rgba[c]);
        block[9 + 2 * c] = uint8_t(rgba[c] >> 8);
    }
}

GLenum AstcGLFormat(int side)
{
    switch (side)
    {
    case 4:
        return 0x93B0; // GL_COMPRESSED_RGBA_ASTC_4x4_KHR
    case 5:
        return 0x93B2;
    case 6:
        return 0x93B4;
    case 8:
        return 0x93B7;
    case 10:
        return 0x93BB;
    default:
        return 0x93BD; // 12x12
    }
}

TEST(AstcAgainstMesa, EncodedAndVoidExtentBlocksDecodeWithinOneOfMesa)
{
    MesaContext context;
    if (!context.Ready())
        GTEST_SKIP() << "no surfaceless OpenGL ES 3 context";
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions == nullptr || std::strstr(extensions, "GL_KHR_texture_compression_astc_ldr") == nullptr)
        GTEST_SKIP() << "Mesa here does not decode ASTC";
    struct Case
    {
        int32_t format;
        int width, height;
    };
    // Sizes that are not multiples of the block side leave clipped blocks on the right and top.
    const Case cases[] = {{kTexFormatASTC_RGBA_4x4, 64, 64},   {kTexFormatASTC_RGB_5x5, 60, 45},
                          {kTexFormatASTC_RGBA_6x6, 100, 100}, {kTexFormatASTC_RGBA_8x8, 64, 40},
                          {kTexFormatASTC_RGB_10x10, 50, 37},  {kTexFormatASTC_RGBA_12x12, 61, 72}};
    for (const Case& c : cases)
    {
        const int side = GetCompressedBlockSide(c.format);
        std::vector<uint8_t> blocks =
            EncodeAstc(AstcTestPicture(c.width, c.height, uint32_t(c.format)), c.width, c.height, side);
        ASSERT_EQ(int64_t(blocks.size()), CalculateImageSize(c.width, c.height, c.format)) << c.format;
        // Every fifth block becomes a void-extent block of a random colour.
        std::mt19937 random(uint32_t(c.format) * 31u);
        for (size_t b = 0; b < blocks.size() / 16; b += 5)
        {
            const uint16_t rgba[4] = {uint16_t(random()), uint16_t(random()), uint16_t(random()),
                                      uint16_t(random())};
            WriteVoidExtentBlock(&blocks[b * 16], rgba);
        }
        std::vector<uint8_t> ours(size_t(c.width) * size_t(c.height) * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, kTexFormatRGBA32, c.width, c.height,
                                                  blocks.data(), c.width, c.height, ours.data()))
            << c.format;
        const std::vector<uint8_t> mesa = DecodeWithMesa(AstcGLFormat(side), c.width, c.height, blocks);
        int mismatches = 0;
        for (size_t i = 0; i < ours.size() && mismatches < 5; ++i)
            if (std::abs(int(ours[i]) - int(mesa[i])) > 1)
            {
                ADD_FAILURE() << "format " << c.format << " pixel (" << (i / 4) % size_t(c.width) << ", "
                              << (i / 4) / size_t(c.width) << ") channel " << i % 4 << ": ours "
                              << int(ours[i]) << ", Mesa " << int(mesa[i]);
                ++mismatches;
            }
    }
}
} // namespace
