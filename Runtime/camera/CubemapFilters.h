#pragma once
// Cubemap filters drawn face by face: blending two cubemaps, and building a cubemap's blurred mip
// chain for glossy reflections. Cube render textures are the destinations. Main thread.
#include <cstdint>

class GfxDevice;
class Material;
class RenderTexture;
class Texture;

// Draws one quad over face `face` of mip `mip` of the destination with the material's first pass;
// each corner carries the face's direction as a 3-component texture coordinate.
void DrawCubeFaceQuad(GfxDevice& device, Material& material, RenderTexture* destination, int mip, int face,
                      float depth) noexcept;

// Blends a into b by blend (clamped to 0..1) into every mip of the destination. False only when
// the blend shader is missing.
bool CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float blend) noexcept;

// Blurs source's mip chain level by level, ping-ponging with destination, for the faces in
// faceMask and the levels firstLevel..lastLevel (unsigned: -1 is every level). 1 when the chain
// reached face 5's last level, 0 when not, -1 when a cube shader is missing.
int CubemapConvolve(RenderTexture* source, RenderTexture* destination, uint32_t flags, uint32_t faceMask,
                    uint32_t firstLevel, uint32_t lastLevel, bool finalPass) noexcept;
