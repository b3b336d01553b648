#pragma once
// The graphics device: the one interface through which the engine talks to the GPU. Exactly one
// device is current (GfxDeviceSetup.h creates it and keeps it); a back end derives from it through
// GfxThreadableDevice and fills the API slots, and everything that does not depend on the API
// lives here: matrices and built-in shader values, render-surface bookkeeping and identifiers,
// immediate drawing, geometry jobs and device-level dynamic batching, statistics, state save and
// restore, plug-in calls and asynchronous render commands.
//
// The 230 virtual operations keep a fixed slot order (numbered in the comments). A device is used
// by one thread at a time: the main thread for a device used directly, the render thread for a
// real device behind a threaded client. Geometry jobs run on the job workers and write only
// through the pointers they are given.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"
#include "Runtime/core/utilities/VersionedHandleAllocator.h"
#include "Runtime/graphics/DynamicVBO.h"
#include "Runtime/graphics/VertexChannelLayout.h"

class DynamicVBO;
class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;
class SharedTextureData;
class SubProgram;
struct ComputeShaderCB;
struct ComputeShaderKernel;
struct CreateGpuProgramOutput;
struct GeometryJobState;
struct ImmediateModeData;
class ImageView;
struct VertexSourceRecord;
struct AsyncUploadRequest;

// When a rendered frame is presented: at the end of the same frame, or at the start of the next.
enum GfxPresentTiming : int32_t
{
    kGfxPresentAtStartOfNextFrame = 0,
    kGfxPresentAtEndOfFrame = 1,
};

// Bits of the matrix change flags that the back ends read before a draw.
enum GfxMatrixChangeFlags : uint32_t
{
    kGfxViewMatrixChanged = 1u << 0,
    kGfxProjectionMatrixChanged = 1u << 1,
};

// Everything SaveState, RestoreState and CopyStateFrom carry, in this order.
struct GfxDeviceState
{
    BuiltinShaderParamValues builtins;
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix; // as set
    Matrix4x4f worldViewMatrix;
    bool worldViewDirty = false;
    bool insideFrame = false;
    bool isRecording = false;
    bool isThreadable = false;
    int32_t activeCubemapFace = -1;
    int32_t activeMipLevel = 0;
    int32_t activeDepthSlice = 0;
    int32_t stereoEye = 0;
    int32_t singlePassStereo = 0;
    bool invertProjectionMatrix = false;
    bool userBackfaceMode = false;
    int32_t forcedCullMode = -1;
    float depthBias = 0.f;
    float slopeDepthBias = 0.f;
};

// An argument of an asynchronous render command: the device that runs it is stored in it before
// the command runs, and it is released afterwards.
class AsyncCommandArg : public ThreadSharedObject
{
public:
    explicit AsyncCommandArg(MemLabelIdentifier label = kMemTempJobAlloc) noexcept : ThreadSharedObject(label)
    {
    }
    virtual void ReleaseArg() noexcept { Release(); }

    GfxDevice* device = nullptr;

protected:
    ~AsyncCommandArg() noexcept override = default;
};
typedef void (*AsyncCommandFunc)(AsyncCommandArg* argument, void* userData);

// A native plug-in's render event callback.
typedef void (*GfxPluginRenderEventFunc)(int eventId);

// The state of device-level dynamic batching (Begin/DynamicBatchMesh/End).
struct GfxDynamicBatchState
{
    bool active = false;
    uint64_t startTicks = 0;
    uint32_t shaderChannels = 0;
    uint32_t availableChannels = 0;
    uint32_t maxVertices = 0;
    uint32_t maxIndices = 0;
    uint32_t vertexCount = 0; // totals written so far
    uint32_t indexCount = 0;
    uint32_t meshCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t vertexStride = 0;
    VertexDeclaration* vertexDecl = nullptr;
    DynamicChunkRef chunk;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
};

// The monotonic clock the batching time is measured with (ticks); tests replace it.
typedef uint64_t (*GfxDeviceTickClock)();
void SetGfxDeviceTickClock(GfxDeviceTickClock clock) noexcept;
uint64_t GetGfxDeviceTicks() noexcept;

class GfxDevice
{
public:
    explicit GfxDevice(MemLabelIdentifier label) noexcept;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // 0, 1
    virtual ~GfxDevice() noexcept;
    // 2: the next draw re-applies everything
    virtual void InvalidateState() noexcept;
    // 3, 4
    virtual void BeforePluginRender() noexcept;
    virtual void AfterPluginRender() noexcept;
    // 5
    virtual int GetDeviceLevel() const noexcept { return 0; }
    // 6, 7
    virtual void SetActiveTier(int tier) noexcept;
    virtual void SetMaxBufferedFrames(int frames) noexcept { m_MaxBufferedFrames = frames; }
    // 8
    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth,
                       uint32_t stencil) noexcept = 0;
    // 9
    virtual void SetInvertProjectionMatrix(bool invert) noexcept;
    // 10
    virtual void BlendBarrier() noexcept {}
    // 11, 12
    virtual int GetAsyncCommandWorkerCount() noexcept;
    virtual int GetAsyncCommandBatchLimit() noexcept { return 128; }
    // 13-20
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state) noexcept = 0;
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state) noexcept = 0;
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& state) noexcept = 0;
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state) noexcept = 0;
    virtual void SetBlendState(const DeviceBlendState* state) noexcept = 0;
    virtual void SetRasterState(const DeviceRasterState* state) noexcept = 0;
    virtual void SetDepthState(const DeviceDepthState* state) noexcept = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) noexcept = 0;
    // 21: the render loops OR these bits into every stencil reference
    virtual void SetGlobalStencilRefBits(int bits) noexcept { m_StencilRefBits = bits; }
    // 22-27
    virtual void SetSRGBWrite(bool enable) noexcept = 0;
    virtual bool GetSRGBWrite() noexcept = 0;
    virtual void SetUserBackfaceMode(bool enable) noexcept = 0;
    virtual void SetForceCullMode(int mode) noexcept = 0;
    virtual void SetWireframe(bool wireframe) noexcept = 0;
    virtual bool GetWireframe() const noexcept = 0;
    // 28-38
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) noexcept;
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) noexcept;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) noexcept;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) noexcept;
    virtual void UpdateViewProjectionMatrix() noexcept;
    virtual const Matrix4x4f& GetWorldViewMatrix() noexcept;
    virtual const Matrix4x4f& GetWorldMatrix() const noexcept { return m_WorldMatrix; }
    virtual const Matrix4x4f& GetViewMatrix() const noexcept;
    virtual const Matrix4x4f& GetProjectionMatrix() const noexcept { return m_ProjectionMatrix; }
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const noexcept;
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool usesOpenGLClipSpace,
                                                 bool invertY) const noexcept;
    // 39-48
    virtual void SetWorldWindingFlip(bool flip) noexcept = 0;
    virtual void SetViewport(const RectInt& rect) noexcept = 0;
    virtual RectInt GetViewport() const noexcept = 0;
    virtual void SetScissorRect(const RectInt& rect) noexcept = 0;
    virtual void DisableScissor() noexcept = 0;
    virtual bool IsScissorEnabled() const noexcept = 0;
    virtual RectInt GetScissorRect() const noexcept = 0;
    virtual void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) noexcept = 0;
    virtual void SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap,
                                  int anisoLevel, float mipBias, bool hasMipMap) noexcept = 0;
    virtual void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) noexcept = 0;
    // 49: a threaded device keeps a reference instead of copying
    virtual void SetShaderPropertiesShared(const ShaderPropertySheet& properties) noexcept;
    // 50
    virtual GpuProgram* CreateGpuProgram(int32_t programType, const char* source,
                                         CreateGpuProgramOutput& output) noexcept;
    // 51-53
    virtual void SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount],
                                      const GpuProgramParameters* const parameters[kShaderTypeCount],
                                      const ShaderPropertySheet* properties) noexcept = 0;
    virtual bool IsShaderActive(ShaderType stage) const noexcept = 0;
    virtual void DestroySubProgram(SubProgram* subProgram) noexcept = 0;
    // 54: null is ignored
    virtual void DestroyGpuProgram(GpuProgram* program) noexcept;
    // 55
    virtual void UpdateConstantBuffer(int id, const void* data, size_t size) noexcept {}
    // 56-60
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) noexcept = 0;
    virtual void UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size) noexcept = 0;
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) noexcept = 0;
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) noexcept = 0;
    virtual void DeleteBuffer(GfxBuffer* buffer) noexcept = 0;
    // 61-63
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) noexcept
    {
        return nullptr;
    }
    virtual void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                             const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                             uint32_t channelMask) noexcept
    {
    }
    virtual void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams,
                                     int streamCount, GfxPrimitiveType topology, ComputeBufferID argsBuffer,
                                     uint32_t argsOffset, VertexDeclaration* declaration,
                                     uint32_t channelMask) noexcept
    {
    }
    // 64-71
    virtual void RunGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                                 uint32_t count) noexcept;
    virtual int32_t RunDynamicVBOGeometryJobs(DynamicVBOGeometryJobFunc function,
                                              DynamicVBOGeometryJobCompletionFunc completion,
                                              int32_t (*postFunction)(const JobFence& fence,
                                                                      int32_t scheduled),
                                              DynamicVBOGeometryJobDesc* descriptors, uint32_t count,
                                              GfxPrimitiveType topology, DynamicChunkRef* outChunk) noexcept;
    virtual void ReleaseGeometryJobHandle(GeometryJobHandle handle) noexcept;
    virtual void EndGeometryJobFrame() noexcept;
    virtual void WaitForPendingJobFences() noexcept;
    virtual void BeginDynamicBatching(uint32_t shaderChannels, uint32_t availableChannels,
                                      uint32_t vertexStride, VertexDeclaration* declaration,
                                      uint32_t maxVertices, uint32_t maxIndices,
                                      GfxPrimitiveType topology) noexcept;
    virtual void DynamicBatchMesh(const Matrix4x4f& worldMatrix, const VertexSourceRecord& vertices,
                                  uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                  uint32_t indexCount, uint32_t meshFlags, uint32_t extra) noexcept;
    virtual void EndDynamicBatching(int transformType) noexcept;
    // 72
    virtual void RecordSetPassCall() noexcept { ++m_Stats.counters.setPassCalls; }
    // 73-75
    virtual void ReleaseThreadSharedObject(const ThreadSharedObject* object) noexcept;
    virtual void ReleaseSharedTextureData(SharedTextureData* data) noexcept;
    virtual void ReleaseAsyncCommandArg(AsyncCommandArg* argument) noexcept;
    // 76-79
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() noexcept { return nullptr; }
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer) noexcept {}
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* poses,
                                      int count) noexcept
    {
    }
    virtual void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* destination,
                           GPUSkinPoseBuffer* poseBuffer, int bonesPerVertex) noexcept
    {
    }
    // 80-82
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int depth,
                                                         int samples, TextureDimension dimension, int format,
                                                         uint32_t flags) noexcept;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int depth,
                                                         int samples, TextureDimension dimension, int format,
                                                         uint32_t flags) noexcept;
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) noexcept;
    // 83-87
    virtual void ResolveColorSurface(RenderSurfaceHandle source,
                                     RenderSurfaceHandle destination) noexcept = 0;
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) noexcept {}
    virtual void DiscardContents(RenderSurfaceHandle& surface) noexcept = 0;
    virtual void IgnoreNextRestoreOnActiveTargets() noexcept {}
    virtual void IgnoreNextRestoreOnSurface(RenderSurfaceHandle surface) noexcept {}
    // 88-90
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) const noexcept = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const noexcept = 0;
    virtual int GetActiveRenderTargetCount() const noexcept = 0;
    // 91-97
    virtual int GetActiveRenderTargets(RenderSurfaceHandle* outColor,
                                       RenderSurfaceHandle* outDepth) const noexcept;
    virtual int GetCurrentTargetWidth() const noexcept;
    virtual int GetCurrentTargetHeight() const noexcept;
    virtual bool IsCurrentTargetBackBuffer() const noexcept;
    virtual RenderSurfaceHandle GetBackBufferColorSurface() noexcept { return m_BackBufferColorSurface; }
    virtual RenderSurfaceHandle GetBackBufferDepthSurface() noexcept { return m_BackBufferDepthSurface; }
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept;
    // 98-107
    virtual size_t GetRenderSurfaceStructSize(bool colorSurface) const noexcept = 0;
    virtual RenderSurfaceBase* AllocRenderSurface(bool colorSurface) noexcept;
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface) noexcept;
    virtual bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept = 0;
    virtual bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept = 0;
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) noexcept = 0;
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase* destination,
                                       const RenderSurfaceBase* source) noexcept;
    virtual void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID sourceTexture) noexcept {}
    virtual bool IsRenderTargetConfigValid(int width, int height) const noexcept;
    virtual void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags) noexcept {}
    // 108-111
    virtual TextureID GenerateTextureID() noexcept;
    virtual void FreeTextureID(TextureID texture) noexcept {}
    // The dimension tells a back end how to bind the outside texture (a GL texture name has one
    // target for life); most outside textures are 2D.
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture,
                                       TextureDimension dimension = kTexDim2D) noexcept;
    virtual void UnregisterNativeTexture(TextureID texture) noexcept;
    // 112-116
    virtual void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                 size_t dataSize, int width, int height, int format, int mipCount,
                                 uint32_t uploadFlags) noexcept = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel,
                                        int x, int y, int width, int height, int format) noexcept = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize,
                                   size_t faceDataSize, int size, int format, int mipCount,
                                   uint32_t uploadFlags) noexcept = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width,
                                 int height, int depth, int format, int mipCount,
                                 uint32_t uploadFlags) noexcept = 0;
    virtual void DeleteTexture(TextureID texture) noexcept = 0;
    // 117-124
    virtual void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width,
                                      int height, int depth, int format, int mipCount,
                                      uint32_t uploadFlags) noexcept
    {
    }
    virtual void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size,
                                        int count, int format, int mipCount, uint32_t uploadFlags) noexcept
    {
    }
    virtual void GenerateMips(TextureID texture) noexcept {}
    virtual void CopyTexture(TextureID source, TextureID destination) noexcept {}
    virtual void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, TextureID destination,
                                    int destinationElement, int destinationMip) noexcept
    {
    }
    virtual void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceX,
                                   int sourceY, int width, int height, TextureID destination,
                                   int destinationElement, int destinationMip, int destinationX,
                                   int destinationY) noexcept
    {
    }
    // Writes the tile size of a sparse texture; the base reports 1 x 1.
    virtual void CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                     int& outTileWidth, int& outTileHeight) noexcept;
    virtual void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip,
                                         const uint8_t* data, size_t dataSize, int stride) noexcept
    {
    }
    // 125: whether the device runs the frame's statistics reset and extra callback itself
    virtual bool HandlesFrameSteps() const noexcept = 0;
    // 126
    virtual void FlushPendingVertexDeclarations() noexcept {}
    // 127-131
    virtual void BeginFrame() noexcept = 0;
    virtual void EndFrame() noexcept = 0;
    virtual void PresentFrame() noexcept = 0;
    virtual void PresentFrameWithSync(int32_t sync) noexcept { PresentFrame(); }
    virtual void SetDynamicVBOFrame(uint32_t frame) noexcept;
    // 132-136
    virtual bool IsValidState() noexcept = 0;
    virtual bool HandleInvalidState() noexcept { return true; }
    virtual void NotifyRealDevice() noexcept {}
    virtual void FlushCommands() noexcept {}
    // Returns once every command given so far has been carried out.
    virtual void FinishCommands() noexcept = 0;
    // 137-141
    virtual uint32_t InsertCPUFence() noexcept { return 0; }
    virtual uint32_t GetNextCPUFence() noexcept { return 0; }
    virtual void WaitOnCPUFence(uint32_t fence) noexcept {}
    virtual void AcquireDeviceThread() noexcept {}
    virtual void ReleaseDeviceThread() noexcept {}
    // 142-148
    virtual void ImmediateVertex(float x, float y, float z) noexcept;
    virtual void ImmediateNormal(float x, float y, float z) noexcept;
    virtual void ImmediateColor(float r, float g, float b, float a) noexcept;
    virtual void ImmediateTexCoordAll(float x, float y, float z) noexcept;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) noexcept;
    virtual void ImmediateBegin(GfxPrimitiveType topology, uint32_t channelMask) noexcept;
    virtual void ImmediateEnd() noexcept;
    // 149-154
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) noexcept = 0;
    virtual bool ReadbackImage(const ImageView& image, int left, int bottom, int width, int height, int destX,
                               int destY) noexcept = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                       int width, int height) noexcept = 0;
    virtual void BeforeDrawCall() noexcept = 0;
    virtual void AfterDrawCall() noexcept {}
    virtual void SetActiveContext(void* context) noexcept {}
    // 155-160
    virtual void ResetFrameStats() noexcept { m_Stats.ResetCounters(); }
    virtual void BeginFrameStats() noexcept;
    virtual void EndFrameStats() noexcept;
    virtual void SaveDrawStats() noexcept { m_SavedStats.CopyDrawStats(m_Stats); }
    virtual void RestoreDrawStats() noexcept { m_Stats.CopyDrawStats(m_SavedStats); }
    virtual void SynchronizeStats() noexcept {}
    // 161, 162
    virtual void SetGlobalDepthBias(float bias, float slopeBias) noexcept;
    virtual void GetGlobalDepthBias(float& outBias, float& outSlopeBias) const noexcept;
    // 163-166: debug labels
    virtual void SetTextureName(TextureID texture, const char* name) noexcept {}
    virtual void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) noexcept {}
    virtual void SetBufferName(GfxBuffer* buffer, const char* name) noexcept {}
    virtual void SetGpuProgramName(GpuProgram* program, const char* name) noexcept {}
    // 167: 1 before a static batch, 2 before dynamic batches, 0 after
    virtual void SetBatchingMode(int mode) noexcept {}
    // 168
    virtual void ReservedHook() noexcept {}
    // 169, 170
    virtual void ReloadResources() noexcept = 0;
    virtual void KickRenderThread() noexcept {}
    // 171, 172
    virtual int GetDefaultRenderTextureFormat() const noexcept { return 0; }
    virtual int GetDefaultHDRRenderTextureFormat() const noexcept { return 2; }
    // 173-178
    virtual void* GetNativeGfxDevice() noexcept { return nullptr; }
    virtual intptr_t GetNativeTexturePointer(TextureID texture) noexcept { return 0; }
    virtual void* GetNativeVertexBufferPointer(GfxBuffer* buffer) noexcept { return nullptr; }
    virtual void* GetNativeIndexBufferPointer(GfxBuffer* buffer) noexcept { return nullptr; }
    virtual void* GetNativeComputeBufferPointer(ComputeBufferID buffer) noexcept { return nullptr; }
    virtual RenderSurfaceBase* GetRealRenderSurface(RenderSurfaceBase* surface) noexcept { return surface; }
    // 179, 180
    virtual void SendEventToAllPlugins(int eventId) noexcept;
    virtual void InvokePluginCallback(GfxPluginRenderEventFunc callback, int eventId) noexcept;
    // 181, 182
    virtual ComputeBufferID GenerateComputeBufferID() noexcept;
    virtual void FreeComputeBufferID(ComputeBufferID buffer) noexcept {}
    // 183-197
    virtual void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size,
                                      size_t offset) noexcept
    {
    }
    virtual void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size,
                                      size_t offset) noexcept
    {
    }
    virtual void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) noexcept {}
    virtual void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                        uint32_t offset) noexcept
    {
    }
    virtual void SetRandomWriteTargetTexture(int index, TextureID texture) noexcept {}
    virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) noexcept {}
    virtual void ClearRandomWriteTargets() noexcept {}
    virtual bool HasActiveRandomWriteTarget() const noexcept { return false; }
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) noexcept
    {
        return nullptr;
    }
    virtual void DestroyComputeProgram(ComputeProgramHandle& program) noexcept {}
    virtual void ResolveComputeProgramResources(ComputeProgramHandle program) noexcept {}
    virtual void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                              ConstantBufferHandle* outBuffers) noexcept
    {
    }
    virtual void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers) noexcept {}
    virtual void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride,
                                     uint32_t flags) noexcept
    {
    }
    virtual void DestroyComputeBuffer(ComputeBufferID buffer) noexcept {}
    // 198-203
    virtual void SetComputeUniform(ComputeProgramHandle program, int index, const void* data,
                                   size_t size) noexcept
    {
    }
    virtual void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers) noexcept {}
    virtual void UpdateComputeResources(ComputeProgramHandle program) noexcept {}
    virtual void SetComputeProgram(ComputeProgramHandle program) noexcept {}
    virtual void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y,
                                        unsigned z) noexcept
    {
    }
    virtual void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID argsBuffer,
                                                uint32_t argsOffset) noexcept
    {
    }
    // The forms that carry a kernel's tables (compute shaders use these).
    virtual void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                                dynamic_array<ComputeShaderCB>& constantBuffers,
                                                dynamic_array<ComputeUniformDesc>& resolved, bool refresh) noexcept
    {
    }
    virtual void SetComputeUniform(ComputeProgramHandle program, const ComputeUniformDesc& uniform, size_t byteSize,
                                   const void* data) noexcept
    {
    }
    virtual void UpdateComputeConstantBuffers(unsigned count, const ConstantBufferHandle* buffers, uint32_t changedMask,
                                              const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                              const int32_t* bindPoints) noexcept
    {
    }
    virtual void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int32_t* textureUnits,
                                        const int32_t* samplerModes, unsigned bufferCount,
                                        const ComputeBufferID* buffers, const uint32_t* bufferBindings,
                                        const uint64_t* bufferCounters, unsigned outputCount,
                                        const ComputeBufferID* outputBuffers, const TextureID* outputTextures,
                                        const int32_t* outputBindings, const uint64_t* outputCounters) noexcept
    {
    }
    // 204-207
    virtual void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) noexcept {}
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID argsBuffer,
                                          uint32_t argsOffset) noexcept
    {
    }
    virtual void DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                         int instanceCount, int baseVertex) noexcept
    {
    }
    virtual void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                 ComputeBufferID argsBuffer, uint32_t argsOffset) noexcept
    {
    }
    // 208-212
    virtual void SetStereoTarget(int eye) noexcept {}
    virtual void EndStereoRendering() noexcept {}
    virtual void SetSinglePassStereo(int mode) noexcept {}
    virtual void SetStereoScaleOffset(const Vector2f& scale, const Vector2f& offset) noexcept;
    virtual void SendVRDeviceEvent(int eventCode, intptr_t value) noexcept;
    // 213-216
    virtual bool IsRealDeviceReady() const noexcept { return true; }
    virtual int GetFrameStateValue() const noexcept { return 0; }
    virtual bool ReservedQuery() const noexcept { return false; }
    virtual int SetActiveDisplay(uint32_t display) noexcept { return 0; }
    // 217, 218
    virtual void AsyncResourceUpload(int timeSliceMs, uint32_t bufferSize, int flags) noexcept;
    virtual void SyncAsyncResourceUpload(int flags, AsyncUploadRequest request, uint32_t fenceValue,
                                         uint32_t bufferSize) noexcept;
    // 219, 220
    virtual bool NeedsGeometryJobLock() const noexcept { return false; }
    virtual bool SkipJobFenceSync() const noexcept { return true; }
    // 221-223
    virtual void SaveState(GfxDeviceState& outState) const noexcept;
    virtual void RestoreState(const GfxDeviceState& state) noexcept;
    virtual void CopyStateFrom(const GfxDevice& other) noexcept;
    // 224: runs every argument on the calling thread after the fence
    virtual void ExecuteAsync(int count, AsyncCommandFunc function, AsyncCommandArg** arguments,
                              void* userData, const JobFence& dependsOn) noexcept;
    // 225-227
    virtual void* CreateSharedDataHandle() noexcept { return nullptr; }
    virtual void SetSharedDataHandle(void** handleSlot, const void* data, size_t size) noexcept;
    virtual void DestroySharedDataHandle(void** handleSlot) noexcept;
    // 228, 229
    virtual DynamicVBO* CreateDynamicVBO() noexcept = 0;
    // Binds the checked setup (SetRenderTargets in RenderSurface.h runs the checks first).
    virtual void SetRenderTargets(const RenderTargetSetup& setup) noexcept = 0;

    // Non-virtual operations.

    // The device's dynamic buffer, made on first use (by any thread, once).
    DynamicVBO& GetDynamicVBO() noexcept;
    DynamicVBO* GetDynamicVBOIfCreated() const noexcept
    {
        return m_DynamicVBO.load(std::memory_order_acquire);
    }

    const BuiltinShaderParamValues& GetBuiltinParamValues() const noexcept { return m_BuiltinParamValues; }
    BuiltinShaderParamValues& GetBuiltinParamValues() noexcept { return m_BuiltinParamValues; }
    GfxDeviceStats& GetFrameStats() noexcept { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const noexcept { return m_Stats; }
    const GfxDeviceStats& GetSavedFrameStats() const noexcept { return m_SavedStats; }
    int32_t GetRenderer() const noexcept { return m_Renderer; }
    // Unique for the process: caches keyed by device stay right when a later device is made at the
    // address of a destroyed one.
    uint64_t GetSerial() const noexcept { return m_Serial; }
    int32_t GetMaxBufferedFrames() const noexcept { return m_MaxBufferedFrames; }
    int32_t GetBackendInteger() const noexcept { return m_BackendInteger; }
    MemLabelIdentifier GetMemoryLabel() const noexcept { return m_MemoryLabel; }
    bool IsInsideFrame() const noexcept { return m_InsideFrame; }
    bool IsRecording() const noexcept { return m_IsRecording; }
    bool IsThreadable() const noexcept { return m_IsThreadable; }
    bool GetInvertProjectionMatrix() const noexcept { return m_InvertProjectionMatrix; }
    bool GetUserBackfaceMode() const noexcept { return m_UserBackfaceMode; }
    int32_t GetForcedCullMode() const noexcept { return m_ForcedCullMode; }
    int32_t GetGlobalStencilRefBits() const noexcept { return m_StencilRefBits; }
    uint32_t GetMatrixChangeFlags() const noexcept { return m_MatrixChangeFlags; }
    void ClearMatrixChangeFlags() noexcept { m_MatrixChangeFlags = 0; }
    int32_t GetActiveCubemapFace() const noexcept { return m_ActiveCubemapFace; }
    int32_t GetActiveMipLevel() const noexcept { return m_ActiveMipLevel; }
    int32_t GetActiveDepthSlice() const noexcept { return m_ActiveDepthSlice; }
    // Stored by the checking SetRenderTargets before the back end binds the setup.
    void SetActiveTargetPlacement(int32_t cubemapFace, int32_t mipLevel, int32_t depthSlice) noexcept
    {
        m_ActiveCubemapFace = cubemapFace;
        m_ActiveMipLevel = mipLevel;
        m_ActiveDepthSlice = depthSlice;
    }
    int32_t GetStereoEye() const noexcept { return m_StereoEye; }
    void SetStereoEye(int32_t eye) noexcept { m_StereoEye = eye; }
    int32_t GetSinglePassStereoMode() const noexcept { return m_SinglePassStereo; }
    const GfxDynamicBatchState& GetDynamicBatchState() const noexcept { return m_DynamicBatch; }
    dynamic_array<uint8_t>& GetParamScratchBuffer() noexcept { return m_ParamScratchBuffer; }
    ImmediateModeData* GetImmediateModeData() noexcept { return m_ImmediateMode; }
    GfxPresentTiming GetPresentTiming() const noexcept { return kGfxPresentAtEndOfFrame; }
    bool AreFrameStatsRunning() const noexcept { return m_Stats.timing; }

    // Geometry jobs: the consumers allocate handles here.
    GeometryJobHandle AllocateGeometryJobHandle() noexcept { return m_GeometryJobHandles.Allocate(); }
    bool IsGeometryJobHandleValid(GeometryJobHandle handle) const noexcept
    {
        return m_GeometryJobHandles.IsValid(handle);
    }
    // Ends the writes of one geometry-job slot (a threaded client names slots by index).
    void FinishGeometryJobSlotAt(uint32_t slot) noexcept { FinishGeometryJobSlot(slot); }
    // Waits for the dynamic-VBO jobs and releases their chunk once.
    void FinishDynamicVBOJobs() noexcept;
    // Adds a fence that WaitForPendingJobFences waits for.
    void AddPendingJobFence(const JobFence& fence) noexcept { m_PendingJobFences.push_back(fence); }

    // The buffer list: every buffer the back end created.
    GfxBufferListNode* GetBufferListHead() noexcept { return m_BufferListHead; }
    // A cached constant vertex buffer of kind 0 (8-byte white colour), 1 (8-byte packed normal and
    // tangent) or 2 (28-byte float normal and tangent) of at least vertexCount vertices.
    GfxBuffer* GetDefaultVertexStream(int kind, uint32_t vertexCount, uint32_t& outStride) noexcept;

protected:
    // Called by the subclass destructors before the base destructor runs.
    void DestroyImmediateModeData() noexcept;
    void DestroyDefaultVertexStreams() noexcept;
    // Lets the back ends and the tests set what the base reads.
    void SetRenderer(int32_t renderer) noexcept { m_Renderer = renderer; }
    void SetBackendInteger(int32_t value) noexcept { m_BackendInteger = value; }
    void SetThreadable(bool threadable) noexcept { m_IsThreadable = threadable; }
    void SetInsideFrame(bool inside) noexcept { m_InsideFrame = inside; }
    void SetRecordingFlag(bool recording) noexcept { m_IsRecording = recording; }
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept
    {
        m_BackBufferColorSurface = color;
        m_BackBufferDepthSurface = depth;
    }
    void SetForcedCullModeValue(int32_t mode) noexcept { m_ForcedCullMode = mode; }
    void SetUserBackfaceModeValue(bool enable) noexcept { m_UserBackfaceMode = enable; }
    void SetSinglePassStereoMode(int32_t mode) noexcept { m_SinglePassStereo = mode; }

private:
    void FinishGeometryJobSlot(uint32_t slot) noexcept;

    MemLabelIdentifier m_MemoryLabel;
    BuiltinShaderParamValues m_BuiltinParamValues;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix; // as set, before the device adjustment
    Matrix4x4f m_WorldViewMatrix;
    bool m_WorldViewDirty;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame;
    bool m_IsRecording;
    bool m_IsThreadable;
    int32_t m_ActiveCubemapFace;
    int32_t m_ActiveMipLevel;
    int32_t m_ActiveDepthSlice;
    int32_t m_StereoEye;
    int32_t m_SinglePassStereo;
    GfxBuffer* m_DefaultVertexStreams[3];
    float m_GlobalDepthBias;
    float m_GlobalSlopeDepthBias;
    int32_t m_StencilRefBits;
    bool m_InvertProjectionMatrix;
    bool m_UserBackfaceMode;
    int32_t m_ForcedCullMode;
    uint32_t m_MatrixChangeFlags;
    int32_t m_Renderer;
    uint64_t m_Serial;
    int32_t m_MaxBufferedFrames;
    int32_t m_BackendInteger;
    RenderSurfaceBase* m_BackBufferColorSurface;
    RenderSurfaceBase* m_BackBufferDepthSurface;
    ImmediateModeData* m_ImmediateMode;
    GeometryJobState* m_GeometryJobs;
    VersionedHandleAllocator m_GeometryJobHandles;
    dynamic_array<JobFence> m_PendingJobFences;
    dynamic_array<uint8_t> m_ParamScratchBuffer;
    // Geometry jobs may ask for it from several threads: made once under a process-wide mutex.
    std::atomic<DynamicVBO*> m_DynamicVBO;
    GfxBufferListNode* m_BufferListHead;
    GfxDynamicBatchState m_DynamicBatch;
};

// Inserts the buffer at the head of the device's list, unlinking it from any list first.
void LinkGfxBuffer(GfxDevice& device, GfxBuffer* buffer) noexcept;
void UnlinkGfxBuffer(GfxDevice& device, GfxBuffer* buffer) noexcept;

// The stereo eye (0 or 1) and its shader vector; called by the VR layer.
void SetStereoEyeIndex(GfxDevice& device, int eye) noexcept;
void SendGfxVRDeviceEvent(GfxDevice& device, int eventCode, const intptr_t* value) noexcept;

// Why the device cannot run the player; empty when it can.
core::string CheckGraphicsCapabilities() noexcept;
