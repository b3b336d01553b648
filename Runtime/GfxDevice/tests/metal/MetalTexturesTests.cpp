// Metal textures on the fake device: mip levels a compressed format allows, formats converted
// before upload, shared samplers by parameters, binding to encoders, and IDs without an entry.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "TestSupport/LogCapture.h"

namespace
{
class MetalTexturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mtl::InstallMetalFramework();
        ASSERT_TRUE(host::Framework::WithPath(mtl::kMetalFrameworkPath)->Load());
        OverrideSelectedRenderingApi(apiMetal, mtl::GetSystemDefaultDevice());
        m_Device = static_cast<GfxDeviceMetal*>(CreateMetalGfxDevice());
        ASSERT_NE(m_Device, nullptr);
    }
    void TearDown() override
    {
        DeleteWithLabel(m_Device, kMemGfxDevice);
        ResetRenderingState();
        mtl::RemoveMetalFramework();
    }
    mtl::TexturePtr TextureOf(int32_t id) { return m_Device->GetTextureTable().Find(TextureID{id}).texture; }

    GfxDeviceMetal* m_Device = nullptr;
};

TEST_F(MetalTexturesTest, NoMipIsSmallerThanTheFormatsBlock)
{
    struct Case
    {
        const char* what;
        int format;
        TextureDimension dimension;
        int levels;
    };
    const Case cases[] = {
        {"ETC2 RGB", 45, kTexDim2D, 7},    {"PVRTC 2 bpp", 30, kTexDim2D, 5},
        {"PVRTC 4 bpp", 32, kTexDim2D, 6}, {"PVRTC 4 bpp cube", 32, kTexDimCUBE, 5},
        {"RGBA32", 4, kTexDim2D, 9},
    };
    int32_t id = 100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Device->UploadTexture(TextureID{++id}, c.dimension, c.format, nullptr, 0, 256, 256, 1, 9, 0);
        const mtl::TexturePtr texture = TextureOf(id);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->mipmapLevelCount(), uint32_t(c.levels));
    }
}

TEST_F(MetalTexturesTest, ThreeBytePixelsAreUploadedAsFourInTheLinearOrSRGBFormat)
{
    const uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
    for (int colorSpace : {0, 1})
    {
        SCOPED_TRACE(colorSpace);
        const TextureID id{200 + colorSpace};
        m_Device->UploadTexture(id, kTexDim2D, 3, rgb, 0, 2, 1, 1, 1, colorSpace);
        const mtl::TexturePtr texture = TextureOf(id.m_ID);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->pixelFormat(), colorSpace == 1 ? 71u : 70u);
        EXPECT_EQ(texture->bytes(), (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
    }
}

TEST_F(MetalTexturesTest, UnsupportedCompressedFormatsAreDecompressedWithAWarning)
{
    // One DXT1 block: both colours white, every pixel colour 0.
    const uint8_t block[8] = {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0};
    LogCapture log;
    m_Device->UploadTexture(TextureID{300}, kTexDim2D, 10, block, 0, 4, 4, 1, 1, 0);
    EXPECT_NE(log.Take().find("decompressing texture"), std::string::npos);
    const mtl::TexturePtr texture = TextureOf(300);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelFormat(), 70u);
    EXPECT_EQ(texture->bytes()[0], 255);
}

TEST_F(MetalTexturesTest, ASubRectangleGoesIntoTheLevelItNames)
{
    m_Device->UploadTexture(TextureID{400}, kTexDim2D, 4, nullptr, 0, 4, 4, 1, 3, 0);
    const uint8_t pixel[] = {1, 2, 3, 4};
    m_Device->UploadTextureSubData(TextureID{400}, pixel, 1, 1, 1, 1, 1, 4, 0);
    const mtl::TexturePtr texture = TextureOf(400);
    ASSERT_TRUE(texture);
    const std::vector<uint8_t>& level1 = texture->image(1, 0);
    ASSERT_EQ(level1.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(level1.begin() + 12, level1.end()), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(texture->bytes(), std::vector<uint8_t>(64, 0)) << "level 0 untouched";
}

TEST_F(MetalTexturesTest, TexturesWithEqualParametersShareOneSampler)
{
    for (int32_t id : {500, 501})
    {
        m_Device->UploadTexture(TextureID{id}, kTexDim2D, 4, nullptr, 0, 4, 4, 1, 1, 0);
        m_Device->SetTextureParams(TextureID{id}, kTexDim2D, 2, 0, 4, 0.f, true);
    }
    MetalSamplerCache& cache = m_Device->GetSamplerCache();
    mtl::Device& system = *mtl::GetSystemDefaultDevice();
    const auto samplerOf = [&](int32_t id)
    { return cache.GetSampler(system, m_Device->GetTextureTable().Find(TextureID{id}).key); };
    EXPECT_EQ(samplerOf(500), samplerOf(501));
    m_Device->SetTextureParams(TextureID{501}, kTexDim2D, 2, 0, 32, 0.f, true);
    const mtl::SamplerStatePtr a = samplerOf(500);
    const mtl::SamplerStatePtr b = samplerOf(501);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->descriptor().maxAnisotropy, 16u);
    EXPECT_EQ(a->label(), "Sampler_flt2_wrap0");
    EXPECT_EQ(a->label(), b->label()) << "labels show only filter and wrap";
    EXPECT_EQ(a->descriptor().mipFilter, uint32_t(mtl::SamplerMipFilterLinear));
    EXPECT_EQ(a->descriptor().sAddressMode, uint32_t(mtl::SamplerAddressModeRepeat));

    m_Device->SetTextureParams(TextureID{501}, kTexDim2D, 0, 1, 0, 0.f, false);
    const mtl::SamplerStatePtr point = samplerOf(501);
    EXPECT_EQ(point->descriptor().maxAnisotropy, 1u) << "anisotropy 0 keeps the default";
    EXPECT_EQ(point->descriptor().minFilter, uint32_t(mtl::SamplerMinMagFilterNearest));
    EXPECT_EQ(point->descriptor().tAddressMode, uint32_t(mtl::SamplerAddressModeClampToEdge));
    m_Device->SetTextureParams(TextureID{501}, kTexDim2D, 0, 2, 0, 0.f, false);
    EXPECT_EQ(samplerOf(501)->descriptor().sAddressMode, uint32_t(mtl::SamplerAddressModeClampToEdge))
        << "wrap modes past clamp clamp";
}

TEST_F(MetalTexturesTest, BindingPutsTheTextureAndSamplerOnTheStagesEncoder)
{
    m_Device->UploadTexture(TextureID{600}, kTexDim2D, 4, nullptr, 0, 4, 4, 1, 1, 0);
    mtl::Device& system = *mtl::GetSystemDefaultDevice();
    auto render = std::make_shared<mtl::RenderCommandEncoder>(std::make_shared<mtl::RenderPassDescriptor>());
    mtl::ComputeCommandEncoder compute;
    const MetalTextureTable& table = m_Device->GetTextureTable();
    MetalSamplerCache& samplers = m_Device->GetSamplerCache();

    EXPECT_TRUE(MetalBindTexture(table, samplers, system, kShaderFragment, 3, 5, TextureID{600}, render.get(),
                                 &compute));
    EXPECT_EQ(render->fragmentBindings().textures[3], TextureOf(600));
    EXPECT_TRUE(render->fragmentBindings().samplers[5]);
    EXPECT_TRUE(MetalBindTexture(table, samplers, system, kShaderVertex, 1, -1, TextureID{600}, render.get(),
                                 &compute));
    EXPECT_EQ(render->vertexBindings().textures[1], TextureOf(600));
    EXPECT_FALSE(render->vertexBindings().samplers[1]) << "no sampler slot";
    EXPECT_TRUE(
        MetalBindTexture(table, samplers, system, kShaderNone, 2, 7, TextureID{600}, render.get(), &compute));
    EXPECT_TRUE(compute.bindings().samplers[2]) << "a compute sampler sits at the texture's slot";
    EXPECT_FALSE(compute.bindings().samplers[7]);
    EXPECT_FALSE(MetalBindTexture(table, samplers, system, kShaderFragment, 0, 0, TextureID{601},
                                  render.get(), &compute));
}

TEST_F(MetalTexturesTest, IdsWithoutAnEntryAreLeftAlone)
{
    m_Device->UploadTexture(TextureID{700}, kTexDim2D, 4, nullptr, 0, 4, 4, 1, 1, 0);
    m_Device->DeleteTexture(TextureID{700});
    m_Device->DeleteTexture(TextureID{700});
    m_Device->SetTextureParams(TextureID{700}, kTexDim2D, 1, 1, 1, 0.f, false);
    EXPECT_FALSE(m_Device->GetTextureTable().Contains(TextureID{700}));
    EXPECT_EQ(m_Device->GetNativeTexturePointer(TextureID{700}), 0);
    m_Device->UploadTexture(TextureID{701}, kTexDimCubeArray, 4, nullptr, 0, 4, 4, 2, 1, 0);
    EXPECT_FALSE(m_Device->GetTextureTable().Contains(TextureID{701})) << "cube arrays are refused";
    m_Device->UploadTexture(TextureID{702}, kTexDim2D, 60, nullptr, 0, 4, 4, 1, 1, 0);
    EXPECT_FALSE(m_Device->GetTextureTable().Contains(TextureID{702})) << "no pixel format";
}

TEST_F(MetalTexturesTest, OutsideTexturesGetAnIdAndCameraTexturesAPlaceholder)
{
    auto outside = std::make_shared<mtl::Texture>(*mtl::TextureDescriptor::Texture2D(80, 2, 2, false));
    TextureID holder;
    const TextureID id = MetalRegisterExternalTexture(*m_Device, &holder, outside.get());
    EXPECT_NE(id.m_ID, 0);
    EXPECT_EQ(holder.m_ID, id.m_ID);
    EXPECT_EQ(TextureOf(id.m_ID).get(), outside.get());
    EXPECT_EQ(MetalRegisterExternalTexture(*m_Device, nullptr, nullptr).m_ID, 0) << "nothing to register";

    MetalSetPlaceholderTexture(*m_Device, TextureID{800});
    const MetalTextureEntry entry = m_Device->GetTextureTable().Find(TextureID{800});
    ASSERT_TRUE(entry.texture);
    EXPECT_EQ(entry.texture->pixelFormat(), 70u);
    EXPECT_EQ(entry.texture->width(), 4u);
    EXPECT_EQ(entry.key.filter, 1);
    EXPECT_EQ(entry.key.wrap, 1);
    EXPECT_EQ(entry.key.anisotropy, 1);
    EXPECT_EQ(entry.key.flags, 0);
    MetalSetPlaceholderTexture(*m_Device, TextureID{801});
    EXPECT_EQ(TextureOf(801), entry.texture) << "one placeholder for all";
    m_Device->DeleteTexture(id);
}
} // namespace
