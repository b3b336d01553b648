#pragma once
// The temporary render texture pool: short-lived render textures for cameras, image effects, grab
// passes, blits and scripts. A returned texture keeps its surfaces; a later request whose key
// matches gets it back, the one returned first before later ones. Free textures nobody asks for
// are destroyed once they are older than the collection's maximum age in frames (the player loop
// collects once per frame with 15).
//
// Main thread only.
#include <cstdint>
#include <list>
#include <map>

#include "Runtime/graphics/RenderTexture.h"

// Usage flags of a request.
enum TempBufferUsage : uint32_t
{
    kTempBufferCube = 0x1,
    kTempBufferCreateOnDemand = 0x2,
    kTempBufferDepthSurfaceOption = 0x4,
    kTempBufferRandomWrite = 0x10,
    kTempBuffer2DArray = 0x20,
};

class RenderBufferManager
{
public:
    RenderBufferManager() noexcept = default;
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;
    virtual ~RenderBufferManager() noexcept = default;

    // readWrite 1 asks for linear, any other value for sRGB. Null when the request cannot be met.
    RenderTexture* GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat,
                                 uint32_t usage, int32_t readWrite, int32_t vrUsage = 0,
                                 int32_t antiAliasing = 1) noexcept;
    RenderTexture* GetTempBufferWithVolume(int32_t width, int32_t height, int32_t volumeDepth,
                                           int32_t depthFormat, int32_t colorFormat, uint32_t usage,
                                           int32_t readWrite, int32_t vrUsage, int32_t antiAliasing) noexcept;
    // The descriptor's sizes and formats are written back as resolved.
    RenderTexture* GetTempBufferFromDesc(RenderTextureDesc& desc) noexcept;
    virtual void ReleaseTempBuffer(RenderTexture* texture) noexcept;
    // Advances the frame counter and destroys free textures older than maxAge frames.
    void GarbageCollect(int32_t maxAge) noexcept;
    // Destroys every temporary, taken or free.
    void Cleanup() noexcept;

    int32_t GetStereoMode() const noexcept { return m_StereoMode; }
    void SetStereoMode(int32_t mode) noexcept { m_StereoMode = mode; }
    int32_t GetFreeCount() const noexcept { return m_FreeCount; }
    size_t GetTakenCount() const noexcept { return m_Taken.size(); }
    int32_t GetCreatedCount() const noexcept { return m_CreatedCount; }
    int32_t GetFrameCounter() const noexcept { return m_FrameCounter; }

    // The flag bits two descriptors must agree in to match.
    static constexpr uint32_t kKeyFlags = kRTSRGB | kRTRandomWrite | kRTDepthSurfaceOption | kRTNoAutoResolve;
    static bool KeysMatch(const RenderTextureDesc& a, const RenderTextureDesc& b) noexcept;

private:
    struct FreeEntry
    {
        int32_t frame;
        int32_t instanceID;
        RenderTextureDesc desc;
    };

    std::list<FreeEntry> m_Free; // oldest first
    int32_t m_FreeCount = 0;
    std::map<int32_t, RenderTextureDesc> m_Taken;
    int32_t m_StereoMode = 0;
    int32_t m_CreatedCount = 0;
    int32_t m_FrameCounter = 0;
};

void InitializeRenderBufferManager() noexcept;
void CleanupRenderBufferManager() noexcept;
// Null outside the pool's lifetime.
RenderBufferManager* GetRenderBufferManagerPtr() noexcept;
// Puts a pool of the caller's in place of the built-in one (code that gives textures back can run
// against a recording pool); null restores the built-in one.
void SetRenderBufferManager(RenderBufferManager* manager) noexcept;
RenderBufferManager& GetRenderBufferManager() noexcept;
