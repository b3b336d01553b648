#include "Platform/ios/GLLayer.h"

#include <png.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "Platform/ios/GLContext.h"

namespace
{
// The few GL functions the layer needs, found by name in the current driver.
using GLenumT = unsigned int;
using GLuintT = unsigned int;
using GLintT = int;
using GLsizeiT = int;
struct LayerGL
{
    void (*BindFramebuffer)(GLenumT, GLuintT) = nullptr;
    void (*GenFramebuffers)(GLsizeiT, GLuintT*) = nullptr;
    void (*DeleteFramebuffers)(GLsizeiT, const GLuintT*) = nullptr;
    void (*FramebufferRenderbuffer)(GLenumT, GLenumT, GLenumT, GLuintT) = nullptr;
    void (*RenderbufferStorage)(GLenumT, GLenumT, GLsizeiT, GLsizeiT) = nullptr;
    void (*GetIntegerv)(GLenumT, GLintT*) = nullptr;
    void (*ReadPixels)(GLintT, GLintT, GLsizeiT, GLsizeiT, GLenumT, GLenumT, void*) = nullptr;
    void (*PixelStorei)(GLenumT, GLintT) = nullptr;
    bool ready = false;
};

constexpr GLenumT kLayerRenderbuffer = 0x8D41;
constexpr GLenumT kLayerRenderbufferBinding = 0x8CA7;
constexpr GLenumT kLayerReadFramebuffer = 0x8CA8;
constexpr GLenumT kLayerReadFramebufferBinding = 0x8CAA;
constexpr GLenumT kLayerColorAttachment0 = 0x8CE0;
constexpr GLenumT kLayerRGBA8 = 0x8058;
constexpr GLenumT kLayerRGBA = 0x1908;
constexpr GLenumT kLayerUnsignedByte = 0x1401;
constexpr GLenumT kLayerPackAlignment = 0x0D05;
constexpr GLenumT kLayerPackAlignmentDefault = 4;

template <class F>
void LoadLayerFunction(F& slot, const char* name)
{
    slot = reinterpret_cast<F>(host::GetGLESProcAddress(name));
}

LayerGL& GetLayerGL()
{
    static LayerGL gl;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       LoadLayerFunction(gl.BindFramebuffer, "glBindFramebuffer");
                       LoadLayerFunction(gl.GenFramebuffers, "glGenFramebuffers");
                       LoadLayerFunction(gl.DeleteFramebuffers, "glDeleteFramebuffers");
                       LoadLayerFunction(gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer");
                       LoadLayerFunction(gl.RenderbufferStorage, "glRenderbufferStorage");
                       LoadLayerFunction(gl.GetIntegerv, "glGetIntegerv");
                       LoadLayerFunction(gl.ReadPixels, "glReadPixels");
                       LoadLayerFunction(gl.PixelStorei, "glPixelStorei");
                       gl.ready = gl.BindFramebuffer && gl.GenFramebuffers && gl.DeleteFramebuffers &&
                                  gl.FramebufferRenderbuffer && gl.RenderbufferStorage && gl.GetIntegerv &&
                                  gl.ReadPixels && gl.PixelStorei;
                   });
    return gl;
}

// A renderbuffer that holds a layer's drawable (names are shared by the contexts of a share group,
// and the host makes them all from one main context).
struct DrawableStorage
{
    GLuintT renderbuffer;
    int width;
    int height;
};

std::mutex s_DrawableMutex;
std::vector<DrawableStorage> s_Drawables;
std::string s_FrameFolder;
std::atomic<uint64_t> s_PresentCount{0};
// Under s_DrawableMutex: the frame written last, so that a frame presented again rewrites its own
// file without counting twice.
uint64_t s_LastWrittenFrame = 0;
uint64_t s_WrittenFrames = 0;
thread_local uint64_t t_PresentingFrame = 0;

void ForgetDrawable(GLuintT renderbuffer)
{
    for (size_t i = 0; i < s_Drawables.size(); ++i)
        if (s_Drawables[i].renderbuffer == renderbuffer)
        {
            s_Drawables.erase(s_Drawables.begin() + long(i));
            return;
        }
}

void WriteLayerFrame(LayerGL& gl, const DrawableStorage& drawable, uint64_t number)
{
    std::vector<uint8_t> pixels(size_t(drawable.width) * size_t(drawable.height) * 4u);
    GLintT previousRead = 0;
    gl.GetIntegerv(kLayerReadFramebufferBinding, &previousRead);
    GLuintT framebuffer = 0;
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(kLayerReadFramebuffer, framebuffer);
    gl.FramebufferRenderbuffer(kLayerReadFramebuffer, kLayerColorAttachment0, kLayerRenderbuffer,
                               drawable.renderbuffer);
    gl.PixelStorei(kLayerPackAlignment, 1);
    gl.ReadPixels(0, 0, drawable.width, drawable.height, kLayerRGBA, kLayerUnsignedByte, pixels.data());
    gl.PixelStorei(kLayerPackAlignment, kLayerPackAlignmentDefault);
    gl.BindFramebuffer(kLayerReadFramebuffer, GLuintT(previousRead));
    gl.DeleteFramebuffers(1, &framebuffer);

    // GL reads from the bottom row up; the file starts at the top.
    const size_t rowBytes = size_t(drawable.width) * 4u;
    std::vector<uint8_t> flipped(pixels.size());
    for (int y = 0; y < drawable.height; ++y)
        std::copy_n(pixels.data() + size_t(drawable.height - 1 - y) * rowBytes, rowBytes,
                    flipped.data() + size_t(y) * rowBytes);
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%06llu.png", static_cast<unsigned long long>(number));
    const std::string path = s_FrameFolder + "/" + name;
    if (!host::WriteRGBA8Png(path, flipped.data(), drawable.width, drawable.height))
        std::fprintf(stderr, "vemro-player: could not write the presented frame to %s\n", path.c_str());
}
} // namespace

namespace host
{

int GLLayer::PixelWidth() const noexcept
{
    const long width = std::lround(m_Bounds.width * m_ContentsScale);
    return width > 0 ? int(width) : 1;
}

int GLLayer::PixelHeight() const noexcept
{
    const long height = std::lround(m_Bounds.height * m_ContentsScale);
    return height > 0 ? int(height) : 1;
}

bool RenderbufferStorageFromDrawable(uint32_t target, GLLayer* layer) noexcept
{
    LayerGL& gl = GetLayerGL();
    if (!gl.ready || target != kLayerRenderbuffer || GetCurrentGLESContext() == nullptr)
        return false;
    GLintT bound = 0;
    gl.GetIntegerv(kLayerRenderbufferBinding, &bound);
    if (bound == 0)
        return false;
    std::lock_guard<std::mutex> lock(s_DrawableMutex);
    ForgetDrawable(GLuintT(bound));
    if (layer == nullptr)
        return true;
    const DrawableStorage drawable{GLuintT(bound), layer->PixelWidth(), layer->PixelHeight()};
    gl.RenderbufferStorage(kLayerRenderbuffer, kLayerRGBA8, drawable.width, drawable.height);
    s_Drawables.push_back(drawable);
    return true;
}

bool PresentRenderbuffer(uint32_t target) noexcept
{
    LayerGL& gl = GetLayerGL();
    if (!gl.ready || target != kLayerRenderbuffer || GetCurrentGLESContext() == nullptr)
        return false;
    GLintT bound = 0;
    gl.GetIntegerv(kLayerRenderbufferBinding, &bound);
    std::lock_guard<std::mutex> lock(s_DrawableMutex);
    for (const DrawableStorage& drawable : s_Drawables)
        if (drawable.renderbuffer == GLuintT(bound))
        {
            s_PresentCount.fetch_add(1);
            const uint64_t frame = t_PresentingFrame;
            if (!s_FrameFolder.empty() && frame != 0)
            {
                WriteLayerFrame(gl, drawable, frame);
                if (frame != s_LastWrittenFrame)
                    ++s_WrittenFrames;
                s_LastWrittenFrame = frame;
            }
            return true;
        }
    return false;
}

void SetPresentingFrame(uint64_t frame) noexcept
{
    t_PresentingFrame = frame;
}

uint64_t PresentingFrame() noexcept
{
    return t_PresentingFrame;
}

void SetPresentedFrameFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(s_DrawableMutex);
    s_FrameFolder = folder;
    s_LastWrittenFrame = 0;
}

const std::string& GetPresentedFrameFolder() noexcept
{
    return s_FrameFolder;
}

uint64_t GetPresentCount() noexcept
{
    return s_PresentCount.load();
}

void ResetPresentCount() noexcept
{
    s_PresentCount.store(0);
}

uint64_t GetWrittenFrameCount() noexcept
{
    std::lock_guard<std::mutex> lock(s_DrawableMutex);
    return s_WrittenFrames;
}

bool WriteRGBA8Png(const std::string& path, const uint8_t* pixels, int width, int height) noexcept
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info != nullptr)
    {
        // libpng reports errors by long jump; rows are prepared before it so nothing leaks.
        std::vector<png_bytep> rows(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            rows[size_t(y)] = const_cast<png_bytep>(pixels + size_t(y) * size_t(width) * 4u);
        if (setjmp(png_jmpbuf(png)) == 0)
        {
            png_init_io(png, file);
            png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_set_compression_level(png, 1);
            png_write_info(png, info);
            png_write_image(png, rows.data());
            png_write_end(png, nullptr);
            written = true;
        }
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    written = std::fclose(file) == 0 && written;
    if (!written)
        std::remove(path.c_str());
    return written;
}

} // namespace host
