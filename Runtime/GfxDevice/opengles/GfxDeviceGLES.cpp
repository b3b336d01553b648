#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <cstring>
#include <new>
#include <utility>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/DynamicVBO.h"

namespace
{
// A buffer in CPU memory: the bytes the engine writes are kept, nothing reaches a GPU.
class SystemMemoryBufferGLES : public GfxBuffer
{
public:
    SystemMemoryBufferGLES(const GfxBufferDesc& desc, const void* initialData) noexcept
        : GfxBuffer(desc), m_Bytes(kMemGfxDevice)
    {
        m_Bytes.resize_initialized(desc.size, 0);
        if (initialData != nullptr && desc.size != 0)
            std::memcpy(m_Bytes.data(), initialData, desc.size);
    }
    uint8_t* GetBytes() noexcept { return m_Bytes.data(); }

private:
    dynamic_array<uint8_t> m_Bytes;
};

// Chunks in CPU memory: nothing reads them after their release while the device draws nothing.
// The largest released block is kept for the next chunk, as a dynamic buffer keeps its memory from
// frame to frame instead of paging fresh memory in for every batch.
class SystemMemoryDynamicVBOGLES : public DynamicVBO
{
public:
    SystemMemoryDynamicVBOGLES() noexcept : m_Blocks(kMemGfxDevice) {}
    ~SystemMemoryDynamicVBOGLES() noexcept override
    {
        for (const Block& block : m_Blocks)
            FreeWithLabel(block.memory, kMemDynamicGeometry);
        FreeWithLabel(m_Spare.memory, kMemDynamicGeometry);
    }

    bool GetChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology,
                  DynamicVBOChunk* outChunk) noexcept override
    {
        *outChunk = DynamicVBOChunk();
        const uint64_t vertexBytes = uint64_t(vertexStride) * maxVertices;
        const uint64_t indexBytes = uint64_t(maxIndices) * 2;
        if (vertexBytes + indexBytes == 0 || vertexBytes + indexBytes > (uint64_t(1) << 31))
            return false;
        const size_t bytes = size_t(vertexBytes + indexBytes);
        Block block{0, nullptr, 0};
        if (m_Spare.memory != nullptr && m_Spare.capacity >= bytes)
        {
            block = m_Spare;
            m_Spare = Block{0, nullptr, 0};
        }
        else
        {
            block.memory = static_cast<uint8_t*>(MallocInternal(
                bytes, 16, kMemDynamicGeometry, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
            block.capacity = bytes;
        }
        if (block.memory == nullptr)
            return false;
        outChunk->vertexPtr = vertexBytes != 0 ? block.memory : nullptr;
        outChunk->indexPtr =
            indexBytes != 0 ? reinterpret_cast<uint16_t*>(block.memory + vertexBytes) : nullptr;
        StampChunk(*outChunk);
        block.chunkNumber = outChunk->chunkNumber;
        m_Blocks.push_back(block);
        return true;
    }

    void ReleaseChunk(const DynamicVBOChunk& chunk, uint32_t actualVertices,
                      uint32_t actualIndices) noexcept override
    {
        for (size_t i = 0; i < m_Blocks.size(); ++i)
        {
            if (m_Blocks[i].chunkNumber != chunk.chunkNumber)
                continue;
            Block released = m_Blocks[i];
            m_Blocks.erase(m_Blocks.begin() + i);
            if (m_Spare.memory == nullptr || released.capacity > m_Spare.capacity)
                std::swap(released, m_Spare);
            FreeWithLabel(released.memory, kMemDynamicGeometry);
            return;
        }
    }

    void DrawChunk(const DynamicVBOChunk& chunk, uint32_t shaderChannelMask, uint32_t availableChannels,
                   VertexDeclaration* declaration, const DynamicVBOChunkDrawParams* params,
                   int paramCount) noexcept override
    {
    }

private:
    struct Block
    {
        int32_t chunkNumber;
        uint8_t* memory;
        size_t capacity;
    };
    dynamic_array<Block> m_Blocks;
    Block m_Spare{0, nullptr, 0};
};

template <class T>
void DeleteGLESStates(dynamic_array<T*>& states)
{
    for (T* state : states)
        DeleteWithLabel(state, kMemGfxDevice);
    states.clear();
}
} // namespace

VertexDeclaration*
VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelLayout& layout) noexcept
{
    return VEMRO_NEW(VertexDeclarationGLES, kMemVertexData)(layout);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration) noexcept
{
    DeleteWithLabel(declaration, kMemVertexData);
}

GfxDeviceGLES::GfxDeviceGLES(GfxDeviceRenderer renderer) noexcept
    : GfxThreadableDevice(kMemGfxDevice), m_BoundPrograms(), m_Viewport(), m_ScissorRect(),
      m_ScissorEnabled(false), m_Wireframe(false), m_SRGBWrite(false), m_ActiveColor(),
      m_ActiveDepth(nullptr), m_ActiveColorCount(1), m_BlendStates(kMemGfxDevice),
      m_DepthStates(kMemGfxDevice), m_StencilStates(kMemGfxDevice), m_RasterStates(kMemGfxDevice)
{
    SetRenderer(renderer);
    SetBackendInteger(0);
    SetThreadable(true);
}

GfxDeviceGLES::~GfxDeviceGLES() noexcept
{
    DestroyImmediateModeData();
    DestroyDefaultVertexStreams();
    EndGeometryJobFrame();
    // The buffers are this device's memory: those their owners never deleted go with it.
    for (GfxBufferListNode* head = GetBufferListHead(); head->next != head;)
        DeleteBuffer(static_cast<GfxBuffer*>(head->next));
    RenderSurfaceBase* color = GetBackBufferColorSurface();
    RenderSurfaceBase* depth = GetBackBufferDepthSurface();
    SetBackBufferSurfaces(nullptr, nullptr);
    DeallocRenderSurface(color);
    DeallocRenderSurface(depth);
    DeleteGLESStates(m_BlendStates);
    DeleteGLESStates(m_DepthStates);
    DeleteGLESStates(m_StencilStates);
    DeleteGLESStates(m_RasterStates);
}

bool GfxDeviceGLES::Init() noexcept
{
    RenderSurfaceBase* color = AllocRenderSurface(true);
    RenderSurfaceBase* depth = AllocRenderSurface(false);
    if (color == nullptr || depth == nullptr)
    {
        DeallocRenderSurface(color);
        DeallocRenderSurface(depth);
        return false;
    }
    color->backBuffer = true;
    depth->backBuffer = true;
    color->dim = kTexDim2D;
    depth->dim = kTexDim2D;
    SetBackBufferSurfaces(color, depth);
    m_ActiveColor[0] = color;
    m_ActiveDepth = depth;
    m_ActiveColorCount = 1;
    return true;
}

void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                         const GpuProgramParameters* const parameters[kShaderTypeCount],
                                         const uint8_t* const parameterBuffers[kShaderTypeCount]) noexcept
{
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        m_BoundPrograms[stage] = programs != nullptr ? programs[stage] : nullptr;
}

int GfxDeviceGLES::GetDeviceLevel() const noexcept
{
    return GetRenderer() == kGfxRendererOpenGLES20 ? 2 : 3;
}

template <class Device, class Source>
const Device* GfxDeviceGLES::FindOrCreateState(dynamic_array<Device*>& cache, const Source& source) noexcept
{
    for (Device* state : cache)
        if (std::memcmp(&state->sourceState, &source, sizeof(Source)) == 0)
            return state;
    Device* state = VEMRO_NEW(Device, kMemGfxDevice)();
    state->sourceState = source;
    cache.push_back(state);
    return state;
}

const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state) noexcept
{
    return FindOrCreateState(m_BlendStates, state);
}

const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state) noexcept
{
    return FindOrCreateState(m_DepthStates, state);
}

const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state) noexcept
{
    return FindOrCreateState(m_StencilStates, state);
}

const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state) noexcept
{
    return FindOrCreateState(m_RasterStates, state);
}

void GfxDeviceGLES::EndFrame() noexcept
{
    SetInsideFrame(false);
    FlushPendingVertexDeclarations();
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect) noexcept
{
    m_ScissorRect = rect;
    m_ScissorEnabled = true;
}

bool GfxDeviceGLES::IsShaderActive(ShaderType stage) const noexcept
{
    return stage >= 0 && stage < kShaderTypeCount && m_BoundPrograms[stage] != nullptr;
}

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc, const void* initialData) noexcept
{
    SystemMemoryBufferGLES* buffer = VEMRO_NEW(SystemMemoryBufferGLES, kMemGfxDevice)(desc, initialData);
    LinkGfxBuffer(*this, buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size) noexcept
{
    if (buffer == nullptr || data == nullptr)
        return;
    const size_t bytes = size < buffer->GetSize() ? size : buffer->GetSize();
    std::memcpy(static_cast<SystemMemoryBufferGLES*>(buffer)->GetBytes(), data, bytes);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) noexcept
{
    if (buffer == nullptr || offset > buffer->GetSize() || size > buffer->GetSize() - offset)
        return nullptr;
    return static_cast<SystemMemoryBufferGLES*>(buffer)->GetBytes() + offset;
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer) noexcept
{
    if (buffer == nullptr)
        return;
    UnlinkGfxBuffer(*this, buffer);
    DeleteWithLabel(buffer, kMemGfxDevice);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelLayout& layout) noexcept
{
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle& surface) noexcept
{
    if (surface != nullptr)
        surface->loadAction = 1;
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int index) const noexcept
{
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveColor[index] : nullptr;
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) noexcept
{
    // A surface going away is no longer a target.
    for (RenderSurfaceBase*& active : m_ActiveColor)
        if (active == surface)
            active = nullptr;
    if (m_ActiveDepth == surface)
        m_ActiveDepth = nullptr;
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO() noexcept
{
    return VEMRO_NEW(SystemMemoryDynamicVBOGLES, kMemGfxDevice)();
}

void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup& setup) noexcept
{
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColor[i] = i < setup.colorCount ? setup.color[i] : nullptr;
    m_ActiveColorCount = setup.colorCount;
    m_ActiveDepth = setup.depth;
}
