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
};

struct GraphicsCaps
{
    GraphicsCaps() noexcept;
    GraphicsCaps(const GraphicsCaps&) = delete;
    GraphicsCaps& operator=(const GraphicsCaps&) = delete;

    int32_t maxTextureSize; // largest 2D texture side
    bool textureFormatSupport[kGraphicsCapsTextureFormatCount];

    bool IsFormatSupported(int32_t format) const noexcept
    {
        return format >= 0 && format < kGraphicsCapsTextureFormatCount && textureFormatSupport[format];
    }
};

// The record; null before the runtime's initialise pass and after its clean-up pass.
GraphicsCaps* GetGraphicsCaps() noexcept;
