#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/Vemro/DisplayManager.h"
#include "Classes/Vemro/DisplaySurfaceBridge.h"
#include "Classes/tests/app/RunningApp.h"
#include "Platform/ios/GLContext.h"
#include "Platform/ios/GLLayer.h"
#include "Platform/ios/Screen.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/graphics/LowerResBlitTexture.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/platform/Screenshot.h"
#include "TestSupport/TempFolder.h"

using namespace app_test;

namespace
{
struct DisplayImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

DisplayImage ReadDisplayPng(const std::string& path)
{
    DisplayImage image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return image;
    png.format = PNG_FORMAT_RGBA;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr))
        return DisplayImage();
    image.width = int(png.width);
    image.height = int(png.height);
    return image;
}

// Presents frames into a folder of their own, and puts the main display back as the app made it.
class DisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vemro-display-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        host::SetPresentedFrameFolder(m_Folder);
        m_Frame = EngineView().Frame();
        m_Multisample = IsMultisampleSupported();
    }
    void TearDown() override
    {
        host::SetPresentedFrameFolder(std::string());
        // With multisampling allowed, so that a multisampled buffer a test made goes away.
        SetMultisampleSupported(true);
        EngineView().SetFrame(m_Frame);
        Main().recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
        SetMultisampleSupported(m_Multisample);
        std::system(("rm -rf '" + m_Folder + "'").c_str());
    }

    static DisplayConnection& Main() { return *DisplayManager::Instance().mainDisplay(); }

    // Clears the back buffer through the device and presents it as a frame of the display link
    // does, the main thread moving on before the render thread has presented; answers the PNG written
    // for that frame.
    DisplayImage ClearAndPresent(const ColorRGBAf& color)
    {
        GfxDevice& device = GetGfxDevice();
        const uint64_t before = host::GetPresentCount();
        const uint64_t frame = ++m_LastFrame;
        {
            const host::PresentingFrameScope mark(frame);
            device.BeginFrame();
            device.Clear(kGfxClearAll, color, 1.f, 0);
            device.EndFrame();
            device.PresentFrame();
        }
        device.FinishCommands();
        EXPECT_EQ(host::GetPresentCount(), before + 1);
        return ReadDisplayPng(FramePath(frame));
    }

    std::string FramePath(uint64_t frame) const
    {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame-%06llu.png", static_cast<unsigned long long>(frame));
        return m_Folder + name;
    }

    static void ExpectEveryPixel(const DisplayImage& image, int r, int g, int b, int a)
    {
        ASSERT_FALSE(image.rgba.empty());
        int wrong = 0;
        for (size_t i = 0; i < image.rgba.size(); i += 4)
            if (std::abs(image.rgba[i] - r) > 1 || std::abs(image.rgba[i + 1] - g) > 1 ||
                std::abs(image.rgba[i + 2] - b) > 1 || std::abs(image.rgba[i + 3] - a) > 1)
                ++wrong;
        EXPECT_EQ(wrong, 0) << "first pixel " << int(image.rgba[0]) << " " << int(image.rgba[1]) << " "
                            << int(image.rgba[2]) << " " << int(image.rgba[3]);
    }

    std::string m_Folder;
    host::Rect m_Frame;
    bool m_Multisample = false;
    // Frame numbers far from the ones the display link has reached, so no file of a real frame
    // can pass for one of these.
    uint64_t m_LastFrame = 900000;
};

TEST_F(DisplayTest, PresentWritesTheClearedBackBufferAtTheScreensPixelSize)
{
    const VemroDisplaySurfaceGLES* surface = Main().surfaceGLES();
    ASSERT_NE(surface, nullptr);
    const DisplayImage image = ClearAndPresent(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.f));
    EXPECT_EQ(image.width, int(surface->systemWidth));
    EXPECT_EQ(image.height, int(surface->systemHeight));
    EXPECT_EQ(uint32_t(image.width * image.height), 1334u * 750u);
    ExpectEveryPixel(image, 64, 128, 191, 255);
}

// The dump follows the frames of the display link: a present outside one (as the shell's while it
// shows the game's views) is counted but leaves no file, and a frame presented twice keeps one file
// with what it presented last.
TEST_F(DisplayTest, OnlyPresentsOfAFrameAreWrittenOneFileAFrame)
{
    GfxDevice& device = GetGfxDevice();
    const uint64_t presents = host::GetPresentCount();
    const uint64_t written = host::GetWrittenFrameCount();
    device.BeginFrame();
    device.Clear(kGfxClearAll, ColorRGBAf(1.f, 0.f, 0.f, 1.f), 1.f, 0);
    device.EndFrame();
    device.PresentFrame();
    device.FinishCommands();
    EXPECT_EQ(host::GetPresentCount(), presents + 1);
    EXPECT_EQ(host::GetWrittenFrameCount(), written);
    EXPECT_TRUE(std::filesystem::is_empty(m_Folder));

    ExpectEveryPixel(ClearAndPresent(ColorRGBAf(0.f, 0.f, 0.f, 1.f)), 0, 0, 0, 255);
    --m_LastFrame;
    ExpectEveryPixel(ClearAndPresent(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.f)), 64, 128, 191, 255);
    EXPECT_EQ(host::GetPresentCount(), presents + 3);
    EXPECT_EQ(host::GetWrittenFrameCount(), written + 1);
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(m_Folder), std::filesystem::directory_iterator()),
        1);
}

// Each change of the request rebuilds what it needs and keeps the rest: the objects of each piece
// are labelled before the change, and a rebuilt piece comes back without its label.
TEST_F(DisplayTest, EachChangeOfTheRequestRebuildsWhatItNeeds)
{
    struct Case
    {
        const char* name;
        RenderingSurfaceParams change;
        bool resize;
        bool screen, target, depth;
    };
    const RenderingSurfaceParams base{0, 200, 100, 0, 0, 0};
    const Case cases[] = {
        {"size", base, true, true, true, true},
        {"multisampling", {4, 200, 100, 0, 0, 0}, false, false, true, true},
        {"target", {0, 300, 150, 0, 0, 0}, false, false, true, true},
        {"cache", {0, 200, 100, 0, 0, 1}, false, false, true, false},
        {"depth", {0, 200, 100, 0, 1, 0}, false, false, false, true},
    };
    SetMultisampleSupported(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineView().SetFrame(m_Frame);
        Main().recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
        Main().recreateSurface(base);
        VemroDisplaySurfaceGLES* s = Main().surfaceGLES();
        GfxDeviceGLES* device = GetDisplayDeviceGLES();
        ASSERT_NE(device, nullptr);
        GLESEntryPoints& gl = device->GetApi().gl;
        ASSERT_NE(gl.glObjectLabel, nullptr);
        {
            DeviceThreadScope hold;
            EaglContextScope scope(s->context);
            gl.glObjectLabel(GL_RENDERBUFFER, s->systemColorRenderbuffer, -1, "kept");
            gl.glObjectLabel(GL_TEXTURE, s->targetTexture, -1, "kept");
            gl.glObjectLabel(GL_RENDERBUFFER, s->depthRenderbuffer, -1, "kept");
        }
        if (c.resize)
            EngineView().SetFrame(host::Rect{0, 0, m_Frame.width / 2, m_Frame.height / 2});
        Main().recreateSurface(c.change);
        const auto rebuilt = [&](GLenum kind, uint32_t name)
        {
            if (name == 0)
                return true;
            DeviceThreadScope hold;
            EaglContextScope scope(s->context);
            char label[16] = {};
            GLsizei length = 0;
            gl.glGetObjectLabel(kind, name, sizeof(label), &length, label);
            return std::string(label) != "kept";
        };
        EXPECT_EQ(rebuilt(GL_RENDERBUFFER, s->systemColorRenderbuffer), c.screen);
        EXPECT_EQ(rebuilt(GL_TEXTURE, s->targetTexture), c.target);
        EXPECT_EQ(rebuilt(GL_RENDERBUFFER, s->depthRenderbuffer), c.depth);
    }
}

TEST_F(DisplayTest, ARequestedResolutionTakesEffectAfterTheNextPresentAndStillFillsTheScreen)
{
    EngineView().SetFrame(host::Rect{0, 0, 960, 540});
    Main().recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
    Main().requestRenderingResolution(host::Size{1280, 720});
    EXPECT_EQ(Main().surface()->targetWidth, 1920u);
    ClearAndPresent(ColorRGBAf(0.f, 0.f, 0.f, 1.f));
    const VemroDisplaySurfaceGLES* s = Main().surfaceGLES();
    EXPECT_EQ(s->targetWidth, 1280u);
    EXPECT_EQ(s->targetHeight, 720u);
    EXPECT_EQ(s->systemWidth, 1920u);
    EXPECT_EQ(s->systemHeight, 1080u);
    EXPECT_EQ(Main().requestedRenderingSize().width, 1280.0);
    EXPECT_EQ(Main().requestedRenderingSize().height, 720.0);
    EXPECT_NE(s->targetFramebuffer, 0u);

    const DisplayImage image = ClearAndPresent(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.f));
    EXPECT_EQ(image.width, 1920);
    EXPECT_EQ(image.height, 1080);
    ExpectEveryPixel(image, 64, 128, 191, 255);

    // The blit texture got its record with the first copy and keeps it.
    LowerResBlitTexture* blit = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(blit, nullptr);
    const TextureID blitID = blit->GetTextureID();
    EXPECT_NE(blitID.m_ID, 0);
    EXPECT_EQ(blit->GetDataWidth(), 1280);
    float texelX = 0.f, texelY = 0.f;
    blit->GetTexelSize(texelX, texelY);
    EXPECT_FLOAT_EQ(texelY, 1.0f / 720.0f);
    ClearAndPresent(ColorRGBAf(0.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(GetScreenManager().GetLowerResBlitTexture(), blit);
    EXPECT_EQ(blit->GetTextureID(), blitID);

    int32_t width = 0, height = 0;
    GetDisplayRenderingSize(host::Screen::Main(), width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    GetDisplaySystemSize(host::Screen::Main(), width, height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
}

TEST_F(DisplayTest, TheBlitProgramIsBuiltOnceAndKept)
{
    DeviceThreadScope hold;
    EaglContextScope scope(GetMainDisplayEaglContext());
    BlitProgramGLES* first = GLESGetBlitProgram();
    ASSERT_NE(first, nullptr);
    const uint32_t program = first->GetProgram();
    EXPECT_NE(program, 0u);
    EXPECT_EQ(GLESGetBlitProgram(), first);
    EXPECT_EQ(first->GetProgram(), program);
}

// A second release finds every name cleared: objects made meanwhile (which may reuse the names) stay.
TEST_F(DisplayTest, ReleasingASurfaceTwiceDeletesNothingTheSecondTime)
{
    SetMultisampleSupported(true);
    DisplayConnection other(host::Screen::Main());
    other.createWithWindowAndView(nullptr, std::make_shared<host::View>(host::Rect{0, 0, 100, 50}));
    other.recreateSurface(RenderingSurfaceParams{4, 60, 30, 0, 0, 0});
    VemroDisplaySurfaceGLES* s = other.surfaceGLES();
    ASSERT_NE(s->msaaFramebuffer, 0u);
    ASSERT_NE(s->targetTexture, 0u);
    GfxDeviceGLES* device = GetDisplayDeviceGLES();
    ASSERT_NE(device, nullptr);
    GLESEntryPoints& gl = device->GetApi().gl;
    DeviceThreadScope hold;
    EaglContextScope scope(s->context);
    const auto releaseAll = [s]
    {
        ReleaseScreenBuffersGLES(s);
        ReleaseOffscreenTargetGLES(s);
        ReleaseDepthBufferGLES(s);
        ReleaseEngineSurfacesGLES(s);
    };
    releaseAll();
    EXPECT_EQ(s->systemColorRenderbuffer, 0u);
    EXPECT_EQ(s->depthRenderbuffer, 0u);
    EXPECT_EQ(s->targetTexture, 0u);
    EXPECT_EQ(s->engineColorBuffer, nullptr);
    GLuint renderbuffers[3] = {};
    GLuint textures[2] = {};
    gl.glGenRenderbuffers(3, renderbuffers);
    gl.glGenTextures(2, textures);
    for (GLuint name : renderbuffers)
        gl.glBindRenderbuffer(GL_RENDERBUFFER, name);
    for (GLuint name : textures)
        gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    releaseAll();
    GLboolean alive = GL_TRUE;
    const auto isRenderbuffer =
        reinterpret_cast<GLboolean (*)(GLuint)>(host::GetGLESProcAddress("glIsRenderbuffer"));
    const auto isTexture = reinterpret_cast<GLboolean (*)(GLuint)>(host::GetGLESProcAddress("glIsTexture"));
    ASSERT_NE(isRenderbuffer, nullptr);
    ASSERT_NE(isTexture, nullptr);
    for (GLuint name : renderbuffers)
        alive = alive && isRenderbuffer(name);
    for (GLuint name : textures)
        alive = alive && isTexture(name);
    EXPECT_TRUE(alive);
    gl.glDeleteRenderbuffers(3, renderbuffers);
    gl.glDeleteTextures(2, textures);
}

TEST_F(DisplayTest, FourSamplesOnASameSizeTargetAreResolvedBeforePresent)
{
    SetMultisampleSupported(true);
    Main().recreateSurface(RenderingSurfaceParams{4, -1, -1, 0, 0, 0});
    const VemroDisplaySurfaceGLES* s = Main().surfaceGLES();
    EXPECT_NE(s->msaaFramebuffer, 0u);
    EXPECT_EQ(s->targetFramebuffer, 0u);
    EXPECT_EQ(s->resolvedColorBuffer, nullptr);
    EXPECT_EQ(GetDisplayFramebuffer(s->engineColorBuffer, s->engineDepthBuffer), s->msaaFramebuffer);
    ExpectEveryPixel(ClearAndPresent(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.f)), 64, 128, 191, 255);
}

// A requested screenshot is read at present from the frame the surface finished (resolved first when
// multisampled, where the engine's own back buffer cannot be read) and written at the screen's size
// times the factor.
TEST_F(DisplayTest, ARequestedScreenshotIsCapturedAtPresentFromTheFinishedFrame)
{
    struct Case
    {
        int factor;
        int samples;
    };
    const Case cases[] = {{1, 0}, {2, 0}, {2, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", samples " << c.samples);
        SetMultisampleSupported(true);
        Main().recreateSurface(RenderingSurfaceParams{c.samples, -1, -1, 0, 0, 0});
        const VemroDisplaySurfaceGLES* s = Main().surfaceGLES();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->allowScreenshot, 0);
        EXPECT_EQ(s->msaaFramebuffer != 0u, c.samples > 1);

        SetScreenshotFolder(core::string(m_Folder.c_str()));
        const std::string name =
            "shot-" + std::to_string(c.factor) + "-" + std::to_string(c.samples) + ".png";
        RequestScreenshot(name.c_str(), c.factor);
        ASSERT_TRUE(IsScreenshotPending());
        ClearAndPresent(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.f));
        EXPECT_FALSE(IsScreenshotPending());
        WaitForScreenshotWriter();
        SetScreenshotFolder(core::string());

        const DisplayImage shot = ReadDisplayPng(m_Folder + "/" + name);
        EXPECT_EQ(shot.width, int(s->systemWidth) * c.factor);
        EXPECT_EQ(shot.height, int(s->systemHeight) * c.factor);
        EXPECT_EQ(uint32_t(shot.width * shot.height), 1334u * 750u * uint32_t(c.factor * c.factor));
        ExpectEveryPixel(shot, 64, 128, 191, 255);
    }
}

// Only the surface that allows it is captured; the request waits for one that does.
TEST_F(DisplayTest, ASurfaceWithoutScreenshotsLeavesTheRequestPending)
{
    VemroDisplaySurfaceGLES* s = Main().surfaceGLES();
    ASSERT_NE(s, nullptr);
    SetScreenshotFolder(core::string(m_Folder.c_str()));
    RequestScreenshot("waiting.png", 1);
    s->allowScreenshot = 0;
    ClearAndPresent(ColorRGBAf(0.f, 0.f, 0.f, 1.f));
    s->allowScreenshot = 1;
    EXPECT_TRUE(IsScreenshotPending());
    ClearAndPresent(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.f));
    EXPECT_FALSE(IsScreenshotPending());
    WaitForScreenshotWriter();
    SetScreenshotFolder(core::string());
    ExpectEveryPixel(ReadDisplayPng(m_Folder + "/waiting.png"), 64, 128, 191, 255);
}

TEST_F(DisplayTest, WithoutMultisamplingTheSamplesAreStoredAsZero)
{
    SetMultisampleSupported(false);
    Main().recreateSurface(RenderingSurfaceParams{4, -1, -1, 0, 0, 0});
    EXPECT_EQ(Main().surface()->msaaSamples, 0);
    EXPECT_EQ(Main().surfaceGLES()->msaaFramebuffer, 0u);
}

TEST_F(DisplayTest, SameSizeWithoutCacheDrawsIntoTheSystemFramebuffer)
{
    Main().recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 1, 0});
    const VemroDisplaySurfaceGLES* s = Main().surfaceGLES();
    EXPECT_EQ(s->targetFramebuffer, 0u);
    EXPECT_EQ(s->systemColorBuffer, nullptr);
    EXPECT_EQ(s->systemDepthBuffer, nullptr);
    EXPECT_EQ(s->depthRenderbuffer, 0u);
    ASSERT_NE(s->engineDepthBuffer, nullptr);
    EXPECT_EQ(GetDisplayFramebuffer(s->engineColorBuffer, s->engineDepthBuffer), s->systemFramebuffer);
}
} // namespace

// A second screen plugged into the running application, pulled out again at the end.
class ExternalScreenTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (host::Screen* screen : host::Screen::Screens())
            if (screen != &host::Screen::Main())
                host::Screen::Disconnect(*screen);
        // An external screen's window was made key when it was shown; typed text goes to the key
        // window, so the main one takes it back.
        if (host::Window* window = DisplayManager::Instance().mainDisplay()->window())
            window->MakeKeyAndVisible();
    }

    // The screens of the player's display list by slot; an empty slot is null.
    static std::vector<host::Screen*> PlayerList()
    {
        std::vector<host::Screen*> list;
        for (int i = 0; i < VemroDisplayListCount(); ++i)
        {
            const VemroDisplayRecord* record = VemroGetDisplay(i);
            list.push_back(record != nullptr ? record->display : nullptr);
        }
        return list;
    }
};

TEST_F(ExternalScreenTest, TheFirstRenderingSizeBuildsTheViewAndSurfaceAtTheScreensFullSize)
{
    host::Screen& tv = host::Screen::Connect(960, 540, 2);
    DisplayConnection* connection = DisplayManager::Instance().display(&tv);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->view(), nullptr);
    EXPECT_EQ(connection->surface(), nullptr);

    int32_t width = 0;
    int32_t height = 0;
    GetDisplayRenderingSize(tv, width, height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    EXPECT_NE(dynamic_cast<VemroRenderingView*>(connection->view()), nullptr);
    EXPECT_NE(connection->window(), nullptr);
    const VemroDisplaySurfaceGLES* surface = connection->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->systemWidth, 1920u);
    EXPECT_EQ(surface->systemHeight, 1080u);
    EXPECT_NE(surface->systemFramebuffer, 0u);
    EXPECT_NE(surface->engineColorBuffer, nullptr);

    // The player lists it after the main screen, its record carrying the same size.
    const std::vector<host::Screen*> list = PlayerList();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], &host::Screen::Main());
    const auto slot = std::find(list.begin(), list.end(), &tv);
    ASSERT_NE(slot, list.end());
    const VemroDisplayRecord* record = VemroGetDisplay(int(slot - list.begin()));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->renderingWidth, 1920);
    EXPECT_EQ(record->renderingHeight, 1080);
}

// The dump shows the main display: a second screen presented in the same frame leaves its file alone.
TEST_F(ExternalScreenTest, AFramesFileHoldsTheMainDisplayWhenAnotherScreenPresentsToo)
{
    host::Screen& tv = host::Screen::Connect(960, 540, 2);
    int32_t width = 0;
    int32_t height = 0;
    GetDisplayRenderingSize(tv, width, height);
    ASSERT_NE(DisplayManager::Instance().display(&tv)->surface(), nullptr);
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    host::SetPresentedFrameFolder(folder.Path());
    {
        const host::PresentingFrameScope frame(77);
        DisplayManager::Instance().present();
    }
    host::SetPresentedFrameFolder(std::string());
    const DisplayImage image = ReadDisplayPng(folder.Path("frame-000077.png"));
    const VemroDisplaySurfaceGLES* main = DisplayManager::Instance().mainDisplay()->surfaceGLES();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(image.width, int(main->systemWidth));
    EXPECT_EQ(image.height, int(main->systemHeight));
    EXPECT_NE(image.width, width);
}

TEST_F(ExternalScreenTest, DisconnectingHandsTheShortenedListWithTheMainScreenFirst)
{
    host::Screen& first = host::Screen::Connect(960, 540, 2);
    host::Screen& second = host::Screen::Connect(640, 360, 1);
    const size_t before = DisplayManager::Instance().displayCount();
    // The first one renders, so its surface goes with it.
    int32_t width = 0;
    int32_t height = 0;
    GetDisplayRenderingSize(first, width, height);
    ASSERT_NE(DisplayManager::Instance().display(&first)->surface(), nullptr);

    host::Screen::Disconnect(first);
    EXPECT_EQ(DisplayManager::Instance().displayCount(), before - 1);
    EXPECT_FALSE(DisplayManager::Instance().displayAvailable(&first));
    const std::vector<host::Screen*> list = PlayerList();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], &host::Screen::Main());
    // The one still connected stays listed; the pulled-out one is gone.
    EXPECT_EQ(std::count(list.begin(), list.end(), &second), 1);
    EXPECT_EQ(std::count(list.begin(), list.end(), &first), 0);

    // The main display still renders and presents.
    EXPECT_NE(DisplayManager::Instance().mainDisplay(), nullptr);
    DisplayManager::Instance().present();
}

TEST_F(ExternalScreenTest, TheNextLookupAfterTheSurfaceWasRebuiltReadsTheNewRenderingSize)
{
    host::Screen& tv = host::Screen::Connect(960, 540, 2);
    const std::vector<host::Screen*> list = PlayerList();
    const int slot = int(std::find(list.begin(), list.end(), &tv) - list.begin());
    ASSERT_LT(slot, int(list.size()));
    ASSERT_EQ(VemroGetDisplay(slot)->renderingWidth, 1920);

    DisplayConnection* connection = DisplayManager::Instance().display(&tv);
    connection->requestRenderingResolution(host::Size{1280, 720});
    connection->present();
    const VemroDisplayRecord* record = VemroGetDisplay(slot);
    EXPECT_EQ(record->renderingWidth, 1280);
    EXPECT_EQ(record->renderingHeight, 720);
}

TEST_F(ExternalScreenTest, ScreensBeyondEightAreNotHandedToThePlayer)
{
    for (int i = 0; i < 9; ++i)
        host::Screen::Connect(640, 360, 1);
    EXPECT_EQ(DisplayManager::Instance().displayCount(), 10u);
    const std::vector<host::Screen*> list = PlayerList();
    ASSERT_EQ(list.size(), size_t(kMaxVemroDisplays));
    EXPECT_EQ(list[0], &host::Screen::Main());
    EXPECT_EQ(std::count(list.begin(), list.end(), nullptr), 0);
}
