#pragma once
// Grab passes copy the current render target into a temporary texture that later passes sample.
// The default name ("_GrabTexture") copies at every grab; a named grab copies once per camera
// rendering and later passes of that name share the copy. The textures go back to the temporary
// pool when the camera finishes rendering.
//
// Used from the thread that renders cameras (the main thread).
#include <cstdint>

class Pass;
class RenderTexture;
struct ShaderPassContext;

// The grab texture for the name: the default one (isDefault) or the frame's texture of a named
// grab. A new texture is created and, with makeCopy, filled from the active target; reused is set
// when a named texture of this frame is handed out again (no new copy). Null without a camera
// being rendered or when the pool cannot make the texture.
RenderTexture* GetGrabPassTexture(const ShaderPassContext& context, int32_t nameID, bool isDefault,
                                  bool makeCopy, bool& reused) noexcept;
// Grabs for the pass and binds the texture in the context's sheet under the pass's grab name.
void ApplyGrabPass(const Pass& pass, const ShaderPassContext& context) noexcept;
// Returns every grab texture to the pool (a camera has finished rendering).
void ReleaseGrabPassTextures() noexcept;
// Forgets every grab texture without returning it (engine start).
void ResetGrabPassTextures() noexcept;
