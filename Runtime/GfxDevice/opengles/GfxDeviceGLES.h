#pragma once
// The OpenGL ES device. Until the back end talks to OpenGL ES it draws nothing: it keeps the state
// the engine sets and reads back (viewport, scissor, bound programs, render targets, render
// states), holds buffers and the dynamic buffer in CPU memory, and answers every query the way a
// device that draws nothing would. Used by one thread at a time (the main thread, as no client
// drives it).
#include <cstdint>

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/core/containers/dynamic_array.h"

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

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    explicit GfxDeviceGLES(GfxDeviceRenderer renderer) noexcept;
    ~GfxDeviceGLES() noexcept override;

    bool Init() noexcept override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const parameterBuffers[kShaderTypeCount]) noexcept override;

    int GetDeviceLevel() const noexcept override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) noexcept override
    {
    }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) noexcept override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) noexcept override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) noexcept override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) noexcept override;
    void SetBlendState(const DeviceBlendState* state) noexcept override {}
    void SetRasterState(const DeviceRasterState* state) noexcept override {}
    void SetDepthState(const DeviceDepthState* state) noexcept override {}
    void SetStencilState(const DeviceStencilState* state, int stencilRef) noexcept override {}
    void SetSRGBWrite(bool enable) noexcept override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() noexcept override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) noexcept override { SetUserBackfaceModeValue(enable); }
    void SetForceCullMode(int mode) noexcept override { SetForcedCullModeValue(mode); }
    void SetWireframe(bool wireframe) noexcept override { m_Wireframe = wireframe; }
    bool GetWireframe() const noexcept override { return m_Wireframe; }
    void SetWorldWindingFlip(bool flip) noexcept override {}
    void SetViewport(const RectInt& rect) noexcept override { m_Viewport = rect; }
    RectInt GetViewport() const noexcept override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) noexcept override;
    void DisableScissor() noexcept override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const noexcept override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const noexcept override { return m_ScissorRect; }
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) noexcept override {}
    void SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap, int anisoLevel,
                          float mipBias, bool hasMipMap) noexcept override
    {
    }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) noexcept override {}
    bool IsShaderActive(ShaderType stage) const noexcept override;
    void DestroySubProgram(SubProgram* subProgram) noexcept override {}
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) noexcept override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size) noexcept override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) noexcept override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) noexcept override {}
    void DeleteBuffer(GfxBuffer* buffer) noexcept override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) noexcept override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) noexcept override {}
    void DiscardContents(RenderSurfaceHandle& surface) noexcept override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const noexcept override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const noexcept override { return m_ActiveDepth; }
    int GetActiveRenderTargetCount() const noexcept override { return m_ActiveColorCount; }
    size_t GetRenderSurfaceStructSize(bool colorSurface) const noexcept override
    {
        return sizeof(RenderSurfaceBase);
    }
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept override { return true; }
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept override { return true; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) noexcept override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize,
                         int width, int height, int format, int mipCount,
                         uint32_t uploadFlags) noexcept override
    {
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x,
                                int y, int width, int height, int format) noexcept override
    {
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize,
                           int size, int format, int mipCount, uint32_t uploadFlags) noexcept override
    {
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                         int depth, int format, int mipCount, uint32_t uploadFlags) noexcept override
    {
    }
    void DeleteTexture(TextureID texture) noexcept override {}
    bool HandlesFrameSteps() const noexcept override { return true; }
    void BeginFrame() noexcept override { SetInsideFrame(true); }
    // The frame's end is the device's safe point: no lookup runs while the declarations made during
    // the frame join the ones served without a lock.
    void EndFrame() noexcept override;
    void FlushPendingVertexDeclarations() noexcept override { m_VertexDeclarations.FlushPending(); }
    void PresentFrame() noexcept override {}
    bool IsValidState() noexcept override { return true; }
    void FinishCommands() noexcept override {}
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) noexcept override
    {
        return false;
    }
    bool ReadbackImage(const ImageView& image, int left, int bottom, int width, int height, int destX,
                       int destY) noexcept override
    {
        return false;
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) noexcept override
    {
    }
    void BeforeDrawCall() noexcept override {}
    void ReloadResources() noexcept override {}
    DynamicVBO* CreateDynamicVBO() noexcept override;
    void SetRenderTargets(const RenderTargetSetup& setup) noexcept override;

private:
    template <class Device, class Source>
    const Device* FindOrCreateState(dynamic_array<Device*>& cache, const Source& source) noexcept;

    GpuProgram* m_BoundPrograms[kShaderTypeCount];
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    bool m_ScissorEnabled;
    bool m_Wireframe;
    bool m_SRGBWrite;
    RenderSurfaceBase* m_ActiveColor[kMaxSupportedRenderTargets];
    RenderSurfaceBase* m_ActiveDepth;
    int m_ActiveColorCount;
    VertexDeclarationCacheGLES m_VertexDeclarations;
    dynamic_array<DeviceBlendState*> m_BlendStates;
    dynamic_array<DeviceDepthState*> m_DepthStates;
    dynamic_array<DeviceStencilState*> m_StencilStates;
    dynamic_array<DeviceRasterState*> m_RasterStates;
};
