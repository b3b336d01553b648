#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <new>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/platform/SystemInfo.h"
#include "Runtime/shaders/GraphicsRequirements.h"

GraphicsCaps::GraphicsCaps() noexcept
    : maxTextureSize(256), textureFormatSupport(), supportedVertexChannelMask(0xff),
      usesOpenGLClipSpace(false), usesReversedDepth(false), hasInstancing(false), hasComputeShaders(false),
      maxRenderTextureSize(256), activeTier(0), glesLevel(0), supportedProgramTypes(),
      supportedProgramTypeCount(0), vendorID(0), rendererID(0), shaderLevel(20), defaultVertexChannelMask(4),
      videoMemoryMB(16.f), maxAnisoLevel(1), maxTextureUnits(8), maxCubeMapSize(64), maxTextureArraySlices(1),
      maxRenderTargets(1), maxRandomWriteTargets(0), hasAnisoFilter(false), hasMipLevelBias(false),
      hasMipMaxLevel(false), hasStereo(false), hasMultiSample(false), hasMultiSampleAutoResolve(false),
      hasMultiviewMultiSampleAutoResolve(false), hasSeparateAlphaBlend(false), hasBlendPerRenderTarget(false),
      hasBlendSubtract(false), hasBlendMinMax(false), hasBlendLogicOps(false), hasBlendAdvanced(false),
      hasBlendAdvancedCoherent(false), hasTimerQuery(false), hasMipmaps(false), hasNonFullscreenClear(true),
      hasRenderToCubemap(true), preferClearOverLoad(false), skipOpaqueDistanceSortByDefault(false),
      hasGPUSkinning(false), hasNativeQuad(false), hasSubAllocatedDynamicVBO(false), needsToSwizzleVertexColors(false), renderTextureFormatSupport(),
      randomWriteFormatSupport(), renderTextureSampleCounts(), hasHalfFloatFiltering(true),
      hasFloatFiltering(true), hasDepthFiltering(true), encodePointShadowsInColor(false),
      has3DTextures(false), has2DArrayTextures(false), hasCubeArrayTextures(false), npotTextureSupport(0),
      npotRenderTextureSupport(0), hasSRGBReadWrite(false), hasRenderTo3DTextures(false), hasShadows(true),
      hasDepthTextures(false), hasStencilInDepthTexture(false), hasShadowCompareSampling(true),
      hasHalfVertexAttributes(false), hasPrePassRenderLoop(false), hasDeferredRenderLoop(false),
      hasSparseTextures(0), copyTextureSupport(0), isGLES2(false), gles(), metal()
{
    renderTextureFormatSupport[7] = true;
    renderTextureFormatSupport[9] = true;
    for (bool& supported : randomWriteFormatSupport)
        supported = true;
    for (uint32_t& counts : renderTextureSampleCounts)
        counts = ~0u;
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
    DeriveRenderLoopCaps(caps, GetSystemMemoryMB());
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
