#pragma once
// What the active GPU and graphics API can do: one process-wide record, made with defaults by the
// runtime's initialise pass before any device exists, filled once by the back end that creates the
// device, and read everywhere afterwards. Until a back end exists the defaults stand (tests set the
// fields they need). Written only while the device is created, before the render thread starts;
// read from any thread afterwards.
#include <cstdint>

#include "Runtime/core/strings/String.h"

enum
{
    kGraphicsCapsTextureFormatCount = 64, // one support flag per texture format 0..63
    kGraphicsCapsMaxProgramTypes = 10,    // program types a back end can list as supported
    kGraphicsCapsRenderTextureFormatCount = 26,
};

// The OpenGL ES part, all zero until the OpenGL ES detection fills it.
struct GraphicsCapsGLES
{
    int32_t contextLevel;
    bool isClamped;
    int32_t maxVertexAttribs;
    int32_t maxSamples;
    int32_t hasVertexTextures;
    int32_t maxUniformBufferBindings;
    int32_t maxTransformFeedbackBuffers;
    int32_t maxShaderStorageBufferBindings;
    int32_t maxAtomicCounterBufferBindings;
    int32_t maxUniformBlockSize;
    int32_t maxVertexUniformComponents;
    int32_t versionNumber;
    int32_t programTypes[kGraphicsCapsMaxProgramTypes];
    int32_t programTypeCount;
    int32_t defaultRenderTextureFormat;
    int32_t defaultBufferTarget;
    bool isPowerVR, isMali, isAdreno, isTegra, isIntel, isNVIDIA, isAMD, isVivante;
    bool invalidateDontCareAttachments;
    bool clearDontCareAttachments;
    bool hasTextureSRGBDecode;
    bool hasGeometryShaders, hasTessellationShaders;
    bool hasUniformBuffers;
    bool hasDebugLabel;
    bool hasBlitFramebuffer;
    bool hasMultisampleResolve;
    int32_t framebufferTarget;
    bool hasBlitScaled;
    bool hasInvalidateFramebuffer;
    bool hasDrawBuffers;
    bool hasDepth24;
    int32_t textureSwizzleSupport;
    bool hasTextureStorage, hasTextureBuffer;
    bool isES, isNotES2;
    bool hasCopyImage, hasDirectStateAccess;
    bool useDesktopContextFlag;
    bool hasSamplerObjects, hasMapBufferRange, hasCopyBuffer;
    bool isES31OrAbove;
    bool hasDrawIndirect, hasDrawBaseVertex, hasPackedDepthStencil;
    bool isES3OrAbove;
    bool isES3OrAboveAlso;
    bool hasMultiview, hasClipDistance;
    bool hasHighpFragment;
    bool hasShaderTextureLod;
    bool isVivanteCopy, isMaliCopy;
    bool hasTextureMaxLevel;
    bool noDepthCubeMaps;
    bool isDesktop;
    bool hasClearDepthf;
    bool hasReadFormatQuery;
    bool hasDepthNonlinear, hasCoverageSample, hasRenderToMipmap;
    int32_t majorVersion, minorVersion;
};

// The Metal part, all false until the Metal device fills it.
struct GraphicsCapsMetal
{
    bool hasStoreAndMultisampleResolve;
    bool hasDeferredStoreActions;
    bool clearResolvedFlagsOnTargetChange;
    bool hasDepthMultisampleResolve;
    bool hasIndirectDrawAndDispatch;
    bool hasSetBufferOffset;
    bool swapStencilFacesWhenFlipped;
    bool hasTextureUsage;
    bool isAMD;
    bool isApple;
    bool isIntel;
    bool isNVIDIA;
    bool atLeastIOS8_0;
    bool atLeastIOS9_0;
    bool atLeastIOS10_0;
    bool keepComputePipelinesOnDestroy;
};

struct GraphicsCaps
{
    GraphicsCaps() noexcept;
    GraphicsCaps(const GraphicsCaps&) = delete;
    GraphicsCaps& operator=(const GraphicsCaps&) = delete;

    int32_t maxTextureSize; // largest 2D texture side
    bool textureFormatSupport[kGraphicsCapsTextureFormatCount];

    uint32_t supportedVertexChannelMask; // vertex channels the API can feed (bit per channel 0..7)
    bool usesOpenGLClipSpace;            // clip-space depth runs from -w to w
    bool usesReversedDepth;              // the depth buffer is cleared to 0 and tested greater
    bool hasInstancing;
    bool hasComputeShaders;
    int32_t maxRenderTextureSize;
    int32_t activeTier;
    int32_t glesLevel; // 0 off OpenGL ES, else its major version
    int32_t supportedProgramTypes[kGraphicsCapsMaxProgramTypes];
    int32_t supportedProgramTypeCount;

    // Identity, limits and features as the active back end reports them.
    core::string rendererString;
    core::string vendorString;
    core::string versionString;
    core::string deviceVersionString;
    core::string driverVersionString;
    int32_t vendorID;
    int32_t rendererID;
    int32_t shaderLevel;
    int32_t defaultVertexChannelMask;
    float videoMemoryMB;
    int32_t maxAnisoLevel;
    int32_t maxTextureUnits;
    int32_t maxCubeMapSize;
    int32_t maxTextureArraySlices;
    int32_t maxRenderTargets;
    int32_t maxRandomWriteTargets;
    bool hasAnisoFilter;
    bool hasMipLevelBias;
    bool hasMipMaxLevel;
    bool hasStereo;
    bool hasMultiSample;
    bool hasMultiSampleAutoResolve;
    bool hasMultiviewMultiSampleAutoResolve;
    bool hasSeparateAlphaBlend;
    bool hasBlendPerRenderTarget;
    bool hasBlendSubtract;
    bool hasBlendMinMax;
    bool hasBlendLogicOps;
    bool hasBlendAdvanced;
    bool hasBlendAdvancedCoherent;
    bool hasTimerQuery;
    bool hasMipmaps;
    bool hasNonFullscreenClear;
    bool hasRenderToCubemap;
    bool preferClearOverLoad;
    bool skipOpaqueDistanceSortByDefault;
    bool hasGPUSkinning;
    bool hasNativeQuad;             // quads are drawn as such; else dynamic chunks turn them into triangles
    bool hasSubAllocatedDynamicVBO; // dynamic chunks share large buffers written without synchronising
    bool needsToSwizzleVertexColors;
    bool renderTextureFormatSupport[kGraphicsCapsRenderTextureFormatCount];
    bool randomWriteFormatSupport[kGraphicsCapsRenderTextureFormatCount];
    uint32_t renderTextureSampleCounts[kGraphicsCapsRenderTextureFormatCount * 2 + 3];
    bool hasHalfFloatFiltering;
    bool hasFloatFiltering;
    bool hasDepthFiltering;
    bool encodePointShadowsInColor;
    bool has3DTextures;
    bool has2DArrayTextures;
    bool hasCubeArrayTextures;
    int32_t npotTextureSupport;
    int32_t npotRenderTextureSupport;
    bool hasSRGBReadWrite;
    bool hasRenderTo3DTextures;
    bool hasShadows;
    bool hasDepthTextures;
    bool hasStencilInDepthTexture;
    bool hasShadowCompareSampling;
    bool hasHalfVertexAttributes;
    bool hasPrePassRenderLoop;
    bool hasDeferredRenderLoop;
    int32_t hasSparseTextures;
    int32_t copyTextureSupport;
    bool isGLES2;
    GraphicsCapsGLES gles;
    GraphicsCapsMetal metal;

    bool IsFormatSupported(int32_t format) const noexcept
    {
        return format >= 0 && format < kGraphicsCapsTextureFormatCount && textureFormatSupport[format];
    }
    bool IsProgramTypeSupported(int32_t type) const noexcept;
};

// The record; null before the runtime's initialise pass and after its clean-up pass.
GraphicsCaps* GetGraphicsCaps() noexcept;

// Called once the device exists: derives what depends on it and tells the modules that copy caps
// flags (the graphicsCapsFinalized callbacks).
void FinalizeGraphicsCaps(GraphicsCaps& caps) noexcept;
