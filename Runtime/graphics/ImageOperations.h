#pragma once
// CPU pixel work on raw texture memory: the mip chain of an uncompressed image, single pixels and
// rectangles read and written in any format the engine interprets (wrap or clamp addressing,
// bilinear sampling), the blocks under a rectangle of a compressed image decoded, and the block and
// border helpers used when compressed or non-power-of-two images are padded for upload.
//
// Memory is level 0 of an image, row 0 at the bottom, rows width x bytes per pixel apart. No state:
// any thread, on memory the caller owns.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/graphics/Image.h"

enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
};

// Fills levels 1 and up behind level 0; the buffer holds the full chain (times depth for volumes).
void CreateMipMap(uint8_t* data, int32_t width, int32_t height, int32_t depth, int32_t format) noexcept;

ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t wrapMode,
                         int32_t x, int32_t y) noexcept;
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, int32_t format,
                                 int32_t wrapMode, float u, float v) noexcept;
// Rows bottom first, blockWidth entries each; false with an error for bad rectangles and formats.
bool GetImagePixels(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                    int32_t blockWidth, int32_t blockHeight, ColorRGBAf* out) noexcept;
bool GetImagePixels32(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x,
                      int32_t y, int32_t blockWidth, int32_t blockHeight, ColorRGBA32* out) noexcept;
bool SetImagePixels(uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                    int32_t blockWidth, int32_t blockHeight, int32_t arrayLength,
                    const ColorRGBAf* colors) noexcept;
void SetImagePixel(const ImageView& image, int32_t x, int32_t y, int32_t wrapMode,
                   const ColorRGBAf& color) noexcept;

// The decoded blocks under a rectangle: pixel (i, j) of the rectangle is buffer pixel
// (x mod step + i) + rowPixels * (y mod step + j), RGBA32 (RGBAFloat when isFloat).
struct DecompressedImageRegion
{
    dynamic_array<uint8_t> buffer{kMemTempAlloc};
    int32_t step = 0;
    int32_t rowPixels = 0;
    bool isFloat = false;
};
// False when the format has no decoder; blocks past the image's stored bytes read as zeroes.
bool DecompressImageRegion(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x,
                           int32_t y, int32_t blockWidth, int32_t blockHeight,
                           DecompressedImageRegion& out) noexcept;

// Copies the block rows of a compressed image to the start of the block rows of a larger one; with
// zeroFill the rest of the larger image is cleared.
void CopyCompressedRowsPadded(int32_t format, const uint8_t* src, int32_t srcWidth, int32_t srcHeight,
                              uint8_t* dst, int32_t dstWidth, int32_t dstHeight, bool zeroFill) noexcept;
// 8-byte colour blocks into 16-byte blocks behind an opaque alpha half.
void ExpandColorBlocksWithOpaqueAlpha(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                                      int32_t dstWidth) noexcept;
// Replicates the last valid column and row into the rest of the image.
void PadImageBorders(const ImageView& image, int32_t validWidth, int32_t validHeight) noexcept;
