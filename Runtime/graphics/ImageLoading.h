#pragma once
// Encoded images in and out of textures: PNG and JPEG decode into a texture's pixels (the first
// byte picks the codec), PNG, JPEG and OpenEXR encode from an image view into a byte array. The
// codec libraries are used with per-call state only. Input that no codec can read turns the texture
// into the 8 x 8 placeholder (a red question mark on white) and the load still counts as a success.
//
// Any thread for the encoders and decoders; LoadImage works on a texture, so main thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

class Texture2D;
class ImageView;

// Reads up to count bytes into dst; returns how many arrived.
typedef size_t (*ImageReadFunction)(void* userData, uint8_t* dst, size_t count);

class ImageDecoder
{
public:
    ImageDecoder() noexcept = default;
    virtual ~ImageDecoder() noexcept = default;
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Keeps the stream and reads the header: width and height, or the error flag.
    bool Open(void* userData, ImageReadFunction read) noexcept;
    virtual bool ReadHeader() noexcept = 0;
    // Writes the pixels converted to format; row 0 of the file goes to the last row with flip.
    virtual void Decode(uint8_t* dst, int32_t rowBytes, bool flipVertically, int32_t format) noexcept = 0;

    // Reads from the memory block that SetMemorySource names.
    static size_t ReadFromMemory(void* decoder, uint8_t* dst, size_t count) noexcept;
    void SetMemorySource(const uint8_t* data, size_t size) noexcept
    {
        m_MemoryData = data;
        m_MemoryLeft = size;
    }

    bool HasError() const noexcept { return m_Error != 0; }
    uint32_t GetWidth() const noexcept { return m_Width; }
    uint32_t GetHeight() const noexcept { return m_Height; }

    // Delivers what the stream has of count bytes.
    size_t ReadStream(uint8_t* dst, size_t count) noexcept { return m_Read(m_UserData, dst, count); }

protected:
    uint8_t m_Error = 0;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    void* m_UserData = nullptr;
    ImageReadFunction m_Read = nullptr;
    const uint8_t* m_MemoryData = nullptr;
    size_t m_MemoryLeft = 0;
    void* m_State0 = nullptr;
    void* m_State1 = nullptr;
};

class PngDecoder final : public ImageDecoder
{
public:
    ~PngDecoder() noexcept override;
    bool ReadHeader() noexcept override;
    // Target formats BGRA32, ARGB32 and RGBA32; 16-bit samples are reduced to 8.
    void Decode(uint8_t* dst, int32_t rowBytes, bool flipVertically, int32_t format) noexcept override;

private:
    void Release() noexcept;
    void Fail() noexcept;
    bool m_StrictCRC = false; // while false, CRC errors are ignored
};

class JpegDecoder final : public ImageDecoder
{
public:
    ~JpegDecoder() noexcept override;
    bool ReadHeader() noexcept override;
    // Target formats RGB24, RGBA32, ARGB32, BGR24 and BGRA32.
    void Decode(uint8_t* dst, int32_t rowBytes, bool flipVertically, int32_t format) noexcept override;

private:
    void Release() noexcept;
    void Fail() noexcept;
};

// flags 2 asks for a compressed result when the device has one; markNonReadable drops the CPU copy
// after the upload for good. Uploads what it loaded; false when the texture cannot be prepared.
bool LoadImage(Texture2D& texture, const uint8_t* data, size_t size, int flags,
               bool markNonReadable) noexcept;
// The decoding part of LoadImage, without the upload.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, int flags,
                          bool markNonReadable) noexcept;
// Sizes the texture (or, with compress, temp) for a decode of that size and points out at it.
bool PrepareTextureForDecode(Texture2D& texture, int32_t format, uint32_t width, uint32_t height,
                             bool compress, ImageView& out, dynamic_array<uint8_t>& temp) noexcept;

// Encoders append to out; false on a library error, when out may hold a partial result.
bool ConvertImageToPNGBuffer(const ImageView& image, dynamic_array<uint8_t>& out) noexcept;
// PNG-encodes the image and writes the file through the file system; false when either fails.
bool WriteImageToPNGFile(const ImageView& image, const core::string& path) noexcept;
bool ConvertImageToJPGBuffer(const ImageView& image, dynamic_array<uint8_t>& out, int quality) noexcept;
enum
{
    kEXRFloat = 1 << 0, // store float channels, else half
    kEXRCompressZIP = 1 << 1,
    kEXRCompressRLE = 1 << 2,
    kEXRCompressPIZ = 1 << 3, // the first compression bit set wins; none stores uncompressed
};
bool ConvertImageToEXRBuffer(const ImageView& image, dynamic_array<uint8_t>& out, uint32_t flags) noexcept;
