#include "Runtime/graphics/ImageLoading.h"

// The codec libraries report errors by jumping back to a setjmp point. Functions that hold such a
// point own nothing with a destructor: what must be released lives in the decoder or in the caller.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <tinyexr.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
constexpr int32_t kPlaceholderSide = 8;
// The interface version the PNG structures are created for; the library accepts any 1.6 release.
constexpr const char* kPngInterfaceVersion = "1.6.10";
constexpr size_t kJpegSourceBufferSize = 65536;
constexpr size_t kJpegDestinationBufferSize = 65535;

// Red columns of each row, from the bottom row (stored first) up; one bit per column.
constexpr uint8_t kPlaceholderRedColumns[kPlaceholderSide] = {
    0x18, // 3, 4
    0x18, // 3, 4
    0x00,
    0x18, // 3, 4
    0x30, // 4, 5
    0x66, // 1, 2, 5, 6
    0x66, // 1, 2, 5, 6
    0x3C, // 2-5
};

bool IsBlockCompressedDXT(int32_t format)
{
    return format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
}

void WritePlaceholder(uint8_t* pixels)
{
    for (int32_t y = 0; y < kPlaceholderSide; ++y)
        for (int32_t x = 0; x < kPlaceholderSide; ++x)
        {
            uint8_t* pixel = pixels + (y * kPlaceholderSide + x) * 3;
            const bool red = (kPlaceholderRedColumns[y] >> x & 1) != 0;
            pixel[0] = 255;
            pixel[1] = red ? 0 : 255;
            pixel[2] = red ? 0 : 255;
        }
}

// Appends to an encoder's output, growing by half the capacity at least so that many small writes
// stay linear.
bool AppendEncoded(dynamic_array<uint8_t>& out, const void* data, size_t count) noexcept
{
    const size_t needed = out.size() + count;
    if (needed > out.capacity())
    {
        const size_t grown = out.capacity() + out.capacity() / 2;
        if (!out.reserve(needed > grown ? needed : grown))
            return false;
    }
    const size_t start = out.size();
    out.resize_uninitialized(needed);
    if (count > 0)
        std::memcpy(out.data() + start, data, count);
    return true;
}

// ---- PNG ----

void PngReadData(png_structp png, png_bytep dst, size_t count)
{
    auto* decoder = static_cast<ImageDecoder*>(png_get_io_ptr(png));
    if (decoder->ReadStream(dst, count) < count)
        png_error(png, "Read Error");
}

void PngWriteData(png_structp png, png_bytep data, size_t count)
{
    auto* out = static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
    if (!AppendEncoded(*out, data, count))
        png_error(png, "Write Error");
}

void PngFlushData(png_structp) {}

// channels is 3 (RGB24) or 4 (RGBA32), matching the view's format.
bool WritePng(const ImageView& image, int channels, dynamic_array<uint8_t>& out) noexcept
{
    png_structp png = png_create_write_struct(kPngInterfaceVersion, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, PngWriteData, PngFlushData);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Files start with the top row of the picture, which images store last.
    for (int32_t row = image.GetHeight() - 1; row >= 0; --row)
        png_write_row(png, image.GetRowPtr(row));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return !out.empty();
}

// ---- JPEG ----

struct JpegErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Prints the library's message, then returns to the caller's setjmp point instead of ending the
// process as the library's own handler would.
void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

struct JpegSource
{
    jpeg_source_mgr pub;
    ImageDecoder* decoder;
    JOCTET buffer[kJpegSourceBufferSize + 2];
};

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

// A stream that ends early gets an end-of-image marker, so a cut file finishes its image instead of
// waiting for bytes that never come.
boolean JpegFillInputBuffer(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t count = source->decoder->ReadStream(source->buffer, kJpegSourceBufferSize);
    if (count < kJpegSourceBufferSize)
    {
        source->buffer[count++] = 0xFF;
        source->buffer[count++] = JPEG_EOI;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = count;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t left = size_t(count);
    while (left > source->pub.bytes_in_buffer)
    {
        left -= source->pub.bytes_in_buffer;
        JpegFillInputBuffer(cinfo);
    }
    source->pub.next_input_byte += left;
    source->pub.bytes_in_buffer -= left;
}

struct JpegDestination
{
    jpeg_destination_mgr pub;
    dynamic_array<uint8_t>* out;
    JOCTET* buffer;
    bool failed;
};

void JpegInitDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kJpegDestinationBufferSize;
}

boolean JpegEmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    if (!AppendEncoded(*destination->out, destination->buffer, kJpegDestinationBufferSize))
        destination->failed = true;
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kJpegDestinationBufferSize;
    return TRUE;
}

void JpegTermDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    const size_t pending = kJpegDestinationBufferSize - destination->pub.free_in_buffer;
    if (!AppendEncoded(*destination->out, destination->buffer, pending))
        destination->failed = true;
}

// image is RGB24; buffer holds kJpegDestinationBufferSize bytes.
bool WriteJpeg(const ImageView& image, dynamic_array<uint8_t>& out, int quality, JOCTET* buffer) noexcept
{
    jpeg_compress_struct cinfo;
    JpegErrorManager error;
    JpegDestination destination;
    std::memset(&cinfo, 0, sizeof(cinfo));
    std::memset(&error, 0, sizeof(error));
    std::memset(&destination, 0, sizeof(destination));
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = JpegErrorExit;
    if (setjmp(error.jump))
    {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    destination.pub.init_destination = JpegInitDestination;
    destination.pub.empty_output_buffer = JpegEmptyOutputBuffer;
    destination.pub.term_destination = JpegTermDestination;
    destination.out = &out;
    destination.buffer = buffer;
    cinfo.dest = &destination.pub;
    cinfo.image_width = JDIMENSION(image.GetWidth());
    cinfo.image_height = JDIMENSION(image.GetHeight());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, FALSE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = image.GetRowPtr(image.GetHeight() - 1 - int32_t(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return !destination.failed;
}

template <class Decoder>
bool DecodeAttempt(Texture2D& texture, const uint8_t* data, size_t size, int32_t format, bool compress,
                   dynamic_array<uint8_t>& temp) noexcept
{
    Decoder decoder;
    decoder.SetMemorySource(data, size);
    if (!decoder.Open(&decoder, &ImageDecoder::ReadFromMemory))
        return false;
    ImageView view;
    if (!PrepareTextureForDecode(texture, format, decoder.GetWidth(), decoder.GetHeight(), compress, view,
                                 temp))
        return false;
    decoder.Decode(view.GetImageData(), view.GetRowBytes(), true, view.GetFormat());
    if (decoder.HasError())
    {
        temp.clear_dealloc();
        return false;
    }
    return true;
}
} // namespace

// ---- decoders ----

bool ImageDecoder::Open(void* userData, ImageReadFunction read) noexcept
{
    m_UserData = userData;
    m_Read = read;
    return ReadHeader();
}

size_t ImageDecoder::ReadFromMemory(void* decoder, uint8_t* dst, size_t count) noexcept
{
    auto* self = static_cast<ImageDecoder*>(decoder);
    const size_t copied = count < self->m_MemoryLeft ? count : self->m_MemoryLeft;
    if (copied > 0)
        std::memcpy(dst, self->m_MemoryData, copied);
    self->m_MemoryData += copied;
    self->m_MemoryLeft -= copied;
    return copied;
}

PngDecoder::~PngDecoder() noexcept
{
    Release();
}

void PngDecoder::Release() noexcept
{
    auto png = static_cast<png_structp>(m_State0);
    auto info = static_cast<png_infop>(m_State1);
    if (png != nullptr)
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    m_State0 = nullptr;
    m_State1 = nullptr;
}

void PngDecoder::Fail() noexcept
{
    m_Error = 1;
    m_Width = 0;
    m_Height = 0;
    Release();
}

bool PngDecoder::ReadHeader() noexcept
{
    png_structp png = png_create_read_struct(kPngInterfaceVersion, nullptr, nullptr, nullptr);
    if (png == nullptr)
    {
        Fail();
        return false;
    }
    m_State0 = png;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        Fail();
        return false;
    }
    m_State1 = info;
    if (setjmp(png_jmpbuf(png)))
    {
        Fail();
        return false;
    }
    png_set_read_fn(png, static_cast<ImageDecoder*>(this), PngReadData);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    m_Width = width;
    m_Height = height;
    return true;
}

void PngDecoder::Decode(uint8_t* dst, int32_t rowBytes, bool flipVertically, int32_t format) noexcept
{
    if (m_Error != 0)
        return;
    png_structp png = static_cast<png_structp>(m_State0);
    png_infop info = static_cast<png_infop>(m_State1);
    if (format != kTexFormatBGRA32 && format != kTexFormatARGB32 && format != kTexFormatRGBA32)
    {
        Fail();
        return;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        Fail();
        return;
    }
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (format == kTexFormatBGRA32)
    {
        png_set_bgr(png);
        if (!hasAlpha)
            png_set_add_alpha(png, 255, PNG_FILLER_AFTER);
    }
    else if (format == kTexFormatARGB32)
    {
        if (!hasAlpha)
            png_set_add_alpha(png, 255, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
    }
    else if (!hasAlpha)
        png_set_add_alpha(png, 255, PNG_FILLER_AFTER);

    png_set_strip_16(png);
    png_set_packing(png);
    if (!m_StrictCRC)
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);

    const bool grey = (colorType & PNG_COLOR_MASK_COLOR) == 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE || (grey && bitDepth < 8) ||
        png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (grey)
        png_set_gray_to_rgb(png);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);

    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Whatever the file holds, the transforms above must end at four 8-bit channels that fit a row.
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) > size_t(rowBytes) || width != m_Width || height != m_Height)
        png_error(png, "Unexpected row layout");

    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 i = 0; i < height; ++i)
        {
            const png_uint_32 row = flipVertically ? height - 1 - i : i;
            png_read_row(png, dst + ptrdiff_t(rowBytes) * row, nullptr);
        }
    png_read_end(png, nullptr);
    Release();
}

JpegDecoder::~JpegDecoder() noexcept
{
    Release();
}

void JpegDecoder::Release() noexcept
{
    auto* cinfo = static_cast<jpeg_decompress_struct*>(m_State0);
    if (cinfo != nullptr)
    {
        jpeg_destroy_decompress(cinfo);
        VEMRO_FREE(kMemTexture, cinfo);
    }
    if (m_State1 != nullptr)
        VEMRO_FREE(kMemTexture, m_State1);
    m_State0 = nullptr;
    m_State1 = nullptr;
}

void JpegDecoder::Fail() noexcept
{
    m_Error = 1;
    m_Width = 0;
    m_Height = 0;
    Release();
}

bool JpegDecoder::ReadHeader() noexcept
{
    auto* cinfo =
        static_cast<jpeg_decompress_struct*>(VEMRO_MALLOC(kMemTexture, sizeof(jpeg_decompress_struct)));
    auto* error = static_cast<JpegErrorManager*>(VEMRO_MALLOC(kMemTexture, sizeof(JpegErrorManager)));
    std::memset(cinfo, 0, sizeof(jpeg_decompress_struct));
    std::memset(error, 0, sizeof(JpegErrorManager));
    m_State0 = cinfo;
    m_State1 = error;
    cinfo->err = jpeg_std_error(&error->pub);
    error->pub.error_exit = JpegErrorExit;
    if (setjmp(error->jump))
    {
        Fail();
        return false;
    }
    jpeg_CreateDecompress(cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    auto* source = static_cast<JpegSource*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                       JPOOL_PERMANENT, sizeof(JpegSource)));
    source->decoder = this;
    source->pub.init_source = JpegInitSource;
    source->pub.fill_input_buffer = JpegFillInputBuffer;
    source->pub.skip_input_data = JpegSkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = JpegTermSource;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    cinfo->src = &source->pub;
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK || cinfo->image_height == 0)
    {
        Fail();
        return false;
    }
    m_Width = cinfo->image_width;
    m_Height = cinfo->image_height;
    return true;
}

void JpegDecoder::Decode(uint8_t* dst, int32_t rowBytes, bool flipVertically, int32_t format) noexcept
{
    if (m_Error != 0)
        return;
    J_COLOR_SPACE space;
    switch (format)
    {
    case kTexFormatRGB24:
        space = JCS_RGB;
        break;
    case kTexFormatRGBA32:
        space = JCS_EXT_RGBA;
        break;
    case kTexFormatARGB32:
        space = JCS_EXT_ARGB;
        break;
    case kTexFormatBGR24:
        space = JCS_EXT_BGR;
        break;
    case kTexFormatBGRA32:
        space = JCS_EXT_BGRA;
        break;
    default:
        Fail();
        return;
    }
    auto* cinfo = static_cast<jpeg_decompress_struct*>(m_State0);
    auto* error = static_cast<JpegErrorManager*>(m_State1);
    if (setjmp(error->jump))
    {
        Fail();
        return;
    }
    cinfo->out_color_space = space;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_height != m_Height ||
        size_t(cinfo->output_width) * size_t(cinfo->output_components) > size_t(rowBytes))
    {
        Fail();
        return;
    }
    while (cinfo->output_scanline < cinfo->output_height)
    {
        const JDIMENSION line = cinfo->output_scanline;
        JSAMPROW row = dst + ptrdiff_t(rowBytes) * (flipVertically ? m_Height - 1 - line : line);
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
        {
            Fail();
            return;
        }
    }
    jpeg_finish_decompress(cinfo);
    Release();
}

// ---- loading ----

bool PrepareTextureForDecode(Texture2D& texture, int32_t format, uint32_t width, uint32_t height,
                             bool compress, ImageView& out, dynamic_array<uint8_t>& temp) noexcept
{
    const bool mips = (texture.GetCreationFlags() & Texture2D::kMipmapMask) != 0 || texture.HasMipMap();
    const bool sameSize = texture.HasCPUData() && uint32_t(texture.GetDataWidth()) == width &&
                          uint32_t(texture.GetDataHeight()) == height;
    if (!sameSize || texture.GetTextureFormat() != format)
    {
        // Sides beyond the int range become negative here and are refused as out of range.
        if (!texture.InitTexture(int32_t(width), int32_t(height), format,
                                 (mips ? Texture2D::kMipmapMask : 0) | Texture2D::kNoFillMask, 1, -1))
            return false;
    }
    if (compress)
    {
        if (width > 0xFFFFFFFCu || height > 0xFFFFFFFCu || uint64_t(width) * height > 0xFFFFFFFFu)
            return false;
        uint64_t bytes = 0;
        if (mips)
        {
            for (uint32_t w = width, h = height;; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
            {
                bytes += uint64_t(w) * h * 4;
                if (bytes > 0xFFFFFFFFu)
                    return false;
                if (w == 1 && h == 1)
                    break;
            }
        }
        else
            bytes = uint64_t(width) * height * 4;
        temp.resize_uninitialized(size_t(bytes));
        out = ImageView(int32_t(width), int32_t(height), int32_t(width * 4), kTexFormatRGBA32, temp.data());
        return true;
    }
    return texture.GetWriteImageReference(out, 0, 0);
}

bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, int flags,
                          bool markNonReadable) noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool compress = flags != 0 && caps != nullptr && caps->IsFormatSupported(kTexFormatDXT5);
    texture.UnshareTextureData();
    dynamic_array<uint8_t> temp(kMemTexture);
    bool decoded = false;
    if (data != nullptr && size != 0)
    {
        if (data[0] == 0xFF)
            decoded = DecodeAttempt<JpegDecoder>(texture, data, size,
                                                 compress ? kTexFormatDXT5 : kTexFormatRGB24, compress, temp);
        else if (data[0] == 0x89)
            decoded = DecodeAttempt<PngDecoder>(texture, data, size,
                                                compress ? kTexFormatDXT5 : kTexFormatARGB32, compress, temp);
    }
    if (!decoded)
    {
        if (!texture.InitTexture(kPlaceholderSide, kPlaceholderSide, kTexFormatRGB24, 0, 1, -1))
            return false;
        texture.UnshareTextureData();
        uint8_t* pixels = texture.GetWriteRawImageData();
        if (pixels == nullptr)
            return false;
        WritePlaceholder(pixels);
    }
    if (IsBlockCompressedDXT(texture.GetTextureFormat()))
    {
        // No block compressor exists here: the decoded pixels are dropped, and the blocks the
        // texture was given without a fill must not show whatever memory held before.
        if (uint8_t* blocks = texture.GetWriteRawImageData())
            std::memset(blocks, 0, texture.GetRawImageDataSize());
        return false;
    }
    temp.clear_dealloc();
    if (markNonReadable)
        texture.MarkNoLongerReadable();
    return true;
}

bool LoadImage(Texture2D& texture, const uint8_t* data, size_t size, int flags, bool markNonReadable) noexcept
{
    if (!LoadImageIntoTexture(texture, data, size, flags, markNonReadable))
        return false;
    if (IsBlockCompressedDXT(texture.GetTextureFormat()))
        texture.UpdateImageDataDontTouchMipmap();
    else
        texture.UpdateImageData();
    return true;
}

// ---- encoders ----

bool ConvertImageToPNGBuffer(const ImageView& image, dynamic_array<uint8_t>& out) noexcept
{
    if (image.GetImageData() == nullptr)
        return false;
    const int32_t target = HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBA32 : kTexFormatRGB24;
    const int channels = target == kTexFormatRGBA32 ? 4 : 3;
    out.reserve(4096);
    if (image.GetFormat() == target)
        return WritePng(image, channels, out);
    Image converted(image.GetWidth(), image.GetHeight(), target);
    converted.BlitImage(image, kImageBlitCopy);
    return WritePng(converted, channels, out);
}

bool WriteImageToPNGFile(const ImageView& image, const core::string& path) noexcept
{
    dynamic_array<uint8_t> png(kMemTempAlloc);
    return ConvertImageToPNGBuffer(image, png) && WriteBytesToFile(png.data(), png.size(), path);
}

bool ConvertImageToJPGBuffer(const ImageView& image, dynamic_array<uint8_t>& out, int quality) noexcept
{
    if (image.GetImageData() == nullptr)
        return false;
    auto* buffer = static_cast<JOCTET*>(VEMRO_MALLOC(kMemTempAlloc, kJpegDestinationBufferSize));
    bool written;
    if (image.GetFormat() == kTexFormatRGB24)
        written = WriteJpeg(image, out, quality, buffer);
    else
    {
        Image converted(image.GetWidth(), image.GetHeight(), kTexFormatRGB24);
        converted.BlitImage(image, kImageBlitCopy);
        written = WriteJpeg(converted, out, quality, buffer);
    }
    VEMRO_FREE(kMemTempAlloc, buffer);
    return written;
}

bool ConvertImageToEXRBuffer(const ImageView& image, dynamic_array<uint8_t>& out, uint32_t flags) noexcept
{
    if (image.GetImageData() == nullptr)
        return false;
    Image converted;
    ImageView source = image;
    if (image.GetFormat() != kTexFormatRGBAFloat && image.GetFormat() != kTexFormatRGBFloat)
    {
        converted.ReformatImage(image.GetWidth(), image.GetHeight(),
                                HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBAFloat
                                                                         : kTexFormatRGBFloat);
        converted.BlitImage(image, kImageBlitCopy);
        source = converted;
    }
    const int channels = source.GetFormat() == kTexFormatRGBAFloat ? 4 : 3;
    const int32_t width = source.GetWidth();
    const int32_t height = source.GetHeight();
    const size_t planeSize = size_t(width) * size_t(height);

    // The format lists channels in name order; each plane takes its component from the pixels.
    static const char* const kNames[2][4] = {{"B", "G", "R", ""}, {"A", "B", "G", "R"}};
    static const int kComponents[2][4] = {{2, 1, 0, 0}, {3, 2, 1, 0}};
    const int set = channels == 4 ? 1 : 0;

    dynamic_array<float> planes(kMemTempAlloc);
    planes.resize_uninitialized(planeSize * size_t(channels));
    for (int c = 0; c < channels; ++c)
    {
        float* plane = planes.data() + planeSize * size_t(c);
        for (int32_t y = 0; y < height; ++y)
        {
            // The file's first scanline is the top row of the picture.
            const auto* row = reinterpret_cast<const float*>(source.GetRowPtr(height - 1 - y));
            for (int32_t x = 0; x < width; ++x)
                plane[size_t(y) * size_t(width) + size_t(x)] = row[x * channels + kComponents[set][c]];
        }
    }

    EXRChannelInfo channelInfo[4];
    int pixelTypes[4];
    int storedTypes[4];
    unsigned char* images[4];
    std::memset(channelInfo, 0, sizeof(channelInfo));
    for (int c = 0; c < channels; ++c)
    {
        std::strncpy(channelInfo[c].name, kNames[set][c], sizeof(channelInfo[c].name) - 1);
        pixelTypes[c] = TINYEXR_PIXELTYPE_FLOAT;
        storedTypes[c] = (flags & kEXRFloat) != 0 ? TINYEXR_PIXELTYPE_FLOAT : TINYEXR_PIXELTYPE_HALF;
        images[c] = reinterpret_cast<unsigned char*>(planes.data() + planeSize * size_t(c));
    }
    EXRHeader header;
    InitEXRHeader(&header);
    header.num_channels = channels;
    header.channels = channelInfo;
    header.pixel_types = pixelTypes;
    header.requested_pixel_types = storedTypes;
    if ((flags & kEXRCompressZIP) != 0)
        header.compression_type = TINYEXR_COMPRESSIONTYPE_ZIP;
    else if ((flags & kEXRCompressRLE) != 0)
        header.compression_type = TINYEXR_COMPRESSIONTYPE_RLE;
    else if ((flags & kEXRCompressPIZ) != 0)
        header.compression_type = TINYEXR_COMPRESSIONTYPE_PIZ;
    else
        header.compression_type = TINYEXR_COMPRESSIONTYPE_NONE;

    EXRImage exrImage;
    InitEXRImage(&exrImage);
    exrImage.num_channels = channels;
    exrImage.width = width;
    exrImage.height = height;
    exrImage.images = images;

    unsigned char* memory = nullptr;
    const char* error = nullptr;
    const size_t written = SaveEXRImageToMemory(&exrImage, &header, &memory, &error);
    if (error != nullptr)
        FreeEXRErrorMessage(error);
    if (written > 0 && memory != nullptr)
        AppendEncoded(out, memory, written);
    std::free(memory);
    return !out.empty();
}
