// The pipeline, depth-stencil and compute caches on the fake device: one object per distinct
// combination, blending switched on only when it changes something (a partial write mask counts),
// stencil faces only where a compare is set and swapped for inverted projections when the caps ask,
// and failures printed once and then remembered as nil.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "TestSupport/LogCapture.h"

namespace
{
const char* const kSource = "vertex float4 vert() { return 0; }\nfragment half4 frag() { return 1; }\n";

class MetalStateCachesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mtl::InstallMetalFramework();
        ASSERT_TRUE(host::Framework::WithPath(mtl::kMetalFrameworkPath)->Load());
        m_System = mtl::GetSystemDefaultDevice();
        m_System->clearPipelineError();
        OverrideSelectedRenderingApi(apiMetal, m_System);
        ASSERT_TRUE(m_Vertex.CreateFromSourceForStage(kShaderVertex, "vert", kSource, std::strlen(kSource)));
        ASSERT_TRUE(
            m_Fragment.CreateFromSourceForStage(kShaderFragment, "frag", kSource, std::strlen(kSource)));
        m_Fragment.SetName("Sprites/Default");
        m_Vertex.SetName("Sprites/Default vs");
    }
    void TearDown() override
    {
        m_System->clearPipelineError();
        ResetRenderingState();
        mtl::RemoveMetalFramework();
    }

    MetalPipelineKey Key(const DeviceBlendState* blend = nullptr, int32_t samples = 1) const
    {
        MetalPipelineKey key;
        key.Clear();
        key.vertexProgram = &m_Vertex;
        key.fragmentProgram = &m_Fragment;
        key.blendState = blend;
        key.colorFormats[0] = mtl::PixelFormatBGRA8Unorm;
        key.colorFormats[1] = 0;
        key.colorFormats[2] = mtl::PixelFormatBGRA8Unorm;
        key.depthFormat = mtl::PixelFormatDepth32Float;
        key.sampleCount = samples;
        return key;
    }

    mtl::Device* m_System = nullptr;
    GpuProgramMetal m_Vertex;
    GpuProgramMetal m_Fragment;
};

TEST(MetalTranslation, DepthComparesAreReversedAndUnknownCodesFallBack)
{
    struct Case
    {
        uint32_t code;
        uint32_t stencil;
        uint32_t depth;
    };
    const Case cases[] = {
        {2, mtl::CompareFunctionLess, mtl::CompareFunctionGreater},
        {4, mtl::CompareFunctionLessEqual, mtl::CompareFunctionGreaterEqual},
        {5, mtl::CompareFunctionGreater, mtl::CompareFunctionLess},
        {7, mtl::CompareFunctionGreaterEqual, mtl::CompareFunctionLessEqual},
        {8, mtl::CompareFunctionAlways, mtl::CompareFunctionAlways},
        {200, mtl::CompareFunctionAlways, mtl::CompareFunctionAlways},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MetalStencilCompare(c.code), c.stencil) << c.code;
        EXPECT_EQ(MetalDepthCompare(c.code), c.depth) << c.code;
    }
    EXPECT_EQ(MetalBlendOperation(7), mtl::BlendOperationAdd) << "logical operations add";
    EXPECT_EQ(MetalBlendOperation(4), mtl::BlendOperationMax);
    EXPECT_EQ(MetalBlendFactor(2), mtl::BlendFactorDestinationColor);
    EXPECT_EQ(MetalBlendFactor(10), mtl::BlendFactorOneMinusSourceAlpha);
    EXPECT_EQ(MetalStencilOperation(6), mtl::StencilOperationIncrementWrap);
    EXPECT_EQ(MetalCullMode(2), mtl::CullModeBack);
}

TEST_F(MetalStateCachesTest, BlendingIsOnOnlyWhereItChangesTheResult)
{
    struct Case
    {
        const char* what;
        GfxBlendState blend;
        bool enabled;
        uint32_t source;
        uint32_t destination;
        uint32_t operation;
    };
    GfxBlendState opaque;
    GfxBlendState masked;
    masked.renderTargetWriteMask = 7;
    GfxBlendState alpha;
    alpha.srcBlend = 5;
    alpha.dstBlend = 10;
    GfxBlendState logical;
    logical.blendOp = 7;
    const Case cases[] = {
        {"opaque", opaque, false, mtl::BlendFactorOne, mtl::BlendFactorZero, mtl::BlendOperationAdd},
        {"partial mask", masked, true, mtl::BlendFactorOne, mtl::BlendFactorZero, mtl::BlendOperationAdd},
        {"alpha", alpha, true, mtl::BlendFactorSourceAlpha, mtl::BlendFactorOneMinusSourceAlpha,
         mtl::BlendOperationAdd},
        {"logical op", logical, true, mtl::BlendFactorOne, mtl::BlendFactorZero, mtl::BlendOperationAdd},
    };
    for (const Case& c : cases)
    {
        MetalStateCaches caches(*m_System);
        DeviceBlendState state{c.blend};
        mtl::RenderPipelineState* pipeline = caches.GetRenderPipeline(Key(&state), 2);
        ASSERT_NE(pipeline, nullptr) << c.what;
        const mtl::RenderPipelineDescriptor& d = pipeline->descriptor();
        const mtl::RenderPipelineColorAttachmentDescriptor& target = d.colorAttachments[0];
        EXPECT_EQ(target.blendingEnabled, c.enabled) << c.what;
        EXPECT_EQ(target.sourceRGBBlendFactor, c.source) << c.what;
        EXPECT_EQ(target.destinationRGBBlendFactor, c.destination) << c.what;
        EXPECT_EQ(target.rgbBlendOperation, c.operation) << c.what;
        EXPECT_EQ(target.writeMask, c.blend.renderTargetWriteMask) << c.what;
        EXPECT_FALSE(d.colorAttachments[1].blendingEnabled) << c.what << ": a target without a format";
        EXPECT_EQ(d.colorAttachments[2].pixelFormat, 0u) << c.what << ": past the set's colour count";
        EXPECT_EQ(d.label, "Sprites/Default");
    }
}

TEST_F(MetalStateCachesTest, AlphaToCoverageNeedsSamples)
{
    GfxBlendState coverage;
    coverage.alphaToMask = 1;
    DeviceBlendState state{coverage};
    MetalStateCaches caches(*m_System);
    EXPECT_FALSE(caches.GetRenderPipeline(Key(&state, 1), 1)->descriptor().alphaToCoverageEnabled);
    EXPECT_TRUE(caches.GetRenderPipeline(Key(&state, 4), 1)->descriptor().alphaToCoverageEnabled);
    EXPECT_FALSE(caches.GetRenderPipeline(Key(nullptr, 4), 1)->descriptor().alphaToCoverageEnabled);
    EXPECT_EQ(caches.RenderPipelineCount(), 3u);
}

TEST_F(MetalStateCachesTest, OnePipelinePerKeyAndAFailureIsPrintedOnceAndRemembered)
{
    MetalStateCaches caches(*m_System);
    const int before = m_System->pipelinesCreated();
    mtl::RenderPipelineState* first = caches.GetRenderPipeline(Key(), 1);
    EXPECT_EQ(caches.GetRenderPipeline(Key(), 1), first);
    EXPECT_EQ(m_System->pipelinesCreated(), before + 1);

    MetalPipelineKey withoutFragment = Key();
    withoutFragment.fragmentProgram = nullptr;
    EXPECT_EQ(caches.GetRenderPipeline(withoutFragment, 1), nullptr);
    EXPECT_EQ(caches.RenderPipelineCount(), 1u) << "a key without both programs is not cached";

    m_System->setPipelineError(mtl::CompileError{true, "Fragment input mismatch", true, "uv is missing"});
    MetalPipelineKey failing = Key();
    failing.sampleCount = 4;
    LogCapture log;
    EXPECT_EQ(caches.GetRenderPipeline(failing, 1), nullptr);
    EXPECT_EQ(
        log.Take(),
        "Metal: Error creating pipeline state (Sprites/Default vs): Fragment input mismatch\nuv is missing");
    m_System->clearPipelineError();
    EXPECT_EQ(caches.GetRenderPipeline(failing, 1), nullptr) << "not retried";
    EXPECT_EQ(log.Take(), "");
    EXPECT_EQ(m_System->pipelinesCreated(), before + 2);

    // A destroyed program's pipelines go; another program's stay.
    GpuProgramMetal otherFragment;
    MetalPipelineKey other = Key();
    other.fragmentProgram = &otherFragment;
    caches.GetRenderPipeline(other, 1);
    ASSERT_EQ(caches.RenderPipelineCount(), 3u);
    caches.ForgetProgram(&m_Vertex);
    EXPECT_EQ(caches.RenderPipelineCount(), 0u);
    caches.GetRenderPipeline(Key(), 1);
    caches.GetRenderPipeline(other, 1);
    caches.ForgetProgram(&otherFragment);
    EXPECT_EQ(caches.RenderPipelineCount(), 1u);
}

TEST_F(MetalStateCachesTest, StencilFacesFollowTheirComparesAndSwapForInvertedProjection)
{
    GfxStencilState backOnly;
    backOnly.stencilEnable = 1;
    backOnly.stencilFuncFront = 0;
    backOnly.stencilFuncBack = 8;
    backOnly.stencilPassOpBack = 2;
    backOnly.readMask = 0x0F;
    DeviceStencilState stencil{backOnly};
    DeviceDepthState depth{GfxDepthState{1, 4, {}}};

    MetalStateCaches caches(*m_System);
    mtl::DepthStencilState* plain = caches.GetDepthStencil(&depth, &stencil, false, true, true, true);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->descriptor().frontFaceStencil, nullptr);
    ASSERT_NE(plain->descriptor().backFaceStencil, nullptr);
    EXPECT_EQ(plain->descriptor().backFaceStencil->depthStencilPassOperation, mtl::StencilOperationReplace);
    EXPECT_EQ(plain->descriptor().backFaceStencil->readMask, 0x0Fu);
    EXPECT_EQ(plain->descriptor().depthCompareFunction, mtl::CompareFunctionGreaterEqual);
    EXPECT_TRUE(plain->descriptor().depthWriteEnabled);
    EXPECT_EQ(plain->descriptor().label, "DepthState_#0");
    EXPECT_EQ(caches.GetDepthStencil(&depth, &stencil, false, true, true, true), plain);

    mtl::DepthStencilState* flipped = caches.GetDepthStencil(&depth, &stencil, true, true, true, true);
    ASSERT_NE(flipped->descriptor().frontFaceStencil, nullptr)
        << "the back face's stencil moves to the front";
    EXPECT_EQ(flipped->descriptor().backFaceStencil, nullptr);
    EXPECT_EQ(flipped->descriptor().label, "DepthState_#1");

    MetalStateCaches unswapped(*m_System);
    EXPECT_EQ(
        unswapped.GetDepthStencil(&depth, &stencil, true, true, true, false)->descriptor().frontFaceStencil,
        nullptr);
    // No stencil in the target, no depth in the target: neither stencil faces nor depth writes.
    mtl::DepthStencilState* bare = unswapped.GetDepthStencil(&depth, &stencil, false, false, false, true);
    EXPECT_EQ(bare->descriptor().backFaceStencil, nullptr);
    EXPECT_FALSE(bare->descriptor().depthWriteEnabled);
}

TEST_F(MetalStateCachesTest, ComputePipelinesAreMadeOncePerFunction)
{
    MetalStateCaches caches(*m_System);
    const int before = m_System->pipelinesCreated();
    mtl::ComputePipelineState* state = caches.GetComputePipeline(m_Vertex.GetFunction());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(caches.GetComputePipeline(m_Vertex.GetFunction()), state);
    EXPECT_EQ(caches.GetComputePipeline(nullptr), nullptr);

    m_System->setPipelineError(mtl::CompileError{false, "", true, "too many threads"});
    LogCapture log;
    EXPECT_EQ(caches.GetComputePipeline(m_Fragment.GetFunction()), nullptr);
    EXPECT_EQ(caches.GetComputePipeline(m_Fragment.GetFunction()), nullptr);
    EXPECT_EQ(log.Take(), "Metal: Error creating compute pipeline state: \ntoo many threads");
    EXPECT_EQ(m_System->pipelinesCreated(), before + 2);
}
} // namespace

namespace
{
TEST_F(MetalStateCachesTest, AChannelTheMeshLacksReadsTheConstantDefaultStream)
{
    VertexDeclarationCacheMetal declarations;
    VertexChannelLayout layout{};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{1, 4, kChannelFormatColor, 4};
    layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat16, 1}; // no half1
    auto* declaration = static_cast<VertexDeclarationMetal*>(declarations.GetVertexDeclaration(layout));
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(declarations.GetVertexDeclaration(layout), declaration);

    m_Vertex.SetAttributeIndex(kShaderChannelVertex, 0);
    m_Vertex.SetAttributeIndex(kShaderChannelNormal, 1);
    m_Vertex.SetAttributeIndex(kShaderChannelColor, 2);
    m_Vertex.SetAttributeIndex(kShaderChannelTexCoord0, 3);
    // The tangent is read by the mask but the program has no attribute for it.
    MetalPipelineKey key = Key();
    key.channels = &declaration->layout;
    key.inputMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                    (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                    (1u << kShaderChannelTangent);
    key.streamStrides[0] = 20;
    key.streamStrides[1] = 8;
    key.firstVertexBuffer = 2;
    MetalStateCaches caches(*m_System);
    const mtl::VertexDescriptor& v = caches.GetRenderPipeline(key, 1)->descriptor().vertexDescriptor;

    struct Attribute
    {
        uint32_t index;
        uint32_t format;
        uint32_t offset;
        uint32_t buffer;
    };
    const Attribute expected[] = {
        {0, mtl::VertexFormatFloat3, 0, 2},
        {1, mtl::VertexFormatInvalid, 12, 2},
        {2, mtl::VertexFormatUChar4Normalized, 4, 3},
        {3, mtl::VertexFormatFloat4, 0, 6},
    };
    for (const Attribute& a : expected)
    {
        ASSERT_TRUE(v.attributes[a.index].set) << a.index;
        EXPECT_EQ(v.attributes[a.index].format, a.format) << a.index;
        EXPECT_EQ(v.attributes[a.index].offset, a.offset) << a.index;
        EXPECT_EQ(v.attributes[a.index].bufferIndex, a.buffer) << a.index;
    }
    EXPECT_FALSE(v.attributes[4].set);
    EXPECT_EQ(v.layouts[2].stride, 20u);
    EXPECT_EQ(v.layouts[3].stride, 8u);
    EXPECT_EQ(v.layouts[3].stepFunction, mtl::VertexStepFunctionPerVertex);
    ASSERT_TRUE(v.layouts[6].set) << "the default stream sits at the first buffer plus four";
    EXPECT_EQ(v.layouts[6].stride, 16u);
    EXPECT_EQ(v.layouts[6].stepFunction, mtl::VertexStepFunctionConstant);
    EXPECT_EQ(v.layouts[6].stepRate, 0u);
    EXPECT_FALSE(v.layouts[4].set) << "stream 2 is not used";
}
} // namespace
