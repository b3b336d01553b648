#include "Classes/Vemro/CVTextureCache.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "Classes/Vemro/DisplayManager.h"
#include "Classes/Vemro/DisplaySurfaceBridge.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/AssertionHandler.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

struct CVTextureCacheHost
{
    int32_t api;
    void* context;       // OpenGL ES
    mtl::Device* device; // Metal
};

struct CVTextureHost
{
    int32_t api;
    uint32_t glName;
    mtl::TexturePtr metalTexture;
};

namespace
{
const char* const kTextureCacheSourceFile = "Classes/Vemro/CVTextureCache";
constexpr int32_t kCVReturnInvalidArgument = -6661;
constexpr uint32_t kPixelFormatBGRA = 1111970369u; // 'BGRA'

bool CacheUsesMetal() noexcept
{
    return GetSelectedRenderingApi() == apiMetal;
}
} // namespace

CVTextureCacheHost* CreateCVTextureCache()
{
    const bool metal = CacheUsesMetal();
    mtl::Device* device = metal ? static_cast<mtl::Device*>(GetMetalSystemDevice()) : nullptr;
    void* context = metal ? nullptr : GetMainDisplayEaglContext();
    if ((metal && device == nullptr) || (!metal && context == nullptr))
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d", kCVReturnInvalidArgument);
        std::fflush(stdout);
        return nullptr;
    }
    return new CVTextureCacheHost{metal ? apiMetal : apiOpenGLES3, context, device};
}

void FlushCVTextureCache(CVTextureCacheHost*)
{
    // Textures are released with their owners; there is nothing kept to flush.
}

CVTextureHost* CreateTextureFromCVTextureCache(CVTextureCacheHost* cache, CVPixelBufferHost* image,
                                               uint32_t width, uint32_t height)
{
    if (cache == nullptr || image == nullptr || width == 0 || height == 0)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", kCVReturnInvalidArgument);
        std::fflush(stdout);
        return nullptr;
    }
    auto* texture = new CVTextureHost{cache->api, 0, nullptr};
    if (cache->api == apiMetal)
    {
        auto descriptor = mtl::TextureDescriptor::Texture2D(mtl::PixelFormatBGRA8Unorm, width, height, false);
        texture->metalTexture = cache->device->newTexture(*descriptor);
        return texture;
    }
    GfxDeviceGLES* device = GetDisplayDeviceGLES();
    if (device == nullptr)
    {
        delete texture;
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", kCVReturnInvalidArgument);
        std::fflush(stdout);
        return nullptr;
    }
    GLESEntryPoints& gl = device->GetApi().gl;
    GLint previous = 0;
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gl.glGenTextures(1, &texture->glName);
    gl.glBindTexture(GL_TEXTURE_2D, texture->glName);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    nullptr);
    gl.glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return texture;
}

uint32_t GetGLTextureFromCVTextureCache(CVTextureHost* texture)
{
    if (GetSelectedRenderingApi() == apiMetal)
        host::AssertionHandler::Current().HandleFailure("GetGLTextureFromCVTextureCache",
                                                        kTextureCacheSourceFile, __LINE__,
                                                        "VemroSelectedRenderingAPI() != apiMetal");
    return texture != nullptr ? texture->glName : 0;
}

mtl::TexturePtr GetMetalTextureFromCVTextureCache(CVTextureHost* texture)
{
    if (GetSelectedRenderingApi() != apiMetal)
        host::AssertionHandler::Current().HandleFailure("GetMetalTextureFromCVTextureCache",
                                                        kTextureCacheSourceFile, __LINE__,
                                                        "VemroSelectedRenderingAPI() == apiMetal");
    return texture != nullptr ? texture->metalTexture : nullptr;
}

intptr_t GetTextureFromCVTextureCache(CVTextureHost* texture)
{
    if (GetSelectedRenderingApi() == apiMetal)
        return reinterpret_cast<intptr_t>(GetMetalTextureFromCVTextureCache(texture).get());
    return intptr_t(GetGLTextureFromCVTextureCache(texture));
}

CVPixelBufferHost* CreatePixelBufferForCVTextureCache(uint32_t width, uint32_t height)
{
    const bool metal = CacheUsesMetal();
    uint8_t* bytes = static_cast<uint8_t*>(std::calloc(size_t(width) * height * 4u + 1u, 1));
    if (bytes == nullptr)
        return nullptr;
    return new CVPixelBufferHost{width, height, kPixelFormatBGRA, metal, !metal, bytes};
}

CVTextureHost* CreateReadableRTFromCVTextureCache(CVTextureCacheHost* cache, uint32_t width, uint32_t height,
                                                  CVPixelBufferHost** outPixelBuffer)
{
    CVPixelBufferHost* buffer = CreatePixelBufferForCVTextureCache(width, height);
    if (outPixelBuffer != nullptr)
        *outPixelBuffer = buffer;
    return CreateTextureFromCVTextureCache(cache, buffer, width, height);
}

void ReleaseCVTextureCache(CVTextureCacheHost* cache) noexcept
{
    delete cache;
}

void ReleaseCVTexture(CVTextureHost* texture) noexcept
{
    if (texture == nullptr)
        return;
    if (texture->glName != 0)
        if (GfxDeviceGLES* device = GetDisplayDeviceGLES())
            device->GetApi().gl.glDeleteTextures(1, &texture->glName);
    delete texture;
}

void ReleaseCVPixelBuffer(CVPixelBufferHost* buffer) noexcept
{
    if (buffer == nullptr)
        return;
    std::free(buffer->bytes);
    delete buffer;
}
