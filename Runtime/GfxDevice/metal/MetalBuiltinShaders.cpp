#include "Runtime/GfxDevice/metal/MetalBuiltinShaders.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Classes/VemroAppController.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

const char* const kMetalClearShaderName = "Hidden/InternalClearMetal";

namespace
{
const char kClearShaderSource[] = R"(#include <metal_stdlib>
#include <metal_texture>
using namespace metal;

struct Globals_Type
{
    float4 hlslcc_mtx4x4vemro_ObjectToWorld[4];
    float4 hlslcc_mtx4x4vemro_MatrixVP[4];
};

struct ClearVertexInput
{
    float4 position [[ attribute(0) ]];
    half4 color [[ attribute(1) ]];
};

struct ClearVertexOutput
{
    float4 position [[ position ]];
    half4 color [[ user(COLOR0) ]];
};

vertex ClearVertexOutput mtlClearVertexShader(
    constant Globals_Type& Globals [[ buffer(0) ]],
    ClearVertexInput input [[ stage_in ]])
{
    ClearVertexOutput output;
    float4 world = Globals.hlslcc_mtx4x4vemro_ObjectToWorld[1] * input.position.yyyy;
    world = Globals.hlslcc_mtx4x4vemro_ObjectToWorld[0] * input.position.xxxx + world;
    world = Globals.hlslcc_mtx4x4vemro_ObjectToWorld[2] * input.position.zzzz + world;
    world = Globals.hlslcc_mtx4x4vemro_ObjectToWorld[3] * input.position.wwww + world;
    float4 clip = Globals.hlslcc_mtx4x4vemro_MatrixVP[1] * world.yyyy;
    clip = Globals.hlslcc_mtx4x4vemro_MatrixVP[0] * world.xxxx + clip;
    clip = Globals.hlslcc_mtx4x4vemro_MatrixVP[2] * world.zzzz + clip;
    output.position = Globals.hlslcc_mtx4x4vemro_MatrixVP[3] * world.wwww + clip;
    output.color = input.color;
    return output;
}

struct ClearFragmentOutput
{
    half4 color [[ color(0) ]];
};

fragment ClearFragmentOutput mtlClearFragmentShader(ClearVertexOutput input [[ stage_in ]])
{
    ClearFragmentOutput output;
    output.color = input.color;
    return output;
}
)";

const char kBlitShaderSource[] = R"(#include <metal_stdlib>
using namespace metal;

struct BlitVertexInput
{
    float4 positionAndTexCoord [[ attribute(0) ]];
};

struct BlitVertexOutput
{
    float4 position [[ position ]];
    float2 texCoord;
};

vertex BlitVertexOutput vprog(BlitVertexInput input [[ stage_in ]])
{
    BlitVertexOutput output;
    output.position = float4(input.positionAndTexCoord.xy, 0.0, 1.0);
    output.texCoord = input.positionAndTexCoord.zw;
    return output;
}

constexpr sampler blitSampler(address::clamp_to_edge, filter::linear);

fragment half4 fshader(BlitVertexOutput input [[ stage_in ]], texture2d<half> source [[ texture(0) ]])
{
    return source.sample(blitSampler, input.texCoord);
}
)";

// Pixel formats a blit encoder copies into without a view.
bool NeverNeedsView(uint32_t pixelFormat) noexcept
{
    static const uint32_t kFormats[] = {10, 11, 20, 25, 40, 41, 42,  53,  55,  60,  65,  70,
                                        71, 80, 81, 90, 92, 93, 103, 105, 110, 115, 123, 125};
    return std::find(std::begin(kFormats), std::end(kFormats), pixelFormat) != std::end(kFormats);
}

uint32_t ElementCount(const mtl::Texture& texture) noexcept
{
    switch (texture.textureType())
    {
    case 1: // 1D array
    case mtl::TextureType2DArray:
        return texture.arrayLength();
    case mtl::TextureTypeCube:
        return 6;
    default:
        return 1;
    }
}
} // namespace

uint32_t MetalPixelFormatMinimumSize(uint32_t pixelFormat) noexcept
{
    switch (pixelFormat)
    {
    case 160:
    case 161:
    case 164:
    case 165:
        return 16;
    case 162:
    case 163:
    case 166:
    case 167:
        return 8;
    case 171:
    case 173:
    case 175:
    case 177:
        return 1;
    case 186: // ASTC, sRGB then LDR
    case 204:
        return 4;
    case 188:
    case 206:
        return 5;
    case 190:
    case 208:
        return 6;
    case 194:
    case 212:
        return 8;
    case 198:
    case 216:
        return 10;
    case 200:
    case 218:
        return 12;
    default:
        return pixelFormat >= 170 && pixelFormat <= 183 ? 4 : 1;
    }
}

MetalClearShader::MetalClearShader()
{
    vertex = VEMRO_NEW(GpuProgramMetal, kMemGfxDevice)();
    fragment = VEMRO_NEW(GpuProgramMetal, kMemGfxDevice)();
    vertex->CreateFromSourceForStage(kShaderVertex, "mtlClearVertexShader", kClearShaderSource,
                                     sizeof(kClearShaderSource) - 1);
    fragment->CreateFromSourceForStage(kShaderFragment, "mtlClearFragmentShader", kClearShaderSource,
                                       sizeof(kClearShaderSource) - 1);
    vertex->SetName(kMetalClearShaderName);
    fragment->SetName(kMetalClearShaderName);
    // Position and colour feed attributes 0 and 1.
    vertex->SetAttributeIndex(kShaderChannelVertex, 0);
    vertex->SetAttributeIndex(kShaderChannelColor, 1);
    vertexParameters.AddConstantBuffer("Globals", 128, kConstantBufferOrdinary);
    vertexParameters.AddMatrixParamDefault("vemro_ObjectToWorld", 0, 0, 0, 4, 4, 0, nullptr);
    vertexParameters.AddMatrixParamDefault("vemro_MatrixVP", 64, 0, 0, 4, 4, 0, nullptr);
    vertexParameters.Finalize();
    fragmentParameters.Finalize();
}

MetalClearShader::~MetalClearShader()
{
    DeleteWithLabel(vertex, kMemGfxDevice);
    DeleteWithLabel(fragment, kMemGfxDevice);
}

void GfxDeviceMetal::ClearInsidePass(uint32_t clearFlags, const ColorRGBAf& color) noexcept
{
    if (!m_ClearShader)
        m_ClearShader = std::make_unique<MetalClearShader>();
    MetalClearShader& clear = *m_ClearShader;

    const DeviceBlendState* blend = m_CurrentBlend;
    const DeviceRasterState* raster = m_CurrentRaster;
    const DeviceDepthState* depth = m_CurrentDepth;
    const DeviceStencilState* stencil = m_CurrentStencil;
    const int stencilRef = m_StencilRef;
    m_ConstantBuffers->Save();
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* parameterSets[kShaderTypeCount] = {};
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        programs[stage] = m_Programs[stage];
        parameterSets[stage] = m_ParameterSets[stage];
    }

    dynamic_array<uint8_t> vertexValues(kMemTempAlloc);
    dynamic_array<uint8_t> fragmentValues(kMemTempAlloc);
    clear.vertexParameters.PrepareValues(GetBuiltinParamValues(), nullptr, nullptr, vertexValues, 0, nullptr,
                                         nullptr);
    clear.fragmentParameters.PrepareValues(GetBuiltinParamValues(), nullptr, nullptr, fragmentValues, 0,
                                           nullptr, nullptr);
    GpuProgram* clearPrograms[kShaderTypeCount] = {nullptr, clear.vertex, clear.fragment};
    const GpuProgramParameters* clearParameters[kShaderTypeCount] = {nullptr, &clear.vertexParameters,
                                                                     &clear.fragmentParameters};
    const uint8_t* clearValues[kShaderTypeCount] = {nullptr, vertexValues.data(), fragmentValues.data()};
    clearPrograms[0] = m_Programs[0];
    clearParameters[0] = m_ParameterSets[0];
    SetShadersThreadable(clearPrograms, clearParameters, clearValues);

    GfxBlendState blendState;
    blendState.renderTargetWriteMask = (clearFlags & kGfxClearColor) != 0 ? 15 : 0;
    SetBlendState(CreateBlendState(blendState));
    GfxDepthState depthState;
    depthState.depthWrite = (clearFlags & kGfxClearDepth) != 0 ? 1 : 0;
    depthState.depthFunc = 8;
    SetDepthState(CreateDepthState(depthState));
    const bool clearStencil = (clearFlags & kGfxClearStencil) != 0;
    GfxStencilState stencilState;
    stencilState.stencilEnable = clearStencil ? 1 : 0;
    stencilState.readMask = 255;
    stencilState.writeMask = 255;
    stencilState.stencilFuncFront = stencilState.stencilFuncBack = 8;
    stencilState.stencilPassOpFront = stencilState.stencilPassOpBack = clearStencil ? 1 : 0;
    SetStencilState(CreateStencilState(stencilState), 0);
    GfxRasterState rasterState;
    rasterState.cullMode = 0;
    SetRasterState(CreateRasterState(rasterState));

    const bool wireframe = m_Wireframe;
    SetWireframe(false);
    // The quad lies in the unit square at the far plane of an orthographic view over the viewport;
    // the object matrix is the identity so that it covers all of it.
    const Matrix4x4f world = GetWorldMatrix();
    const Matrix4x4f view = GetViewMatrix();
    const Matrix4x4f projection = GetProjectionMatrix();
    Matrix4x4f ortho;
    ortho.SetOrtho(0.f, 1.f, 0.f, 1.f, -1.f, 100.f);
    SetProjectionMatrix(ortho);
    SetViewMatrix(Matrix4x4f::identity);
    SetWorldMatrix(Matrix4x4f::identity);

    ImmediateBegin(kPrimitiveQuads, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor));
    ImmediateColor(color.r, color.g, color.b, color.a);
    ImmediateVertex(0.f, 0.f, -100.f);
    ImmediateVertex(0.f, 1.f, -100.f);
    ImmediateVertex(1.f, 1.f, -100.f);
    ImmediateVertex(1.f, 0.f, -100.f);
    ImmediateEnd();

    SetWireframe(wireframe);
    const uint8_t* noValues[kShaderTypeCount] = {};
    programs[0] = m_Programs[0];
    parameterSets[0] = m_ParameterSets[0];
    SetShadersThreadable(programs, parameterSets, noValues);
    SetBlendState(blend);
    SetDepthState(depth);
    SetStencilState(stencil, stencilRef);
    SetRasterState(raster);
    InvalidateState();
    m_ConstantBuffers->Restore();
    SetViewMatrix(view);
    SetWorldMatrix(world);
    SetProjectionMatrix(projection);
}

bool MetalBlitShader::Prepare(const mtl::TexturePtr& destination)
{
    if (!m_Initialized)
    {
        m_Initialized = true;
        if (const mtl::LibraryPtr library =
                MetalCompileLibrary(kBlitShaderSource, sizeof(kBlitShaderSource) - 1, true))
        {
            m_VertexFunction = library->newFunctionWithName("vprog");
            m_FragmentFunction = library->newFunctionWithName("fshader");
        }
        if (auto* device = static_cast<mtl::Device*>(GetMetalSystemDevice()))
        {
            const float quad[16] = {-1.f, 1.f,  0.f, 0.f, -1.f, -1.f, 0.f, 1.f,
                                    1.f,  -1.f, 1.f, 1.f, 1.f,  1.f,  1.f, 0.f};
            const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
            m_Quad = device->newBufferWithBytes(quad, sizeof(quad), 0);
            m_Indices = device->newBufferWithBytes(indices, sizeof(indices), 0);
        }
        mtl::VertexAttributeDescriptor& attribute = m_VertexDescriptor.attributes[0];
        attribute.set = true;
        attribute.format = mtl::VertexFormatFloat4;
        attribute.offset = 0;
        attribute.bufferIndex = 0;
        mtl::VertexBufferLayoutDescriptor& layout = m_VertexDescriptor.layouts[0];
        layout.set = true;
        layout.stride = 16;
        layout.stepFunction = mtl::VertexStepFunctionPerVertex;
        layout.stepRate = 1;
    }
    // A format tried before is not built again, whether that worked or not.
    const uint32_t format = destination ? destination->pixelFormat() : 0;
    if (!m_PipelineTried || format != m_PipelineFormat)
    {
        m_PipelineTried = true;
        m_PipelineFormat = format;
        m_Pipeline.reset();
        mtl::RenderPipelineDescriptor descriptor;
        descriptor.depthAttachmentPixelFormat = 0;
        descriptor.stencilAttachmentPixelFormat = 0;
        descriptor.sampleCount = 1;
        descriptor.colorAttachments[0].pixelFormat = format;
        descriptor.colorAttachments[0].blendingEnabled = false;
        descriptor.vertexFunction = m_VertexFunction;
        descriptor.fragmentFunction = m_FragmentFunction;
        descriptor.vertexDescriptor = m_VertexDescriptor;
        descriptor.label = "Final Blit";
        std::unique_ptr<mtl::CompileError> error;
        if (auto* device = static_cast<mtl::Device*>(GetMetalSystemDevice()))
            m_Pipeline = device->newRenderPipelineState(descriptor, &error);
        if (error != nullptr)
            PrintfConsole("Metal: Error creating pipeline state: %s\n%s\n",
                          error->hasDescription ? error->localizedDescription.c_str() : "(null)",
                          error->hasFailureReason ? error->localizedFailureReason.c_str() : "(null)");
    }
    m_Destination = destination;
    return m_VertexFunction != nullptr;
}

void MetalBlitShader::Blit(GfxDeviceMetal& device, const mtl::TexturePtr& source, uint32_t sourceSlice,
                           uint32_t sourceLevel, uint32_t destinationSlice, uint32_t destinationLevel)
{
    if (!source || !m_Destination)
        return;
    mtl::TexturePtr input = source;
    if (sourceSlice != 0 || sourceLevel != 0 || source->textureType() != mtl::TextureType2D)
    {
        if (!GetGraphicsCaps()->metal.atLeastIOS9_0)
        {
            PrintfConsole(
                "Metal: device doesn't support creating texture view with specific slice and level, "
                "skipping blit\n");
            return;
        }
        input = mtl::Texture::newTextureView(source, source->pixelFormat(), mtl::TextureType2D, sourceLevel,
                                             1, sourceSlice, 1);
        if (!input)
            return;
    }
    MetalCommandState& commands = device.GetCommandState();
    if (commands.RenderEncoder())
        commands.EndRender();
    auto pass = std::make_shared<mtl::RenderPassDescriptor>();
    mtl::RenderPassAttachment& attachment = pass->colorAttachments[0];
    attachment.texture = m_Destination;
    attachment.slice = destinationSlice;
    attachment.level = destinationLevel;
    attachment.loadAction = mtl::LoadActionDontCare;
    attachment.storeAction = mtl::StoreActionStore;
    commands.BeginRender(pass);
    mtl::RenderCommandEncoder* encoder = commands.RenderEncoder().get();
    // Without a pipeline there is nothing the GPU could draw with.
    if (encoder != nullptr && m_Pipeline)
    {
        encoder->setRenderPipelineState(m_Pipeline.get());
        encoder->setCullMode(mtl::CullModeNone);
        device.BindBuffer(kShaderVertex, m_Quad, 0, 0);
        encoder->setFragmentTexture(input, 0);
        encoder->drawIndexedPrimitives(mtl::PrimitiveTypeTriangle, 6, mtl::IndexTypeUInt16, m_Indices, 0, 1);
    }
    commands.EndRender();
}

MetalBlitShader& MetalProcessBlitShader()
{
    static MetalBlitShader blit;
    return blit;
}

void MetalTextureCopyPair::Prepare(const MetalTextureTable& textures, TextureID sourceID,
                                   TextureID destinationID, bool forceView)
{
    *this = MetalTextureCopyPair();
    source = textures.Find(sourceID).texture;
    destination = textures.Find(destinationID).texture;
    if (!source || !destination)
        return;
    sliceCount = ElementCount(*source);
    mipCount = source->mipmapLevelCount();
    directCopy = true;
    if (source->pixelFormat() != destination->pixelFormat())
    {
        if (!NeverNeedsView(destination->pixelFormat()) || forceView)
        {
            if (GetGraphicsCaps()->metal.atLeastIOS9_0)
                destination = mtl::Texture::newTextureView(destination, source->pixelFormat(),
                                                           source->textureType(), 0, mipCount, 0, sliceCount);
            else
                destination = mtl::Texture::newTextureView(
                    destination, source->pixelFormat(), destination->textureType(), 0,
                    destination->mipmapLevelCount(), 0, destination->sliceCount());
        }
        else
            directCopy = false;
    }
    minimumSize = MetalPixelFormatMinimumSize(source->pixelFormat());
    valid = true;
}

void GfxDeviceMetal::CopyTextures(TextureID sourceID, int sourceElement, int sourceMip, uint32_t x,
                                  uint32_t y, uint32_t width, uint32_t height, TextureID destinationID,
                                  int destinationElement, int destinationMip, uint32_t destinationX,
                                  uint32_t destinationY, int which) noexcept
{
    MetalTextureCopyPair pair;
    pair.Prepare(m_Textures, sourceID, destinationID, which == 2);
    if (!pair.valid || !pair.destination)
        return;
    m_CommandState.EndRender();
    m_PassOpen = false;

    const mtl::Texture& source = *pair.source;
    const uint32_t block = pair.minimumSize;
    uint32_t elements = 1;
    uint32_t mips = 1;
    uint32_t depth = 1;
    switch (which)
    {
    case 0: // everything
        elements = pair.sliceCount;
        mips = pair.mipCount;
        width = source.width();
        height = source.height();
        depth = source.depth();
        break;
    case 1: // one element and mip, whole
        width = std::max(source.width() >> uint32_t(sourceMip), block);
        height = std::max(source.height() >> uint32_t(sourceMip), block);
        depth = source.depth();
        break;
    default:
        break;
    }
    if (pair.directCopy)
    {
        const mtl::BlitCommandEncoderPtr blit =
            m_CommandState.CommandBuffer() ? m_CommandState.CommandBuffer()->blitCommandEncoder() : nullptr;
        if (!blit)
            return;
        for (uint32_t i = 0; i < elements; ++i)
            for (uint32_t j = 0; j < mips; ++j)
                blit->copyFromTexture(pair.source, uint32_t(sourceElement) + i, uint32_t(sourceMip) + j,
                                      mtl::Origin{x >> j, y >> j, 0},
                                      mtl::Size{std::max(width >> j, block), std::max(height >> j, block),
                                                std::max(depth >> j, 1u)},
                                      pair.destination, uint32_t(destinationElement) + i,
                                      uint32_t(destinationMip) + j,
                                      mtl::Origin{destinationX >> j, destinationY >> j, 0});
        blit->endEncoding();
        return;
    }
    // Only drawing converts between these formats: whole levels, one draw each.
    MetalBlitShader& shader = MetalProcessBlitShader();
    shader.Prepare(pair.destination);
    for (uint32_t i = 0; i < elements; ++i)
        for (uint32_t j = 0; j < mips; ++j)
            shader.Blit(*this, pair.source, uint32_t(sourceElement) + i, uint32_t(sourceMip) + j,
                        uint32_t(destinationElement) + i, uint32_t(destinationMip) + j);
}

void GfxDeviceMetal::CopyTexture(TextureID source, TextureID destination) noexcept
{
    CopyTextures(source, 0, 0, 0, 0, 0, 0, destination, 0, 0, 0, 0, 0);
}

void GfxDeviceMetal::CopyTextureElement(TextureID source, int sourceElement, int sourceMip,
                                        TextureID destination, int destinationElement,
                                        int destinationMip) noexcept
{
    if (sourceElement < 0 || sourceMip < 0 || destinationElement < 0 || destinationMip < 0)
        return;
    CopyTextures(source, sourceElement, sourceMip, 0, 0, 0, 0, destination, destinationElement,
                 destinationMip, 0, 0, 1);
}

void GfxDeviceMetal::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceX,
                                       int sourceY, int width, int height, TextureID destination,
                                       int destinationElement, int destinationMip, int destinationX,
                                       int destinationY) noexcept
{
    if (sourceElement < 0 || sourceMip < 0 || destinationElement < 0 || destinationMip < 0 || sourceX < 0 ||
        sourceY < 0 || width <= 0 || height <= 0 || destinationX < 0 || destinationY < 0)
        return;
    CopyTextures(source, sourceElement, sourceMip, uint32_t(sourceX), uint32_t(sourceY), uint32_t(width),
                 uint32_t(height), destination, destinationElement, destinationMip, uint32_t(destinationX),
                 uint32_t(destinationY), 2);
}
