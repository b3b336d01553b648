#pragma once
// The part of render textures the device's lifetime needs: the lookup map from texture
// identifier to render texture that lives as long as the device, binding the back buffer, and
// releasing every render texture. The render texture assets themselves come with their own
// module; until then no render texture exists and the map stays empty. Main thread.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture
{
public:
    // Binds the render texture's surfaces, or the back buffer for null; false when nothing could
    // be bound.
    static bool SetActive(RenderTexture* texture, int mipLevel, int cubeFace, int depthSlice,
                          uint32_t flags) noexcept;
};

void CreateRenderTextureRegistry() noexcept;
void DestroyRenderTextureRegistry() noexcept;
bool HasRenderTextureRegistry() noexcept;
// The render texture registered under the identifier, or null.
RenderTexture* FindRenderTexture(TextureID id) noexcept;

// Binds the back buffer and releases the GPU surfaces of every render texture.
void ReleaseAllRenderTextures() noexcept;
// Every texture object drops and re-uploads its GPU data (after a lost context).
void ReloadAllTextures(bool unload, bool reload, uint32_t flags) noexcept;
