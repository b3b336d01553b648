#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <new>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

GraphicsCaps::GraphicsCaps() noexcept
    : maxTextureSize(256), textureFormatSupport(), supportedVertexChannelMask(0xff),
      usesOpenGLClipSpace(false), usesReversedDepth(false), hasInstancing(false), hasComputeShaders(false),
      maxRenderTextureSize(256), activeTier(0), glesLevel(0), supportedProgramTypes(),
      supportedProgramTypeCount(0)
{
}

bool GraphicsCaps::IsProgramTypeSupported(int32_t type) const noexcept
{
    const int32_t count = supportedProgramTypeCount < kGraphicsCapsMaxProgramTypes
                              ? supportedProgramTypeCount
                              : kGraphicsCapsMaxProgramTypes;
    for (int32_t i = 0; i < count; ++i)
        if (supportedProgramTypes[i] == type)
            return true;
    return false;
}

void FinalizeGraphicsCaps(GraphicsCaps& caps) noexcept
{
    (void)caps; // nothing is derived from the device yet; the back ends fill the record directly
    GetGlobalCallbacks().graphicsCapsFinalized.Invoke();
}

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
