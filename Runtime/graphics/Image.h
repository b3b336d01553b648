#pragma once
// One 2D array of pixels in memory: ImageView describes pixels it does not own (format, size, row
// pitch, data), Image owns its buffer. Texture uploads and read-backs, mip maps and atlas packing move
// pixels through them. Row 0 is the bottom row. A view carries data only when its format is an image
// format and its sides are at least 1; operations do nothing for a view without data.
//
// Plain values: any thread may work on views of memory it owns.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/graphics/TextureFormat.h"

enum ImageBlitMode
{
    kImageBlitCopy = 0,        // copy or convert; sizes differing: the common area
    kImageBlitNearest = 1,     // scale by nearest sampling
    kImageBlitBilinear = 2,    // scale with bilinear filtering
    kImageBlitHighQuality = 3, // resample with the cubic filters
};

class ImageView
{
public:
    ImageView() noexcept : m_Format(0), m_Width(0), m_Height(0), m_RowBytes(0), m_Data(nullptr) {}
    ImageView(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data) noexcept;

    int32_t GetFormat() const noexcept { return m_Format; }
    int32_t GetWidth() const noexcept { return m_Width; }
    int32_t GetHeight() const noexcept { return m_Height; }
    int32_t GetRowBytes() const noexcept { return m_RowBytes; }
    uint8_t* GetImageData() const noexcept { return m_Data; }
    uint8_t* GetRowPtr(int32_t row) const noexcept { return m_Data + ptrdiff_t(row) * m_RowBytes; }

    // The rectangle at (x, y) of the given size, clamped to this image (a negative start counts from 0);
    // a view without data stays without data.
    ImageView GetSubImage(int32_t x, int32_t y, int32_t width, int32_t height) const noexcept;
    // Copies source into this view, converting formats and, by mode, scaling (modes 0 to 2; mode 0
    // copies the common area of images of different sizes).
    void BlitImage(const ImageView& source, int mode = kImageBlitCopy) const noexcept;
    // Copies src into dst, converting formats; modes 1 and 2 scale by nearest or bilinear sampling,
    // mode 3 resamples with high-quality filters (sRGB chooses the filter colour space).
    static void BlitImage(const ImageView& dst, const ImageView& src, bool sRGB, int mode) noexcept;
    // Reverses the order of the rows.
    void FlipImageY() const noexcept;
    // Fills the image with one colour: mask bit 0 writes red, green and blue, bit 1 alpha. Float and
    // half images are refused with an error.
    void ClearImage(const ColorRGBA32& color, int channelMask) const noexcept;
    // Copies the rectangle of this image at (x, y) of dst's size into dst, converting, clipped to both.
    void BlitImageRect(const ImageView& dst, int32_t x, int32_t y) const noexcept;

protected:
    int32_t m_Format;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_RowBytes;
    uint8_t* m_Data;
};

class Image : public ImageView
{
public:
    Image() noexcept = default;
    Image(int32_t width, int32_t height, int32_t format) noexcept;
    ~Image() noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Changes the layout; keeps the buffer when it is large enough (with exactSize, when it is exactly
    // the size needed). Pixels are not converted.
    void ReformatImage(int32_t width, int32_t height, int32_t format, bool exactSize = false) noexcept;
    // Changes the layout and blits the current pixels into a new buffer with blitMode.
    void ReformatImage(int32_t width, int32_t height, int32_t format, int blitMode) noexcept;
    // Takes src's layout and a copy of its pixels.
    void SetImage(const ImageView& src, bool exactSize = false) noexcept;

private:
    void FreeBuffer() noexcept;
};

// The pixel layout of an image format as the blitter reads it: per channel (an unused first entry,
// then alpha, red, green, blue) bit count, shift and mask of integer formats, or presence, component
// index and 1 << index of float and half formats.
struct PixelFormatDesc
{
    uint8_t isInteger;     // 1 byte
    uint8_t isFloat;       // 1 byte
    uint8_t isHalf;        // 1 byte
    int32_t bytesPerPixel; // 4 bytes
    int32_t channels[5][3];
};
static_assert(sizeof(PixelFormatDesc) == 8 + 5 * 3 * 4,
              "three flag bytes, the pixel size, five channel entries");
// Formats without a row of their own get the RGBA32 descriptor.
const PixelFormatDesc& GetPixelFormatDesc(int32_t format) noexcept;

// Rebuilds full normals of 4-byte pixels from the two-channel encoding (x in byte 3, y in byte 1).
void UnpackNormalMap(const ImageView& image) noexcept;

// Decode or encode one pixel; a format the routine does not know logs an error and reads white or
// writes nothing.
ColorRGBAf ReadPixelFloat(const uint8_t* source, int32_t format) noexcept;
ColorRGBA32 ReadPixel32(const uint8_t* source, int32_t format) noexcept;
void WritePixelFloat(uint8_t* destination, const ColorRGBAf& color, int32_t format) noexcept;
void WritePixel32(uint8_t* destination, const ColorRGBA32& color, int32_t format) noexcept;
// Copies the block rows of a compressed source image into a destination of the same format whose
// block rows are dstWidth pixels wide, starting at destination; rows and columns beyond the
// destination are left out.
void BlitCompressedImage(int32_t format, const uint8_t* source, int32_t srcWidth, int32_t srcHeight,
                         uint8_t* destination, int32_t dstWidth, int32_t dstHeight, bool zeroFill) noexcept;
