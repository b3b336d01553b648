#include "Runtime/GfxDevice/metal/MetalCaps.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "Platform/ios/Device.h"
#include "Platform/ios/SystemVersion.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/platform/SystemInfo.h"

namespace
{
bool NameContains(const std::string& name, const char* word)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find(word) != std::string::npos;
}

bool InRanges(int value, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto& [first, last] : ranges)
        if (value >= first && value <= last)
            return true;
    return false;
}
} // namespace

void MetalInitCaps(GraphicsCaps& caps, const mtl::Device& device) noexcept
{
    PrintfConsole("Initializing Metal device caps: %s\n", device.name().c_str());
    const bool family2 = device.supportsFeatureSet(kMetalFeatureSetGPUFamily2_v1);
    const bool family3 = device.supportsFeatureSet(kMetalFeatureSetGPUFamily3_v1);
    const bool family3b = device.supportsFeatureSet(kMetalFeatureSetGPUFamily3_v2);
    const char* const systemVersion = host::Device::Current().SystemVersion().c_str();
    const auto atLeast = [systemVersion](const char* version)
    { return host::IsSystemVersionAtLeast(systemVersion, version); };

    caps.rendererString = device.name().c_str();
    caps.vendorString = "Apple";
    caps.versionString = "Metal";
    caps.deviceVersionString = "Metal";
    caps.driverVersionString = "Metal";
    caps.vendorID = 0;
    caps.rendererID = 0;
    caps.shaderLevel = 50;
    caps.activeTier = 1;
    caps.defaultVertexChannelMask = 134;
    caps.videoMemoryMB = float(GetVideoMemoryMB());
    caps.usesReversedDepth = true;
    caps.maxAnisoLevel = 16;
    caps.maxTextureUnits = 16;
    caps.maxTextureSize = 4096;
    caps.maxCubeMapSize = 4096;
    caps.maxRenderTextureSize = 4096;
    caps.maxTextureArraySlices = 2048;
    caps.maxRenderTargets = family2 ? 8 : 4;
    caps.maxRandomWriteTargets = 8;
    caps.hasAnisoFilter = true;
    caps.hasMipLevelBias = true;
    caps.hasMipMaxLevel = true;
    caps.hasMultiSample = true;
    caps.hasMipmaps = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendPerRenderTarget = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = true;
    caps.hasTimerQuery = false;

    for (int format = 0; format < kGraphicsCapsTextureFormatCount; ++format)
    {
        if (InRanges(format, {{1, 9}, {13, 22}, {30, 33}, {41, 47}, {62, 63}}))
            caps.textureFormatSupport[format] = true;
        else if (InRanges(format, {{10, 12}, {24, 27}}))
            caps.textureFormatSupport[format] = false;
        else if (InRanges(format, {{48, 59}}))
            caps.textureFormatSupport[format] = family2;
    }
    for (int format = 0; format < kGraphicsCapsRenderTextureFormatCount; ++format)
        if (InRanges(format, {{0, 6}, {8, 8}, {10, 19}, {22, 25}}))
            caps.renderTextureFormatSupport[format] = true;

    uint32_t sampleMask = 0;
    for (uint32_t count : {2u, 4u, 8u})
        if (!device.respondsToSupportsTextureSampleCount() || device.supportsTextureSampleCount(count))
            sampleMask |= 1u << count;
    std::fill(std::begin(caps.renderTextureSampleCounts), std::end(caps.renderTextureSampleCounts),
              sampleMask);

    caps.has3DTextures = true;
    caps.has2DArrayTextures = true;
    caps.hasRenderTo3DTextures = true;
    caps.hasCubeArrayTextures = false;
    caps.npotTextureSupport = 2;
    caps.npotRenderTextureSupport = 2;
    caps.hasSRGBReadWrite = true;
    caps.hasComputeShaders = true;
    caps.hasInstancing = true;
    // Apple GPUs remove hidden surfaces themselves: opaque draws need no distance order.
    caps.skipOpaqueDistanceSortByDefault = true;
    caps.hasDepthTextures = true;
    caps.hasStencilInDepthTexture = true;
    caps.hasHalfVertexAttributes = true;
    caps.copyTextureSupport = 31;
    caps.isGLES2 = false;

    GraphicsCapsMetal& metal = caps.metal;
    metal.hasStoreAndMultisampleResolve = family3b;
    metal.hasDeferredStoreActions = false;
    metal.clearResolvedFlagsOnTargetChange = !family3b && !family3;
    metal.hasDepthMultisampleResolve = family3;
    metal.hasIndirectDrawAndDispatch = family3;
    metal.hasSetBufferOffset = atLeast("8.3");
    metal.swapStencilFacesWhenFlipped = !atLeast("8.1");
    metal.hasTextureUsage = mtl::TextureDescriptorClassHasProperty("usage");
    metal.isAMD = NameContains(device.name(), "amd");
    metal.isApple = NameContains(device.name(), "apple");
    metal.isIntel = NameContains(device.name(), "intel");
    metal.isNVIDIA = NameContains(device.name(), "nvidia");
    metal.atLeastIOS8_0 = atLeast("8.0");
    metal.atLeastIOS9_0 = atLeast("9.0");
    metal.atLeastIOS10_0 = atLeast("10.0");
    metal.keepComputePipelinesOnDestroy = false;
}
