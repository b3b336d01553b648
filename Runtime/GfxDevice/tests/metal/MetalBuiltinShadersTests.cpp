// The Metal device's clear and blit shaders and texture copies on the layer: a clear before drawing
// is a load action while one inside a pass draws the clear quad and puts the draw state back; copies
// between compatible formats are blit-encoder copies per element and mip, through a view of the
// destination where formats differ, and other conversions draw with the blit shader.
#include <string>

#include "Runtime/GfxDevice/metal/MetalBuiltinShaders.h"
#include "Runtime/GfxDevice/metal/MetalSurfaces.h"
#include "Runtime/GfxDevice/tests/metal/MetalDeviceFixture.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/LogCapture.h"

namespace
{
using metal_test::Read;

class MetalBuiltinShadersTest : public metal_test::MetalDeviceFixture
{
protected:
    void TearDown() override
    {
        if (m_Device)
        {
            Device().EndRenderPass();
            for (const auto& entry : m_Textures)
                Device().UnregisterNativeTexture(entry.first);
        }
        GetGraphicsCaps()->metal.atLeastIOS9_0 = false;
        m_System->clearPipelineError();
        MetalDeviceFixture::TearDown();
    }
    // A texture of the layer registered under a new ID, its levels filled with bytes that tell them
    // apart.
    TextureID Texture(uint32_t type, uint32_t pixelFormat, uint32_t size, uint32_t mips,
                      uint32_t arrayLength = 1)
    {
        mtl::TextureDescriptor descriptor;
        descriptor.textureType = type;
        descriptor.pixelFormat = pixelFormat;
        descriptor.width = descriptor.height = size;
        descriptor.mipmapLevelCount = mips;
        descriptor.arrayLength = arrayLength;
        auto texture = std::make_shared<mtl::Texture>(descriptor);
        for (uint32_t slice = 0; slice < texture->sliceCount(); ++slice)
            for (uint32_t level = 0; level < mips; ++level)
            {
                std::vector<uint8_t>& image = texture->image(level, slice);
                for (size_t i = 0; i < image.size(); ++i)
                    image[i] = uint8_t(slice * 16 + level * 4 + i % 3 + 1);
            }
        const TextureID id = Device().GenerateTextureID();
        Device().RegisterNativeTexture(id, reinterpret_cast<intptr_t>(texture.get()));
        m_Textures.emplace_back(id, texture);
        return id;
    }
    const mtl::TexturePtr& TextureOf(TextureID id)
    {
        for (const auto& entry : m_Textures)
            if (entry.first.m_ID == id.m_ID)
                return entry.second;
        static const mtl::TexturePtr none;
        return none;
    }
    // The last render pass the frame's command buffer took from an ended encoder.
    const mtl::CommandBuffer::EncodedPass* LastPass()
    {
        const auto& passes = Device().GetCommandState().CommandBuffer()->encodedPasses();
        return passes.empty() ? nullptr : &passes.back();
    }
    const mtl::BlitCommandEncoderPtr LastBlit()
    {
        const auto& encoders = Device().GetCommandState().CommandBuffer()->blitEncoders();
        return encoders.empty() ? nullptr : encoders.back();
    }

    std::vector<std::pair<TextureID, mtl::TexturePtr>> m_Textures;
};

TEST_F(MetalBuiltinShadersTest, AColourClearAfterSettingTargetsIsOnePassLoadingWithClearAndNoDraw)
{
    RenderSurfaceMetal& color = Surface(true);
    Device().SetRenderTargets(Targets(&color, nullptr));
    Device().Clear(kGfxClearColor, ColorRGBAf(0.f, 1.f, 0.f, 1.f), 1.f, 0);
    ASSERT_NE(Encoder(), nullptr);
    const mtl::RenderCommandEncoderPtr pass = Device().GetCommandState().RenderEncoder();
    EXPECT_TRUE(Encoder()->draws().empty()) << "the clear is the load action, not a draw";
    EXPECT_EQ(pass->descriptor()->colorAttachments[0].loadAction, uint32_t(mtl::LoadActionClear));
    EXPECT_EQ(color.texture->bytes()[1], 255);

    BindPrograms();
    Draw(Buffer(36), {Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(Device().GetCommandState().RenderEncoder(), pass) << "the draw goes into the same pass";
    EXPECT_EQ(pass->draws().size(), 1u);
}

TEST_F(MetalBuiltinShadersTest, AClearInsideAPassDrawsTheClearQuadAndPutsTheDrawStateBack)
{
    RenderSurfaceMetal& color = Surface(true);
    RenderSurfaceMetal& depth = Surface(false);
    Device().SetRenderTargets(Targets(&color, &depth));

    GpuProgramParameters parameters;
    const int32_t cb = parameters.AddConstantBuffer("Values", 16, kConstantBufferOrdinary);
    parameters.AddVectorParam("_ClearTestTint", 0, 0, 0, 4, cb, nullptr);
    parameters.Finalize();
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    sheet->SetVector(ShaderPropertyName::GetID("_ClearTestTint"), Vector4f(9.f, 8.f, 7.f, 6.f));
    dynamic_array<uint8_t> values(kMemTest);
    parameters.PrepareValues(Device().GetBuiltinParamValues(), sheet, nullptr, values, 0, nullptr, nullptr);
    sheet->Release();
    BindPrograms(&parameters, values.data());
    GfxBlendState blend;
    blend.srcBlend = 5;
    blend.dstBlend = 10;
    const DeviceBlendState* blendState = Device().CreateBlendState(blend);
    Device().SetBlendState(blendState);
    GfxRasterState raster;
    raster.cullMode = 2;
    Device().SetRasterState(Device().CreateRasterState(raster));
    Device().SetWireframe(true);
    Matrix4x4f world = Matrix4x4f::identity;
    world[12] = 4.f;
    Device().SetWorldMatrix(world);
    GfxBuffer* vertices = Buffer(36);
    Draw(vertices, {Range(kPrimitiveTriangles, 3)});
    ASSERT_NE(Encoder(), nullptr);
    const mtl::RenderCommandEncoderPtr pass = Device().GetCommandState().RenderEncoder();
    const mtl::DrawRecord before = pass->draws().back();

    struct Case
    {
        const char* what;
        uint32_t flags;
        uint32_t writeMask;
        bool depthWrite;
        bool stencil;
    };
    const Case cases[] = {
        {"colour", kGfxClearColor, 15, false, false},
        {"depth", kGfxClearDepth, 0, true, false},
        {"everything", kGfxClearColor | kGfxClearDepth | kGfxClearStencil, 15, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const size_t count = pass->draws().size();
        Device().Clear(c.flags, ColorRGBAf(1.f, 0.5f, 0.f, 1.f), 0.5f, 3);
        ASSERT_EQ(Device().GetCommandState().RenderEncoder(), pass) << "the pass goes on";
        ASSERT_EQ(pass->draws().size(), count + 1);
        const mtl::DrawRecord& quad = pass->draws().back();
        ASSERT_TRUE(quad.state.pipeline);
        const mtl::RenderPipelineDescriptor& pipeline = quad.state.pipeline->descriptor();
        EXPECT_EQ(pipeline.label, "Hidden/InternalClearMetal");
        EXPECT_EQ(pipeline.vertexFunction->name(), "mtlClearVertexShader");
        EXPECT_EQ(pipeline.fragmentFunction->name(), "mtlClearFragmentShader");
        EXPECT_EQ(pipeline.colorAttachments[0].writeMask, c.writeMask);
        EXPECT_EQ(pipeline.colorAttachments[0].blendingEnabled, c.writeMask != 15)
            << "blending is on only to mask the writes";
        EXPECT_EQ(quad.kind, mtl::DrawRecord::IndexedPrimitives) << "a quad is two indexed triangles";
        EXPECT_EQ(quad.indexCount, 6u);
        EXPECT_EQ(quad.state.cullMode, uint32_t(mtl::CullModeNone));
        EXPECT_EQ(quad.state.fillMode, uint32_t(mtl::TriangleFillModeFill));
        ASSERT_TRUE(quad.state.depthStencil);
        const mtl::DepthStencilDescriptor& depthStencil = quad.state.depthStencil->descriptor();
        EXPECT_EQ(depthStencil.depthWriteEnabled, c.depthWrite);
        EXPECT_EQ(depthStencil.depthCompareFunction, uint32_t(mtl::CompareFunctionAlways));
        // Without the stencil flag the stencil is left as it is, whether or not the face is set.
        if (c.stencil)
        {
            ASSERT_TRUE(depthStencil.frontFaceStencil);
        }
        if (depthStencil.frontFaceStencil)
        {
            EXPECT_EQ(depthStencil.frontFaceStencil->depthStencilPassOperation,
                      uint32_t(c.stencil ? mtl::StencilOperationZero : mtl::StencilOperationKeep));
            EXPECT_EQ(depthStencil.frontFaceStencil->stencilFailureOperation,
                      uint32_t(mtl::StencilOperationKeep));
            EXPECT_EQ(depthStencil.frontFaceStencil->stencilCompareFunction,
                      uint32_t(mtl::CompareFunctionAlways));
        }
        EXPECT_EQ(quad.state.stencilReference, 0u);

        // The matrices: identity object, the unit square's orthographic view-projection.
        const uint8_t* globals = quad.state.vertex.bufferBytes(0);
        ASSERT_NE(globals, nullptr);
        EXPECT_EQ(std::memcmp(globals, Matrix4x4f::identity.GetPtr(), 64), 0);
        Matrix4x4f ortho;
        ortho.SetOrtho(0.f, 1.f, 0.f, 1.f, -1.f, 100.f);
        EXPECT_NEAR(Read<float>(globals, 64), ortho[0], 1e-5f) << "2 / (right - left)";
        // The quad's vertices carry the clear colour at the far plane.
        const uint8_t* stream = quad.state.vertex.bufferBytes(1);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(Read<float>(stream, 8), -100.f);
        EXPECT_EQ(Read<float>(stream, 28), 0.5f) << "the colour's green";

        // The next draw is the one before the clear again.
        Draw(vertices, {Range(kPrimitiveTriangles, 3)});
        const mtl::DrawRecord& after = pass->draws().back();
        EXPECT_EQ(after.state.pipeline, before.state.pipeline);
        EXPECT_EQ(after.state.fillMode, uint32_t(mtl::TriangleFillModeLines)) << "wireframe is back";
        EXPECT_EQ(after.state.cullMode, uint32_t(mtl::CullModeBack));
        EXPECT_TRUE(Device().GetWireframe());
        const uint8_t* tint = after.state.vertex.bufferBytes(0);
        ASSERT_NE(tint, nullptr);
        EXPECT_EQ(Read<float>(tint, 0), 9.f) << "the constant block is restored";
        EXPECT_EQ(Device().GetWorldMatrix()[12], 4.f);
        EXPECT_TRUE(Device().IsShaderActive(kShaderFragment));
    }
}

TEST_F(MetalBuiltinShadersTest, CopyingACubeWithThreeMipsCopiesEighteenRegions)
{
    const TextureID source = Texture(mtl::TextureTypeCube, 70, 8, 3);
    const TextureID destination = Texture(mtl::TextureTypeCube, 70, 8, 3);
    BindPrograms();
    Draw(Buffer(36), {Range(kPrimitiveTriangles, 3)});
    ASSERT_TRUE(Device().IsRenderPassOpen());
    Device().CopyTexture(source, destination);
    EXPECT_FALSE(Device().IsRenderPassOpen()) << "a copy ends the pass";
    EXPECT_EQ(Encoder(), nullptr);
    const mtl::BlitCommandEncoderPtr blit = LastBlit();
    ASSERT_TRUE(blit);
    EXPECT_TRUE(blit->ended());
    const auto& copies = blit->textureCopies();
    ASSERT_EQ(copies.size(), 18u);
    EXPECT_EQ(copies[2].sourceLevel, 2u);
    EXPECT_EQ(copies[2].size.width, 2u);
    EXPECT_EQ(copies[17].sourceSlice, 5u);
    EXPECT_EQ(copies[17].destinationSlice, 5u);
    const mtl::TexturePtr& from = TextureOf(source);
    const mtl::TexturePtr& to = TextureOf(destination);
    for (uint32_t slice = 0; slice < 6; ++slice)
        for (uint32_t level = 0; level < 3; ++level)
            EXPECT_EQ(to->image(level, slice), from->image(level, slice)) << slice << " " << level;

    // A copy whose textures cannot be found does nothing.
    const size_t encoders = Device().GetCommandState().CommandBuffer()->blitEncoders().size();
    Device().CopyTexture(source, TextureID(12345));
    Device().CopyTextureElement(TextureID(12345), 0, 0, destination, 0, 0);
    EXPECT_EQ(Device().GetCommandState().CommandBuffer()->blitEncoders().size(), encoders);
}

TEST_F(MetalBuiltinShadersTest, ACopiedElementIsNeverSmallerThanTheFormatsBlock)
{
    // 4 x 4 blocks of 8 bytes.
    const TextureID source = Texture(mtl::TextureType2D, 180, 64, 7);
    const TextureID destination = Texture(mtl::TextureType2D, 180, 64, 7);
    struct Case
    {
        int mip;
        uint32_t size;
    };
    for (const Case& c : {Case{0, 64}, Case{2, 16}, Case{5, 4}})
    {
        SCOPED_TRACE(c.mip);
        Device().CopyTextureElement(source, 0, c.mip, destination, 0, c.mip);
        const mtl::BlitCommandEncoderPtr blit = LastBlit();
        ASSERT_TRUE(blit);
        ASSERT_EQ(blit->textureCopies().size(), 1u);
        const mtl::BlitCommandEncoder::TextureCopy& copy = blit->textureCopies()[0];
        EXPECT_EQ(copy.size.width, c.size);
        EXPECT_EQ(copy.size.height, c.size);
        EXPECT_EQ(copy.sourceLevel, uint32_t(c.mip));
        EXPECT_EQ(TextureOf(destination)->image(uint32_t(c.mip), 0),
                  TextureOf(source)->image(uint32_t(c.mip), 0));
    }
}

TEST_F(MetalBuiltinShadersTest, RegionsCopyThroughAViewWhileOtherConversionsDrawWithTheBlitShader)
{
    GetGraphicsCaps()->metal.atLeastIOS9_0 = true;
    const TextureID source = Texture(mtl::TextureType2D, 70, 4, 1);
    const TextureID destination = Texture(mtl::TextureType2D, 80, 4, 1);
    Device().CopyTextureRegion(source, 0, 0, 1, 1, 2, 2, destination, 0, 0, 0, 2);
    const mtl::BlitCommandEncoderPtr blit = LastBlit();
    ASSERT_TRUE(blit);
    ASSERT_EQ(blit->textureCopies().size(), 1u);
    const mtl::BlitCommandEncoder::TextureCopy& copy = blit->textureCopies()[0];
    EXPECT_EQ(copy.destination->parentTexture(), TextureOf(destination)) << "a view of the destination";
    EXPECT_EQ(copy.destination->pixelFormat(), 70u) << "in the source's format";
    EXPECT_EQ(copy.sourceOrigin.x, 1u);
    EXPECT_EQ(copy.destinationOrigin.y, 2u);
    EXPECT_EQ(copy.size.depth, 1u);
    const std::vector<uint8_t>& from = TextureOf(source)->bytes();
    const std::vector<uint8_t>& to = TextureOf(destination)->bytes();
    // Row 1 from column 1 of the source lands in row 2 from column 0, byte for byte.
    EXPECT_EQ(std::vector<uint8_t>(to.begin() + 2 * 16, to.begin() + 2 * 16 + 8),
              std::vector<uint8_t>(from.begin() + 16 + 4, from.begin() + 16 + 12));

    // A whole copy into a format the blit encoder does not convert into is drawn.
    const size_t passes = Device().GetCommandState().CommandBuffer()->encodedPasses().size();
    Device().CopyTexture(source, destination);
    EXPECT_EQ(Encoder(), nullptr) << "the blit ends its encoder";
    ASSERT_EQ(Device().GetCommandState().CommandBuffer()->encodedPasses().size(), passes + 1);
    const mtl::CommandBuffer::EncodedPass& pass = *LastPass();
    ASSERT_EQ(pass.draws.size(), 1u);
    const mtl::DrawRecord& draw = pass.draws[0];
    ASSERT_TRUE(draw.state.pipeline);
    const mtl::RenderPipelineDescriptor& pipeline = draw.state.pipeline->descriptor();
    EXPECT_EQ(pipeline.label, "Final Blit");
    EXPECT_EQ(pipeline.colorAttachments[0].pixelFormat, 80u);
    EXPECT_FALSE(pipeline.colorAttachments[0].blendingEnabled);
    EXPECT_EQ(pipeline.vertexFunction->name(), "vprog");
    EXPECT_EQ(pipeline.fragmentFunction->name(), "fshader");
    EXPECT_EQ(pipeline.vertexDescriptor.layouts[0].stride, 16u);
    EXPECT_EQ(draw.state.fragment.textures[0], TextureOf(source));
    EXPECT_EQ(draw.state.cullMode, uint32_t(mtl::CullModeNone));
    EXPECT_EQ(draw.kind, mtl::DrawRecord::IndexedPrimitives);
    EXPECT_EQ(draw.indexCount, 6u);
    const uint8_t* quad = draw.state.vertex.bufferBytes(0);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(Read<float>(quad, 0), -1.f);
    EXPECT_EQ(Read<float>(quad, 4 * 7), 1.f) << "the second vertex's v";
    EXPECT_EQ(Read<uint16_t>(draw.indexBuffer->contents(), 2 * 5), 0u);
    const mtl::RenderPassAttachment& target = pass.descriptor->colorAttachments[0];
    EXPECT_EQ(target.texture, TextureOf(destination));
    EXPECT_EQ(target.loadAction, uint32_t(mtl::LoadActionDontCare));
    EXPECT_EQ(target.storeAction, uint32_t(mtl::StoreActionStore));
}

TEST_F(MetalBuiltinShadersTest, AShaderBlitFromASliceNeedsTextureViews)
{
    const TextureID source = Texture(mtl::TextureType2DArray, 70, 4, 1, 2);
    const TextureID destination = Texture(mtl::TextureType2DArray, 80, 4, 1, 2);
    for (bool views : {false, true})
    {
        SCOPED_TRACE(views);
        GetGraphicsCaps()->metal.atLeastIOS9_0 = views;
        LogCapture log;
        Device().CopyTextureElement(source, 1, 0, destination, 1, 0);
        const std::string text = log.Take();
        const std::string message = "Metal: device doesn't support creating texture view with specific slice "
                                    "and level, skipping blit\n";
        EXPECT_EQ(text.find(message) != std::string::npos, !views);
        const size_t before = Device().GetCommandState().CommandBuffer()->encodedPasses().size();
        if (!views)
        {
            EXPECT_EQ(before, 0u) << "nothing is drawn";
            continue;
        }
        ASSERT_EQ(before, 1u);
        const mtl::CommandBuffer::EncodedPass& pass = *LastPass();
        ASSERT_EQ(pass.draws.size(), 1u);
        const mtl::TexturePtr& input = pass.draws[0].state.fragment.textures[0];
        ASSERT_TRUE(input);
        EXPECT_EQ(input->parentTexture(), TextureOf(source));
        EXPECT_EQ(input->parentRelativeSlice(), 1u);
        EXPECT_EQ(input->textureType(), uint32_t(mtl::TextureType2D));
        EXPECT_EQ(pass.descriptor->colorAttachments[0].slice, 1u);
    }
}

TEST_F(MetalBuiltinShadersTest, ABlitPipelineThatFailsIsReportedOnceForItsFormat)
{
    const TextureID source = Texture(mtl::TextureType2D, 70, 4, 1);
    // Only this test blits into this format, so the shared blit has not tried it yet.
    const TextureID destination = Texture(mtl::TextureType2D, 81, 4, 1);
    m_System->setPipelineError(mtl::CompileError{true, "bad blit", true, "no reason"});
    LogCapture log;
    const int created = m_System->pipelinesCreated();
    Device().CopyTexture(source, destination);
    Device().CopyTexture(source, destination);
    EXPECT_EQ(log.Take(), "Metal: Error creating pipeline state: bad blit\nno reason\n");
    EXPECT_EQ(m_System->pipelinesCreated(), created + 1);
    const auto& passes = Device().GetCommandState().CommandBuffer()->encodedPasses();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(passes[0].draws.empty() && passes[1].draws.empty()) << "nothing draws without a pipeline";
}

TEST(MetalTextureCopyPair, PixelFormatsGiveTheirSmallestBlock)
{
    struct Case
    {
        uint32_t format, size;
    };
    for (const Case& c :
         {Case{70, 1}, Case{160, 16}, Case{163, 8}, Case{170, 4}, Case{171, 1}, Case{183, 4}, Case{184, 1},
          Case{186, 4}, Case{188, 5}, Case{190, 6}, Case{212, 8}, Case{198, 10}, Case{218, 12}, Case{205, 1}})
        EXPECT_EQ(MetalPixelFormatMinimumSize(c.format), c.size) << c.format;
}
} // namespace
