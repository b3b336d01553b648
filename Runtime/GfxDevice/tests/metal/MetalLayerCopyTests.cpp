// The layer's blit-encoder copies and texture views, which the device's texture copies stand on:
// views share their parent's memory from a level and slice on, copies are clipped to both levels.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/metal/Metal.h"

namespace
{
mtl::TexturePtr MakeTexture(uint32_t type, uint32_t pixelFormat, uint32_t size, uint32_t mips,
                            uint32_t arrayLength)
{
    mtl::TextureDescriptor descriptor;
    descriptor.textureType = type;
    descriptor.pixelFormat = pixelFormat;
    descriptor.width = descriptor.height = size;
    descriptor.mipmapLevelCount = mips;
    descriptor.arrayLength = arrayLength;
    return std::make_shared<mtl::Texture>(descriptor);
}

TEST(MetalLayerCopies, ViewsShareTheirParentsMemoryFromTheirLevelAndSliceOn)
{
    const mtl::TexturePtr parent = MakeTexture(mtl::TextureType2DArray, 70, 8, 3, 4);
    parent->image(1, 2)[0] = 42;
    const mtl::TexturePtr view =
        mtl::Texture::newTextureView(parent, 80, mtl::TextureType2DArray, 1, 2, 1, 3);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->width(), 4u);
    EXPECT_EQ(view->mipmapLevelCount(), 2u);
    EXPECT_EQ(view->sliceCount(), 3u);
    EXPECT_EQ(view->pixelFormat(), 80u);
    EXPECT_EQ(view->image(0, 1)[0], 42);
    view->image(1, 2)[3] = 7;
    EXPECT_EQ(parent->image(2, 3)[3], 7) << "writes through a view land in the parent";

    // A view of a view reads the first texture.
    const mtl::TexturePtr inner = mtl::Texture::newTextureView(view, 70, mtl::TextureType2D, 0, 1, 1, 1);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->parentTexture(), parent);
    EXPECT_EQ(inner->parentRelativeLevel(), 1u);
    EXPECT_EQ(inner->parentRelativeSlice(), 2u);
    EXPECT_EQ(inner->bytes()[0], 42);

    struct Case
    {
        const char* what;
        uint32_t format, baseLevel, levels, baseSlice, slices;
    };
    const Case refused[] = {
        {"levels past the parent's", 70, 2, 2, 0, 1},
        {"slices past the parent's", 70, 0, 1, 3, 2},
        {"no levels", 70, 0, 0, 0, 1},
        {"another pixel size", 125, 0, 1, 0, 1},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(mtl::Texture::newTextureView(parent, c.format, mtl::TextureType2DArray, c.baseLevel,
                                                  c.levels, c.baseSlice, c.slices))
            << c.what;
}

TEST(MetalLayerCopies, ABlitCopyIsClippedToBothLevelsAndRecorded)
{
    const mtl::TexturePtr source = MakeTexture(mtl::TextureType2D, 70, 4, 1, 1);
    const mtl::TexturePtr destination = MakeTexture(mtl::TextureType2D, 70, 2, 1, 1);
    for (size_t i = 0; i < source->bytes().size(); ++i)
        source->bytes()[i] = uint8_t(i);
    mtl::BlitCommandEncoder blit;
    // Two by two from (2, 2) into (1, 1) of a 2 x 2 texture: one pixel fits.
    blit.copyFromTexture(source, 0, 0, mtl::Origin{2, 2, 0}, mtl::Size{2, 2, 1}, destination, 0, 0,
                         mtl::Origin{1, 1, 0});
    const std::vector<uint8_t>& to = destination->bytes();
    EXPECT_EQ(std::vector<uint8_t>(to.begin() + 12, to.end()), (std::vector<uint8_t>{40, 41, 42, 43}));
    EXPECT_EQ(std::vector<uint8_t>(to.begin(), to.begin() + 12), std::vector<uint8_t>(12, 0));
    // A level that does not exist, or a format of another size, copies nothing but is recorded.
    const mtl::TexturePtr wide = MakeTexture(mtl::TextureType2D, 125, 2, 1, 1);
    blit.copyFromTexture(source, 0, 3, mtl::Origin{}, mtl::Size{1, 1, 1}, destination, 0, 0, mtl::Origin{});
    blit.copyFromTexture(source, 0, 0, mtl::Origin{}, mtl::Size{1, 1, 1}, wide, 0, 0, mtl::Origin{});
    EXPECT_EQ(to[0], 0);
    EXPECT_EQ(wide->bytes(), std::vector<uint8_t>(64, 0));
    EXPECT_EQ(blit.textureCopies().size(), 3u);
}
} // namespace
