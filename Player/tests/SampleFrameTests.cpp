// The frame the player draws from the sample bundle, as its dumped PNG shows it: the sample mesh
// with the sample material over the cleared screen, against a golden frame kept beside this test.
//
// The golden frame is regenerated on purpose, after a change meant to alter the picture:
//   VEMRO_REGENERATE_GOLDEN=1 build/dev/Player/vemro_player_tests --gtest_filter='PlayerSampleFrame.*'
// writes Player/tests/data/sample-frame-3.png from the player's third frame (the test is then
// skipped); look at the picture before committing it.
#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Player/SampleDraw.h"
#include "TestSupport/ChildProcess.h"
#include "TestSupport/TempFolder.h"
#include "tools/datafolder/DataFolderBuilder.h"

namespace
{
using vemro_test::ChildExit;
using vemro_test::ChildProcess;

constexpr double kFrameRunBound = 60.0;

struct Picture
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // rows top first

    std::array<int, 4> At(int x, int y) const
    {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

bool ReadPng(const std::string& path, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return read;
}

int ToByte(float value)
{
    return int(std::lround(value * 255.f));
}

std::array<int, 4> ClearBytes()
{
    const float* c = sample_draw::kClearColor;
    return {ToByte(c[0]), ToByte(c[1]), ToByte(c[2]), ToByte(c[3])};
}

// Runs the player for three frames on the bundle (the sample bundle when empty) and reads the third.
Picture ThirdFrame(const std::string& bundle, vemro_test::TempFolder& folder)
{
    const std::string out = folder.Path("frames");
    std::vector<std::string> args = {VEMRO_PLAYER, "--frames", "3", "--dump-frames", out};
    if (!bundle.empty())
        args.insert(args.end(), {"--bundle", bundle});
    const ChildExit result = ChildProcess::Run(args, std::string(), kFrameRunBound);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    Picture picture;
    EXPECT_TRUE(ReadPng(out + "/frame-000003.png", picture)) << result.out;
    return picture;
}

TEST(PlayerSampleFrame, DrawsTheSampleMeshOverTheClearedScreenAsTheGoldenFrameShowsIt)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const Picture frame = ThirdFrame(std::string(), folder);
    ASSERT_GT(frame.width, 0);

    const std::string golden = std::string(VEMRO_SOURCE_DIR) + "/Player/tests/data/sample-frame-3.png";
    if (std::getenv("VEMRO_REGENERATE_GOLDEN") != nullptr)
    {
        std::filesystem::copy_file(folder.Path("frames/frame-000003.png"), golden,
                                   std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "wrote " << golden;
    }

    const int w = frame.width, h = frame.height;
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
        EXPECT_EQ(frame.At(x, y), ClearBytes()) << "corner " << x << ", " << y;
    const std::array<int, 4> centre = frame.At(w / 2, h / 2);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(centre[c],
                    255.f * datafolder::kSampleMaterialColor[c] * sample_draw::kCentreVertexColor[c], 1.f)
            << "centre channel " << c;

    Picture expected;
    ASSERT_TRUE(ReadPng(golden, expected)) << golden;
    ASSERT_EQ(expected.width, w);
    ASSERT_EQ(expected.height, h);
    double total = 0.0;
    size_t farOff = 0;
    for (size_t pixel = 0; pixel < size_t(w) * size_t(h); ++pixel)
    {
        int worst = 0;
        for (int c = 0; c < 4; ++c)
        {
            const int difference =
                std::abs(int(frame.rgba[pixel * 4 + c]) - int(expected.rgba[pixel * 4 + c]));
            total += difference;
            worst = std::max(worst, difference);
        }
        farOff += worst > 8 ? 1 : 0;
    }
    EXPECT_LE(total / (double(w) * h * 4), 0.5) << "mean difference per channel";
    EXPECT_LE(double(farOff) / (double(w) * h), 0.005) << farOff << " pixels off by more than 8";
}

// A data folder without the built-in resources has no sample material: nothing clears the screen.
TEST(PlayerSampleFrame, ABundleWithoutTheSampleMaterialDrawsNothing)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string bundle = folder.Path("bundle");
    std::filesystem::create_directories(bundle + "/Data");
    ASSERT_TRUE(datafolder::WriteDataFolder(bundle + "/Data", datafolder::DefaultGlobalManagers()));
    const Picture frame = ThirdFrame(bundle, folder);
    ASSERT_GT(frame.width, 0);
    EXPECT_NE(frame.At(0, 0), ClearBytes());
    EXPECT_NE(frame.At(frame.width / 2, frame.height / 2), ClearBytes());
}
} // namespace
