#pragma once
// Fills the capability record from the current context: version, renderer and vendor texts,
// extensions and limits, then which render-texture formats can really be rendered to (by test
// renders). Runs once per API-layer initialisation on the GL thread, before anyone reads the record.
class GLESApi;
struct GraphicsCaps;

// The level is in and out: the requested one on entry, the effective one on return (also stored in
// the record's gles.contextLevel and the global record's).
void InitGLESCaps(GLESApi& api, GraphicsCaps& caps, int& level) noexcept;
void InitRenderTextureFormatSupport(GLESApi& api, GraphicsCaps& caps) noexcept;
bool ProbeRenderTextureFormat(GLESApi& api, GraphicsCaps& caps, int renderTextureFormat) noexcept;
// " <OpenGL ES 3.0>", with " (no extensions)" when clamped; level 0 gives " <OpenGL>".
const char* GetGLLevelDescription(int level, bool clamped) noexcept;
