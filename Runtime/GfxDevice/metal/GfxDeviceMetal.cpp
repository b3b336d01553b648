#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <cstring>
#include <new>

#include "Classes/Vemro/DisplayManager.h"
#include "Classes/Vemro/MetalHelper.h"
#include "Classes/VemroAppController.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBuiltinShaders.h"
#include "Runtime/GfxDevice/metal/MetalCaps.h"
#include "Runtime/GfxDevice/metal/MetalDynamicVBO.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/TextureDecompression.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
// One Metal device per process: the backend's system device and the frame counters live here.
mtl::Device* s_MetalDevice = nullptr;

// The display's drawable as the engine sees it; the device's back-buffer pointers point here.
RenderSurfaceMetal s_BackBufferColor;
RenderSurfaceMetal s_BackBufferDepth;

VemroDisplaySurfaceMTL* MainDisplaySurface() noexcept
{
    if (!DisplayManager::Exists())
        return nullptr;
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main != nullptr ? main->surfaceMTL() : nullptr;
}

void ResetBackBufferRecord(RenderSurfaceMetal& record, bool color) noexcept
{
    record = RenderSurfaceMetal();
    record.samples = 1;
    record.depth = 1;
    record.dim = kTexDim2D;
    record.colorSurface = color;
    record.backBuffer = true;
}

template <typename T>
bool SameBytes(const T& a, const T& b) noexcept
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
} // namespace

GfxDevice* CreateMetalGfxDevice() noexcept
{
    MetalLoadClasses();
    if (DisplayManager::Exists())
        if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
            main->initRendering();
    mtl::Device* device = static_cast<mtl::Device*>(GetMetalSystemDevice());
    if (device == nullptr)
        return nullptr;
    // The system device lives for the process, so taking it over needs no reference.
    s_MetalDevice = device;
    GfxDeviceMetal::InitCaps(*GetGraphicsCaps());
    return VEMRO_NEW(GfxDeviceMetal, kMemGfxDevice)(kMemGfxDevice);
}

void GfxDeviceMetal::InitCaps(GraphicsCaps& caps) noexcept
{
    if (s_MetalDevice != nullptr)
        MetalInitCaps(caps, *s_MetalDevice);
}

uint32_t GfxDeviceMetal::GetFrameIndex() noexcept
{
    return GetMetalFrameCounters().Frame();
}

uint32_t GfxDeviceMetal::GetCompletedFrameIndex() noexcept
{
    return GetMetalFrameCounters().Completed();
}

GfxDeviceMetal::GfxDeviceMetal(MemLabelIdentifier label) noexcept
    : GfxThreadableDevice(label), m_Device(s_MetalDevice),
      m_Retired(GetMetalFrameCounters()), m_PluginObjects{&m_CommandState, &EndRenderPassOf, this}
{
    SetRenderer(kGfxRendererMetal);
    SetThreadable(true);
    SetGlobalDepthBias(0.0f, 0.0f);
    SetMaxBufferedFrames(kMaxFramesInFlight);
    m_FrameSemaphore.release(kMaxFramesInFlight);
    m_BackBufferStamp = -1;
    SetUserBackfaceModeValue(false);
    m_WorldWindingFlip = false;
    ResetBackBufferRecord(s_BackBufferColor, true);
    ResetBackBufferRecord(s_BackBufferDepth, false);
    SetBackBufferSurfaces(&s_BackBufferColor, &s_BackBufferDepth);
    m_Scratch = VEMRO_NEW(MetalScratchBuffer, kMemGfxDevice)(*m_Device, GetMetalFrameCounters(), &m_Retired,
                                                             kMetalScratchShared, 0x400000, 16, 4);
    m_StateCaches = std::make_unique<MetalStateCaches>(*m_Device);
    m_ConstantBuffers = std::make_unique<MetalConstantBufferPool>(*m_Scratch);
    m_CommandState.SetPreCommitHook(
        [](void* scratch) { static_cast<MetalScratchBuffer*>(scratch)->MarkCommitted(); }, m_Scratch);
    ClearRandomWriteTargets();
    InvalidateState();
    ResetFrameStats();
    SetMetalDeviceObjects(&m_PluginObjects);
}

GfxDeviceMetal::~GfxDeviceMetal() noexcept
{
    SetMetalDeviceObjects(nullptr);
    EndRenderPass();
    // Completion handlers of frames in flight signal this device's semaphore: wait them all out.
    for (int frame = 0; frame < kMaxFramesInFlight; ++frame)
        m_FrameSemaphore.acquire();
    // The open command buffer goes with the holder uncommitted: nothing of it would be shown.
    m_CommandState.EndCompute();
    m_CommandState.SetPreCommitHook(nullptr, nullptr);
    DeleteWithLabel(m_Scratch, kMemGfxDevice);
    FreeRetiredChunks(true);
    m_Textures.Clear();
    m_Samplers.Clear();
    for (auto& [id, buffer] : m_ComputeBuffers)
        DeleteWithLabel(buffer, kMemGfxDevice);
    m_ComputeBuffers.clear();
    SetBackBufferSurfaces(nullptr, nullptr);
    s_BackBufferColor = RenderSurfaceMetal();
    s_BackBufferDepth = RenderSurfaceMetal();
    DestroyImmediateModeData();
    DestroyDefaultVertexStreams();
}

void GfxDeviceMetal::EndRenderPassOf(void* device)
{
    static_cast<GfxDeviceMetal*>(device)->EndRenderPass();
}

void GfxDeviceMetal::InvalidateState() noexcept
{
    GfxThreadableDevice::InvalidateState();
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_TexturesDirty = true;
    m_LastPipeline = nullptr;
    m_LastComputePipeline = nullptr;
    m_StencilRef = -1;
}

void GfxDeviceMetal::OpenCommandBuffer() noexcept
{
    VemroDisplaySurfaceMTL* surface = MainDisplaySurface();
    m_Queue = surface != nullptr ? surface->commandQueue.get() : nullptr;
    if (!m_CommandState.CommandBuffer())
        m_CommandState.Begin(m_Queue);
}

void GfxDeviceMetal::BeginFrame() noexcept
{
    const uint32_t frame = GetFrameIndex();
    if (m_BackBufferStamp != int64_t(frame))
    {
        if (DisplayManager::Exists())
            DisplayManager::Instance().startFrameRendering();
        if (VemroDisplaySurfaceMTL* surface = MainDisplaySurface())
        {
            CopyRenderSurfaceDesc(&s_BackBufferColor, GetRealRenderSurface(surface->engineColorBuffer));
            CopyRenderSurfaceDesc(&s_BackBufferDepth, GetRealRenderSurface(surface->engineDepthBuffer));
        }
        m_BackBufferStamp = frame;
    }
    OpenCommandBuffer();
    SetInsideFrame(true);
}

void GfxDeviceMetal::Commit() noexcept
{
    m_FrameSemaphore.acquire();
    if (const mtl::CommandBufferPtr& buffer = m_CommandState.CommandBuffer())
    {
        const uint32_t frame = GetFrameIndex();
        buffer->addCompletedHandler(
            [this, frame](mtl::CommandBuffer&)
            {
                GetMetalFrameCounters().completedFrameIndex.store(frame, std::memory_order_release);
                m_FrameSemaphore.release();
            });
    }
    else
        m_FrameSemaphore.release();
    m_CommandState.Commit(false);
}

void GfxDeviceMetal::PresentFrame() noexcept
{
    EndRenderPass();
    // The shell reads nothing of the frame statistics it is handed.
    NotifyFramePresent(nullptr);
    InvalidateState();
    if (DisplayManager::Exists())
        DisplayManager::Instance().endFrameRendering();
    Commit();
    StartNextFrame();
}

void GfxDeviceMetal::StartNextFrame() noexcept
{
    GetMetalFrameCounters().frameIndex.fetch_add(1, std::memory_order_acq_rel);
    OpenCommandBuffer();
    VemroDisplaySurfaceMTL* surface = MainDisplaySurface();
    if (surface != nullptr)
        SetBackBufferColorDepthSurface(GetRealRenderSurface(surface->engineColorBuffer),
                                       GetRealRenderSurface(surface->engineDepthBuffer));
    s_BackBufferColor.loadAction = 1;
    s_BackBufferDepth.loadAction = 1;
    if (GetGraphicsCaps()->metal.hasDepthMultisampleResolve)
    {
        s_BackBufferColor.flags = 0;
        s_BackBufferDepth.flags = 0;
    }
    RenderTargetSetup setup;
    setup.color[0] = &s_BackBufferColor;
    setup.depth = &s_BackBufferDepth;
    setup.colorCount = 1;
    ::SetRenderTargets(*this, setup);
    m_Scratch->FrameUpdate();
    m_ConstantBuffers->Reset();
    FreeRetiredChunks(false);
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO() noexcept
{
    return VEMRO_NEW(MetalDynamicVBO, kMemGfxDevice)(*this, *m_Scratch, GetMetalFrameCounters());
}

GfxBuffer* GfxDeviceMetal::CreateBuffer(const GfxBufferDesc& desc, const void* initialData) noexcept
{
    BufferMetal* buffer = VEMRO_NEW(BufferMetal, kMemGfxDevice)(*m_Device, GetMetalFrameCounters(),
                                                                &m_Retired, desc, initialData);
    LinkGfxBuffer(*this, buffer);
    return buffer;
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size) noexcept
{
    if (buffer != nullptr)
        static_cast<BufferMetal*>(buffer)->Update(data, 0);
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) noexcept
{
    return buffer != nullptr ? static_cast<BufferMetal*>(buffer)->BeginWrite(offset, size) : nullptr;
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) noexcept
{
    if (buffer != nullptr)
        static_cast<BufferMetal*>(buffer)->EndWrite();
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer) noexcept
{
    if (buffer == nullptr)
        return;
    UnlinkGfxBuffer(*this, buffer);
    DeleteWithLabel(static_cast<BufferMetal*>(buffer), kMemGfxDevice);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name) noexcept
{
    if (buffer != nullptr)
        static_cast<BufferMetal*>(buffer)->SetName(name);
}

void* GfxDeviceMetal::GetNativeVertexBufferPointer(GfxBuffer* buffer) noexcept
{
    if (buffer == nullptr)
        return nullptr;
    auto* metal = static_cast<BufferMetal*>(buffer);
    metal->StampFrame();
    return metal->Range().buffer.get();
}

void* GfxDeviceMetal::GetNativeIndexBufferPointer(GfxBuffer* buffer) noexcept
{
    return GetNativeVertexBufferPointer(buffer);
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int index) const noexcept
{
    return index >= 0 && index < m_Targets.colorCount ? m_Targets.color[index] : nullptr;
}

RenderSurfaceBase* GfxDeviceMetal::AllocRenderSurface(bool colorSurface) noexcept
{
    return MetalCreateRenderSurface(colorSurface);
}

void GfxDeviceMetal::DeallocRenderSurface(RenderSurfaceBase* surface) noexcept
{
    MetalDestroyRenderSurface(static_cast<RenderSurfaceMetal*>(surface));
}

void GfxDeviceMetal::CopyRenderSurfaceDesc(RenderSurfaceBase* destination,
                                           const RenderSurfaceBase* source) noexcept
{
    // The records hold texture references: copy them as objects, never as bytes.
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    *static_cast<RenderSurfaceMetal*>(destination) = *static_cast<const RenderSurfaceMetal*>(source);
}

template <typename Device, typename Source>
const Device* GfxDeviceMetal::FindOrAddState(std::vector<std::unique_ptr<Device>>& states,
                                             const Source& source) noexcept
{
    for (const std::unique_ptr<Device>& state : states)
        if (SameBytes(state->sourceState, source))
            return state.get();
    states.push_back(std::make_unique<Device>());
    states.back()->sourceState = source;
    return states.back().get();
}

const DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state) noexcept
{
    return FindOrAddState(m_BlendStates, state);
}

const DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state) noexcept
{
    return FindOrAddState(m_DepthStates, state);
}

const DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state) noexcept
{
    return FindOrAddState(m_StencilStates, state);
}

const DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state) noexcept
{
    return FindOrAddState(m_RasterStates, state);
}

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state) noexcept
{
    m_RasterDirty |= state != m_CurrentRaster;
    m_CurrentRaster = state;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state) noexcept
{
    m_DepthStencilDirty |= state != m_CurrentDepth;
    m_CurrentDepth = state;
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef) noexcept
{
    m_DepthStencilDirty |= state != m_CurrentStencil || stencilRef != m_StencilRef;
    m_CurrentStencil = state;
    m_StencilRef = stencilRef;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable) noexcept
{
    m_RasterDirty |= enable != GetUserBackfaceMode();
    SetUserBackfaceModeValue(enable);
}

void GfxDeviceMetal::SetForceCullMode(int mode) noexcept
{
    m_RasterDirty |= mode != GetForcedCullMode();
    SetForcedCullModeValue(mode);
}

void GfxDeviceMetal::SetWorldWindingFlip(bool flip) noexcept
{
    m_RasterDirty |= flip != m_WorldWindingFlip;
    m_WorldWindingFlip = flip;
}

namespace
{
// Values go to the per-draw constant buffers, textures to the device's bindings. Compute buffers
// are bound with the draw's buffers.
struct DeviceParameterTarget final : MetalParameterTarget
{
    DeviceParameterTarget(GfxDeviceMetal& device, MetalConstantBufferPool& pool) : device(device), pool(pool)
    {
    }
    uint8_t* ConstantBufferData(ShaderType stage, int bindIndex, size_t& size) noexcept override
    {
        return pool.ConstantBufferData(stage, bindIndex, size);
    }
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) noexcept override
    {
        device.SetTextures(stage, count, textures);
    }
    void SetComputeBuffer(ShaderType, int, int32_t) noexcept override {}

    GfxDeviceMetal& device;
    MetalConstantBufferPool& pool;
};
} // namespace

void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                          const GpuProgramParameters* const parameters[kShaderTypeCount],
                                          const uint8_t* const parameterBuffers[kShaderTypeCount]) noexcept
{
    EnsureRenderPass();
    MetalConstantBufferPool& pool = *m_ConstantBuffers;
    pool.BeginLayout();
    m_Programs[0] = programs[0];
    m_ParameterSets[0] = parameters[0];
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        m_Programs[stage] = programs[stage];
        m_ParameterSets[stage] = parameters[stage];
        if (programs[stage] == nullptr || parameters[stage] == nullptr)
            continue;
        // A constant buffer's bind index is its place in the program's list.
        const dynamic_array<GpuProgramConstantBuffer>& buffers = parameters[stage]->GetConstantBuffers();
        for (size_t b = 0; b < buffers.size(); ++b)
            pool.AddBuffer(stage, uint32_t(buffers[b].size), int(b));
    }
    pool.EndLayout();
    DeviceParameterTarget target(*this, pool);
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        auto* program = dynamic_cast<GpuProgramMetal*>(m_Programs[stage]);
        if (program != nullptr && m_ParameterSets[stage] != nullptr && parameterBuffers[stage] != nullptr)
            GpuProgramMetal::ApplyParameters(*program, *m_ParameterSets[stage], parameterBuffers[stage],
                                             target);
    }
    RebuildBuiltinMatrixSlots();
}

void GfxDeviceMetal::SetShaderPropertiesCopied(const ShaderPropertySheet& properties) noexcept
{
    if (properties.IsEmpty())
        return;
    EnsureRenderPass();
    DeviceParameterTarget target(*this, *m_ConstantBuffers);
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        auto* program = dynamic_cast<GpuProgramMetal*>(m_Programs[stage]);
        if (program == nullptr || m_ParameterSets[stage] == nullptr)
            continue;
        dynamic_array<uint8_t> values(kMemTempAlloc);
        m_ParameterSets[stage]->PrepareValuesFromSheet(properties, values);
        if (!values.empty())
            GpuProgramMetal::ApplyParameters(*program, *m_ParameterSets[stage], values.data(), target);
    }
}

void GfxDeviceMetal::SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount],
                                          const GpuProgramParameters* const parameters[kShaderTypeCount],
                                          const ShaderPropertySheet* properties) noexcept
{
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        m_Programs[stage] = programs[stage];
}

bool GfxDeviceMetal::IsShaderActive(ShaderType stage) const noexcept
{
    return stage >= 0 && stage < kShaderTypeCount && m_Programs[stage] != nullptr;
}

namespace
{
uint32_t TextureTypeOf(TextureDimension dimension) noexcept
{
    switch (dimension)
    {
    case kTexDim3D:
        return mtl::TextureType3D;
    case kTexDimCUBE:
        return mtl::TextureTypeCube;
    case kTexDim2DArray:
        return mtl::TextureType2DArray;
    default:
        return mtl::TextureType2D;
    }
}

int Log2(int value) noexcept
{
    int log = 0;
    while (value > 1)
    {
        value >>= 1;
        ++log;
    }
    return log;
}

bool IsCompressedForUpload(int32_t format) noexcept
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 36) || (format >= 41 && format <= 59);
}

// Converts one w x h image of `format` into `uploadFormat` in `buffer`.
void ConvertImage(int32_t format, int32_t uploadFormat, int w, int h, const uint8_t* source,
                  uint8_t* buffer) noexcept
{
    if (IsCompressedForUpload(format))
    {
        DecompressNativeTextureFormat(format, uploadFormat, w, h, source, w, h, buffer);
        return;
    }
    const ImageView from(w, h, GetRowBytesFromWidthAndFormat(w, format), format,
                         const_cast<uint8_t*>(source));
    const ImageView to(w, h, GetRowBytesFromWidthAndFormat(w, uploadFormat), uploadFormat, buffer);
    to.BlitImage(from);
}

size_t RowBytesForUpload(int32_t uploadFormat, int w) noexcept
{
    return uploadFormat >= 30 && uploadFormat <= 33 ? 0
                                                    : size_t(GetRowBytesFromWidthAndFormat(w, uploadFormat));
}
} // namespace

void GfxDeviceMetal::UploadTexture(TextureID id, TextureDimension dimension, int format, const uint8_t* data,
                                   size_t sliceSize, int width, int height, int depth, int mipCount,
                                   int colorSpace) noexcept
{
    if (width <= 0 || height <= 0 || depth <= 0)
        return;
    int32_t uploadFormat = format;
    uint32_t pixelFormat;
    if (IsCompressedFormatUnsupported(format))
    {
        PrintDecompressionWarning(format);
        uploadFormat = 4;
        pixelFormat = colorSpace == 1 ? 71 : 70;
    }
    else
        pixelFormat = MetalTextureFormatToPixelFormat(format, colorSpace == 1, &uploadFormat);

    // No level smaller than the format's smallest block is made.
    const int minimum = MetalMinimumMipSize(uploadFormat, dimension);
    mipCount = std::max(mipCount - Log2(minimum), 1);
    mipCount = std::min(mipCount, int(CalculateMipMapCount3D(width, height, depth)));

    const bool array = dimension == kTexDim2DArray || dimension == kTexDimCubeArray;
    MetalTextureEntry entry = m_Textures.Find(id);
    if (!entry.texture)
    {
        mtl::TextureDescriptor descriptor;
        descriptor.width = uint32_t(width);
        descriptor.height = uint32_t(height);
        descriptor.depth = array ? 1u : uint32_t(depth);
        descriptor.pixelFormat = pixelFormat;
        descriptor.arrayLength = array ? uint32_t(depth) : 1u;
        descriptor.mipmapLevelCount = uint32_t(mipCount);
        if (GetGraphicsCaps()->metal.hasTextureUsage)
        {
            descriptor.usage = 21;
            descriptor.usageSet = true;
        }
        // Cube arrays have no layout here; they are refused below.
        descriptor.textureType =
            dimension == kTexDimCubeArray ? mtl::TextureType2DArray : TextureTypeOf(dimension);
        entry.texture = dimension == kTexDimCubeArray ? nullptr : m_Device->newTexture(descriptor);
        if (!entry.texture)
        {
            DeleteTexture(id);
            return;
        }
        entry.key = MetalSamplerKey();
        m_Textures.Set(id, entry);
    }
    if (data == nullptr)
        return;

    uint32_t slices = 1;
    if (dimension == kTexDim2DArray)
    {
        slices = uint32_t(depth);
        depth = 1;
    }
    else if (dimension == kTexDimCUBE)
        slices = 6;
    const bool convert = uploadFormat != format;
    const size_t bufferSize = convert ? size_t(CalculateImageSize(width, height, uploadFormat)) : 0;
    mtl::Texture& texture = *entry.texture;
    for (uint32_t slice = 0; slice < slices; ++slice)
    {
        const uint8_t* source = data + slice * sliceSize;
        uint8_t* buffer = convert
                              ? static_cast<uint8_t*>(MallocInternal(bufferSize, 16, kMemTempAlloc,
                                                                     kAllocateOptionReturnNullIfOutOfMemory,
                                                                     __FILE__, __LINE__))
                              : nullptr;
        if (convert && buffer == nullptr)
            return;
        for (int level = 0; level < mipCount; ++level)
        {
            const int w = std::max(1, width >> level);
            const int h = std::max(1, height >> level);
            const int d = std::max(1, depth >> level);
            for (int z = 0; z < d; ++z)
            {
                const uint8_t* bytes = source;
                if (convert)
                {
                    ConvertImage(format, uploadFormat, w, h, source, buffer);
                    bytes = buffer;
                }
                texture.replaceRegion(0, 0, uint32_t(z), uint32_t(w), uint32_t(h), uint32_t(level), slice,
                                      bytes, RowBytesForUpload(uploadFormat, w));
                source += CalculateImageSize(w, h, format);
            }
        }
        if (buffer != nullptr)
            FreeWithLabel(buffer, kMemTempAlloc);
    }
}

void GfxDeviceMetal::UploadTextureSubData(TextureID id, const uint8_t* data, int mipLevel, int x, int y,
                                          int width, int height, int format, int colorSpace) noexcept
{
    const MetalTextureEntry entry = m_Textures.Find(id);
    if (!entry.texture || data == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || mipLevel < 0)
        return;
    int32_t uploadFormat = format;
    MetalTextureFormatToPixelFormat(format, colorSpace == 1, &uploadFormat);
    const uint8_t* bytes = data;
    uint8_t* buffer = nullptr;
    if (uploadFormat != format)
    {
        buffer = static_cast<uint8_t*>(
            MallocInternal(size_t(CalculateImageSize(width, height, uploadFormat)), 16, kMemTempAlloc,
                           kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (buffer == nullptr)
            return;
        ConvertImage(format, uploadFormat, width, height, data, buffer);
        bytes = buffer;
    }
    // The rectangle goes into the level it names.
    entry.texture->replaceRegion(uint32_t(x), uint32_t(y), 0, uint32_t(width), uint32_t(height),
                                 uint32_t(mipLevel), 0, bytes, RowBytesForUpload(uploadFormat, width));
    if (buffer != nullptr)
        FreeWithLabel(buffer, kMemTempAlloc);
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                     size_t, int width, int height, int format, int mipCount,
                                     uint32_t) noexcept
{
    UploadTexture(texture, dimension, format, data, 0, width, height, 1, mipCount, 0);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t, int mipLevel,
                                            int x, int y, int width, int height, int format) noexcept
{
    UploadTextureSubData(texture, data, mipLevel, x, y, width, height, format, 0);
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t, size_t faceDataSize,
                                       int size, int format, int mipCount, uint32_t) noexcept
{
    UploadTexture(texture, kTexDimCUBE, format, data, faceDataSize, size, size, 1, mipCount, 0);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t, int width, int height,
                                     int depth, int format, int mipCount, uint32_t) noexcept
{
    UploadTexture(texture, kTexDim3D, format, data, 0, width, height, depth, mipCount, 0);
}

void GfxDeviceMetal::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize,
                                          int width, int height, int depth, int format, int mipCount,
                                          uint32_t) noexcept
{
    UploadTexture(texture, kTexDim2DArray, format, data, elementSize, width, height, depth, mipCount, 0);
}

void GfxDeviceMetal::DeleteTexture(TextureID texture) noexcept
{
    m_Textures.Remove(texture);
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture,
                                           TextureDimension) noexcept
{
    // An outside texture is handed over as the layer's texture object; the entry shares it.
    auto* object = reinterpret_cast<mtl::Texture*>(nativeTexture);
    MetalTextureEntry entry = m_Textures.Find(texture);
    entry.texture =
        object != nullptr ? std::shared_ptr<mtl::Texture>(std::shared_ptr<mtl::Texture>(), object) : nullptr;
    if (!entry.texture)
    {
        m_Textures.Remove(texture);
        return;
    }
    m_Textures.Set(texture, entry);
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture) noexcept
{
    m_Textures.Remove(texture);
}

intptr_t GfxDeviceMetal::GetNativeTexturePointer(TextureID texture) noexcept
{
    return reinterpret_cast<intptr_t>(mtl::Autorelease(m_Textures.Find(texture).texture));
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name) noexcept
{
    const MetalTextureEntry entry = m_Textures.Find(texture);
    if (entry.texture && name != nullptr)
        entry.texture->setLabel(name);
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, TextureDimension, int filter, int wrap,
                                      int anisoLevel, float, bool hasMipMap) noexcept
{
    MetalTextureEntry entry = m_Textures.Find(texture);
    if (!entry.texture)
        return;
    entry.key.filter = uint8_t(filter);
    entry.key.wrap = uint8_t(wrap);
    entry.key.anisotropy = uint8_t(std::clamp(anisoLevel, 0, 255));
    entry.key.flags = uint8_t((entry.key.flags & ~1u) | (hasMipMap ? 1u : 0u));
    m_Textures.SetKey(texture, entry.key);
}

void GfxDeviceMetal::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) noexcept
{
    if (stage < 0 || stage >= kShaderTypeCount || textures == nullptr)
        return;
    mtl::RenderCommandEncoder* render = m_CommandState.RenderEncoder().get();
    mtl::ComputeCommandEncoder* compute = m_CommandState.ComputeEncoderObject().get();
    for (int i = 0; i < count; ++i)
    {
        const GfxTextureParam& binding = textures[i];
        if (binding.bindIndex < 0 || binding.bindIndex >= int(mtl::EncoderBindings::kSlots))
            continue;
        TextureID& bound = m_BoundTextures[stage][binding.bindIndex];
        if (!m_TexturesDirty && bound.m_ID == binding.textureID.m_ID)
            continue;
        if (MetalBindTexture(m_Textures, m_Samplers, *m_Device, stage, binding.bindIndex,
                             binding.samplerIndex, binding.textureID, render, compute))
            bound = binding.textureID;
    }
}

ComputeBufferMetal* GfxDeviceMetal::FindComputeBuffer(ComputeBufferID id) const noexcept
{
    auto it = m_ComputeBuffers.find(id.m_ID);
    return it != m_ComputeBuffers.end() ? it->second : nullptr;
}

void GfxDeviceMetal::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride,
                                         uint32_t flags) noexcept
{
    // The size with the counter in front must fit the 32-bit sizes of the buffer.
    if (stride != 0 && count > (UINT32_MAX - ComputeBufferMetal::kDataOffset) / stride)
    {
        ErrorString("Metal: compute buffer is too large\n");
        return;
    }
    DestroyComputeBuffer(id);
    m_ComputeBuffers[id.m_ID] = VEMRO_NEW(ComputeBufferMetal, kMemGfxDevice)(
        *m_Device, GetMetalFrameCounters(), &m_Retired, id, uint32_t(count * stride), (flags & 6) != 0);
}

void GfxDeviceMetal::DestroyComputeBuffer(ComputeBufferID id) noexcept
{
    auto it = m_ComputeBuffers.find(id.m_ID);
    if (it == m_ComputeBuffers.end())
        return;
    DeleteWithLabel(it->second, kMemGfxDevice);
    m_ComputeBuffers.erase(it);
}

void* GfxDeviceMetal::GetNativeComputeBufferPointer(ComputeBufferID id) noexcept
{
    ComputeBufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr)
        return nullptr;
    buffer->StampFrame();
    return buffer->Range().buffer.get();
}

void GfxDeviceMetal::WaitForGpuAccess(ComputeBufferMetal& buffer, mtl::CommandBufferPtr& slot) noexcept
{
    if (slot)
    {
        const mtl::CommandBufferStatus status = slot->status();
        if (status < mtl::CommandBufferStatusCommitted)
        {
            // Still recording: it is the device's own; hand it to the GPU and go on with a new one.
            EndRenderPass();
            buffer.pendingWrite = false;
            m_CommandState.Commit(false);
            OpenCommandBuffer();
        }
        if (slot->status() < mtl::CommandBufferStatusCompleted)
            slot->waitUntilCompleted();
    }
    if (buffer.pendingWrite)
    {
        EndRenderPass();
        m_CommandState.Commit(true);
        OpenCommandBuffer();
        buffer.pendingWrite = false;
    }
    slot.reset();
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* base, const char* name) noexcept
{
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    if (surface == nullptr || name == nullptr)
        return;
    for (mtl::TexturePtr* texture : {&surface->texture, &surface->resolveTexture, &surface->stencilTexture,
                                     &surface->resolvedDepthTexture, &surface->resolvedStencilTexture})
        if (*texture)
            (*texture)->setLabel(name);
}

TextureID MetalRegisterExternalTexture(GfxDeviceMetal& device, TextureID* holder,
                                       mtl::Texture* texture) noexcept
{
    TextureID id = holder != nullptr ? *holder : TextureID();
    if (id.m_ID == 0 && texture != nullptr)
    {
        id = device.GenerateTextureID();
        if (holder != nullptr)
            *holder = id;
    }
    if (id.m_ID != 0)
        device.RegisterNativeTexture(id, reinterpret_cast<intptr_t>(texture));
    return id;
}

void MetalSetPlaceholderTexture(GfxDeviceMetal& device, TextureID id) noexcept
{
    // Made once and kept for the process, shared by every camera texture still waiting.
    static const mtl::TexturePtr s_Placeholder = []
    {
        const auto descriptor = mtl::TextureDescriptor::Texture2D(70, 4, 4, false);
        return std::make_shared<mtl::Texture>(*descriptor);
    }();
    device.RegisterNativeTexture(id, reinterpret_cast<intptr_t>(s_Placeholder.get()));
    device.SetTextureParams(id, kTexDim2D, 1, 1, 1, 0.f, false);
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name) noexcept
{
    if (auto* metal = dynamic_cast<GpuProgramMetal*>(program))
        metal->SetName(name);
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program) noexcept
{
    if (auto* metal = dynamic_cast<GpuProgramMetal*>(program))
        m_StateCaches->ForgetProgram(metal);
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (m_Programs[stage] == program)
        {
            m_Programs[stage] = nullptr;
            m_ParameterSets[stage] = nullptr;
        }
    GfxDevice::DestroyGpuProgram(program);
}
