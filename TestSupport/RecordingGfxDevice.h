#pragma once
// A back-end device for tests that draws nothing and records what reaches it: each call with its
// arguments, objects (buffers, declarations, surfaces, programs, chunks) by the sequence number
// they got when the recorder first saw them, and data (chunk bytes, property sheets, draw ranges)
// by content. The base class's own work (matrices, immediate drawing, batching, geometry jobs)
// runs unchanged on top of it.
//
// One thread drives it, as any device; the dynamic buffer's chunks are filled by jobs the device
// waits for before it releases them, which is when the recorder copies their bytes.
#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/DynamicVBO.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace vemro_test
{

struct RecordedCall
{
    std::string name;
    std::vector<int64_t> args;
    std::vector<uint8_t> data;                  // bytes the call carried (chunk contents, ranges, matrices)
    std::shared_ptr<ShaderPropertySheet> sheet; // a copy of the sheet a properties call carried
    bool onOwnerThread = true;                  // made on the thread that owned the real device
    std::string thread;                         // the name of the thread that made the call
};

class RecordingVertexDeclaration : public VertexDeclaration
{
public:
    explicit RecordingVertexDeclaration(const VertexChannelLayout& channels) noexcept : layout(channels) {}
    VertexChannelLayout layout;
};

class RecordingGfxDevice;

class RecordingVertexDeclarationCache : public VertexDeclarationCache
{
public:
    ~RecordingVertexDeclarationCache() noexcept override { Clear(); }
    int created = 0;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) noexcept override
    {
        ++created;
        return new RecordingVertexDeclaration(layout);
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) noexcept override { delete declaration; }
};

class RecordingBuffer : public GfxBuffer
{
public:
    RecordingBuffer(const GfxBufferDesc& desc, const void* initialData) : GfxBuffer(desc), bytes(desc.size)
    {
        if (initialData != nullptr && desc.size != 0)
            std::memcpy(bytes.data(), initialData, desc.size);
    }
    std::vector<uint8_t> bytes;
};

class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    // Chunk ids start again every frame: the frame tag keeps chunks of different frames apart.
    static uint64_t KeyOf(const DynamicChunkRef& chunk)
    {
        return uint64_t(chunk.frameTag) << 32 | chunk.chunkId;
    }
    // Chunks of the recorder's dynamic buffer; a chunk request can be made to fail.
    class RecordingDynamicVBO : public DynamicVBO
    {
    public:
        explicit RecordingDynamicVBO(RecordingGfxDevice& owner) noexcept : m_Owner(owner) {}

        bool AcquireChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t maxIndices,
                          GfxPrimitiveType topology, DynamicChunkRef* outChunk) noexcept override
        {
            *outChunk = DynamicChunkRef();
            const bool refused = m_Owner.failChunks;
            m_Owner.Record("AcquireChunk",
                           {vertexStride, maxVertices, maxIndices, topology, refused ? 0 : 1});
            if (refused)
                return false;
            Block block;
            block.vertices.resize(size_t(vertexStride) * maxVertices);
            block.indices.resize(maxIndices);
            block.stride = vertexStride;
            outChunk->vertexPtr = block.vertices.empty() ? nullptr : block.vertices.data();
            outChunk->indexPtr = block.indices.empty() ? nullptr : block.indices.data();
            *outChunk = IssueChunkRef();
            outChunk->vertexPtr = block.vertices.empty() ? nullptr : block.vertices.data();
            outChunk->indexPtr = block.indices.empty() ? nullptr : block.indices.data();
            m_Blocks[KeyOf(*outChunk)] = std::move(block);
            // The vectors moved without reallocating: the pointers stay valid.
            return true;
        }
        void CommitChunk(const DynamicChunkRef& chunk, uint32_t vertices, uint32_t indices) noexcept override
        {
            auto found = m_Blocks.find(KeyOf(chunk));
            RecordedCall& call =
                m_Owner.Record("CommitChunk", {m_Owner.SequenceOf(chunk), vertices, indices});
            if (found == m_Blocks.end())
                return;
            const Block& block = found->second;
            const size_t vertexBytes = std::min(block.vertices.size(), size_t(vertices) * block.stride);
            call.data.assign(block.vertices.begin(), block.vertices.begin() + vertexBytes);
            const size_t indexCount = std::min(block.indices.size(), size_t(indices));
            const uint8_t* indexBytes = reinterpret_cast<const uint8_t*>(block.indices.data());
            call.data.insert(call.data.end(), indexBytes, indexBytes + indexCount * 2);
            m_Released[KeyOf(chunk)] = std::move(found->second);
            m_Blocks.erase(found);
        }
        void RenderChunk(const DynamicChunkRef& chunk, uint32_t shaderChannels, uint32_t availableChannels,
                         VertexDeclaration* declaration, const ChunkDrawRange* params,
                         int paramCount) noexcept override
        {
            std::vector<int64_t> args = {m_Owner.SequenceOf(chunk), shaderChannels, availableChannels,
                                         m_Owner.SequenceOf(declaration), paramCount};
            for (int i = 0; i < paramCount; ++i)
            {
                args.push_back(params[i].stride);
                args.push_back(params[i].firstVertex);
                args.push_back(params[i].vertexCount);
                args.push_back(params[i].firstIndexByte);
                args.push_back(params[i].indexCount);
            }
            m_Owner.Record("RenderChunk", args);
        }

    private:
        struct Block
        {
            std::vector<uint8_t> vertices;
            std::vector<uint16_t> indices;
            uint32_t stride = 0;
        };
        RecordingGfxDevice& m_Owner;
        std::map<uint64_t, Block> m_Blocks;
        std::map<uint64_t, Block> m_Released;
    };

    explicit RecordingGfxDevice(GfxDeviceRenderer renderer = kGfxRendererOpenGLES20) noexcept
        : GfxThreadableDevice(kMemGfxDevice)
    {
        SetRenderer(renderer);
        SetThreadable(true);
        Init();
    }
    ~RecordingGfxDevice() noexcept override
    {
        DestroyImmediateModeData();
        DestroyDefaultVertexStreams();
        EndGeometryJobFrame();
        // Buffers a test leaves behind (its meshes') go with the device, as a back end's would.
        for (GfxBufferListNode* head = GetBufferListHead(); head->next != head;)
            DeleteBuffer(static_cast<GfxBuffer*>(head->next));
        RenderSurfaceBase* color = GetBackBufferColorSurface();
        RenderSurfaceBase* depth = GetBackBufferDepthSurface();
        SetBackBufferSurfaces(nullptr, nullptr);
        DeallocRenderSurface(color);
        DeallocRenderSurface(depth);
    }

    // What the recorder saw.
    std::vector<RecordedCall> calls;
    bool failChunks = false;
    bool recordMatrices = false; // SetWorldMatrixAndType calls are many; tests that need them ask
    RecordingVertexDeclarationCache declarations;

    std::vector<const RecordedCall*> CallsNamed(const std::string& name) const
    {
        std::vector<const RecordedCall*> found;
        for (const RecordedCall& call : calls)
            if (call.name == name)
                found.push_back(&call);
        return found;
    }
    std::vector<std::string> CallNames() const
    {
        std::vector<std::string> names;
        for (const RecordedCall& call : calls)
            names.push_back(call.name);
        return names;
    }
    void ClearCalls() { calls.clear(); }

    RecordedCall& Record(const std::string& name, std::vector<int64_t> args)
    {
        calls.push_back(RecordedCall{name, std::move(args), {}, nullptr, true, {}});
        RecordedCall& call = calls.back();
        // Every device is driven by one thread at a time: the owner of the real device.
        call.onOwnerThread = IsRealGfxDeviceThreadOwner();
        char threadName[32] = {};
        pthread_getname_np(pthread_self(), threadName, sizeof(threadName));
        call.thread = threadName;
        return call;
    }
    // The sequence number of an object (1, 2, ... in the order first seen; 0 for null).
    int64_t SequenceOf(const void* object)
    {
        if (object == nullptr)
            return 0;
        auto found = m_Sequence.find(object);
        if (found != m_Sequence.end())
            return found->second;
        const int64_t next = int64_t(m_Sequence.size()) + 1;
        m_Sequence[object] = next;
        return next;
    }
    int64_t SequenceOf(const DynamicChunkRef& chunk)
    {
        auto found = m_ChunkSequence.find(KeyOf(chunk));
        if (found != m_ChunkSequence.end())
            return found->second;
        const int64_t next = int64_t(m_ChunkSequence.size()) + 1;
        m_ChunkSequence[KeyOf(chunk)] = next;
        return next;
    }

    void SetShaderActive(ShaderType stage, bool active) { m_ActiveStages[stage] = active; }

    bool Init() noexcept override
    {
        RenderSurfaceBase* color = AllocRenderSurface(true);
        RenderSurfaceBase* depth = AllocRenderSurface(false);
        color->backBuffer = true;
        depth->backBuffer = true;
        SetBackBufferSurfaces(color, depth);
        m_ActiveColor[0] = color;
        m_ActiveDepth = depth;
        return true;
    }
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const[kShaderTypeCount],
                              const uint8_t* const[kShaderTypeCount]) noexcept override
    {
        for (int i = 0; i < kShaderTypeCount; ++i)
            m_ActiveStages[i] = programs[i] != nullptr;
    }

    void Clear(uint32_t flags, const ColorRGBAf&, float, uint32_t) noexcept override
    {
        Record("Clear", {flags});
    }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) noexcept override
    {
        m_BlendStates.push_back(std::make_unique<DeviceBlendState>(DeviceBlendState{state}));
        return m_BlendStates.back().get();
    }
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) noexcept override
    {
        m_DepthStates.push_back(std::make_unique<DeviceDepthState>(DeviceDepthState{state}));
        return m_DepthStates.back().get();
    }
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) noexcept override
    {
        m_StencilStates.push_back(std::make_unique<DeviceStencilState>(DeviceStencilState{state}));
        return m_StencilStates.back().get();
    }
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) noexcept override
    {
        m_RasterStates.push_back(std::make_unique<DeviceRasterState>(DeviceRasterState{state}));
        return m_RasterStates.back().get();
    }
    void SetBlendState(const DeviceBlendState*) noexcept override {}
    void SetRasterState(const DeviceRasterState*) noexcept override {}
    void SetDepthState(const DeviceDepthState*) noexcept override {}
    void SetStencilState(const DeviceStencilState*, int) noexcept override {}
    void SetSRGBWrite(bool) noexcept override {}
    bool GetSRGBWrite() noexcept override { return false; }
    void SetUserBackfaceMode(bool enable) noexcept override { SetUserBackfaceModeValue(enable); }
    void SetForceCullMode(int mode) noexcept override { SetForcedCullModeValue(mode); }
    void SetWireframe(bool) noexcept override {}
    bool GetWireframe() const noexcept override { return false; }
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) noexcept override
    {
        if (recordMatrices)
        {
            RecordedCall& call = Record("SetWorldMatrixAndType", {transformType});
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&matrix);
            call.data.assign(bytes, bytes + sizeof(matrix));
        }
        GfxThreadableDevice::SetWorldMatrixAndType(matrix, transformType);
    }
    void SetWorldWindingFlip(bool flip) noexcept override { Record("SetWorldWindingFlip", {flip}); }
    void SetViewport(const RectInt& rect) noexcept override { m_Viewport = rect; }
    RectInt GetViewport() const noexcept override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) noexcept override
    {
        scissorRect = rect;
        scissorEnabled = true;
    }
    void DisableScissor() noexcept override { scissorEnabled = false; }
    bool IsScissorEnabled() const noexcept override { return scissorEnabled; }
    RectInt GetScissorRect() const noexcept override { return scissorRect; }
    RectInt scissorRect;
    bool scissorEnabled = false;
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) noexcept override
    {
        std::vector<int64_t> args = {stage, count};
        for (int i = 0; i < count; ++i)
        {
            args.push_back(textures[i].bindIndex);
            args.push_back(textures[i].samplerIndex);
            args.push_back(textures[i].textureID.m_ID);
        }
        Record("SetTextures", args);
    }
    void SetTextureParams(TextureID, TextureDimension, int, int, int, float, bool) noexcept override {}
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) noexcept override
    {
        RecordSheet("SetShaderPropertiesCopied", properties);
    }
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) noexcept override
    {
        RecordSheet("SetShaderPropertiesShared", properties);
    }
    bool IsShaderActive(ShaderType stage) const noexcept override { return m_ActiveStages[stage]; }
    void DestroySubProgram(SubProgram*) noexcept override {}
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) noexcept override
    {
        RecordingBuffer* buffer = new RecordingBuffer(desc, initialData);
        LinkGfxBuffer(*this, buffer);
        RecordedCall& call = Record("CreateBuffer", {SequenceOf(buffer), desc.size, desc.target, desc.mode});
        call.data = buffer->bytes;
        return buffer;
    }
    void UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size) noexcept override
    {
        Record("UpdateBuffer", {SequenceOf(buffer), int64_t(size)});
        std::memcpy(static_cast<RecordingBuffer*>(buffer)->bytes.data(), data,
                    std::min(size, static_cast<RecordingBuffer*>(buffer)->bytes.size()));
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) noexcept override
    {
        RecordingBuffer* recording = static_cast<RecordingBuffer*>(buffer);
        const bool fits = offset <= recording->bytes.size() && size <= recording->bytes.size() - offset;
        Record("BeginBufferWrite", {SequenceOf(buffer), int64_t(offset), int64_t(size), fits});
        return fits ? recording->bytes.data() + offset : nullptr;
    }
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) noexcept override
    {
        Record("EndBufferWrite", {SequenceOf(buffer), int64_t(bytesWritten)});
    }
    void DeleteBuffer(GfxBuffer* buffer) noexcept override
    {
        Record("DeleteBuffer", {SequenceOf(buffer)});
        UnlinkGfxBuffer(*this, buffer);
        delete buffer;
    }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) noexcept override
    {
        return declarations.GetVertexDeclaration(layout);
    }
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     uint32_t channelMask) noexcept override
    {
        std::vector<int64_t> args = {SequenceOf(indexBuffer),
                                     streamCount > 0 ? SequenceOf(streams[0].buffer) : 0,
                                     SequenceOf(declaration), channelMask, rangeCount};
        for (int i = 0; i < rangeCount; ++i)
        {
            const DrawBuffersRange& r = ranges[i];
            for (int64_t value : {int64_t(r.topology), int64_t(r.firstIndexByte), int64_t(r.indexCount),
                                  int64_t(r.baseVertex), int64_t(r.firstVertex), int64_t(r.vertexCount),
                                  int64_t(r.instanceCount), int64_t(r.baseInstance)})
                args.push_back(value);
        }
        Record("DrawBuffers", args);
    }
    void SetBatchingMode(int mode) noexcept override { Record("SetBatchingMode", {mode}); }
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) noexcept override {}
    void DiscardContents(RenderSurfaceHandle&) noexcept override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const noexcept override
    {
        return index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveColor[index] : nullptr;
    }
    RenderSurfaceHandle GetActiveRenderDepthSurface() const noexcept override { return m_ActiveDepth; }
    int GetActiveRenderTargetCount() const noexcept override { return m_ActiveCount; }
    size_t GetRenderSurfaceStructSize(bool) const noexcept override { return sizeof(RenderSurfaceBase) + 16; }
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept override
    {
        Record("CreateColorSurfacePlatform", {SequenceOf(surface), format});
        return format >= 0;
    }
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept override
    {
        Record("CreateDepthSurfacePlatform", {SequenceOf(surface), format});
        return format >= 0;
    }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) noexcept override
    {
        Record("DestroyRenderSurfacePlatform", {SequenceOf(surface)});
    }
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t*, size_t, int, int, int, int,
                         uint32_t) noexcept override
    {
    }
    void UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int, int, int, int, int,
                                int) noexcept override
    {
    }
    void UploadTextureCube(TextureID, const uint8_t*, size_t, size_t, int, int, int,
                           uint32_t) noexcept override
    {
    }
    void UploadTexture3D(TextureID, const uint8_t*, size_t, int, int, int, int, int,
                         uint32_t) noexcept override
    {
    }
    void DeleteTexture(TextureID) noexcept override {}
    bool HandlesFrameSteps() const noexcept override { return true; }
    void BeginFrame() noexcept override { SetInsideFrame(true); }
    void EndFrame() noexcept override { SetInsideFrame(false); }
    void PresentFrame() noexcept override { Record("PresentFrame", {}); }
    bool IsValidState() noexcept override { return true; }
    void FinishCommands() noexcept override {}
    bool CaptureScreenshot(int, int, int, int, uint8_t*) noexcept override { return false; }
    bool ReadbackImage(const ImageView&, int, int, int, int, int, int) noexcept override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) noexcept override
    {
    }
    void BeforeDrawCall() noexcept override {}
    void BeforePluginRender() noexcept override
    {
        Record("BeforePluginRender", {});
        GfxThreadableDevice::BeforePluginRender();
    }
    void AfterPluginRender() noexcept override
    {
        Record("AfterPluginRender", {});
        GfxThreadableDevice::AfterPluginRender();
    }
    void ReloadResources() noexcept override {}
    DynamicVBO* CreateDynamicVBO() noexcept override
    {
        Record("CreateDynamicVBO", {});
        return VEMRO_NEW(RecordingDynamicVBO, kMemGfxDevice)(*this);
    }
    void SetRenderTargets(const RenderTargetSetup& setup) noexcept override
    {
        std::vector<int64_t> args = {setup.colorCount};
        for (int i = 0; i < setup.colorCount; ++i)
            args.push_back(SequenceOf(setup.color[i]));
        args.push_back(SequenceOf(setup.depth));
        Record("SetRenderTargets", args);
        for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
            m_ActiveColor[i] = i < setup.colorCount ? setup.color[i] : nullptr;
        m_ActiveCount = setup.colorCount;
        m_ActiveDepth = setup.depth;
    }

private:
    void RecordSheet(const std::string& name, const ShaderPropertySheet& properties)
    {
        RecordedCall& call = Record(name, {properties.GetPropertyCount()});
        std::vector<uint8_t> bytes(properties.GetFlattenedSize());
        properties.Flatten(bytes.data(), bytes.size());
        ShaderPropertySheet* copy = ShaderPropertySheet::Unflatten(bytes.data(), bytes.size(), kMemTest);
        call.sheet =
            std::shared_ptr<ShaderPropertySheet>(copy, [](ShaderPropertySheet* sheet) { sheet->Release(); });
    }

    std::map<const void*, int64_t> m_Sequence;
    std::map<uint64_t, int64_t> m_ChunkSequence;
    bool m_ActiveStages[kShaderTypeCount] = {};
    RectInt m_Viewport;
    RenderSurfaceBase* m_ActiveColor[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int m_ActiveCount = 1;
    std::vector<std::unique_ptr<DeviceBlendState>> m_BlendStates;
    std::vector<std::unique_ptr<DeviceDepthState>> m_DepthStates;
    std::vector<std::unique_ptr<DeviceStencilState>> m_StencilStates;
    std::vector<std::unique_ptr<DeviceRasterState>> m_RasterStates;
};

} // namespace vemro_test
