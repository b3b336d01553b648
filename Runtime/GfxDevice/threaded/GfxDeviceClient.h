#pragma once
// The device the engine talks to when rendering may run on a render thread, and the device that
// records display lists. It owns the real back-end device and a worker. Every operation is either
// written as a command for the worker (and perhaps waited for), answered from state the client
// mirrors, or run on the real device on the calling thread:
//   serialize rule: written while the serialize flag is set (threaded and the calling thread does
//     not hold the real device, or recording), else run on the real device;
//   threaded rule: written when threaded or recording, else run on the real device;
//   either rule: the same test as the threaded rule.
// Written commands become visible to the render thread when the client submits the stream.
//
// Threads: a single-writer object; every method is called by one thread at a time, the main
// thread. The render thread only writes the real-object fields of the client's wrappers and the
// worker's own fields.
#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"

class GfxDeviceWorker;
class ThreadedStreamBuffer;
class ThreadedVertexDeclarationCache;
class ThreadedDynamicVBO;

// What a recording level collects: its stream, the patches of the values a call refreshes, and the
// state a call leaves behind.
struct ClientRecordingState
{
    ThreadedStreamBuffer* stream = nullptr;
    dynamic_array<GfxDisplayListPatch> patches{kMemDynamicArray};
    bool recordingFailed = false;
    bool shadersBound = false;
    bool stageActive[kShaderTypeCount] = {};
    int32_t stencilRefBits = 0;
    // Lists called while recording: the recording holds a reference to each, which the new list
    // takes over and drops when it goes.
    dynamic_array<ThreadedDisplayList*> heldLists{kMemDynamicArray};
};

// Byte-wise ordering of state descriptions: equal bytes share one record.
template <class Desc>
struct GfxDescriptionLess
{
    bool operator()(const Desc& a, const Desc& b) const noexcept
    {
        return std::memcmp(&a, &b, sizeof(Desc)) < 0;
    }
};
// Every byte of the descriptions is meaningful and initialised, so the whole record is the key.
static_assert(sizeof(GfxBlendState) == 8 && sizeof(GfxDepthState) == 4 && sizeof(GfxStencilState) == 12 &&
                  sizeof(GfxRasterState) == 12,
              "the state keys compare these sizes");

class GfxDeviceClient : public GfxDevice
{
public:
    enum : uint32_t
    {
        kCommandQueueSize = 8 * 1024 * 1024,
        kDisplayListMaxDepth = 4,
    };

    GfxDeviceClient(MemLabelIdentifier label, bool threaded, uint32_t flags, uint32_t queueSize) noexcept;
    ~GfxDeviceClient() noexcept override;

    void AttachRealDevice(GfxDevice* real) noexcept;
    GfxDeviceWorker& GetWorker() noexcept { return *m_Worker; }
    GfxDevice* GetRealDevice() const noexcept { return m_RealDevice; }
    bool IsThreaded() const noexcept { return m_Threaded; }
    bool IsSerializing() const noexcept { return m_Serialize; }
    int32_t GetRecordingDepth() const noexcept { return m_RecordingDepth; }
    ThreadedStreamBuffer& GetCurrentStream() noexcept { return *m_CurrentStream; }
    ThreadedStreamBuffer& GetCommandQueue() noexcept { return *m_Recording[0].stream; }
    ClientRecordingState& GetCurrentRecordingState() noexcept { return *m_CurrentRecording; }
    uint32_t GetLastInsertedFence() const noexcept { return m_LastFence; }
    void SetLastInsertedFenceForTests(uint32_t fence) noexcept { m_LastFence = fence; }
    size_t GetStateRecordCount() const noexcept
    {
        return m_BlendStates.size() + m_DepthStates.size() + m_StencilStates.size() + m_RasterStates.size();
    }

    // Display lists: everything between the two calls goes into a list, which EndRecording runs
    // once with the sheet and hands back (null when something in it cannot be replayed).
    virtual bool BeginRecording() noexcept;
    virtual bool EndRecording(GfxDisplayList** outList, const ShaderPropertySheet* sheet) noexcept;

    // Bulk data in the stream: a pointer when shared, streamed in chunks outside recordings, in
    // place otherwise. False (nothing written) for sizes past 32 bits.
    void WriteBufferData(const void* data, uint64_t size, bool shared) noexcept;
    void SubmitCommands() noexcept;

    // GfxDevice.
    void InvalidateState() noexcept override;
    void BeforePluginRender() noexcept override {}
    void AfterPluginRender() noexcept override {}
    int GetDeviceLevel() const noexcept override;
    void SetMaxBufferedFrames(int frames) noexcept override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) noexcept override;
    void SetInvertProjectionMatrix(bool invert) noexcept override;
    void BlendBarrier() noexcept override;
    int GetAsyncCommandWorkerCount() noexcept override;
    int GetAsyncCommandBatchLimit() noexcept override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) noexcept override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) noexcept override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) noexcept override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) noexcept override;
    void SetBlendState(const DeviceBlendState* state) noexcept override;
    void SetRasterState(const DeviceRasterState* state) noexcept override;
    void SetDepthState(const DeviceDepthState* state) noexcept override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) noexcept override;
    void SetGlobalStencilRefBits(int bits) noexcept override;
    void SetSRGBWrite(bool enable) noexcept override;
    bool GetSRGBWrite() noexcept override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) noexcept override;
    void SetForceCullMode(int mode) noexcept override;
    void SetWireframe(bool wireframe) noexcept override;
    bool GetWireframe() const noexcept override { return m_Wireframe; }
    void SetWorldMatrix(const Matrix4x4f& matrix) noexcept override;
    void SetViewMatrix(const Matrix4x4f& matrix) noexcept override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) noexcept override;
    void UpdateViewProjectionMatrix() noexcept override;
    void SetWorldWindingFlip(bool flip) noexcept override;
    void SetViewport(const RectInt& rect) noexcept override;
    RectInt GetViewport() const noexcept override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) noexcept override;
    void DisableScissor() noexcept override;
    bool IsScissorEnabled() const noexcept override { return m_ScissorState == 1; }
    RectInt GetScissorRect() const noexcept override { return m_ScissorRect; }
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) noexcept override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap, int anisoLevel,
                          float mipBias, bool hasMipMap) noexcept override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) noexcept override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) noexcept override;
    GpuProgram* CreateGpuProgram(int32_t programType, const char* source,
                                 CreateGpuProgramOutput& output) noexcept override;
    void SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const ShaderPropertySheet* properties) noexcept override;
    bool IsShaderActive(ShaderType stage) const noexcept override;
    void DestroySubProgram(SubProgram* subProgram) noexcept override;
    void DestroyGpuProgram(GpuProgram* program) noexcept override;
    void UpdateConstantBuffer(int id, const void* data, size_t size) noexcept override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) noexcept override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size) noexcept override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) noexcept override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) noexcept override;
    void DeleteBuffer(GfxBuffer* buffer) noexcept override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) noexcept override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     uint32_t channelMask) noexcept override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                             GfxPrimitiveType topology, ComputeBufferID argsBuffer, uint32_t argsOffset,
                             VertexDeclaration* declaration, uint32_t channelMask) noexcept override;
    void RunGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                         uint32_t count) noexcept override;
    int32_t RunDynamicVBOGeometryJobs(DynamicVBOGeometryJobFunc function,
                                      DynamicVBOGeometryJobCompletionFunc completion,
                                      int32_t (*postFunction)(const JobFence& fence, int32_t scheduled),
                                      DynamicVBOGeometryJobDesc* descriptors, uint32_t count,
                                      GfxPrimitiveType topology, DynamicChunkRef* outChunk) noexcept override;
    void ReleaseGeometryJobHandle(GeometryJobHandle handle) noexcept override;
    void EndGeometryJobFrame() noexcept override;
    void BeginDynamicBatching(uint32_t shaderChannels, uint32_t availableChannels, uint32_t vertexStride,
                              VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                              GfxPrimitiveType topology) noexcept override;
    void DynamicBatchMesh(const Matrix4x4f& worldMatrix, const VertexSourceRecord& vertices,
                          uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                          uint32_t indexCount, uint32_t meshFlags, uint32_t extra) noexcept override;
    void EndDynamicBatching(int transformType) noexcept override;
    void RecordSetPassCall() noexcept override;
    void ReleaseThreadSharedObject(const ThreadSharedObject* object) noexcept override;
    void ReleaseSharedTextureData(SharedTextureData* data) noexcept override;
    void ReleaseAsyncCommandArg(AsyncCommandArg* argument) noexcept override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() noexcept override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer) noexcept override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* poses,
                              int count) noexcept override;
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* destination, GPUSkinPoseBuffer* poseBuffer,
                   int bonesPerVertex) noexcept override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) noexcept override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) noexcept override;
    void DiscardContents(RenderSurfaceHandle& surface) noexcept override;
    void IgnoreNextRestoreOnActiveTargets() noexcept override;
    void IgnoreNextRestoreOnSurface(RenderSurfaceHandle surface) noexcept override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const noexcept override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const noexcept override { return m_ActiveDepth; }
    int GetActiveRenderTargetCount() const noexcept override { return m_ActiveColorCount; }
    int GetCurrentTargetWidth() const noexcept override;
    int GetCurrentTargetHeight() const noexcept override;
    bool IsCurrentTargetBackBuffer() const noexcept override;
    RenderSurfaceHandle GetBackBufferColorSurface() noexcept override { return m_BackBufferColor; }
    RenderSurfaceHandle GetBackBufferDepthSurface() noexcept override { return m_BackBufferDepth; }
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept override;
    size_t GetRenderSurfaceStructSize(bool colorSurface) const noexcept override
    {
        return sizeof(ClientRenderSurface);
    }
    RenderSurfaceBase* AllocRenderSurface(bool colorSurface) noexcept override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) noexcept override;
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) noexcept override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination,
                               const RenderSurfaceBase* source) noexcept override;
    void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID sourceTexture) noexcept override;
    bool IsRenderTargetConfigValid(int width, int height) const noexcept override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags) noexcept override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture,
                               TextureDimension dimension = kTexDim2D) noexcept override;
    void UnregisterNativeTexture(TextureID texture) noexcept override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize,
                         int width, int height, int format, int mipCount,
                         uint32_t uploadFlags) noexcept override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x,
                                int y, int width, int height, int format) noexcept override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize,
                           int size, int format, int mipCount, uint32_t uploadFlags) noexcept override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                         int depth, int format, int mipCount, uint32_t uploadFlags) noexcept override;
    void DeleteTexture(TextureID texture) noexcept override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width,
                              int height, int depth, int format, int mipCount,
                              uint32_t uploadFlags) noexcept override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size,
                                int count, int format, int mipCount, uint32_t uploadFlags) noexcept override;
    void GenerateMips(TextureID texture) noexcept override;
    void CopyTexture(TextureID source, TextureID destination) noexcept override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, TextureID destination,
                            int destinationElement, int destinationMip) noexcept override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceX, int sourceY,
                           int width, int height, TextureID destination, int destinationElement,
                           int destinationMip, int destinationX, int destinationY) noexcept override;
    void CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                             int& outTileWidth, int& outTileHeight) noexcept override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                 size_t dataSize, int stride) noexcept override;
    bool HandlesFrameSteps() const noexcept override;
    void FlushPendingVertexDeclarations() noexcept override;
    void BeginFrame() noexcept override;
    void EndFrame() noexcept override;
    void PresentFrame() noexcept override { PresentFrameWithSync(-1); }
    void PresentFrameWithSync(int32_t sync) noexcept override;
    void SetDynamicVBOFrame(uint32_t frame) noexcept override;
    bool IsValidState() noexcept override;
    bool HandleInvalidState() noexcept override;
    void NotifyRealDevice() noexcept override;
    void FlushCommands() noexcept override;
    void FinishCommands() noexcept override;
    uint32_t InsertCPUFence() noexcept override;
    uint32_t GetNextCPUFence() noexcept override;
    void WaitOnCPUFence(uint32_t fence) noexcept override;
    void AcquireDeviceThread() noexcept override;
    void ReleaseDeviceThread() noexcept override;
    void ImmediateVertex(float x, float y, float z) noexcept override;
    void ImmediateNormal(float x, float y, float z) noexcept override;
    void ImmediateColor(float r, float g, float b, float a) noexcept override;
    void ImmediateTexCoordAll(float x, float y, float z) noexcept override;
    void ImmediateTexCoord(int unit, float x, float y, float z) noexcept override;
    void ImmediateBegin(GfxPrimitiveType topology, uint32_t channelMask) noexcept override;
    void ImmediateEnd() noexcept override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) noexcept override;
    bool ReadbackImage(const ImageView& image, int left, int bottom, int width, int height, int destX,
                       int destY) noexcept override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) noexcept override;
    void BeforeDrawCall() noexcept override;
    void SetActiveContext(void* context) noexcept override;
    void ResetFrameStats() noexcept override;
    void BeginFrameStats() noexcept override;
    void EndFrameStats() noexcept override;
    void SaveDrawStats() noexcept override;
    void RestoreDrawStats() noexcept override;
    void SynchronizeStats() noexcept override;
    void SetGlobalDepthBias(float bias, float slopeBias) noexcept override;
    void SetTextureName(TextureID texture, const char* name) noexcept override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) noexcept override;
    void SetBufferName(GfxBuffer* buffer, const char* name) noexcept override;
    void SetGpuProgramName(GpuProgram* program, const char* name) noexcept override;
    void ReloadResources() noexcept override {}
    void KickRenderThread() noexcept override;
    int GetDefaultRenderTextureFormat() const noexcept override;
    int GetDefaultHDRRenderTextureFormat() const noexcept override;
    void* GetNativeGfxDevice() noexcept override;
    intptr_t GetNativeTexturePointer(TextureID texture) noexcept override;
    void* GetNativeVertexBufferPointer(GfxBuffer* buffer) noexcept override;
    void* GetNativeIndexBufferPointer(GfxBuffer* buffer) noexcept override;
    void* GetNativeComputeBufferPointer(ComputeBufferID buffer) noexcept override;
    RenderSurfaceBase* GetRealRenderSurface(RenderSurfaceBase* surface) noexcept override;
    void SendEventToAllPlugins(int eventId) noexcept override;
    void InvokePluginCallback(GfxPluginRenderEventFunc callback, int eventId) noexcept override;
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
    bool HasActiveRandomWriteTarget() const noexcept override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) noexcept override;
    void DestroyComputeProgram(ComputeProgramHandle& program) noexcept override;
    void ResolveComputeProgramResources(ComputeProgramHandle program) noexcept override;
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                      ConstantBufferHandle* outBuffers) noexcept override;
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers) noexcept override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride,
                             uint32_t flags) noexcept override;
    void DestroyComputeBuffer(ComputeBufferID buffer) noexcept override;
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers) noexcept override;
    void UpdateComputeResources(ComputeProgramHandle program) noexcept override;
    void SetComputeProgram(ComputeProgramHandle program) noexcept override;
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y,
                                unsigned z) noexcept override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID argsBuffer,
                                        uint32_t argsOffset) noexcept override;
    // The forms with a kernel's tables reach the real device only when commands are not serialized:
    // the command stream has no records for them.
    using GfxDevice::ResolveComputeProgramResources;
    using GfxDevice::SetComputeUniform;
    using GfxDevice::UpdateComputeConstantBuffers;
    using GfxDevice::UpdateComputeResources;
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                        dynamic_array<ComputeShaderCB>& constantBuffers,
                                        dynamic_array<ComputeUniformDesc>& resolved,
                                        bool refresh) noexcept override;
    void SetComputeUniform(ComputeProgramHandle program, const ComputeUniformDesc& uniform, size_t byteSize,
                           const void* data) noexcept override;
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
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) noexcept override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID argsBuffer,
                                  uint32_t argsOffset) noexcept override;
    void DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                 int instanceCount, int baseVertex) noexcept override;
    void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                         ComputeBufferID argsBuffer, uint32_t argsOffset) noexcept override;
    void SetStereoTarget(int eye) noexcept override;
    void EndStereoRendering() noexcept override;
    void SetSinglePassStereo(int mode) noexcept override;
    void SendVRDeviceEvent(int eventCode, intptr_t value) noexcept override;
    bool IsRealDeviceReady() const noexcept override;
    int GetFrameStateValue() const noexcept override { return m_FrameStateValue; }
    int SetActiveDisplay(uint32_t display) noexcept override;
    void AsyncResourceUpload(int timeSliceMs, uint32_t bufferSize, int flags) noexcept override;
    void SyncAsyncResourceUpload(int flags, AsyncUploadRequest request, uint32_t fenceValue,
                                 uint32_t bufferSize) noexcept override;
    bool SkipJobFenceSync() const noexcept override;
    void CopyStateFrom(const GfxDevice& other) noexcept override;
    void* CreateSharedDataHandle() noexcept override;
    void SetSharedDataHandle(void** handleSlot, const void* data, size_t size) noexcept override;
    void DestroySharedDataHandle(void** handleSlot) noexcept override;
    DynamicVBO* CreateDynamicVBO() noexcept override;
    void SetRenderTargets(const RenderTargetSetup& setup) noexcept override;

    // The real declaration behind one of the client's (made on first use on the calling thread).
    VertexDeclaration* GetRealDeclaration(VertexDeclaration* declaration) noexcept;

private:
    // The four state caches differ only in their types: one path records or creates each.
    template <class Command, class Record, class Map, class Desc, class MakeReal>
    Record* CreateClientState(Map& map, const Desc& state, MakeReal makeReal) noexcept;
    template <class Command>
    void Write(const Command& command) noexcept;
    void WriteName(const char* name) noexcept;
    // Written when threaded or while recording: draws and jobs belong in a recorded list too.
    bool WritesThreadedRule() const noexcept { return m_Threaded || m_RecordingDepth > 0; }
    GfxThreadableDevice& Real() noexcept { return *static_cast<GfxThreadableDevice*>(m_RealDevice); }
    void WaitForReply() noexcept;
    void MarkRecordingFailed() noexcept { m_CurrentRecording->recordingFailed = true; }
    void ResetRecordingState(ClientRecordingState& state) noexcept;
    void MarkReplacedTargetsForRestore(const RenderTargetSetup& setup) noexcept;
    void CheckTargetDimensions() const noexcept;
    bool AreFrameStatsGathered() const noexcept { return m_StatsGathered; }
    bool RefuseOversizedUpload(uint64_t size) const noexcept;
    bool RefuseWaitWhileRecording(const char* operation) noexcept;
    void WriteComputeConstantBuffers(unsigned count, const ConstantBufferHandle* buffers,
                                     uint32_t changedMask, const uint8_t* data, const uint32_t* sizes,
                                     const uint32_t* offsets, const int32_t* bindPoints) noexcept;

    uint32_t m_Flags;
    GfxDeviceWorker* m_Worker = nullptr;
    GfxDevice* m_RealDevice = nullptr;
    bool m_Threaded;
    bool m_Serialize;
    int32_t m_RecordingDepth = 0;
    ThreadedStreamBuffer* m_CurrentStream = nullptr;
    ClientRecordingState m_Recording[2];
    ClientRecordingState* m_CurrentRecording;
    std::map<GfxBlendState, ClientBlendState*, GfxDescriptionLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, ClientDepthState*, GfxDescriptionLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, ClientStencilState*, GfxDescriptionLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, ClientRasterState*, GfxDescriptionLess<GfxRasterState>> m_RasterStates;
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    int32_t m_ScissorState = -1;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_RandomWriteTarget = false;
    bool m_StatsGathered = false;
    RenderSurfaceBase* m_ActiveColor[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int32_t m_ActiveColorCount = 1;
    int32_t m_FrameStateValue = 0;
    bool m_PresentPending = false;
    uint32_t m_PresentCount = 0;
    int32_t m_DeviceThreadNesting = 0;
    uint32_t m_LastFence = 0;
    ClientRenderSurface* m_BackBufferColor;
    ClientRenderSurface* m_BackBufferDepth;
    // Kept between shader bindings, so that a draw allocates nothing.
    dynamic_array<uint8_t> m_ValuesScratch{kMemGfxDevice};
    dynamic_array<GpuProgramParameterPatch> m_PatchScratch{kMemGfxDevice};
};
