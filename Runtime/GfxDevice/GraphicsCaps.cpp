#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <new>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

GraphicsCaps::GraphicsCaps() noexcept : maxTextureSize(256), textureFormatSupport() {}

namespace
{
GraphicsCaps* gGraphicsCaps = nullptr;

void CreateGraphicsCaps(void*)
{
    if (gGraphicsCaps != nullptr)
        return;
    void* memory = MallocWithLabel(sizeof(GraphicsCaps), kMemGfxDevice, 16, __FILE__, __LINE__);
    if (memory != nullptr)
        gGraphicsCaps = new (memory) GraphicsCaps();
}

void DestroyGraphicsCaps(void*)
{
    if (gGraphicsCaps == nullptr)
        return;
    gGraphicsCaps->~GraphicsCaps();
    FreeWithLabel(gGraphicsCaps, kMemGfxDevice);
    gGraphicsCaps = nullptr;
}

RuntimeInitializeAndCleanup gGraphicsCapsInitialization(&CreateGraphicsCaps, &DestroyGraphicsCaps);
} // namespace

GraphicsCaps* GetGraphicsCaps() noexcept
{
    return gGraphicsCaps;
}
