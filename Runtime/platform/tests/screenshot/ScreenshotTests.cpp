// Screenshots from a frame read back by a stand-in device: sizes, supersampling, refused names and
// failures, and the PNG that reaches the folder.
#include <gmock/gmock.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/content/FileSystem.h"
#include "Runtime/platform/Screenshot.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TempFolder.h"

using testing::HasSubstr;

namespace
{
class ScreenshotEnvironment : public testing::Environment
{
public:
    void SetUp() override { CreateFileSystem(); }
};
const testing::Environment* const gScreenshotEnvironment =
    testing::AddGlobalTestEnvironment(new ScreenshotEnvironment);

int gReadbacks = 0;
bool gFailSecondReadback = false;
int gRenderedColumn = 0;
int gRenderedRow = 0;

bool HundredByFifty(int& width, int& height) noexcept
{
    width = 100;
    height = 50;
    return true;
}

// Every pixel says which tile it belongs to (red: column offset, green: row offset) and where it is
// (blue: x), so the test can see where each sample landed.
bool FakeReadback(int, int, int width, int height, uint8_t* rgba) noexcept
{
    ++gReadbacks;
    if (gFailSecondReadback && gReadbacks == 2)
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* pixel = rgba + (size_t(y) * size_t(width) + size_t(x)) * 4;
            pixel[0] = uint8_t(100 + gRenderedColumn);
            pixel[1] = uint8_t(100 + gRenderedRow);
            pixel[2] = uint8_t(x);
            pixel[3] = 255;
        }
    return true;
}

void RecordTile(int column, int row, int) noexcept
{
    gRenderedColumn = column;
    gRenderedRow = row;
}

struct DecodedPNG
{
    bool ok = false;
    int width = 0;
    int height = 0;
    int colorType = -1;
    std::vector<uint8_t> rgb; // top row first
};

DecodedPNG ReadPNG(const std::string& path)
{
    DecodedPNG decoded;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return decoded;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_stdio(&image, file))
    {
        decoded.width = int(image.width);
        decoded.height = int(image.height);
        decoded.colorType = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0 ? 6 : 2;
        image.format = PNG_FORMAT_RGB;
        decoded.rgb.resize(PNG_IMAGE_SIZE(image));
        decoded.ok = png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) != 0;
    }
    std::fclose(file);
    return decoded;
}

class Screenshots : public testing::Test
{
protected:
    void SetUp() override
    {
        gReadbacks = 0;
        gFailSecondReadback = false;
        gRenderedColumn = gRenderedRow = 0;
        SetScreenshotScreenSize(&HundredByFifty);
        SetScreenshotReadback(&FakeReadback);
        SetScreenshotFrameRender(&RecordTile);
        SetScreenshotFolder(core::string(m_Folder.Path().c_str()));
    }
    void TearDown() override
    {
        WaitForScreenshotWriter();
        SetScreenshotScreenSize(nullptr);
        SetScreenshotReadback(nullptr);
        SetScreenshotFrameRender(nullptr);
        SetScreenshotFolder(core::string());
    }
    DecodedPNG Capture(const char* name, int factor)
    {
        RequestScreenshot(core::string(name), factor);
        CaptureScreenshot();
        WaitForScreenshotWriter();
        return ReadPNG(m_Folder.Path(name));
    }
    vemro_test::TempFolder m_Folder;
    LogCapture m_Log;
};

TEST_F(Screenshots, TheFactorSetsTheImageSizeAndIsClamped)
{
    struct Case
    {
        int factor;
        int width, height, readbacks;
    };
    const Case cases[] = {
        {0, 100, 50, 1}, {1, 100, 50, 1}, {-3, 100, 50, 1}, {2, 200, 100, 4}, {3, 300, 150, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor);
        gReadbacks = 0;
        const DecodedPNG png = Capture("shot.png", c.factor);
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        EXPECT_EQ(png.colorType, 2) << "24-bit RGB";
        EXPECT_EQ(gReadbacks, c.readbacks);
        EXPECT_FALSE(IsScreenshotRequested());
    }
}

TEST_F(Screenshots, EachSupersampledTileLandsAtItsSubPixelOffset)
{
    const DecodedPNG png = Capture("big.png", 2);
    ASSERT_TRUE(png.ok);
    // Image row y (bottom first) is file row height - 1 - y.
    auto pixel = [&](int x, int y)
    {
        const size_t at = (size_t(png.height - 1 - y) * size_t(png.width) + size_t(x)) * 3;
        return std::vector<int>{png.rgb[at], png.rgb[at + 1], png.rgb[at + 2]};
    };
    // The sample with column offset 1 and row offset 0 fills the odd columns of the even rows.
    EXPECT_EQ(pixel(7, 4), (std::vector<int>{101, 100, 3}));
    EXPECT_EQ(pixel(6, 4), (std::vector<int>{100, 100, 3}));
    EXPECT_EQ(pixel(7, 5), (std::vector<int>{101, 101, 3}));
}

TEST_F(Screenshots, TheLastRequestOfAFrameWins)
{
    RequestScreenshot(core::string("first.png"), 0);
    RequestScreenshot(core::string("second.png"), 0);
    CaptureScreenshot();
    WaitForScreenshotWriter();
    EXPECT_FALSE(ReadPNG(m_Folder.Path("first.png")).ok);
    EXPECT_TRUE(ReadPNG(m_Folder.Path("second.png")).ok);
    CaptureScreenshot(); // nothing pending
    EXPECT_EQ(gReadbacks, 1);
}

TEST_F(Screenshots, FailuresDropTheRequestWithTheirMessage)
{
    // A name that leaves the documents folder is never requested.
    for (const char* name : {"../outside.png", "a/../../b.png", "..", ""})
    {
        RequestScreenshot(core::string(name), 0);
        EXPECT_FALSE(IsScreenshotRequested()) << name;
    }
    EXPECT_THAT(m_Log.Take(), HasSubstr("is not a file in the documents folder"));

    gFailSecondReadback = true;
    EXPECT_FALSE(Capture("tiles.png", 2).ok);
    EXPECT_THAT(m_Log.Take(), HasSubstr("Failed to capture screen shot"));
    EXPECT_FALSE(IsScreenshotRequested());

    // The folder does not exist: the writer reports the path.
    RequestScreenshot(core::string("missing/shot.png"), 0);
    CaptureScreenshot();
    WaitForScreenshotWriter();
    EXPECT_THAT(m_Log.Take(),
                HasSubstr("Failed to store screen shot (" + m_Folder.Path("missing/shot.png") + ")"));
}
} // namespace
