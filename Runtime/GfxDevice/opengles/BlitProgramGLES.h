#pragma once
// A small built-in program that draws a texture over the current viewport: one triangle that covers
// it, the texture coordinates scaled and offset by a uniform. Variant 0 writes opaque colour, variant
// 1 keeps the texture's alpha; sRGB mode 1 converts linear colour to sRGB on the way out. Used on the
// GL thread with the device that created it.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDeviceGLES;

class BlitProgramGLES
{
public:
    BlitProgramGLES() noexcept = default;
    BlitProgramGLES(const BlitProgramGLES&) = delete;
    BlitProgramGLES& operator=(const BlitProgramGLES&) = delete;

    // Builds the program once; true when one exists.
    bool Create(GfxDeviceGLES& device, int variant, int sRGBMode) noexcept;
    void Release() noexcept;
    void Draw(GfxDeviceGLES& device, TextureID texture) noexcept;
    void Draw(GfxDeviceGLES& device, TextureID texture, const float offsetAndScale[4]) noexcept;
    // Draws a rectangle of the texture into a rectangle of the target; the viewport and scissor are
    // put back afterwards.
    void DrawRect(GfxDeviceGLES& device, int textureWidth, int textureHeight, TextureID texture, int sourceX,
                  int sourceY, int sourceWidth, int sourceHeight, int x, int y, int width,
                  int height) noexcept;

    uint32_t GetProgram() const noexcept { return m_Program; }

private:
    uint32_t m_Program = 0;
    uint32_t m_VertexBuffer = 0;
    uint32_t m_IndexBuffer = 0;
    int32_t m_TextureLocation = 0;
    int32_t m_OffsetScaleLocation = 0;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
};
