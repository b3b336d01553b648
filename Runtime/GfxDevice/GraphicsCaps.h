#pragma once
// What the active GPU and graphics API can do: one process-wide record, made with defaults by the
// runtime's initialise pass before any device exists, filled once by the back end that creates the
// device, and read everywhere afterwards. Until a back end exists the defaults stand (tests set the
// fields they need). Written only while the device is created, before the render thread starts;
// read from any thread afterwards.
#include <cstdint>

enum
{
    kGraphicsCapsTextureFormatCount = 64, // one support flag per texture format 0..63
    kGraphicsCapsMaxProgramTypes = 10,    // program types a back end can list as supported
};

struct GraphicsCaps
{
    GraphicsCaps() noexcept;
    GraphicsCaps(const GraphicsCaps&) = delete;
    GraphicsCaps& operator=(const GraphicsCaps&) = delete;

    int32_t maxTextureSize; // largest 2D texture side
    bool textureFormatSupport[kGraphicsCapsTextureFormatCount];

    uint32_t supportedVertexChannelMask; // vertex channels the API can feed (bit per channel 0..7)
    bool usesOpenGLClipSpace;            // clip-space depth runs from -w to w
    bool usesReversedDepth;              // the depth buffer is cleared to 0 and tested greater
    bool hasInstancing;
    bool hasComputeShaders;
    int32_t maxRenderTextureSize;
    int32_t activeTier;
    int32_t glesLevel; // 0 off OpenGL ES, else its major version
    int32_t supportedProgramTypes[kGraphicsCapsMaxProgramTypes];
    int32_t supportedProgramTypeCount;

    bool IsFormatSupported(int32_t format) const noexcept
    {
        return format >= 0 && format < kGraphicsCapsTextureFormatCount && textureFormatSupport[format];
    }
    bool IsProgramTypeSupported(int32_t type) const noexcept;
};

// The record; null before the runtime's initialise pass and after its clean-up pass.
GraphicsCaps* GetGraphicsCaps() noexcept;

// Called once the device exists: derives what depends on it and tells the modules that copy caps
// flags (the graphicsCapsFinalized callbacks).
void FinalizeGraphicsCaps(GraphicsCaps& caps) noexcept;
