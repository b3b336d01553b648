#pragma once
// The OpenGL ES device. It owns the API layer (entry points and the GL state shadow), the context
// records, the render-state objects, the buffer pool, the vertex declarations and the headless
// main framebuffer that stands for the display's back buffer; it translates what the engine sets
// into GL calls and issues only those whose values change.
//
// Used by one thread at a time, the one whose GL context is current (the main thread, as no client
// drives it). Init makes the shell's main context current on the creating thread.
#include <cstdint>

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/core/containers/dynamic_array.h"

class BlitProgramGLES;
class BufferGLES;
class FramebufferStateGLES;
class GLESBufferPool;
class GLESContextManager;
class GlslGpuProgramGLES;

class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelLayout& channels) noexcept : layout(channels) {}

    VertexChannelLayout layout;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    VertexDeclarationCacheGLES() noexcept = default;
    ~VertexDeclarationCacheGLES() noexcept override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) noexcept override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) noexcept override;
};

// The OpenGL ES surface record: the core's fields, then the GL storage. The core's back-end byte is
// the store action: 1 invalidates the contents when the surface stops being rendered to. Creation
// flag 0x40 marks a surface without GL storage (a placeholder for storage someone else owns).
struct RenderSurfaceGLES : RenderSurfaceBase
{
    int32_t* refCount; // shared by every alias of the surface
    uint32_t renderbuffer;
    int32_t formatIndex;
    uint32_t stencilRenderbuffer;
};

// A texture as the device holds it under its identifier.
struct TextureEntryGLES
{
    uint32_t name = 0;
    uint64_t writeStamp = 0;
    GLenum target = GL_TEXTURE_2D;
    int32_t formatIndex = 3;
    int32_t width = 1;
    int32_t height = 1;
    int32_t depth = 1;
    int32_t mipCount = 1;
    uint32_t internalFormat = 0;
};

struct DeviceDepthStateGLES : DeviceDepthState
{
    GLenum function;
};
struct DeviceStencilStateGLES : DeviceStencilState
{
    GLESStencilDesc desc;
};
struct DeviceBlendStateGLES : DeviceBlendState
{
    GLenum source, destination, sourceAlpha, destinationAlpha, equation, equationAlpha;
    uint16_t equationKind;
    bool blendEnabled;
};
struct DeviceRasterStateGLES : DeviceRasterState
{
};

enum
{
    kSurfacePlaceholder = 0x40,
    kSurfaceStoreInvalidate = 1,
};

inline bool IsPlaceholderSurface(const RenderSurfaceBase* surface) noexcept
{
    return surface != nullptr && (surface->flags & kSurfacePlaceholder) != 0;
}

// What a framebuffer is made of: colour count (0 for a lone placeholder), each colour's texture and
// renderbuffer, the depth surface's (when it has storage), mip level, cube face and slice. Keys
// the per-context framebuffer cache.
struct RenderTargetDescGLES
{
    int32_t colorCount = 0;
    uint32_t colorTexture[kMaxSupportedRenderTargets] = {};
    uint32_t colorRenderbuffer[kMaxSupportedRenderTargets] = {};
    bool hasDepth = false;
    uint32_t depthTexture = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t stencilRenderbuffer = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1;
    int32_t slice = 0;

    friend bool operator==(const RenderTargetDescGLES&, const RenderTargetDescGLES&) = default;
    bool Contains(const RenderSurfaceBase* surface) const noexcept;
};

class GfxDeviceGLES;
// The device that initialised last (code without a device at hand: programs); null before.
GfxDeviceGLES* GetCurrentGfxDeviceGLES() noexcept;

// The texture format a texture of this format is uploaded in (decompressed or converted when the
// GPU cannot take it as it is).
int GetUploadFormatGLES(int format) noexcept;

// Creates and initialises the device for a renderer (8, 11 or 17); null when it cannot run.
GfxDevice* CreateGfxDeviceGLES(GfxDeviceRenderer renderer) noexcept;

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    explicit GfxDeviceGLES(GfxDeviceRenderer renderer) noexcept;
    ~GfxDeviceGLES() noexcept override;

    // Initialises at the level the renderer and the shell's API ask for.
    bool Init() noexcept override;
    bool InitAtLevel(int level) noexcept;
    // The level a renderer asks for; the shell's API (2 or 3) lowers the OpenGL ES 3 request.
    static int RequestedLevelForRenderer(GfxDeviceRenderer renderer, int selectedApi) noexcept;
    int GetContextLevel() const noexcept;
    GLESApi& GetApi() noexcept { return m_Api; }
    GLESBufferPool& GetBufferPool() noexcept { return *m_BufferPool; }
    GLESContextManager& GetContextManager() noexcept { return *m_Contexts; }
    // The framebuffers of the current context (made with the context's record on first use).
    FramebufferStateGLES& GetFramebufferState() noexcept;
    uint32_t GetMainFramebuffer() const noexcept { return m_MainFramebuffer; }

    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const parameterBuffers[kShaderTypeCount]) noexcept override;

    void InvalidateState() noexcept override;
    void BeforePluginRender() noexcept override;
    void AfterPluginRender() noexcept override;
    int GetDeviceLevel() const noexcept override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) noexcept override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) noexcept override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) noexcept override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) noexcept override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) noexcept override;
    void SetBlendState(const DeviceBlendState* state) noexcept override;
    void SetRasterState(const DeviceRasterState* state) noexcept override;
    void SetDepthState(const DeviceDepthState* state) noexcept override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) noexcept override;
    void SetSRGBWrite(bool enable) noexcept override;
    bool GetSRGBWrite() noexcept override { return false; }
    void SetUserBackfaceMode(bool enable) noexcept override;
    void SetForceCullMode(int mode) noexcept override;
    void SetWireframe(bool wireframe) noexcept override {}
    bool GetWireframe() const noexcept override { return false; }
    void SetInvertProjectionMatrix(bool invert) noexcept override {}
    void SetWorldMatrix(const Matrix4x4f& matrix) noexcept override;
    void SetWorldWindingFlip(bool flip) noexcept override;
    void SetViewport(const RectInt& rect) noexcept override;
    RectInt GetViewport() const noexcept override;
    void SetScissorRect(const RectInt& rect) noexcept override;
    void DisableScissor() noexcept override;
    bool IsScissorEnabled() const noexcept override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const noexcept override;
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) noexcept override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap, int anisoLevel,
                          float mipBias, bool hasMipMap) noexcept override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) noexcept override;
    bool IsShaderActive(ShaderType stage) const noexcept override;
    void DestroySubProgram(SubProgram* subProgram) noexcept override {}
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
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) noexcept override;
    void* GetNativeVertexBufferPointer(GfxBuffer* buffer) noexcept override;
    void* GetNativeIndexBufferPointer(GfxBuffer* buffer) noexcept override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) noexcept override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) noexcept override;
    void DiscardContents(RenderSurfaceHandle& surface) noexcept override;
    void SetStereoTarget(int eye) noexcept override;
    void SetSinglePassStereo(int mode) noexcept override {}
    // Drops the depth and stencil contents of the current target (the argument is not used).
    void InvalidateDepthStencil(int unused) noexcept;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const noexcept override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const noexcept override;
    int GetActiveRenderTargetCount() const noexcept override;
    size_t GetRenderSurfaceStructSize(bool colorSurface) const noexcept override
    {
        return sizeof(RenderSurfaceGLES);
    }
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) noexcept override;
    void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID sourceTexture) noexcept override;
    // A surface record that describes storage someone else owns (the platform's own back buffer):
    // it never gets GL objects. Allocates the record when none is given.
    RenderSurfaceBase* CreatePlaceholderSurface(RenderSurfaceBase* surface, bool colorSurface, int width,
                                                int height, bool backBuffer) noexcept;
    // Fills a surface record (allocated when none is given) for storage made elsewhere: the texture
    // under the identifier or a renderbuffer, of a GL internal format. Such storage is never deleted
    // through the record.
    RenderSurfaceBase* CreateSurfaceFromNativeGLES(RenderSurfaceBase* surface, bool colorSurface,
                                                   TextureID texture, int dimension, uint32_t renderbuffer,
                                                   uint32_t internalFormat, int width, int height,
                                                   int samples, uint32_t flags, bool backBuffer) noexcept;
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
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size,
                                int count, int format, int mipCount, uint32_t uploadFlags) noexcept override;
    void DeleteTexture(TextureID texture) noexcept override;
    void CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                             int& outTileWidth, int& outTileHeight) noexcept override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                 size_t dataSize, int stride) noexcept override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture,
                               TextureDimension dimension = kTexDim2D) noexcept override;
    void UnregisterNativeTexture(TextureID texture) noexcept override;
    intptr_t GetNativeTexturePointer(TextureID texture) noexcept override;
    void GenerateMips(TextureID texture) noexcept override;
    void CopyTexture(TextureID source, TextureID destination) noexcept override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, TextureID destination,
                            int destinationElement, int destinationMip) noexcept override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceX, int sourceY,
                           int width, int height, TextureID destination, int destinationElement,
                           int destinationMip, int destinationX, int destinationY) noexcept override;
    void SetTextureName(TextureID texture, const char* name) noexcept override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) noexcept override;
    void SetBufferName(GfxBuffer* buffer, const char* name) noexcept override;
    void SetGpuProgramName(GpuProgram* program, const char* name) noexcept override;
    bool HandlesFrameSteps() const noexcept override { return true; }
    void BeginFrame() noexcept override;
    void EndFrame() noexcept override;
    void FlushPendingVertexDeclarations() noexcept override { m_VertexDeclarations.FlushPending(); }
    void PresentFrame() noexcept override;
    bool IsValidState() noexcept override { return true; }
    bool HandleInvalidState() noexcept override;
    void FlushCommands() noexcept override;
    void FinishCommands() noexcept override;
    void AcquireDeviceThread() noexcept override;
    void ReleaseDeviceThread() noexcept override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) noexcept override;
    bool ReadbackImage(const ImageView& image, int left, int bottom, int width, int height, int destX,
                       int destY) noexcept override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) noexcept override;
    void BeforeDrawCall() noexcept override;
    void SetActiveContext(void* context) noexcept override;
    void ReloadResources() noexcept override;
    int GetDefaultRenderTextureFormat() const noexcept override;
    int GetDefaultHDRRenderTextureFormat() const noexcept override;
    int SetActiveDisplay(uint32_t display) noexcept override { return 0; }
    DynamicVBO* CreateDynamicVBO() noexcept override;
    // The dynamic VBO counts its handles on the side that owns the device.
    void NotifyOwnerThread(bool onRenderThread) noexcept override;
    void SetRenderTargets(const RenderTargetSetup& setup) noexcept override;

    // Constant buffers of the bound program: one CPU copy per (name, size), uploaded when changed at
    // the next draw and bound at the block's binding.
    void ResetConstantBufferBindings() noexcept;
    int SetConstantBufferBindSlot(int32_t nameID, int32_t size, int binding) noexcept;
    void WriteConstantBufferValue(int index, const GpuProgramValueParam& param, uint32_t elements,
                                  const uint8_t* data) noexcept;
    void WriteConstantBuffer(int index, uint32_t offset, const void* data, uint32_t size) noexcept;
    int FindConstantBuffer(int32_t nameID, int32_t size) const noexcept;
    const uint8_t* GetConstantBufferData(int index) const noexcept
    {
        return index >= 0 && size_t(index) < m_ConstantBuffers.size() ? m_ConstantBuffers[size_t(index)].data
                                                                      : nullptr;
    }

    // Clears the buffers of the bound framebuffer that the flags name, whatever the write masks
    // (the render states are switched to write them).
    void ClearBoundTargets(uint32_t clearFlags, const ColorRGBAf& color, float depth,
                           uint32_t stencil) noexcept;
    // Binds the targets set last now (what a draw does first).
    void ApplyPendingFramebufferState() noexcept { ApplyPendingFramebuffer(); }
    // Someone bound another GL program: the next program set is applied again.
    void ForgetBoundProgram() noexcept
    {
        m_Program = nullptr;
        m_ProgramParameters = nullptr;
    }

    // Compute (ComputeGLES.cpp). Without compute support the create operations give null handles
    // and zero identifiers and the others find nothing to work on.
    void* GetNativeComputeBufferPointer(ComputeBufferID buffer) noexcept override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size, size_t offset) noexcept override;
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
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                      ConstantBufferHandle* outBuffers) noexcept override;
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers) noexcept override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) noexcept override;
    void DestroyComputeBuffer(ComputeBufferID buffer) noexcept override;
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) noexcept override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID argsBuffer,
                                        uint32_t argsOffset) noexcept override;
    // Sets a loose uniform: more data than the uniform holds warns and is cut, less is an error.
    void SetComputeUniform(ComputeProgramHandle program, const ComputeUniformDesc& uniform, size_t byteSize,
                           const void* data) noexcept override;
    // Reflects the linked program into the kernel's tables (see ComputeGLES.cpp).
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                        dynamic_array<ComputeShaderCB>& constantBuffers,
                                        dynamic_array<ComputeUniformDesc>& resolved, bool refresh) noexcept override;
    // Uploads the changed constant buffers (bit i of the mask) and binds each at its bind point.
    void UpdateComputeConstantBuffers(unsigned count, const ConstantBufferHandle* buffers, uint32_t changedMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int32_t* bindPoints) noexcept override;
    // binding 0x7FFFFFFF: no buffer binding; bit 31 / bit 30: its texture-buffer view sampled / as
    // image. counterBinding: binding point low, byte offset in the shared counters high.
    void BindComputeBuffer(ComputeBufferID id, uint32_t binding, uint64_t counterBinding, bool markUsed,
                           bool markWritten) noexcept;
    void BindImageForWriting(TextureID texture, int unit) noexcept;
    // A kernel's resources before its dispatch: sampled textures at their units (sampler modes 0 to
    // 3 the state cache's samplers, others none), read buffers, then random-write targets (a
    // negative binding binds the texture as image at binding & 0x7FFFFFFF, else the buffer).
    void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int32_t* textureUnits,
                                const int32_t* samplerModes, unsigned bufferCount, const ComputeBufferID* buffers,
                                const uint32_t* bufferBindings, const uint64_t* bufferCounters,
                                unsigned outputCount, const ComputeBufferID* outputBuffers,
                                const TextureID* outputTextures, const int32_t* outputBindings,
                                const uint64_t* outputCounters) noexcept override;
    // Barrier bookkeeping: a deferred barrier waits for the next flush, an immediate one is issued
    // now; both only when the stamp is later than the kind's last barrier.
    void DeferBarrier(int kind, uint64_t stamp) noexcept;
    void IssueBarrier(int kind, uint64_t stamp) noexcept;
    void FlushPendingBarriers() noexcept;
    ComputeStateGLES& GetComputeState() noexcept;
    ComputeBufferGLES* FindComputeBuffer(ComputeBufferID buffer) const noexcept;
    DataBufferGLES* FindComputeConstantBuffer(ConstantBufferHandle handle) const noexcept;

    // Binds a texture at a unit for a draw with a sampler kind: 0 point and 1 bilinear filtering with
    // clamping, 2 and 3 the same with repeating (objects made on first use), any other value the
    // texture's own sampling state.
    void BindTextureWithSampler(uint32_t name, GLenum target, int unit, int samplerKind) noexcept;
    // Makes the texture of the identifier show a buffer's contents in the texture format given.
    bool SetTextureBuffer(TextureID texture, int format, uint32_t buffer) noexcept;

    // The texture record of an identifier (null when none).
    TextureEntryGLES* FindTexture(TextureID texture) const noexcept;
    TextureEntryGLES* GetOrCreateTexture(TextureID texture, GLenum target) noexcept;

private:
    // Records this device put in the process-wide registry, so that destroying the device can take
    // them out again: a later device must not find (and free) a record of this one.
    struct OwnedTextureEntryGLES
    {
        TextureID texture;
        TextureEntryGLES* entry;
    };
    // Registers a new record under the identifier and keeps it; false (record freed) when the
    // registry refused it.
    bool AddTextureEntry(TextureID texture, TextureEntryGLES* entry) noexcept;
    // Takes the identifier's record out of the registry and frees it; the GL texture stays.
    void RemoveTextureEntry(TextureID texture, TextureEntryGLES* entry) noexcept;

    void CreateMainFramebuffer() noexcept;
    void ResetDeviceStates() noexcept;
    void ResetStateCache() noexcept;
    void ApplyFrontFace() noexcept;
    void ApplyPendingFramebuffer() noexcept;
    void ApplyBlendState(const DeviceBlendStateGLES* state, bool force) noexcept;
    void UploadProgramMatrices() noexcept;
    void SetupVertexAttributes(uint32_t channelMask, const VertexDeclarationGLES& declaration,
                               const VertexStreamSource* streams, int streamCount, int baseVertex,
                               uint32_t vertexCount) noexcept;
    // Creates the GL storage of a render surface of any dimension.
    bool CreateSurfaceStorage(RenderSurfaceGLES* surface, bool colorSurface) noexcept;
    // Gives up one alias's hold of the storage; the last one deletes it.
    void ReleaseSurfaceStorage(RenderSurfaceGLES* surface) noexcept;
    // Uploads every face, slice and level, converting or decompressing when the GPU cannot take the
    // format as it is.
    void UploadTextureLevels(TextureEntryGLES& entry, TextureDimension dimension, int format,
                             const uint8_t* data, size_t dataSize, size_t layerBytes, int width, int height,
                             int layers, int mipCount) noexcept;
    // The two textures of a copy, or null after the copy's error was logged.
    // Uploads cube faces, volume slices or array layers (each layer's mips follow each other).
    void UploadLayeredTexture(TextureID texture, TextureDimension dimension, const uint8_t* data,
                              size_t dataSize, size_t layerBytes, int width, int height, int layers,
                              int format, int mipCount) noexcept;
    bool FindCopyTextures(TextureID source, TextureID destination, TextureEntryGLES*& outSource,
                          TextureEntryGLES*& outDestination) noexcept;
    // The framebuffer that holds the current target's pixels readable: the current one, or for a
    // multisampled surface a temporary texture and framebuffer it is resolved into (0 when none).
    uint32_t ResolveIntoTemporary(RenderSurfaceBase* surface, uint32_t& texture,
                                  uint32_t& framebuffer) noexcept;
    // Blits the multisampled colour of the read framebuffer into the draw framebuffer.
    void BlitColor(uint32_t from, uint32_t to, int x, int y, int width, int height) noexcept;
    template <class Device, class Source>
    Device* FindOrCreateState(dynamic_array<Device*>& cache, const Source& source, bool& created) noexcept;

    GLESApi m_Api;
    GLESContextManager* m_Contexts;
    GLESBufferPool* m_BufferPool;
    uint64_t m_MainContext;
    uint32_t m_MainFramebuffer;
    uint32_t m_MainColorRenderbuffer;
    uint32_t m_MainDepthRenderbuffer;
    int m_MainWidth;
    int m_MainHeight;

    // State cache.
    bool m_ProgramChanged;
    GlslGpuProgramGLES* m_Program;
    ComputeStateGLES* m_Compute = nullptr; // made on first use
    void DestroyComputeState() noexcept;
    const GpuProgramParameters* m_ProgramParameters;
    const DeviceDepthStateGLES* m_CurrentDepth;
    const DeviceStencilStateGLES* m_CurrentStencil;
    const DeviceBlendStateGLES* m_CurrentBlend;
    const DeviceRasterStateGLES* m_CurrentRaster;
    dynamic_array<DeviceDepthStateGLES*> m_DepthStates;
    dynamic_array<DeviceStencilStateGLES*> m_StencilStates;
    dynamic_array<DeviceBlendStateGLES*> m_BlendStates;
    dynamic_array<DeviceRasterStateGLES*> m_RasterStates;
    const DeviceDepthStateGLES* m_DefaultDepth;
    const DeviceBlendStateGLES* m_NoColorWriteBlend;
    int32_t m_StencilReference;
    bool m_WorldWindingFlip;
    bool m_ScissorEnabled;
    bool m_RequestedSRGB;
    bool m_OnRenderThread = false;

    FramebufferStateGLES* m_FramebufferState;              // the current context's, owned by its record
    dynamic_array<OwnedTextureEntryGLES> m_TextureEntries; // found by identifier through the registry
    uint32_t m_DefaultSamplers[4];
    dynamic_array<RenderSurfaceBase*> m_PendingMipGeneration; // rendered targets whose mips are due
    struct SparseTextureGLES
    {
        int32_t textureID, width, height, tileWidth, tileHeight, sparseLevels, formatIndex;
    };
    dynamic_array<SparseTextureGLES> m_SparseTextures;

    VertexDeclarationCacheGLES m_VertexDeclarations;
    struct ConstantBufferGLES
    {
        int32_t nameID;
        int32_t size;
        uint8_t* data;
        uint32_t buffer;
        int32_t binding; // -1: not bound by the current program
        bool dirty;
    };
    dynamic_array<ConstantBufferGLES> m_ConstantBuffers;
};
