#include "Classes/Vemro/DisplaySurfaceBridge.h"

#include <new>
#include <vector>

#include "Classes/VemroAppController.h"
#include "Platform/ios/RunLoop.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/metal/MetalFrameServices.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GLESContextManager.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/graphics/LowerResBlitTexture.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/platform/Screenshot.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/QualitySettings.h"

namespace
{
// The present preparation bound the resolved frame for reading; reading it as bound keeps a
// multisampled back buffer (which cannot be read) out of the way.
bool ReadBoundDisplayFramebuffer(int x, int y, int width, int height, uint8_t* rgba) noexcept
{
    GfxDeviceGLES* device = GetCurrentGfxDeviceGLES();
    if (device == nullptr || rgba == nullptr || width <= 0 || height <= 0)
        return false;
    GLESEntryPoints& gl = device->GetApi().gl;
    // Only this read's own error may fail the capture; a lost context keeps reporting, so stop early.
    for (int i = 0; i < 8 && gl.glGetError() != GL_NO_ERROR; ++i)
    {
    }
    gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return gl.glGetError() == GL_NO_ERROR;
}

// The framebuffers the shell registered, by the pair of records they render into.
struct DisplayFramebufferRecord
{
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    uint32_t framebuffer;
};
// Plain heap memory: the list outlives the engine's memory manager at process exit.
std::vector<DisplayFramebufferRecord>& DisplayFramebuffers() noexcept
{
    static std::vector<DisplayFramebufferRecord> records;
    return records;
}

// The device's own default framebuffer and the context it belongs to, remembered when the display
// took over, so that it can be given back.
struct DeviceDefaultTarget
{
    GfxDeviceGLES* device = nullptr;
    uint64_t context = 0;
    uint32_t framebuffer = 0;
    int32_t width = 0;
    int32_t height = 0;
};
DeviceDefaultTarget s_DeviceDefault;

alignas(BlitProgramGLES) unsigned char s_BlitProgramStorage[sizeof(BlitProgramGLES)];
BlitProgramGLES* s_BlitProgram = nullptr;

void BindDeviceBackBuffer(GfxDeviceGLES& device) noexcept
{
    RenderTargetSetup setup;
    setup.color[0] = device.GetBackBufferColorSurface();
    setup.colorCount = setup.color[0] != nullptr ? 1 : 0;
    setup.depth = device.GetBackBufferDepthSurface();
    setup.flags = 0x10;
    if (setup.colorCount == 0)
        return;
    device.SetRenderTargets(setup);
    device.ApplyPendingFramebufferState();
}

void ForgetDisplayFramebuffers(RenderSurfaceBase* surface) noexcept
{
    std::vector<DisplayFramebufferRecord>& records = DisplayFramebuffers();
    for (size_t i = 0; i < records.size();)
    {
        if (records[i].color == surface || records[i].depth == surface)
            records.erase(records.begin() + long(i));
        else
            ++i;
    }
}

// The device's back-buffer records follow the display's target size, so that viewports set for
// the back buffer cover the display.
void ResizeBackBufferRecords(GfxDeviceGLES& device, int32_t width, int32_t height, int32_t samples) noexcept
{
    for (RenderSurfaceBase* record : {device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface()})
    {
        if (record == nullptr)
            continue;
        record->width = width;
        record->height = height;
        record->samples = samples > 0 ? samples : 1;
    }
    // A threaded client keeps its own copy of the back buffer's description. It belongs to the main
    // thread: a surface rebuilt at present on the render thread has the copy refreshed there.
    if (!IsGfxDevice() || dynamic_cast<GfxDeviceClient*>(&GetGfxDevice()) == nullptr)
        return;
    GfxDeviceGLES* real = &device;
    const auto refresh = [real]
    {
        if (!IsGfxDevice() || GetCurrentGfxDeviceGLES() != real)
            return;
        if (GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(&GetGfxDevice()))
        {
            DeviceThreadScope hold;
            client->AttachRealDevice(real);
        }
    };
    if (uint64_t(Thread::GetCurrentThreadID()) == GetMainThreadID())
        refresh();
    else
        host::RunLoop::Main().Post(refresh);
}
} // namespace

DeviceThreadScope::DeviceThreadScope() noexcept
{
    if (IsGfxDevice() && !IsRealGfxDeviceThreadOwner())
    {
        GetGfxDevice().AcquireDeviceThread();
        m_Acquired = true;
    }
}

DeviceThreadScope::~DeviceThreadScope() noexcept
{
    if (m_Acquired)
        GetGfxDevice().ReleaseDeviceThread();
}

GfxDeviceGLES* GetDisplayDeviceGLES() noexcept
{
    return GetCurrentGfxDeviceGLES();
}

bool IsScreenshotPending() noexcept
{
    return ScreenshotService::IsPending();
}

void CaptureScreenshotNow() noexcept
{
    ScreenshotService::Capture(&ReadBoundDisplayFramebuffer);
}

bool GetDisableDepthAndStencilBuffers() noexcept
{
    // The player settings do not carry the switch yet: surfaces keep their depth and stencil, as a
    // new project's do.
    return false;
}

int GetTargetAntiAliasing(int fallback) noexcept
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int samples =
        quality != nullptr && !quality->GetLevels().empty() ? quality->GetCurrent().antiAliasing : fallback;
    return samples < 0 ? 0 : (samples > 4 ? 4 : samples);
}

bool IsLinearColorSpace() noexcept
{
    return GetActiveColorSpace() == 1;
}

RenderSurfaceBase* CreateGLESSurface(RenderSurfaceBase* record, bool isColor, uint32_t texture,
                                     uint32_t renderbuffer, uint32_t format,
                                     const RenderSurfaceDesc& desc) noexcept
{
    GfxDeviceGLES* device = GetDisplayDeviceGLES();
    if (device == nullptr)
        return record;
    if (record == nullptr)
        record = device->AllocRenderSurface(isColor);
    if (record == nullptr)
        return nullptr;
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(record);
    record->width = desc.width;
    record->height = desc.height;
    record->depth = 1;
    record->samples = desc.samples > 0 ? desc.samples : 1;
    record->flags = 0;
    record->dim = kTexDim2D;
    record->colorSurface = isColor;
    // The device's back-buffer flag stands for a context's default framebuffer; the display's buffers
    // are reached through the framebuffers registered for them.
    record->backBuffer = false;
    gles->refCount = nullptr;
    gles->renderbuffer = renderbuffer;
    gles->stencilRenderbuffer = 0;
    gles->formatIndex = TranslateGLES::GetFormatIndexFromGL(format);
    if (texture != 0)
    {
        if (record->textureID.m_ID == 0)
            record->textureID = device->GenerateTextureID();
        device->RegisterNativeTexture(record->textureID, intptr_t(texture));
        if (TextureEntryGLES* entry = device->FindTexture(record->textureID))
        {
            entry->width = desc.width;
            entry->height = desc.height;
            entry->formatIndex = gles->formatIndex;
        }
    }
    else if (record->textureID.m_ID != 0)
    {
        device->UnregisterNativeTexture(record->textureID);
        record->textureID = TextureID();
    }
    return record;
}

RenderSurfaceBase* CreateMetalSurface(RenderSurfaceBase* record, bool isColor, const mtl::TexturePtr& texture,
                                      const RenderSurfaceDesc& desc)
{
    RenderSurfaceMetal* metal =
        record != nullptr ? static_cast<RenderSurfaceMetal*>(record) : MetalCreateRenderSurface(isColor);
    if (metal == nullptr)
        return nullptr;
    metal->width = desc.width;
    metal->height = desc.height;
    metal->depth = 1;
    metal->samples = texture ? int32_t(texture->sampleCount()) : (desc.samples > 0 ? desc.samples : 1);
    metal->flags = 0;
    metal->dim = kTexDim2D;
    metal->colorSurface = isColor;
    metal->backBuffer = desc.backbuffer;
    metal->texture = texture;
    return metal;
}

RenderSurfaceBase* CreateMetalColorSurface(RenderSurfaceBase* record, const mtl::TexturePtr& texture,
                                           const mtl::TexturePtr& resolveTexture,
                                           const RenderSurfaceDesc& desc)
{
    RenderSurfaceBase* surface = CreateMetalSurface(record, true, texture, desc);
    if (surface != nullptr)
        static_cast<RenderSurfaceMetal*>(surface)->resolveTexture = resolveTexture;
    return surface;
}

RenderSurfaceBase* CreateMetalDepthSurface(RenderSurfaceBase* record, const mtl::TexturePtr& depthTexture,
                                           const mtl::TexturePtr& stencilTexture,
                                           const RenderSurfaceDesc& desc)
{
    RenderSurfaceBase* surface = CreateMetalSurface(record, false, depthTexture, desc);
    if (surface != nullptr)
        static_cast<RenderSurfaceMetal*>(surface)->stencilTexture = stencilTexture;
    return surface;
}

RenderSurfaceBase* InitDisplayRenderSurfaceMetal(RenderSurfaceBase* record, bool isColor,
                                                 const RenderSurfaceDesc& desc)
{
    RenderSurfaceBase* surface = CreateMetalSurface(record, isColor, nullptr, desc);
    if (surface == nullptr)
        return nullptr;
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    metal->resolveTexture.reset();
    metal->stencilTexture.reset();
    metal->samples = 1;
    metal->depth = 0;
    metal->flags = kSurfaceCreateFailed;
    return surface;
}

void DestroyDisplayRenderSurfaceMetal(RenderSurfaceBase* record) noexcept
{
    MetalDestroyRenderSurface(static_cast<RenderSurfaceMetal*>(record));
}

RenderSurfaceBase* InitDisplayRenderSurface(RenderSurfaceBase* record, bool isColor,
                                            const RenderSurfaceDesc& desc) noexcept
{
    if (GetSelectedRenderingApi() == apiMetal)
        return InitDisplayRenderSurfaceMetal(record, isColor, desc);
    GfxDeviceGLES* device = GetDisplayDeviceGLES();
    if (device == nullptr)
        return record;
    if (record != nullptr && record->textureID.m_ID != 0)
    {
        device->UnregisterNativeTexture(record->textureID);
        record->textureID = TextureID();
    }
    record = CreateGLESSurface(record, isColor, 0, 0, 0, desc);
    if (record == nullptr)
        return nullptr;
    record->samples = 1;
    record->depth = 0;
    record->flags = kSurfaceCreateFailed;
    return record;
}

void DestroyDisplayRenderSurface(RenderSurfaceBase* record) noexcept
{
    if (GetSelectedRenderingApi() == apiMetal)
    {
        DestroyDisplayRenderSurfaceMetal(record);
        return;
    }
    GfxDeviceGLES* device = GetDisplayDeviceGLES();
    if (record == nullptr || device == nullptr)
        return;
    // A record that is still a target gives way to the back buffer first, so that the device never
    // keeps a framebuffer of a record that is gone.
    bool active = device->GetActiveRenderDepthSurface() == record;
    for (int i = 0; i < device->GetActiveRenderTargetCount(); ++i)
        active = active || device->GetActiveRenderColorSurface(i) == record;
    if (active)
        BindDeviceBackBuffer(*device);
    // The GL objects are the shell's: the device only forgets them.
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(record);
    gles->renderbuffer = 0;
    gles->stencilRenderbuffer = 0;
    if (record->textureID.m_ID != 0)
    {
        device->UnregisterNativeTexture(record->textureID);
        record->textureID = TextureID();
    }
    ForgetDisplayFramebuffers(record);
    device->DestroyRenderSurfacePlatform(record);
    device->DeallocRenderSurface(record);
}

void RegisterDisplayFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                uint32_t framebuffer) noexcept
{
    std::vector<DisplayFramebufferRecord>& records = DisplayFramebuffers();
    bool found = false;
    for (DisplayFramebufferRecord& record : records)
        if (record.color == color && record.depth == depth)
        {
            record.framebuffer = framebuffer;
            found = true;
        }
    if (!found)
        records.push_back(DisplayFramebufferRecord{color, depth, framebuffer});
    VemroGLESCreateRenderSurface(color, depth, framebuffer);
}

uint32_t GetDisplayFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept
{
    for (const DisplayFramebufferRecord& record : DisplayFramebuffers())
        if (record.color == color && record.depth == depth)
            return record.framebuffer;
    return 0;
}

void DisplayDisconnected(RenderSurfaceBase*, RenderSurfaceBase*) noexcept
{
    // Cameras that render into a display come with the camera module; until then only the GL work
    // that may still read the display's buffers is waited for.
    if (GfxDeviceGLES* device = GetDisplayDeviceGLES())
        device->GetApi().gl.glFinish();
}

void SetRenderTargetToDefault(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept
{
    GfxDeviceGLES* device = GetDisplayDeviceGLES();
    if (device == nullptr || color == nullptr)
        return;
    const uint32_t framebuffer = GetDisplayFramebuffer(color, depth);
    const uint64_t context = device->GetApi().GetCurrentContext();
    GLESContextRecord& record = device->GetContextManager().GetRecord(context);
    if (s_DeviceDefault.device != device)
    {
        s_DeviceDefault.device = device;
        s_DeviceDefault.context = context;
        s_DeviceDefault.framebuffer = record.defaultFramebuffer;
        const RenderSurfaceBase* backBuffer = device->GetBackBufferColorSurface();
        s_DeviceDefault.width = backBuffer != nullptr ? backBuffer->width : 1;
        s_DeviceDefault.height = backBuffer != nullptr ? backBuffer->height : 1;
    }
    record.defaultFramebuffer = framebuffer;
    ResizeBackBufferRecords(*device, color->width, color->height, color->samples);
    RenderTargetSetup setup;
    setup.color[0] = device->GetBackBufferColorSurface();
    setup.colorCount = setup.color[0] != nullptr ? 1 : 0;
    setup.depth = device->GetBackBufferDepthSurface();
    setup.flags = 0x10;
    if (setup.colorCount > 0)
        device->SetRenderTargets(setup);
}

void ResetRenderTargetToDeviceDefault() noexcept
{
    GfxDeviceGLES* device = GetDisplayDeviceGLES();
    if (device == nullptr || s_DeviceDefault.device != device)
        return;
    device->GetContextManager().GetRecord(s_DeviceDefault.context).defaultFramebuffer =
        s_DeviceDefault.framebuffer;
    ResizeBackBufferRecords(*device, s_DeviceDefault.width, s_DeviceDefault.height, 1);
    s_DeviceDefault = DeviceDefaultTarget();
    // Nothing may stay bound to the display's framebuffers while they go away.
    BindDeviceBackBuffer(*device);
}

namespace
{
// The screen manager's blit texture; none before the engine made its screen manager.
LowerResBlitTexture* ScreenBlitTexture() noexcept
{
    ScreenManager* manager = GetScreenManagerPtr();
    return manager != nullptr ? manager->GetLowerResBlitTexture() : nullptr;
}

MetalBlitter& ProcessMetalBlitter() noexcept
{
    static MetalBlitter blitter;
    return blitter;
}

void BlitToDisplayMetal(RenderSurfaceBase* sourceColor, RenderSurfaceBase* destColor) noexcept
{
    const RenderSurfaceMetal* source = static_cast<const RenderSurfaceMetal*>(sourceColor);
    const RenderSurfaceMetal* destination = static_cast<const RenderSurfaceMetal*>(destColor);
    if (source == nullptr || destination == nullptr)
        return;
    const mtl::TexturePtr& texture = source->resolveTexture ? source->resolveTexture : source->texture;
    LowerResBlitTexture* blit = ScreenBlitTexture();
    if (blit == nullptr)
        return;
    blit->SetSurface(apiMetal, reinterpret_cast<intptr_t>(texture.get()), source->width, source->height);
    ProcessMetalBlitter().Prepare(destination->texture);
    ProcessMetalBlitter().Draw(blit->GetTextureID());
}
} // namespace

void BlitToDisplay(RenderSurfaceBase* sourceColor, RenderSurfaceBase* destColor,
                   RenderSurfaceBase* destDepth) noexcept
{
    if (GetSelectedRenderingApi() == apiMetal)
    {
        BlitToDisplayMetal(sourceColor, destColor);
        return;
    }
    GfxDeviceGLES* device = GetDisplayDeviceGLES();
    if (device == nullptr || sourceColor == nullptr || destColor == nullptr)
        return;
    LowerResBlitTexture* blit = ScreenBlitTexture();
    if (blit == nullptr)
        return;
    // The blit texture samples the GL texture behind the source record.
    const TextureEntryGLES* source = device->FindTexture(sourceColor->textureID);
    blit->SetSurface(GetSelectedRenderingApi(), source != nullptr ? intptr_t(source->name) : 0,
                     sourceColor->width, sourceColor->height);

    destColor->loadAction = 2;
    if (destDepth != nullptr)
        destDepth->loadAction = 2;
    RenderTargetSetup setup;
    setup.color[0] = destColor;
    setup.colorCount = 1;
    setup.depth = destDepth;
    setup.cubemapFace = -1;
    device->SetRenderTargets(setup);
    device->ApplyPendingFramebufferState();
    device->Clear(kGfxClearColor, ColorRGBAf(0.f, 0.f, 0.f, 0.f), 1.f, 0);
    GLESDrawBlit(GLESGetBlitProgram(), *device, blit->GetTextureID());
}

BlitProgramGLES* GLESGetBlitProgram() noexcept
{
    GfxDeviceGLES* device = GetDisplayDeviceGLES();
    if (s_BlitProgram == nullptr)
        s_BlitProgram = new (s_BlitProgramStorage) BlitProgramGLES();
    if (device != nullptr && s_BlitProgram->GetProgram() == 0)
    {
        const GraphicsCaps* caps = GetGraphicsCaps();
        const bool linear = IsLinearColorSpace() && caps != nullptr && caps->hasSRGBReadWrite;
        s_BlitProgram->Create(*device, 0, linear ? 1 : 0);
    }
    return s_BlitProgram;
}

void GLESReleaseBlitProgram() noexcept
{
    if (s_BlitProgram != nullptr)
        s_BlitProgram->Release();
}

void ForgetBlitProgram() noexcept
{
    // The program's objects died with the context that made them; only the record is cleared.
    if (s_BlitProgram != nullptr)
        s_BlitProgram->~BlitProgramGLES();
    s_BlitProgram = new (s_BlitProgramStorage) BlitProgramGLES();
    DisplayFramebuffers().clear();
    s_DeviceDefault = DeviceDefaultTarget();
}

void GLESDrawBlit(BlitProgramGLES* program, GfxDeviceGLES& device, TextureID texture) noexcept
{
    if (program != nullptr)
        program->Draw(device, texture);
}
