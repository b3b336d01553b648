#pragma once
// The player's sample draw: until cameras and mesh renderers exist, the frame render of display 0
// draws one small mesh with the sample material when the data folder holds it. The frame is
// cleared, the matrices set, the material's first pass set and the mesh drawn from device buffers.
// Without the sample material nothing is drawn.
//
// Main thread, between graphics start-up and the player's shut-down.
#include <cstdint>

#include "Runtime/core/math/ColorRGBA.h"

class GfxBuffer;
class GfxDevice;
class Material;
class VertexDeclaration;
struct ShaderPassContext;

namespace sample_draw
{
// Exact in eight bits, so that untouched pixels read back as these bytes.
inline constexpr float kClearColor[4] = {0.2f, 0.4f, 0.6f, 1.0f};
// The colour of the mesh's middle vertex, at the centre of the screen; the corners of the mesh
// stay well inside the screen's.
inline constexpr float kCentreVertexColor[4] = {0.5f, 1.0f, 1.0f, 1.0f};
} // namespace sample_draw

class SampleDraw
{
public:
    SampleDraw() noexcept = default;
    SampleDraw(const SampleDraw&) = delete;
    SampleDraw& operator=(const SampleDraw&) = delete;

    // The sample material of the built-in resources file; null, silently, when the data folder
    // has none.
    static Material* FindSampleMaterial() noexcept;

    // One frame on the device: clear, matrices, the material's pass, the mesh. The mesh's buffers
    // are made on the first draw.
    void Draw(GfxDevice& device, Material& material, ShaderPassContext& context) noexcept;
    // Gives the mesh's buffers back to the device they were made on.
    void Release(GfxDevice& device) noexcept;

private:
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
};

// Makes the frame render of display 0 draw the sample, looking the material up on the first frame,
// and gives the buffers back when the player quits.
void InstallSampleDraw() noexcept;
