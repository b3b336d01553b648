#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Platform/ios/GLLayer.h"
#include "TestSupport/TempFolder.h"

namespace
{
TEST(GLLayer, TheDrawableIsTheBoundsTimesTheScaleAndNeverEmpty)
{
    struct Case
    {
        host::Rect bounds;
        double scale;
        int width, height;
    };
    const Case cases[] = {
        {{0, 0, 375, 667}, 2.0, 750, 1334},
        {{0, 0, 667, 375}, 2.0, 1334, 750},
        {{0, 0, 414.5, 736}, 3.0, 1244, 2208},
        {{0, 0, 0, 0}, 2.0, 1, 1},
    };
    for (const Case& c : cases)
    {
        host::GLLayer layer;
        layer.SetBounds(c.bounds);
        layer.SetContentsScale(c.scale);
        EXPECT_EQ(layer.PixelWidth(), c.width);
        EXPECT_EQ(layer.PixelHeight(), c.height);
    }
}

TEST(PresentedFramePng, RowsAreWrittenTopFirstAndReadBackUnchanged)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Path("frame.png");
    // Two rows of three pixels: the first red, the second a gradient with alpha.
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 255, 0,  0,  255, 255, 0,   0,   255,
                                         0,   0, 0, 0,   10,  20, 30, 40,  250, 251, 252, 253};
    ASSERT_TRUE(host::WriteRGBA8Png(path, pixels.data(), 3, 2));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(read, pixels);
}

TEST(PresentedFramePng, AFolderThatCannotTakeTheFileOrNoPixelsLeaveNothing)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(host::WriteRGBA8Png(folder.Path("missing/frame.png"), pixel, 1, 1));
    EXPECT_FALSE(host::WriteRGBA8Png(folder.Path("empty.png"), pixel, 0, 1));
    EXPECT_FALSE(host::WriteRGBA8Png(folder.Path("null.png"), nullptr, 1, 1));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}
} // namespace
