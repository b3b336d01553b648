#pragma once
// The pool of temporary render textures that render passes borrow for one frame. Render texture
// assets do not exist in this build yet, so nothing is handed out: a texture given back was not
// borrowed from the pool and is refused with the pool's error. The pool is replaceable so that
// code returning textures can run against a pool of the caller's (tests).
//
// Main thread.
class RenderTexture;

class RenderBufferManager
{
public:
    RenderBufferManager() noexcept = default;
    virtual ~RenderBufferManager() noexcept = default;
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // Returns a borrowed texture to the pool.
    virtual void ReleaseTempBuffer(RenderTexture* texture) noexcept;
};

RenderBufferManager& GetRenderBufferManager() noexcept;
// Installs a pool in place of the built-in one; null restores the built-in one.
void SetRenderBufferManager(RenderBufferManager* manager) noexcept;
