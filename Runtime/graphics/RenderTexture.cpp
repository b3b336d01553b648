#include "Runtime/graphics/RenderTexture.h"

#include <map>
#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
typedef std::map<int32_t, RenderTexture*> RenderTextureMap;
RenderTextureMap* gRenderTextureMap = nullptr;
} // namespace

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int cubeFace, int depthSlice,
                              uint32_t flags) noexcept
{
    if (texture != nullptr || !IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    RenderTargetSetup setup;
    setup.color[0] = device.GetBackBufferColorSurface();
    setup.colorCount = 1;
    setup.depth = device.GetBackBufferDepthSurface();
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    setup.flags = flags;
    if (setup.color[0] == nullptr)
        return false;
    return SetRenderTargets(device, setup);
}

void CreateRenderTextureRegistry() noexcept
{
    if (gRenderTextureMap == nullptr)
        gRenderTextureMap = VEMRO_NEW(RenderTextureMap, kMemRenderer)();
}

void DestroyRenderTextureRegistry() noexcept
{
    VEMRO_DELETE(gRenderTextureMap, kMemRenderer);
}

bool HasRenderTextureRegistry() noexcept
{
    return gRenderTextureMap != nullptr;
}

RenderTexture* FindRenderTexture(TextureID id) noexcept
{
    if (gRenderTextureMap == nullptr)
        return nullptr;
    RenderTextureMap::const_iterator found = gRenderTextureMap->find(id.m_ID);
    return found != gRenderTextureMap->end() ? found->second : nullptr;
}

void ReleaseAllRenderTextures() noexcept
{
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
}

void ReloadAllTextures(bool unload, bool reload, uint32_t flags) noexcept
{
    // No texture object holds GPU data yet: the upload belongs to the texture module's device work.
    (void)unload;
    (void)reload;
    (void)flags;
}
