#pragma once
// Full-screen passes: a textured quad over the whole target drawn with a material, for scripts'
// blits, command buffers, image filters and the camera's copy steps. The built-in copy materials
// are made on first use and kept until the run-time clean-up. Main thread.
#include <cstdint>

#include "Runtime/core/math/Vector2.h"

class Material;
class RenderTexture;
class Shader;
class SharedMaterialData;
class Texture;
struct ShaderPassContext;

// Blit flags; they combine.
enum BlitFlags : uint32_t
{
    kBlitSetRenderTarget = 1, // bind the destination
    kBlitSourceAsMainTex = 2, // bind the source as "_MainTex"
    kBlitKeepViewport = 4,    // handed to the target binding as its option 1
};

// The plain copy material ("Hidden/BlitCopy") or the one copying from a texture array; null, with
// the error logged, when the shader is missing.
Material* GetBlitCopyMaterial(bool fromTextureArray) noexcept;
// The depth-texture copy material ("Hidden/BlitCopyDepth"); null, with the error, without its shader.
Material* GetBlitCopyDepthMaterial() noexcept;

// Blits source into destination (null: the back buffer) with the material's pass (-1: every pass).
// The source is bound as "_MainTex" when the material has that property. cubeFace -1 binds no
// face of a cube destination in particular.
void BlitWithMaterial(ShaderPassContext& passContext, Texture* source, RenderTexture* destination,
                      int depthSlice, Material& material, int pass, uint32_t flags, int cubeFace,
                      const Vector2f& textureScale, const Vector2f& textureOffset) noexcept;

// The drawing part of BlitWithMaterial for a material's built data and shader: an invalid pass
// logs and draws nothing; the device's matrices and wireframe flag are put back afterwards.
void BlitMaterialPasses(ShaderPassContext& passContext, Texture* source, RenderTexture* destination,
                        int depthSlice, const SharedMaterialData& materialData, const char* materialName,
                        Shader& shader, int pass, uint32_t flags, int cubeFace, const Vector2f& textureScale,
                        const Vector2f& textureOffset) noexcept;

// One quad per material pass whose texture units 0-3 carry the source's coordinates moved by the
// taps (in texels); "_BlurOffsets" holds the first tap and the flip.
void BlitMultiTap(ShaderPassContext& passContext, Texture* source, RenderTexture* destination, int depthSlice,
                  Material& material, int tapCount, const Vector2f* taps, int cubeFace) noexcept;

// Binds the destination when kBlitSetRenderTarget is set, when the active render texture is
// multisampled or when a random-write target is bound; otherwise the current target stays.
void SetBlitRenderTarget(RenderTexture* destination, int depthSlice, uint32_t flags, int cubeFace) noexcept;
// Binds a render texture (created when needed) or, for null, the back buffer, at mip level 0. The
// depth slice reaches only 3D, array and cube-array textures.
void BindBlitRenderTarget(RenderTexture* destination, int depthSlice, uint32_t options,
                          int cubeFace) noexcept;
