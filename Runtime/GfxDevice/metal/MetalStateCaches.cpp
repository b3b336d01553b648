#include "Runtime/GfxDevice/metal/MetalStateCaches.h"

#include <cstdio>
#include <memory>
#include <string>

#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
template <size_t N>
uint32_t Lookup(const uint32_t (&table)[N], uint32_t code, uint32_t otherwise) noexcept
{
    return code < N ? table[code] : otherwise;
}

std::string ErrorText(const std::unique_ptr<mtl::CompileError>& error, bool reason)
{
    if (error == nullptr)
        return "";
    if (reason)
        return error->hasFailureReason ? error->localizedFailureReason : "";
    return error->hasDescription ? error->localizedDescription : "";
}

std::shared_ptr<mtl::StencilDescriptor> MakeStencilFace(const GfxStencilState& state, uint8_t compare,
                                                        uint8_t pass, uint8_t fail, uint8_t depthFail)
{
    if (compare == 0)
        return nullptr;
    auto face = std::make_shared<mtl::StencilDescriptor>();
    face->stencilCompareFunction = MetalStencilCompare(compare);
    face->depthStencilPassOperation = MetalStencilOperation(pass);
    face->stencilFailureOperation = MetalStencilOperation(fail);
    face->depthFailureOperation = MetalStencilOperation(depthFail);
    face->readMask = state.readMask;
    face->writeMask = state.writeMask;
    return face;
}
} // namespace

uint32_t MetalBlendFactor(uint32_t code) noexcept
{
    static const uint32_t table[] = {
        mtl::BlendFactorZero,
        mtl::BlendFactorOne,
        mtl::BlendFactorDestinationColor,
        mtl::BlendFactorSourceColor,
        mtl::BlendFactorOneMinusDestinationColor,
        mtl::BlendFactorSourceAlpha,
        mtl::BlendFactorOneMinusSourceColor,
        mtl::BlendFactorDestinationAlpha,
        mtl::BlendFactorOneMinusDestinationAlpha,
        mtl::BlendFactorSourceAlphaSaturated,
        mtl::BlendFactorOneMinusSourceAlpha,
    };
    return Lookup(table, code, mtl::BlendFactorZero);
}

uint32_t MetalBlendOperation(uint32_t code) noexcept
{
    static const uint32_t table[] = {mtl::BlendOperationAdd, mtl::BlendOperationSubtract,
                                     mtl::BlendOperationReverseSubtract, mtl::BlendOperationMin,
                                     mtl::BlendOperationMax};
    // The engine's logical operations have no Metal form: they add.
    return Lookup(table, code, mtl::BlendOperationAdd);
}

uint32_t MetalStencilCompare(uint32_t code) noexcept
{
    static const uint32_t table[] = {
        mtl::CompareFunctionAlways,   mtl::CompareFunctionNever,        mtl::CompareFunctionLess,
        mtl::CompareFunctionEqual,    mtl::CompareFunctionLessEqual,    mtl::CompareFunctionGreater,
        mtl::CompareFunctionNotEqual, mtl::CompareFunctionGreaterEqual, mtl::CompareFunctionAlways};
    return Lookup(table, code, mtl::CompareFunctionAlways);
}

uint32_t MetalDepthCompare(uint32_t code) noexcept
{
    static const uint32_t table[] = {
        mtl::CompareFunctionAlways,   mtl::CompareFunctionNever,        mtl::CompareFunctionGreater,
        mtl::CompareFunctionEqual,    mtl::CompareFunctionGreaterEqual, mtl::CompareFunctionLess,
        mtl::CompareFunctionNotEqual, mtl::CompareFunctionLessEqual,    mtl::CompareFunctionAlways};
    return Lookup(table, code, mtl::CompareFunctionAlways);
}

uint32_t MetalStencilOperation(uint32_t code) noexcept
{
    static const uint32_t table[] = {mtl::StencilOperationKeep,
                                     mtl::StencilOperationZero,
                                     mtl::StencilOperationReplace,
                                     mtl::StencilOperationIncrementClamp,
                                     mtl::StencilOperationDecrementClamp,
                                     mtl::StencilOperationInvert,
                                     mtl::StencilOperationIncrementWrap,
                                     mtl::StencilOperationDecrementWrap,
                                     mtl::StencilOperationKeep};
    return Lookup(table, code, mtl::StencilOperationKeep);
}

uint32_t MetalCullMode(uint32_t code) noexcept
{
    static const uint32_t table[] = {mtl::CullModeNone, mtl::CullModeFront, mtl::CullModeBack};
    return Lookup(table, code, mtl::CullModeNone);
}

uint32_t MetalVertexFormat(uint32_t channelFormat, uint32_t dimension) noexcept
{
    static const uint32_t table[4][4] = {
        {mtl::VertexFormatFloat, mtl::VertexFormatFloat2, mtl::VertexFormatFloat3, mtl::VertexFormatFloat4},
        {mtl::VertexFormatInvalid, mtl::VertexFormatHalf2, mtl::VertexFormatHalf3, mtl::VertexFormatHalf4},
        {mtl::VertexFormatUChar4Normalized, mtl::VertexFormatUChar4Normalized,
         mtl::VertexFormatUChar4Normalized, mtl::VertexFormatUChar4Normalized},
        {mtl::VertexFormatInvalid, mtl::VertexFormatUChar2, mtl::VertexFormatUChar3, mtl::VertexFormatUChar4},
    };
    if (channelFormat >= 4 || dimension < 1 || dimension > 4)
        return mtl::VertexFormatInvalid;
    return table[channelFormat][dimension - 1];
}

VertexDeclaration*
VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelLayout& layout) noexcept
{
    return VEMRO_NEW(VertexDeclarationMetal, kMemGfxDevice)(layout);
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration) noexcept
{
    DeleteWithLabel(declaration, kMemGfxDevice);
}

mtl::RenderPipelineState* MetalStateCaches::GetRenderPipeline(const MetalPipelineKey& key, int colorCount)
{
    if (key.vertexProgram == nullptr || key.fragmentProgram == nullptr)
        return nullptr;
    auto found = m_Pipelines.find(key);
    if (found == m_Pipelines.end())
        found = m_Pipelines.emplace(key, CreateRenderPipeline(key, colorCount)).first;
    return found->second.get();
}

mtl::RenderPipelineStatePtr MetalStateCaches::CreateRenderPipeline(const MetalPipelineKey& key,
                                                                   int colorCount)
{
    mtl::RenderPipelineDescriptor descriptor;
    descriptor.depthAttachmentPixelFormat = key.depthFormat;
    descriptor.stencilAttachmentPixelFormat = key.stencilFormat;
    descriptor.sampleCount = uint32_t(key.sampleCount);
    if (key.sampleCount > 1 && key.blendState != nullptr)
        descriptor.alphaToCoverageEnabled = key.blendState->sourceState.alphaToMask != 0;
    const int targets = colorCount < 0 ? 0 : (colorCount > 8 ? 8 : colorCount);
    for (int i = 0; i < targets; ++i)
    {
        mtl::RenderPipelineColorAttachmentDescriptor& attachment = descriptor.colorAttachments[i];
        attachment.pixelFormat = key.colorFormats[i];
        if (key.blendState == nullptr || key.colorFormats[i] == 0)
            continue;
        // The engine's blend record applies to every target.
        const GfxBlendState& blend = key.blendState->sourceState;
        const bool defaults = blend.srcBlend == 1 && blend.dstBlend == 0 && blend.srcBlendAlpha == 1 &&
                              blend.dstBlendAlpha == 0 && blend.blendOp == 0 && blend.blendOpAlpha == 0;
        // A partial write mask needs blending on for the mask to apply.
        if (defaults && blend.renderTargetWriteMask == 15)
            continue;
        attachment.blendingEnabled = true;
        attachment.rgbBlendOperation = MetalBlendOperation(blend.blendOp);
        attachment.alphaBlendOperation = MetalBlendOperation(blend.blendOpAlpha);
        attachment.sourceRGBBlendFactor = MetalBlendFactor(blend.srcBlend);
        attachment.destinationRGBBlendFactor = MetalBlendFactor(blend.dstBlend);
        attachment.sourceAlphaBlendFactor = MetalBlendFactor(blend.srcBlendAlpha);
        attachment.destinationAlphaBlendFactor = MetalBlendFactor(blend.dstBlendAlpha);
        attachment.writeMask = blend.renderTargetWriteMask;
    }
    // Attributes the vertex program reads, from the declaration's channels or the default stream.
    bool streamUsed[kMetalDefaultStream + 1] = {};
    for (int i = 0; i < 8 && (1u << i) <= key.inputMask; ++i)
    {
        if ((key.inputMask & (1u << i)) == 0)
            continue;
        ChannelInfo channel{uint8_t(kMetalDefaultStream), 0, kChannelFormatFloat, 4};
        if (key.channels != nullptr && key.channels->channels[i].dimension != 0)
            channel = key.channels->channels[i];
        const int32_t attribute = key.vertexProgram->GetAttributeIndex(i);
        if (attribute < 0 || uint32_t(attribute) >= mtl::VertexDescriptor::kSlots ||
            channel.stream > kMetalDefaultStream)
            continue;
        mtl::VertexAttributeDescriptor& a = descriptor.vertexDescriptor.attributes[attribute];
        a.set = true;
        a.format = MetalVertexFormat(channel.format, channel.dimension);
        a.offset = channel.offset;
        a.bufferIndex = uint32_t(key.firstVertexBuffer) + channel.stream;
        streamUsed[channel.stream] = true;
    }
    for (uint32_t stream = 0; stream < 4; ++stream)
    {
        if (!streamUsed[stream] || key.streamStrides[stream] == 0)
            continue;
        const uint32_t slot = uint32_t(key.firstVertexBuffer) + stream;
        if (slot >= mtl::VertexDescriptor::kSlots)
            continue;
        mtl::VertexBufferLayoutDescriptor& layout = descriptor.vertexDescriptor.layouts[slot];
        layout.set = true;
        layout.stride = key.streamStrides[stream];
        layout.stepFunction = mtl::VertexStepFunctionPerVertex;
        layout.stepRate = 1;
    }
    const uint32_t defaultSlot = uint32_t(key.firstVertexBuffer) + kMetalDefaultStream;
    if (streamUsed[kMetalDefaultStream] && defaultSlot < mtl::VertexDescriptor::kSlots)
    {
        mtl::VertexBufferLayoutDescriptor& layout = descriptor.vertexDescriptor.layouts[defaultSlot];
        layout.set = true;
        layout.stride = 16;
        layout.stepFunction = mtl::VertexStepFunctionConstant;
        layout.stepRate = 0;
    }

    descriptor.vertexFunction = key.vertexProgram->GetFunction();
    descriptor.fragmentFunction = key.fragmentProgram->GetFunction();
    if (!key.fragmentProgram->GetName().empty())
        descriptor.label = key.fragmentProgram->GetName();

    std::unique_ptr<mtl::CompileError> error;
    mtl::RenderPipelineStatePtr state = m_Device.newRenderPipelineState(descriptor, &error);
    if (error != nullptr)
    {
        const std::string description = ErrorText(error, false);
        const std::string reason = ErrorText(error, true);
        char message[2048];
        std::snprintf(message, sizeof(message), "Metal: Error creating pipeline state (%s): %s\n%s",
                      key.vertexProgram->GetName().c_str(), description.c_str(), reason.c_str());
        PrintfConsole("%s", message);
    }
    return state;
}

void MetalStateCaches::ForgetProgram(const GpuProgramMetal* program) noexcept
{
    for (auto it = m_Pipelines.begin(); it != m_Pipelines.end();)
    {
        if (it->first.vertexProgram == program || it->first.fragmentProgram == program)
            it = m_Pipelines.erase(it);
        else
            ++it;
    }
}

mtl::DepthStencilState* MetalStateCaches::GetDepthStencil(const DeviceDepthState* depth,
                                                          const DeviceStencilState* stencil,
                                                          bool invertedProjection, bool hasDepth,
                                                          bool hasStencil, bool swapFaces)
{
    DepthStencilKey key;
    std::memset(&key, 0, sizeof(key));
    key.depth = depth;
    key.stencil = stencil;
    key.invertedProjection = invertedProjection;
    key.hasDepth = hasDepth;
    key.hasStencil = hasStencil;
    auto found = m_DepthStencil.find(key);
    if (found == m_DepthStencil.end())
    {
        mtl::DepthStencilStatePtr state = CreateDepthStencil(key, swapFaces);
        found = m_DepthStencil.emplace(key, std::move(state)).first;
    }
    return found->second.get();
}

mtl::DepthStencilStatePtr MetalStateCaches::CreateDepthStencil(const DepthStencilKey& key, bool swapFaces)
{
    std::shared_ptr<mtl::StencilDescriptor> front;
    std::shared_ptr<mtl::StencilDescriptor> back;
    if (key.stencil != nullptr && key.hasStencil)
    {
        const GfxStencilState& s = key.stencil->sourceState;
        front = MakeStencilFace(s, s.stencilFuncFront, s.stencilPassOpFront, s.stencilFailOpFront,
                                s.stencilZFailOpFront);
        back = MakeStencilFace(s, s.stencilFuncBack, s.stencilPassOpBack, s.stencilFailOpBack,
                               s.stencilZFailOpBack);
    }
    mtl::DepthStencilDescriptor descriptor;
    const GfxDepthState depth = key.depth != nullptr ? key.depth->sourceState : GfxDepthState();
    descriptor.depthCompareFunction = MetalDepthCompare(uint32_t(uint8_t(depth.depthFunc)));
    descriptor.depthWriteEnabled = depth.depthWrite != 0 && key.hasDepth;
    if (swapFaces && key.invertedProjection)
    {
        descriptor.backFaceStencil = front;
        descriptor.frontFaceStencil = back;
    }
    else
    {
        descriptor.frontFaceStencil = front;
        descriptor.backFaceStencil = back;
    }
    descriptor.label = "DepthState_#" + std::to_string(m_DepthStencil.size());
    return m_Device.newDepthStencilState(descriptor);
}

mtl::ComputePipelineState* MetalStateCaches::GetComputePipeline(const mtl::FunctionPtr& function)
{
    if (function == nullptr)
        return nullptr;
    auto found = m_ComputePipelines.find(function.get());
    if (found != m_ComputePipelines.end())
        return found->second.get();
    std::unique_ptr<mtl::CompileError> error;
    mtl::ComputePipelineStatePtr state = m_Device.newComputePipelineState(function, &error);
    if (error != nullptr)
    {
        const std::string description = ErrorText(error, false);
        const std::string reason = ErrorText(error, true);
        char message[2048];
        std::snprintf(message, sizeof(message), "Metal: Error creating compute pipeline state: %s\n%s",
                      description.c_str(), reason.c_str());
        PrintfConsole("%s", message);
    }
    m_ComputeFunctions.emplace(function.get(), function);
    return m_ComputePipelines.emplace(function.get(), std::move(state)).first->second.get();
}

mtl::ComputePipelineStatePtr MetalStateCaches::RetainComputePipeline(const mtl::FunctionPtr& function)
{
    if (GetComputePipeline(function) == nullptr)
        return nullptr;
    return m_ComputePipelines.find(function.get())->second;
}

void MetalStateCaches::ForgetComputePipeline(const mtl::ComputePipelineState* pipeline) noexcept
{
    if (pipeline == nullptr)
        return;
    for (auto it = m_ComputePipelines.begin(); it != m_ComputePipelines.end();)
    {
        if (it->second.get() == pipeline)
        {
            m_ComputeFunctions.erase(it->first);
            it = m_ComputePipelines.erase(it);
        }
        else
            ++it;
    }
}
