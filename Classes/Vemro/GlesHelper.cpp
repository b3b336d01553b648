#include "Classes/Vemro/GlesHelper.h"

#include <cstdlib>
#include <cstring>

#include "Classes/RenderPluginDelegate.h"
#include "Classes/Vemro/CVTextureCache.h"
#include "Classes/Vemro/DisplayManager.h"
#include "Classes/Vemro/DisplaySurfaceBridge.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/AssertionHandler.h"
#include "Platform/ios/GLContext.h"
#include "Platform/ios/GLLayer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/platform/PlayerEntryPoints.h"

namespace
{
const char* const kGlesHelperSourceFile = "Classes/Vemro/GlesHelper";
bool s_DiscardSupported = false;
bool s_PackedDepthStencilSupported = false;

constexpr GLenum kGlesHelperRGBA8 = 0x8058;
constexpr GLenum kGlesHelperDepth24Stencil8 = 0x88F0;
constexpr GLenum kGlesHelperDepth24 = 0x81A6;

GLESEntryPoints* HelperGL() noexcept
{
    GfxDeviceGLES* device = GetDisplayDeviceGLES();
    return device != nullptr ? &device->GetApi().gl : nullptr;
}

// The API of the surface's context, as the driver made it: asking for OpenGL ES 2 may give a later
// version (the device may still run at a lower level), whose core calls are then the ones to use.
int SurfaceContextApi() noexcept
{
    GfxDeviceGLES* device = GetDisplayDeviceGLES();
    if (device != nullptr && device->GetApi().gl.glGetString != nullptr)
        if (const GLubyte* version = device->GetApi().gl.glGetString(GL_VERSION))
        {
            // "OpenGL ES N.M ..."
            const char* text = reinterpret_cast<const char*>(version);
            const char* number = std::strpbrk(text, "0123456789");
            return number != nullptr && *number >= '3' ? 3 : 2;
        }
    return GetSelectedRenderingApi() == apiOpenGLES2 ? 2 : 3;
}

void DiscardAttachments(GLESEntryPoints& gl, GLenum target, int count, const GLenum* attachments) noexcept
{
    if (SurfaceContextApi() > 2)
    {
        if (gl.glInvalidateFramebuffer != nullptr)
            gl.glInvalidateFramebuffer(target, count, attachments);
    }
    else if (auto discard = reinterpret_cast<void (*)(GLenum, GLsizei, const GLenum*)>(
                 host::GetGLESProcAddress("glDiscardFramebufferEXT")))
        discard(target, count, attachments);
}

void MultisampleStorage(GLESEntryPoints& gl, int samples, GLenum format, uint32_t width,
                        uint32_t height) noexcept
{
    if (SurfaceContextApi() > 2)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, GLsizei(width),
                                            GLsizei(height));
    else if (auto storage = reinterpret_cast<void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei)>(
                 host::GetGLESProcAddress("glRenderbufferStorageMultisampleAPPLE")))
        storage(GL_RENDERBUFFER, samples, format, GLsizei(width), GLsizei(height));
}

// Binds `framebuffer` for reading for the span of `work`, with `home` bound for both drawing and
// reading around it, so that the device's record of the bindings is true before and after (a device
// that binds both targets at once has no separate read binding to record).
template <class Work>
void WithReadFramebuffer(GLESEntryPoints& gl, uint32_t home, uint32_t framebuffer, Work&& work) noexcept
{
    VemroGLESBindFramebuffer(1, home);
    VemroGLESBindFramebuffer(0, home);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    work();
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, home);
}

void DeleteRenderbufferName(GLESEntryPoints& gl, uint32_t& name) noexcept
{
    if (name == 0)
        return;
    gl.glDeleteRenderbuffers(1, &name);
    name = 0;
}

void DeleteFramebufferName(GLESEntryPoints& gl, uint32_t& name) noexcept
{
    if (name == 0)
        return;
    gl.glDeleteFramebuffers(1, &name);
    name = 0;
}
} // namespace

bool IsDiscardSupportedGLES() noexcept
{
    return s_DiscardSupported;
}

bool IsPackedDepthStencilSupportedGLES() noexcept
{
    return s_PackedDepthStencilSupported;
}

void InitRenderingGLES() noexcept
{
    const int api = GetSelectedRenderingApi();
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
    {
        host::AssertionHandler::Current().HandleFailure("InitRenderingGLES", kGlesHelperSourceFile, __LINE__,
                                                        "api == apiOpenGLES2 || api == apiOpenGLES3");
        std::abort();
    }
    if (api == apiOpenGLES3)
    {
        s_DiscardSupported = true;
        SetMultisampleSupported(true);
        s_PackedDepthStencilSupported = true;
        return;
    }
    s_DiscardSupported = VemroGLESHasExtension("GL_EXT_discard_framebuffer");
    SetMultisampleSupported(VemroGLESHasExtension("GL_APPLE_framebuffer_multisample"));
    s_PackedDepthStencilSupported = VemroGLESHasExtension("GL_OES_packed_depth_stencil");
}

void* CreateSharedEaglContext(void* context) noexcept
{
    // The shell's contexts are all made for the selected API.
    const int api = context != nullptr && GetSelectedRenderingApi() != apiOpenGLES2 ? 3 : 2;
    return host::CreateGLESContext(api, context);
}

void SetCurrentEaglContext(void* context) noexcept
{
    host::MakeGLESContextCurrent(context);
}

void* GetCurrentEaglContext() noexcept
{
    return host::GetCurrentGLESContext();
}

EaglContextScope::EaglContextScope(void* context) noexcept
{
    Enter(context);
}

EaglContextScope::EaglContextScope(const VemroDisplaySurfaceBase* surface) noexcept
{
    if (surface != nullptr && surface->api != apiMetal)
        Enter(static_cast<const VemroDisplaySurfaceGLES*>(surface)->context);
}

void EaglContextScope::Enter(void* context) noexcept
{
    m_Previous = GetCurrentEaglContext();
    if (context == m_Previous)
        return;
    SetCurrentEaglContext(context);
    VemroGLESSetCurrentContext(context);
    m_Switched = true;
}

EaglContextScope::~EaglContextScope() noexcept
{
    if (!m_Switched)
        return;
    SetCurrentEaglContext(m_Previous);
    VemroGLESSetCurrentContext(m_Previous);
}

void BuildScreenBuffersGLES(VemroDisplaySurfaceGLES* surface) noexcept
{
    ReleaseScreenBuffersGLES(surface);
    GLESEntryPoints* gl = HelperGL();
    if (gl == nullptr)
        return;
    EaglContextScope scope(surface->context);
    if (surface->layer != nullptr)
    {
        surface->layer->SetOpaque(true);
        surface->layer->SetDrawableProperties(false, kGlesHelperRGBA8);
    }
    surface->colorFormat = kGlesHelperRGBA8;
    gl->glGenRenderbuffers(1, &surface->systemColorRenderbuffer);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
    host::RenderbufferStorageFromDrawable(GL_RENDERBUFFER, surface->layer);
    gl->glGenFramebuffers(1, &surface->systemFramebuffer);
    VemroGLESBindFramebuffer(0, surface->systemFramebuffer);
    gl->glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  surface->systemColorRenderbuffer);
}

void ReleaseScreenBuffersGLES(VemroDisplaySurfaceGLES* surface) noexcept
{
    GLESEntryPoints* gl = HelperGL();
    if (gl == nullptr)
        return;
    EaglContextScope scope(surface->context);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    VemroGLESBindFramebuffer(0, 0);
    if (surface->systemColorRenderbuffer != 0)
    {
        gl->glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
        host::RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
        DeleteRenderbufferName(*gl, surface->systemColorRenderbuffer);
    }
    // Without a target or a multisampled buffer the depth buffer belongs to the system framebuffer.
    if (surface->targetFramebuffer == 0 && surface->msaaFramebuffer == 0)
        DeleteRenderbufferName(*gl, surface->depthRenderbuffer);
    DeleteFramebufferName(*gl, surface->systemFramebuffer);
}

void BuildOffscreenTargetGLES(VemroDisplaySurfaceGLES* surface) noexcept
{
    ReleaseOffscreenTargetGLES(surface);
    GLESEntryPoints* gl = HelperGL();
    if (gl == nullptr)
        return;
    EaglContextScope scope(surface->context);
    if (surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight ||
        surface->useTextureCache == 1)
    {
        if (surface->useTextureCache == 1)
        {
            CVTextureCacheHost* cache = CreateCVTextureCache();
            CVPixelBufferHost* pixels = nullptr;
            CVTextureHost* texture = cache != nullptr
                                         ? CreateReadableRTFromCVTextureCache(cache, surface->targetWidth,
                                                                              surface->targetHeight, &pixels)
                                         : nullptr;
            if (texture != nullptr)
            {
                surface->textureCache = cache;
                surface->cacheTexture = texture;
                surface->cachePixelBuffer = pixels;
                surface->targetTexture = GetGLTextureFromCVTextureCache(texture);
            }
            else
            {
                // A cache that cannot give a texture leaves the target as a texture of its own.
                ReleaseCVPixelBuffer(pixels);
                ReleaseCVTextureCache(cache);
            }
        }
        const bool ownTexture = surface->textureCache == nullptr;
        if (ownTexture)
            gl->glGenTextures(1, &surface->targetTexture);
        GLint previous = 0;
        gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        gl->glBindTexture(GL_TEXTURE_2D, surface->targetTexture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(surface->targetWidth),
                         GLsizei(surface->targetHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl->glGenFramebuffers(1, &surface->targetFramebuffer);
        VemroGLESBindFramebuffer(0, surface->targetFramebuffer);
        gl->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   surface->targetTexture, 0);
        gl->glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    }
    if (IsMultisampleSupported() && surface->msaaSamples > 1)
    {
        gl->glGenRenderbuffers(1, &surface->msaaColorRenderbuffer);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRenderbuffer);
        gl->glGenFramebuffers(1, &surface->msaaFramebuffer);
        VemroGLESBindFramebuffer(0, surface->msaaFramebuffer);
        MultisampleStorage(*gl, surface->msaaSamples, surface->colorFormat, surface->targetWidth,
                           surface->targetHeight);
        gl->glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      surface->msaaColorRenderbuffer);
    }
}

void ReleaseOffscreenTargetGLES(VemroDisplaySurfaceGLES* surface) noexcept
{
    GLESEntryPoints* gl = HelperGL();
    if (gl == nullptr)
        return;
    EaglContextScope scope(surface->context);
    if (surface->targetTexture != 0 && surface->textureCache == nullptr)
        gl->glDeleteTextures(1, &surface->targetTexture);
    VemroGLESBindFramebuffer(0, 0);
    VemroGLESBindFramebuffer(1, 0);
    ReleaseCVTexture(static_cast<CVTextureHost*>(surface->cacheTexture));
    ReleaseCVPixelBuffer(static_cast<CVPixelBufferHost*>(surface->cachePixelBuffer));
    ReleaseCVTextureCache(static_cast<CVTextureCacheHost*>(surface->textureCache));
    surface->cacheTexture = nullptr;
    surface->cachePixelBuffer = nullptr;
    surface->textureCache = nullptr;
    surface->targetTexture = 0;
    DeleteFramebufferName(*gl, surface->targetFramebuffer);
    DeleteRenderbufferName(*gl, surface->msaaColorRenderbuffer);
    DeleteFramebufferName(*gl, surface->msaaFramebuffer);
}

void BuildDepthBufferGLES(VemroDisplaySurfaceGLES* surface) noexcept
{
    ReleaseDepthBufferGLES(surface);
    if (surface->noDepthAndStencil != 0)
        return;
    GLESEntryPoints* gl = HelperGL();
    if (gl == nullptr)
        return;
    EaglContextScope scope(surface->context);
    const bool packed = s_PackedDepthStencilSupported;
    surface->depthFormat = packed ? kGlesHelperDepth24Stencil8 : kGlesHelperDepth24;
    gl->glGenRenderbuffers(1, &surface->depthRenderbuffer);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRenderbuffer);
    if (!IsMultisampleSupported() || surface->msaaSamples <= 1)
        gl->glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, GLsizei(surface->targetWidth),
                                  GLsizei(surface->targetHeight));
    else
        MultisampleStorage(*gl, surface->msaaSamples, surface->depthFormat, surface->targetWidth,
                           surface->targetHeight);
    const uint32_t framebuffer = surface->msaaFramebuffer != 0     ? surface->msaaFramebuffer
                                 : surface->targetFramebuffer != 0 ? surface->targetFramebuffer
                                                                   : surface->systemFramebuffer;
    VemroGLESBindFramebuffer(0, framebuffer);
    gl->glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  surface->depthRenderbuffer);
    if (packed)
        gl->glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      surface->depthRenderbuffer);
}

void ReleaseDepthBufferGLES(VemroDisplaySurfaceGLES* surface) noexcept
{
    GLESEntryPoints* gl = HelperGL();
    if (gl == nullptr)
        return;
    EaglContextScope scope(surface->context);
    DeleteRenderbufferName(*gl, surface->depthRenderbuffer);
}

void BuildEngineSurfacesGLES(VemroDisplaySurfaceGLES* surface) noexcept
{
    if (GetDisplayDeviceGLES() == nullptr)
        return;
    EaglContextScope scope(surface->context);
    const RenderSurfaceDesc target{int32_t(surface->targetWidth), int32_t(surface->targetHeight), 1,
                                   surface->msaaSamples, true};
    const RenderSurfaceDesc system{int32_t(surface->systemWidth), int32_t(surface->systemHeight), 1, 1, true};

    uint32_t framebuffer = surface->systemFramebuffer;
    uint32_t texture = 0;
    uint32_t renderbuffer = surface->systemColorRenderbuffer;
    if (surface->msaaFramebuffer != 0)
    {
        framebuffer = surface->msaaFramebuffer;
        renderbuffer = surface->msaaColorRenderbuffer;
    }
    else if (surface->targetFramebuffer != 0)
    {
        framebuffer = surface->targetFramebuffer;
        texture = surface->targetTexture;
        renderbuffer = 0;
    }
    surface->engineColorBuffer = CreateGLESSurface(surface->engineColorBuffer, true, texture, renderbuffer,
                                                   surface->colorFormat, target);
    if (surface->depthRenderbuffer != 0)
        surface->engineDepthBuffer = CreateGLESSurface(
            surface->engineDepthBuffer, false, 0, surface->depthRenderbuffer, surface->depthFormat, target);
    else
        surface->engineDepthBuffer = InitDisplayRenderSurface(surface->engineDepthBuffer, false, target);
    RegisterDisplayFramebuffer(surface->engineColorBuffer, surface->engineDepthBuffer, framebuffer);

    if (surface->msaaFramebuffer != 0 || surface->targetFramebuffer != 0)
    {
        // Records of the presentable buffer are made anew; the old ones (if any) go first.
        DestroyDisplayRenderSurface(surface->systemColorBuffer);
        DestroyDisplayRenderSurface(surface->systemDepthBuffer);
        surface->systemColorBuffer = CreateGLESSurface(nullptr, true, 0, surface->systemColorRenderbuffer,
                                                       surface->colorFormat, system);
        surface->systemDepthBuffer = InitDisplayRenderSurface(nullptr, false, system);
        RegisterDisplayFramebuffer(surface->systemColorBuffer, surface->systemDepthBuffer,
                                   surface->systemFramebuffer);
        DestroyDisplayRenderSurface(surface->resolvedColorBuffer);
        surface->resolvedColorBuffer = nullptr;
        if (surface->msaaFramebuffer != 0 && surface->targetFramebuffer != 0)
        {
            surface->resolvedColorBuffer =
                CreateGLESSurface(nullptr, true, surface->targetTexture, 0, surface->colorFormat, target);
            RegisterDisplayFramebuffer(surface->resolvedColorBuffer, nullptr, surface->targetFramebuffer);
        }
    }
    else
    {
        DestroyDisplayRenderSurface(surface->systemColorBuffer);
        DestroyDisplayRenderSurface(surface->systemDepthBuffer);
        DestroyDisplayRenderSurface(surface->resolvedColorBuffer);
        surface->systemColorBuffer = nullptr;
        surface->systemDepthBuffer = nullptr;
        surface->resolvedColorBuffer = nullptr;
    }
}

void ReleaseEngineSurfacesGLES(VemroDisplaySurfaceGLES* surface) noexcept
{
    EaglContextScope scope(surface->context);
    for (RenderSurfaceBase** record :
         {&surface->engineColorBuffer, &surface->systemColorBuffer, &surface->engineDepthBuffer,
          &surface->systemDepthBuffer, &surface->resolvedColorBuffer})
    {
        if (*record == nullptr)
            continue;
        DestroyDisplayRenderSurface(*record);
        *record = nullptr;
    }
}

void PreparePresentGLES(VemroDisplaySurfaceGLES* surface) noexcept
{
    GLESEntryPoints* gl = HelperGL();
    if (gl == nullptr)
        return;
    const bool multisampled =
        IsMultisampleSupported() && surface->msaaSamples > 1 && surface->msaaFramebuffer != 0;
    const uint32_t resolveInto =
        surface->targetFramebuffer != 0 ? surface->targetFramebuffer : surface->systemFramebuffer;
    {
        EaglContextScope scope(surface->context);
        if (multisampled)
            WithReadFramebuffer(
                *gl, resolveInto, surface->msaaFramebuffer,
                [&]
                {
                    const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
                    if (SurfaceContextApi() > 2 || s_DiscardSupported)
                        DiscardAttachments(*gl, GL_READ_FRAMEBUFFER, 2, depthStencil);
                    const GLint w = GLint(surface->targetWidth);
                    const GLint h = GLint(surface->targetHeight);
                    if (SurfaceContextApi() > 2)
                        gl->glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                    else if (gl->glResolveMultisampleFramebufferAPPLE != nullptr)
                        gl->glResolveMultisampleFramebufferAPPLE();
                });
        if (surface->allowScreenshot != 0 && IsScreenshotPending())
        {
            VemroGLESBindFramebuffer(1, resolveInto);
            CaptureScreenshotNow();
        }
    }
    VemroAppController* controller = VemroAppController::Shared();
    RenderPluginDelegate* plugin = controller != nullptr ? controller->renderDelegate() : nullptr;
    if (plugin != nullptr && (plugin->RespondsTo() & kOnFrameResolved) != 0)
        plugin->onFrameResolved();
    if (surface->targetTexture != 0)
    {
        EaglContextScope scope(GetMainDisplayEaglContext());
        if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
        {
            host::AssertionHandler::Current().HandleFailure(
                "PreparePresentGLES", kGlesHelperSourceFile, __LINE__,
                "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
            std::abort();
        }
        BlitToDisplay(surface->resolvedColorBuffer != nullptr ? surface->resolvedColorBuffer
                                                              : surface->engineColorBuffer,
                      surface->systemColorBuffer, surface->systemDepthBuffer);
    }
    if (s_DiscardSupported)
    {
        EaglContextScope scope(surface->context);
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFramebuffer != 0)
            WithReadFramebuffer(*gl, surface->systemFramebuffer, surface->msaaFramebuffer,
                                [&] { DiscardAttachments(*gl, GL_READ_FRAMEBUFFER, 3, all); });
        if (surface->targetFramebuffer != 0)
        {
            VemroGLESBindFramebuffer(0, surface->targetFramebuffer);
            DiscardAttachments(*gl, GL_DRAW_FRAMEBUFFER, 3, all);
        }
        VemroGLESBindFramebuffer(0, surface->systemFramebuffer);
        DiscardAttachments(*gl, GL_DRAW_FRAMEBUFFER, 2, all + 1);
    }
}

void PresentScreenGLES(VemroDisplaySurfaceGLES* surface) noexcept
{
    GLESEntryPoints* gl = HelperGL();
    if (gl == nullptr || surface->context == nullptr || surface->systemColorRenderbuffer == 0)
        return;
    EaglContextScope scope(surface->context);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
    host::PresentRenderbuffer(GL_RENDERBUFFER);
}

void BeginDisplayFrameGLES(VemroDisplaySurfaceGLES*) noexcept {}

void FinishDisplayFrameGLES(VemroDisplaySurfaceGLES*) noexcept {}
