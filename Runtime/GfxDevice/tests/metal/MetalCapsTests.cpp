// The Metal capability record from the fake device: vendor words in its name, the system-version
// gates, the GPU families and the sample counts it answers (or does not answer) for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ios/ClassRegistry.h"
#include "Platform/ios/Device.h"
#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalCaps.h"
#include "TestSupport/LogCapture.h"

namespace
{
class MetalCapsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        host::Device::Current().SetSystemVersion(nullptr);
        mtl::RemoveMetalFramework();
    }
    mtl::Device m_Device;
};

TEST_F(MetalCapsTest, LogsTheDeviceNameAndSetsTheFixedMetalValues)
{
    mtl::InstallMetalFramework(true);
    m_Device.setName("Fake A9 GPU");
    LogCapture log;
    GraphicsCaps caps;
    MetalInitCaps(caps, m_Device);
    EXPECT_NE(log.Take().find("Initializing Metal device caps: Fake A9 GPU\n"), std::string::npos);
    EXPECT_STREQ(caps.rendererString.c_str(), "Fake A9 GPU");
    EXPECT_STREQ(caps.vendorString.c_str(), "Apple");
    EXPECT_EQ(caps.shaderLevel, 50);
    EXPECT_TRUE(caps.usesReversedDepth);
    EXPECT_EQ(caps.maxRenderTargets, 4) << "not a family 2 device";
    EXPECT_TRUE(caps.metal.hasTextureUsage);
    EXPECT_FALSE(caps.hasCubeArrayTextures);
    for (int format : {1, 9, 13, 22, 30, 33, 41, 47, 62, 63})
        EXPECT_TRUE(caps.textureFormatSupport[format]) << format;
    for (int format : {10, 11, 12, 24, 27, 48, 59})
        EXPECT_FALSE(caps.textureFormatSupport[format]) << format;
    for (int format : {0, 6, 8, 10, 19, 22, 25})
        EXPECT_TRUE(caps.renderTextureFormatSupport[format]) << format;
}

struct FamilyCase
{
    const char* what;
    std::vector<uint32_t> featureSets;
    int maxRenderTargets;
    bool astc;
    bool storeAndResolve;
    bool clearResolvedFlags;
    bool depthResolveAndIndirect;
};

TEST_F(MetalCapsTest, GpuFamiliesGateTheirFeatures)
{
    const FamilyCase cases[] = {
        {"no family", {}, 4, false, false, true, false},
        {"family 2", {kMetalFeatureSetGPUFamily2_v1}, 8, true, false, true, false},
        {"family 3",
         {kMetalFeatureSetGPUFamily2_v1, kMetalFeatureSetGPUFamily3_v1},
         8,
         true,
         false,
         false,
         true},
        {"family 3b", {kMetalFeatureSetGPUFamily3_v2}, 4, false, true, false, false},
    };
    for (const FamilyCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Device.setSupportedFeatureSets(c.featureSets);
        GraphicsCaps caps;
        MetalInitCaps(caps, m_Device);
        EXPECT_EQ(caps.maxRenderTargets, c.maxRenderTargets);
        EXPECT_EQ(caps.textureFormatSupport[48], c.astc);
        EXPECT_EQ(caps.textureFormatSupport[59], c.astc);
        EXPECT_EQ(caps.metal.hasStoreAndMultisampleResolve, c.storeAndResolve);
        EXPECT_EQ(caps.metal.clearResolvedFlagsOnTargetChange, c.clearResolvedFlags);
        EXPECT_EQ(caps.metal.hasDepthMultisampleResolve, c.depthResolveAndIndirect);
        EXPECT_EQ(caps.metal.hasIndirectDrawAndDispatch, c.depthResolveAndIndirect);
        EXPECT_FALSE(caps.metal.hasDeferredStoreActions);
    }
}

TEST_F(MetalCapsTest, VendorWordsInTheNameAreFoundInAnyCase)
{
    struct Case
    {
        const char* name;
        bool amd, apple, intel, nvidia;
    };
    const Case cases[] = {
        {"APPLE A8 GPU", false, true, false, false},   {"Apple A9", false, true, false, false},
        {"AMD Radeon Pro", true, false, false, false}, {"Intel Iris", false, false, true, false},
        {"NVIDIA GeForce", false, false, false, true}, {"PowerVR", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device.setName(c.name);
        GraphicsCaps caps;
        MetalInitCaps(caps, m_Device);
        EXPECT_EQ(caps.metal.isAMD, c.amd);
        EXPECT_EQ(caps.metal.isApple, c.apple);
        EXPECT_EQ(caps.metal.isIntel, c.intel);
        EXPECT_EQ(caps.metal.isNVIDIA, c.nvidia);
    }
}

TEST_F(MetalCapsTest, SystemVersionGates)
{
    struct Case
    {
        const char* version;
        bool bufferOffset, swapStencil, at8, at9, at10;
    };
    const Case cases[] = {
        {"8.0", false, true, true, false, false}, {"8.1.3", false, false, true, false, false},
        {"8.3", true, false, true, false, false}, {"9.2", true, false, true, true, false},
        {"10.0", true, false, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        host::Device::Current().SetSystemVersion(c.version);
        GraphicsCaps caps;
        MetalInitCaps(caps, m_Device);
        EXPECT_EQ(caps.metal.hasSetBufferOffset, c.bufferOffset);
        EXPECT_EQ(caps.metal.swapStencilFacesWhenFlipped, c.swapStencil);
        EXPECT_EQ(caps.metal.atLeastIOS8_0, c.at8);
        EXPECT_EQ(caps.metal.atLeastIOS9_0, c.at9);
        EXPECT_EQ(caps.metal.atLeastIOS10_0, c.at10);
    }
}

TEST_F(MetalCapsTest, SampleCountMaskFollowsTheDeviceOrAllowsAllWhenItCannotAnswer)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> counts;
        bool answers;
        uint32_t mask;
    };
    const Case cases[] = {
        {"1 and 4", {1, 4}, true, 1u << 4},
        {"2, 4 and 8", {1, 2, 4, 8}, true, (1u << 2) | (1u << 4) | (1u << 8)},
        {"none", {1}, true, 0},
        {"no selector", {1}, false, (1u << 2) | (1u << 4) | (1u << 8)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Device.setSupportedSampleCounts(c.counts, c.answers);
        GraphicsCaps caps;
        MetalInitCaps(caps, m_Device);
        for (uint32_t mask : caps.renderTextureSampleCounts)
            ASSERT_EQ(mask, c.mask);
    }
}

TEST_F(MetalCapsTest, TextureUsageFollowsTheDescriptorClass)
{
    mtl::InstallMetalFramework(false);
    GraphicsCaps caps;
    MetalInitCaps(caps, m_Device);
    EXPECT_FALSE(caps.metal.hasTextureUsage);
}
} // namespace
