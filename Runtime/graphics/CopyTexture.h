#pragma once
// Texture to texture copies on the GPU that also copy the readable pixel data in memory, so both
// stay alike. Every form checks its arguments first and, at the first failed check, logs one error
// naming the offending texture and copies nothing. True when the GPU copy was issued.
//
// Main thread.
#include <cstdint>

class Texture;

// The whole texture.
bool CopyTexture(Texture* src, Texture* dst) noexcept;
// One element (image, slice or face) with all its mips.
bool CopyTexture(Texture* src, int32_t srcElement, Texture* dst, int32_t dstElement) noexcept;
// One element at one mip.
bool CopyTexture(Texture* src, int32_t srcElement, int32_t srcMip, Texture* dst, int32_t dstElement,
                 int32_t dstMip) noexcept;
// A rectangle of one element at one mip; the destination rectangle has the source's size.
bool CopyTexture(Texture* src, int32_t srcElement, int32_t srcMip, int32_t srcX, int32_t srcY,
                 int32_t srcWidth, int32_t srcHeight, Texture* dst, int32_t dstElement, int32_t dstMip,
                 int32_t dstX, int32_t dstY) noexcept;
