#include "Runtime/graphics/RenderBufferManager.h"

#include "Runtime/core/log/LogAssert.h"

namespace
{
RenderBufferManager gBuiltinManager;
RenderBufferManager* gManager = nullptr;
} // namespace

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture) noexcept
{
    if (texture == nullptr)
        return;
    ErrorString("Attempting to release RenderTexture that were not gotten as a temp buffer");
}

RenderBufferManager& GetRenderBufferManager() noexcept
{
    return gManager != nullptr ? *gManager : gBuiltinManager;
}

void SetRenderBufferManager(RenderBufferManager* manager) noexcept
{
    gManager = manager;
}
