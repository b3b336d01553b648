#pragma once
// Video texture caches: textures that share memory with pixel buffers, for an off-screen target
// that must stay readable and for video frames. On this host a cache is a small object bound to the
// main display's context (OpenGL ES) or the system Metal device; its textures are a GL texture or a
// Metal texture of the pixel buffer's size, and a pixel buffer is CPU memory (BGRA). The caller
// owns what these functions make and releases it with the matching release function.
//
// Main thread.
#include <cstdint>

#include "Platform/metal/Metal.h"

struct CVTextureCacheHost;
struct CVTextureHost;
struct CVPixelBufferHost
{
    uint32_t width;
    uint32_t height;
    uint32_t pixelFormat; // 'BGRA'
    bool metalCompatible;
    bool openGLESCompatible;
    uint8_t* bytes;
};

CVTextureCacheHost* CreateCVTextureCache();
void FlushCVTextureCache(CVTextureCacheHost* cache);
CVTextureHost* CreateTextureFromCVTextureCache(CVTextureCacheHost* cache, CVPixelBufferHost* image,
                                               uint32_t width, uint32_t height);
uint32_t GetGLTextureFromCVTextureCache(CVTextureHost* texture);
mtl::TexturePtr GetMetalTextureFromCVTextureCache(CVTextureHost* texture);
// The Metal texture's address or the GL name, by the selected API.
intptr_t GetTextureFromCVTextureCache(CVTextureHost* texture);
CVPixelBufferHost* CreatePixelBufferForCVTextureCache(uint32_t width, uint32_t height);
CVTextureHost* CreateReadableRTFromCVTextureCache(CVTextureCacheHost* cache, uint32_t width, uint32_t height,
                                                  CVPixelBufferHost** outPixelBuffer);

void ReleaseCVTextureCache(CVTextureCacheHost* cache) noexcept;
// Deletes the GL texture or drops the Metal texture with the cache texture.
void ReleaseCVTexture(CVTextureHost* texture) noexcept;
void ReleaseCVPixelBuffer(CVPixelBufferHost* buffer) noexcept;
