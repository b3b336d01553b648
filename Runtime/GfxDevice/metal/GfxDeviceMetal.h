#pragma once
// The Metal device (renderer 16) on the Metal layer. Created only when the platform gives a Metal
// device; the render thread replays the client's commands into it, or the main thread calls it.
//
// What exists so far: creation and destruction, the capability record, the frame (one command
// buffer per frame, at most four frames ahead of the GPU, the back buffer refreshed once per frame
// index), state invalidation, the command buffer holder, the back-buffer records, vertex and index
// buffers with the shared chunk pool and the dynamic vertex buffer on it, textures with their
// sampling parameters, shared samplers and binding, render-surface textures, native access and
// the operations the device answers trivially, render passes, pipelines, draws, the built-in clear
// and blit shaders, texture copies, compute, read-back and grabs.
//
// One thread at a time runs the device; the completion handlers run on the layer's GPU thread and
// only publish the completed frame index and signal the frame semaphore.
#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <unordered_map>
#include <vector>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalConstantBuffers.h"
#include "Runtime/GfxDevice/metal/MetalFrameServices.h"
#include "Runtime/GfxDevice/metal/MetalFramework.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"

struct GraphicsCaps;
struct MetalClearShader;

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    static constexpr int kMaxFramesInFlight = 4;

    explicit GfxDeviceMetal(MemLabelIdentifier label) noexcept;
    ~GfxDeviceMetal() noexcept override;

    // Fills the global record for Metal from the backend's device.
    static void InitCaps(GraphicsCaps& caps) noexcept;

    // The frame counters; the completed index is written by completion handlers on the GPU thread.
    static uint32_t GetFrameIndex() noexcept;
    static uint32_t GetCompletedFrameIndex() noexcept;

    MetalCommandState& GetCommandState() noexcept { return m_CommandState; }
    MetalScratchBuffer& GetScratchBuffer() noexcept { return *m_Scratch; }
    // Null when no compute buffer has the ID.
    ComputeBufferMetal* FindComputeBuffer(ComputeBufferID id) const noexcept;
    // Waits until the command buffer in the slot (the data writer or the counter user) finished with
    // the buffer: the device's current one is committed first and a new one begun. The slot is
    // emptied.
    void WaitForGpuAccess(ComputeBufferMetal& buffer, mtl::CommandBufferPtr& slot) noexcept;
    MetalRetiredChunks& GetRetiredChunks() noexcept { return m_Retired; }
    // Frees retired chunks whose frame completed (every tenth frame), or all of them with `force`.
    void FreeRetiredChunks(bool force) noexcept { m_Retired.FreeRetiredChunks(force); }
    // Ends the open render pass: the encoder, automatic mips, and the target back to the back buffer.
    void EndRenderPass() noexcept;
    // Opens a pass on the current targets unless one is open (attachments follow their load actions).
    void EnsureRenderPass() noexcept;
    bool IsRenderPassOpen() const noexcept { return m_PassOpen; }
    // The rectangles as applied to the encoder (flipped on the back buffer).
    const RectInt& GetAppliedViewport() const noexcept { return m_AppliedViewport; }
    const RectInt& GetAppliedScissor() const noexcept { return m_AppliedScissor; }

    // GfxThreadableDevice
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const parameterBuffers[kShaderTypeCount]) noexcept override;
    bool Init() noexcept override { return false; }

    // GfxDevice
    void InvalidateState() noexcept override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) noexcept override;
    void SetInvertProjectionMatrix(bool invert) noexcept override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) noexcept override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) noexcept override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) noexcept override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) noexcept override;
    void SetBlendState(const DeviceBlendState* state) noexcept override { m_CurrentBlend = state; }
    void SetRasterState(const DeviceRasterState* state) noexcept override;
    void SetDepthState(const DeviceDepthState* state) noexcept override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) noexcept override;
    void SetSRGBWrite(bool enable) noexcept override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() noexcept override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) noexcept override;
    void SetForceCullMode(int mode) noexcept override;
    void SetWireframe(bool wireframe) noexcept override
    {
        m_RasterDirty |= wireframe != m_Wireframe;
        m_Wireframe = wireframe;
    }
    bool GetWireframe() const noexcept override { return m_Wireframe; }
    void SetWorldWindingFlip(bool flip) noexcept override;
    void SetViewport(const RectInt& rect) noexcept override;
    RectInt GetViewport() const noexcept override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) noexcept override;
    void DisableScissor() noexcept override;
    bool IsScissorEnabled() const noexcept override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const noexcept override { return m_Scissor; }
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) noexcept override;
    void SetGpuProgramName(GpuProgram* program, const char* name) noexcept override;
    void DestroyGpuProgram(GpuProgram* program) noexcept override;
    MetalStateCaches& GetStateCaches() noexcept { return *m_StateCaches; }
    MetalConstantBufferPool& GetConstantBuffers() noexcept { return *m_ConstantBuffers; }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) noexcept override
    {
        return m_VertexDeclarations.GetVertexDeclaration(layout);
    }
    void SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap, int anisoLevel,
                          float mipBias, bool hasMipMap) noexcept override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) noexcept override;
    void SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const ShaderPropertySheet* properties) noexcept override;
    bool IsShaderActive(ShaderType stage) const noexcept override;
    void DestroySubProgram(SubProgram* subProgram) noexcept override {}
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) noexcept override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size) noexcept override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) noexcept override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) noexcept override;
    void DeleteBuffer(GfxBuffer* buffer) noexcept override;
    void SetBufferName(GfxBuffer* buffer, const char* name) noexcept override;
    void* GetNativeVertexBufferPointer(GfxBuffer* buffer) noexcept override;
    void* GetNativeComputeBufferPointer(ComputeBufferID buffer) noexcept override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride,
                             uint32_t flags) noexcept override;
    void DestroyComputeBuffer(ComputeBufferID buffer) noexcept override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) noexcept override;
    void* GetNativeIndexBufferPointer(GfxBuffer* buffer) noexcept override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) noexcept override;
    void DiscardContents(RenderSurfaceHandle& surface) noexcept override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags) noexcept override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) noexcept override;
    void GenerateMips(TextureID texture) noexcept override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const noexcept override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const noexcept override { return m_Targets.depth; }
    int GetActiveRenderTargetCount() const noexcept override { return m_Targets.colorCount; }
    size_t GetRenderSurfaceStructSize(bool colorSurface) const noexcept override
    {
        return sizeof(RenderSurfaceMetal);
    }
    RenderSurfaceBase* AllocRenderSurface(bool colorSurface) noexcept override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) noexcept override;
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) noexcept override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination,
                               const RenderSurfaceBase* source) noexcept override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize,
                         int width, int height, int format, int mipCount,
                         uint32_t uploadFlags) noexcept override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x,
                                int y, int width, int height, int format) noexcept override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize,
                           int size, int format, int mipCount, uint32_t uploadFlags) noexcept override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                         int depth, int format, int mipCount, uint32_t uploadFlags) noexcept override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width,
                              int height, int depth, int format, int mipCount,
                              uint32_t uploadFlags) noexcept override;
    void DeleteTexture(TextureID texture) noexcept override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture,
                               TextureDimension dimension = kTexDim2D) noexcept override;
    void UnregisterNativeTexture(TextureID texture) noexcept override;
    intptr_t GetNativeTexturePointer(TextureID texture) noexcept override;
    void SetTextureName(TextureID texture, const char* name) noexcept override;

    // The upload every dimension goes through; colour space 1 picks the sRGB pixel formats (the
    // device interface passes no colour space, so its operations upload linear).
    void UploadTexture(TextureID texture, TextureDimension dimension, int format, const uint8_t* data,
                       size_t sliceSize, int width, int height, int depth, int mipCount,
                       int colorSpace) noexcept;
    void UploadTextureSubData(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                              int height, int format, int colorSpace) noexcept;
    const MetalTextureTable& GetTextureTable() const noexcept { return m_Textures; }
    MetalSamplerCache& GetSamplerCache() noexcept { return m_Samplers; }

    bool HandlesFrameSteps() const noexcept override { return false; }
    void BeginFrame() noexcept override;
    void EndFrame() noexcept override { SetInsideFrame(false); }
    void PresentFrame() noexcept override;
    bool IsValidState() noexcept override { return true; }
    void FinishCommands() noexcept override {}
    // Read-back and grab (MetalReadback.cpp).
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) noexcept override;
    bool ReadbackImage(const ImageView& image, int left, int bottom, int width, int height, int destX,
                       int destY) noexcept override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) noexcept override;
    void BeforeDrawCall() noexcept override;
    // A w x h rectangle of the surface (its resolve texture when it has one) in a new buffer of the
    // surface's read-back format, after the GPU finished everything committed so far; the caller
    // frees the view's buffer with delete[]. An empty view when nothing can be read.
    ImageView ReadbackSurface(RenderSurfaceBase* surface, int x, int y, int width, int height) noexcept;

    // Compute (MetalCompute.cpp).
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) noexcept override;
    void DestroyComputeProgram(ComputeProgramHandle& program) noexcept override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size,
                              size_t offset) noexcept override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size,
                              size_t offset) noexcept override;
    void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) noexcept override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                uint32_t offset) noexcept override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) noexcept override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) noexcept override;
    void ClearRandomWriteTargets() noexcept override;
    bool HasActiveRandomWriteTarget() const noexcept override { return m_HighestRandomWrite != -1; }
    TextureID GetRandomWriteTexture(int index) const noexcept { return m_RandomWriteTextures[index & 7]; }
    ComputeBufferID GetRandomWriteBuffer(int index) const noexcept { return m_RandomWriteBuffers[index & 7]; }
    int GetHighestRandomWriteIndex() const noexcept { return m_HighestRandomWrite; }
    using GfxDevice::UpdateComputeConstantBuffers;
    using GfxDevice::UpdateComputeResources;
    void UpdateComputeConstantBuffers(unsigned count, const ConstantBufferHandle* buffers,
                                      uint32_t changedMask, const uint8_t* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int32_t* bindPoints) noexcept override;
    void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int32_t* textureUnits,
                                const int32_t* samplerModes, unsigned bufferCount,
                                const ComputeBufferID* buffers, const uint32_t* bufferBindings,
                                const uint64_t* bufferCounters, unsigned outputCount,
                                const ComputeBufferID* outputBuffers, const TextureID* outputTextures,
                                const int32_t* outputBindings,
                                const uint64_t* outputCounters) noexcept override;
    void SetComputeProgram(ComputeProgramHandle program) noexcept override;
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y,
                                unsigned z) noexcept override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID argsBuffer,
                                        uint32_t argsOffset) noexcept override;
    void ReloadResources() noexcept override {}
    void* GetNativeGfxDevice() noexcept override { return m_Device; }
    bool ReservedQuery() const noexcept override { return true; }
    int SetActiveDisplay(uint32_t display) noexcept override { return 0; }
    DynamicVBO* CreateDynamicVBO() noexcept override;
    void SetRenderTargets(const RenderTargetSetup& setup) noexcept override;

    // The platform layer's step that starts the next frame's bookkeeping (also run alone when it
    // recreates the display surface).
    void StartNextFrame() noexcept;

    // Draws (MetalDraws.cpp).
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     uint32_t channelMask) noexcept override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                             GfxPrimitiveType topology, ComputeBufferID argsBuffer, uint32_t argsOffset,
                             VertexDeclaration* declaration, uint32_t channelMask) noexcept override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) noexcept override;
    void DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                 int instanceCount, int firstIndex) noexcept override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID argsBuffer,
                                  uint32_t argsOffset) noexcept override;
    void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                         ComputeBufferID argsBuffer, uint32_t argsOffset) noexcept override;
    // Buffer binding of the draws and the constant-buffer pool: stage 1 vertex, 2 fragment, any
    // other stage the open compute encoder.
    void BindBuffer(int stage, const mtl::BufferPtr& buffer, size_t offset, uint32_t index) noexcept;
    // The random-write targets of draws, on the fragment stage of the open pass.
    void BindRandomWriteTargets() noexcept;

    // Built-in clear and blit shaders and texture copies (MetalBuiltinShaders.cpp).
    void CopyTexture(TextureID source, TextureID destination) noexcept override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, TextureID destination,
                            int destinationElement, int destinationMip) noexcept override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceX, int sourceY,
                           int width, int height, TextureID destination, int destinationElement,
                           int destinationMip, int destinationX, int destinationY) noexcept override;
    // A clear inside an open pass: a quad over the viewport with the clear programs.
    void ClearInsidePass(uint32_t clearFlags, const ColorRGBAf& color) noexcept;

private:
    template <typename Device, typename Source>
    const Device* FindOrAddState(std::vector<std::unique_ptr<Device>>& states, const Source& source) noexcept;
    void OpenCommandBuffer() noexcept;
    void BeginRenderPass(uint32_t clearFlags, const ColorRGBAf& color, float depth,
                         uint32_t stencil) noexcept;
    void ApplyViewportAndScissor() noexcept;
    RectInt ForTarget(const RectInt& rect) noexcept;
    void Commit() noexcept;
    static void EndRenderPassOf(void* device);
    // Draw preparation: false when the draw is skipped (no pipeline for the combination).
    // The preparation of a draw without vertex input; the pass's encoder, or null when skipped.
    mtl::RenderCommandEncoder* PrepareProceduralDraw() noexcept;
    bool PrepareDraw(VertexDeclaration* declaration, const VertexStreamSource* streams, int streamCount,
                     uint32_t inputMask, int32_t* firstVertexBuffer, bool* usesDefaultStream) noexcept;
    void RebuildBuiltinMatrixSlots() noexcept;
    // Indirect arguments read on the CPU once the GPU finished writing them; false for words
    // outside the buffer.
    bool ReadIndirectArguments(ComputeBufferMetal& arguments, uint32_t offset, uint32_t words,
                               uint32_t* values) noexcept;
    void ApplyRasterState() noexcept;
    void ApplyDepthStencilState() noexcept;
    void BindVertexStreams(const VertexStreamSource* streams, int streamCount, uint32_t baseVertex,
                           int32_t firstVertexBuffer, bool usesDefaultStream) noexcept;
    void CopyTextures(TextureID source, int sourceElement, int sourceMip, uint32_t x, uint32_t y,
                      uint32_t width, uint32_t height, TextureID destination, int destinationElement,
                      int destinationMip, uint32_t destinationX, uint32_t destinationY, int which) noexcept;

    mtl::Device* m_Device;
    mtl::CommandQueue* m_Queue = nullptr;
    MetalCommandState m_CommandState;
    MetalRetiredChunks m_Retired;
    MetalTextureTable m_Textures;
    std::unordered_map<int32_t, ComputeBufferMetal*> m_ComputeBuffers;
    MetalSamplerCache m_Samplers;
    TextureID m_BoundTextures[kShaderTypeCount][mtl::EncoderBindings::kSlots] = {};
    MetalScratchBuffer* m_Scratch = nullptr;
    MetalDeviceObjects m_PluginObjects;
    std::counting_semaphore<kMaxFramesInFlight> m_FrameSemaphore{0};
    int64_t m_BackBufferStamp = -1;
    int32_t m_DefaultDepthFormat = 2;

    std::vector<std::unique_ptr<DeviceBlendState>> m_BlendStates;
    std::vector<std::unique_ptr<DeviceDepthState>> m_DepthStates;
    std::vector<std::unique_ptr<DeviceStencilState>> m_StencilStates;
    std::vector<std::unique_ptr<DeviceRasterState>> m_RasterStates;
    VertexDeclarationCacheMetal m_VertexDeclarations;
    std::unique_ptr<MetalStateCaches> m_StateCaches;
    std::unique_ptr<MetalConstantBufferPool> m_ConstantBuffers;
    const DeviceBlendState* m_CurrentBlend = nullptr;
    const DeviceRasterState* m_CurrentRaster = nullptr;
    const DeviceDepthState* m_CurrentDepth = nullptr;
    const DeviceStencilState* m_CurrentStencil = nullptr;
    int m_StencilRef = -1;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    bool m_TexturesDirty = true;
    const void* m_LastPipeline = nullptr;
    const void* m_LastComputePipeline = nullptr;
    GpuProgram* m_Programs[kShaderTypeCount] = {};
    const GpuProgramParameters* m_ParameterSets[kShaderTypeCount] = {};
    // Per built-in matrix: the stages that read it, and per stage its offset and constant buffer.
    struct BuiltinMatrixSlot
    {
        uint32_t stageMask = 0;
        int32_t offset[kShaderTypeCount] = {};
        int32_t bindIndex[kShaderTypeCount] = {};
    };
    BuiltinMatrixSlot m_MatrixSlots[kShaderProgramMatrixCount];
    mtl::BufferPtr m_DefaultAttributes; // four 1.0 floats for inputs the mesh lacks
    std::unique_ptr<MetalClearShader> m_ClearShader;

    RenderTargetSetup m_Targets;
    // Compute: the program the open compute encoder runs, and the random-write targets.
    ComputeProgramHandle m_CurrentComputeProgram = nullptr;
    // What the open compute encoder has bound, so that a dispatch that must first wait for the GPU
    // binds it again on the next command buffer.
    void BindComputeBuffer(const mtl::BufferPtr& buffer, size_t offset, uint32_t index) noexcept;
    void BindComputeTextures(int count, const GfxTextureParam* textures) noexcept;
    void ReopenComputeEncoder() noexcept;
    mtl::BufferPtr m_BoundComputeBuffers[mtl::ComputeCommandEncoder::kBufferSlots];
    size_t m_BoundComputeOffsets[mtl::ComputeCommandEncoder::kBufferSlots] = {};
    std::vector<GfxTextureParam> m_BoundComputeTextures;
    TextureID m_RandomWriteTextures[8] = {};
    ComputeBufferID m_RandomWriteBuffers[8] = {};
    int m_HighestRandomWrite = -1;
    RectInt m_Viewport{};
    RectInt m_AppliedViewport{};
    RectInt m_AppliedScissor{};
    bool m_PassOpen = false;
    RectInt m_Scissor{};
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_WorldWindingFlip = false;
};

// The render-thread helper the platform layer calls around each replayed command batch: runs
// (object->*member)(argument) inside an autorelease pool.
template <typename Object, typename Argument>
void RunInsideAutoreleasePool(Object* object, void (Object::*member)(Argument), Argument argument)
{
    mtl::AutoreleasePool pool;
    (object->*member)(argument);
}

// For the platform layer and render surfaces: registers an outside texture under the holder's ID,
// taking a new ID from the device when the holder has none (or there is no holder); answers the ID.
TextureID MetalRegisterExternalTexture(GfxDeviceMetal& device, TextureID* holder,
                                       mtl::Texture* texture) noexcept;
// A camera texture before its first frame: a shared 4 x 4 RGBA8 texture, bilinear and clamped.
void MetalSetPlaceholderTexture(GfxDeviceMetal& device, TextureID id) noexcept;
