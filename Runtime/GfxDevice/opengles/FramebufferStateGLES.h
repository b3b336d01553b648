#pragma once
// The framebuffers of one GL context. Framebuffer objects are not shared between contexts, so each
// context keeps its own cache from render-target set-ups to framebuffers, its active targets with
// their viewport and scissor, and defers binding until something draws, reads or clears; surfaces
// destroyed while another context is current are remembered here and their framebuffers deleted
// once this context is current again. Used on the GL thread only.
#include <cstdint>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

class BlitProgramGLES;

class FramebufferStateGLES
{
public:
    FramebufferStateGLES(GfxDeviceGLES& device, GLESApi& api, GLESContextManager& contexts,
                         uint64_t context) noexcept;
    // Frees the cache only: the framebuffers die with their context (ReleaseAll deletes them first
    // where the device still can).
    ~FramebufferStateGLES() noexcept;
    FramebufferStateGLES(const FramebufferStateGLES&) = delete;
    FramebufferStateGLES& operator=(const FramebufferStateGLES&) = delete;

    uint64_t GetContext() const noexcept { return m_Context; }

    // The set-up the device asked for last (bound in GL once dirty is clear) and its framebuffer.
    const RenderTargetSetup& GetActiveSetup() const noexcept { return m_Active; }
    RenderSurfaceBase* GetActiveColor(int index) const noexcept
    {
        return index >= 0 && index < kMaxSupportedRenderTargets ? m_Active.color[index] : nullptr;
    }
    RenderSurfaceBase* GetActiveDepth() const noexcept { return m_Active.depth; }
    int GetActiveColorCount() const noexcept { return m_Active.colorCount; }
    uint32_t GetActiveFramebuffer() const noexcept { return m_ActiveFramebuffer; }
    // The set-up and framebuffer bound in GL now; they differ from the active ones while dirty, and
    // after someone else bound a framebuffer.
    const RenderTargetSetup& GetCurrentSetup() const noexcept { return m_Current; }
    uint32_t GetCurrentFramebuffer() const noexcept { return m_CurrentFramebuffer; }
    // The back buffer's set-up in this context.
    const RenderTargetSetup& GetDefaultSetup() const noexcept { return m_Default; }
    bool IsDirty() const noexcept { return m_Dirty; }
    // The rectangles asked for last: a new active set-up asks for the whole of it. Applied at once
    // unless the active framebuffer is still to be bound (binding applies them).
    const RectInt& GetViewport() const noexcept { return m_Viewport; }
    const RectInt& GetScissor() const noexcept { return m_Scissor; }
    void SetViewport(const RectInt& rect) noexcept;
    void SetScissor(const RectInt& rect) noexcept;
    enum FrameSetup
    {
        kFrameDefault = 0,
        kFrameActive = 1,
        kFrameCurrent = 2,
    };
    // A frame starts on a set-up (the back buffer, the active one or the one bound now), which is
    // made active again; with discard its previous contents need not be loaded.
    void BeginFrame(FrameSetup which, bool discard) noexcept;
    // Something else bound a framebuffer or set the viewport: GL's draw binding is taken as bound,
    // and the active framebuffer, viewport and scissor are set again at the next use.
    void InvalidateShadows() noexcept;

    // The context's back buffer is the pair of surfaces, rendered through the framebuffer (the
    // platform's display framebuffer, or 0 for GL's own); it becomes the active set-up.
    void SetDefaultSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                            uint32_t framebuffer) noexcept;
    // The back buffer keeps its surfaces and is rendered through another framebuffer.
    void SetDefaultFramebuffer(uint32_t framebuffer) noexcept;
    // The back buffer is a pair of ordinary surfaces (a replacement for the display's), rendered
    // through a framebuffer of this cache; it becomes the active set-up.
    void SetDefaultSurfacesOffscreen(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept;
    // Makes sure GL has a framebuffer of this state bound: the active set-up when there is one,
    // else the back buffer, which also becomes active when nothing else is.
    void EnsureBound() noexcept;
    // Makes the set-up active; nothing is bound until the next use. False when it was active
    // already (flag 0x10 forces it, and so does the first set-up after the context was current
    // again).
    bool SetRenderTarget(const RenderTargetSetup& setup) noexcept;
    // Binds the active framebuffer when dirty, with the requested viewport (and scissor when the
    // scissor test is on); true when it did.
    bool ApplyPending(bool scissorEnabled) noexcept;
    // Right after binding: contents of active surfaces that need not be loaded are invalidated
    // where the device does so; answers the buffers to clear instead (0 for none).
    GLbitfield ApplyLoadActions() noexcept;
    // Clears the active targets (flags 1 colour, 2 depth, 4 stencil); placeholders are left alone.
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) noexcept;
    // Drops the contents of flagged colour attachments (bit i) and of depth and stencil in the bound
    // draw framebuffer.
    void Invalidate(uint32_t colorMask, bool depthAndStencil) noexcept;
    // Drops depth and stencil of the active target; with backBufferOnly only when that is the
    // context's default framebuffer.
    void InvalidateDepthStencil(bool backBufferOnly) noexcept;
    // The surface's contents need not be loaded at its next use, nor kept when it stops being
    // rendered to while it is active now.
    void DiscardContents(RenderSurfaceBase* surface) noexcept;

    // The framebuffer that renders into the set-up, made on first use; a set-up of back-buffer
    // surfaces only is the context's default framebuffer.
    uint32_t GetFramebuffer(const RenderTargetSetup& setup) noexcept;
    // A set-up of only the colour surface or only the depth surface (mip level 0, cube face -1):
    // what copies and resolves read from or write into.
    uint32_t GetColorFramebuffer(RenderSurfaceBase* color) noexcept;
    uint32_t GetDepthFramebuffer(RenderSurfaceBase* depth) noexcept;
    // A framebuffer with only the surface's texture attached at level 0 (what resolves and copies
    // write into); 0 when the surface has no texture.
    uint32_t GetTextureFramebuffer(RenderSurfaceBase* surface) noexcept;
    // Makes the set-up render into a framebuffer someone else made (the platform's display
    // surfaces), replacing whatever the cache held for it.
    void RegisterFramebuffer(const RenderTargetSetup& setup, uint32_t framebuffer) noexcept;

    // Deletes every cached framebuffer that renders into the surface (this context must be
    // current); an active surface leaves the back buffer active. True when the surface was active.
    bool DestroySurface(const RenderSurfaceBase* surface) noexcept;
    // The surface is being destroyed while another context is current: its framebuffers here are
    // deleted by the next Reset, and an active surface leaves the back buffer active.
    void ForgetSurface(const RenderSurfaceBase* surface) noexcept;
    // The context is current again: deletes the framebuffers of surfaces destroyed meanwhile, takes
    // GL's draw binding as bound, binds a framebuffer when none of this state was, and sets the
    // active framebuffer, viewport and scissor again at the next use.
    void Reset() noexcept;

    // Draws sampled textures into the bound target; made on first use.
    BlitProgramGLES& GetBlitProgram() noexcept;
    // Deletes the cached framebuffers (where they belong to the current context) and the blit
    // program's GL objects; the next Reset binds the back buffer.
    void ReleaseAll() noexcept;

private:
    static RenderTargetDescGLES Describe(const RenderTargetSetup& setup) noexcept;
    struct CachedFramebuffer
    {
        RenderTargetDescGLES desc;
        uint32_t name;
        bool textureOnly; // made by GetTextureFramebuffer: the same description means other storage
    };
    uint32_t CreateFramebuffer(const RenderTargetSetup& setup, const RenderTargetDescGLES& desc) noexcept;
    void LabelFramebuffer(uint32_t framebuffer, const RenderTargetSetup& setup,
                          const RenderTargetDescGLES& desc) noexcept;
    bool HoldsForgotten(const RenderTargetDescGLES& desc) const noexcept;
    static bool SetupHolds(const RenderTargetSetup& setup, const RenderSurfaceBase* surface) noexcept;
    bool IsActive(const RenderSurfaceBase* surface) const noexcept;
    void ActivateDefault() noexcept;
    void ApplyViewport(const RectInt& rect) noexcept;
    void ApplyScissor(const RectInt& rect) noexcept;
    void ClearShadows() noexcept;
    void MakeDefaultSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept;

    dynamic_array<CachedFramebuffer> m_Cache;
    RenderTargetSetup m_Default;
    RenderTargetSetup m_Current;
    uint32_t m_CurrentFramebuffer;
    RectInt m_ViewportShadow;
    RectInt m_ScissorShadow;
    bool m_Bound;
    RenderTargetSetup m_Active;
    uint32_t m_ActiveFramebuffer;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ActiveValid;
    bool m_Dirty;
    bool m_ContextChanged;
    GfxDeviceGLES& m_Device;
    GLESApi& m_Api;
    GLESContextManager& m_Contexts;
    uint64_t m_Context;
    BlitProgramGLES* m_BlitProgram;
    dynamic_array<uint32_t> m_ForgottenTextures;
    dynamic_array<uint32_t> m_ForgottenRenderbuffers;
};
