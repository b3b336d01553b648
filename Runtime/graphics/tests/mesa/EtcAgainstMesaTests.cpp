// Random ETC2 blocks decoded by our CPU decoder and by Mesa (uploaded compressed, fetched texel by
// texel into an RGBA8 target, read back): the two must agree byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Runtime/graphics/TextureDecompression.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/graphics/tests/mesa/MesaDecoding.h"

namespace
{
using mesadecoding::DecodeWithMesa;
using mesadecoding::MesaContext;

TEST(EtcAgainstMesa, RandomAndModeSelectingBlocksDecodeAsMesaDoes)
{
    MesaContext context;
    if (!context.Ready())
        GTEST_SKIP() << "no surfaceless OpenGL ES 3 context";
    struct Case
    {
        int32_t format;
        GLenum glFormat;
    };
    // ETC1 data is ETC2 RGB data, so format 34 is uploaded as ETC2 RGB.
    const Case cases[] = {{kTexFormatETC_RGB4, GL_COMPRESSED_RGB8_ETC2},
                          {kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2},
                          {kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2},
                          {kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC}};
    const int width = 64, height = 128; // 512 blocks a round, four rounds: 2,048 blocks a format
    for (const Case& c : cases)
        for (uint32_t seed = 1; seed <= 4; ++seed)
        {
            std::mt19937 random(seed * 7919u + uint32_t(c.format));
            std::vector<uint8_t> blocks(size_t(CalculateImageSize(width, height, c.format)));
            for (uint8_t& b : blocks)
                b = uint8_t(random());
            const size_t blockBytes = size_t(GetCompressedBlockBytes(c.format));
            const size_t colorOffset = c.format == kTexFormatETC2_RGBA8 ? 8 : 0;
            // The first blocks force each mode of the differential bit: red, green and blue
            // leaving 0..31 (T, H and planar), and the individual or transparent mode.
            const uint8_t selectors[][4] = {{0xF9, 0x10, 0x10, 0x02}, {0x80, 0xF9, 0x10, 0x02},
                                            {0x80, 0x80, 0xFC, 0x02}, {0x04, 0x80, 0x80, 0x00},
                                            {0x03, 0x07, 0x00, 0x02}, {0x00, 0x00, 0x04, 0x00}};
            for (size_t s = 0; s < std::size(selectors); ++s)
                for (int k = 0; k < 4; ++k)
                    blocks[s * blockBytes + colorOffset + size_t(k)] = selectors[s][k];
            std::vector<uint8_t> ours(size_t(width) * size_t(height) * 4);
            ASSERT_TRUE(DecompressNativeTextureFormat(c.format, kTexFormatRGBA32, width, height,
                                                      blocks.data(), width, height, ours.data()));
            const std::vector<uint8_t> mesa = DecodeWithMesa(c.glFormat, width, height, blocks);
            int mismatches = 0;
            for (size_t p = 0; p < ours.size() && mismatches < 5; p += 4)
                for (int k = 0; k < 4; ++k)
                    if (ours[p + size_t(k)] != mesa[p + size_t(k)])
                    {
                        ADD_FAILURE()
                            << "format " << c.format << " seed " << seed << " pixel " << p / 4 << " ("
                            << (p / 4) % width << ", " << (p / 4) / width << ") channel " << k << ": ours "
                            << int(ours[p + size_t(k)]) << ", Mesa " << int(mesa[p + size_t(k)]);
                        ++mismatches;
                        break;
                    }
        }
}
} // namespace
