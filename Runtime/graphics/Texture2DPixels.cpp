// Pixel reads and writes on a 2D texture's CPU copy, read-back from the active render target and
// encodings. The checks run in a fixed order so that callers see one message per bad call.
#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/utilities/LogMessageOnce.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/ImageLoading.h"
#include "Runtime/graphics/ImageOperations.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/TextureDecompression.h"

namespace
{
void PixelError(const core::string& message, const Object* object)
{
    LogMessage(message.c_str(), 0, "", __LINE__, kError, object != nullptr ? object->GetInstanceID() : 0, 0,
               nullptr);
}

// The level's place and size inside the pixel block.
struct LevelLayout
{
    uint8_t* data;
    int32_t width;
    int32_t height;
};

LevelLayout GetLevel(const SharedTextureData& pixels, int32_t frame, int32_t mip)
{
    const int64_t offset =
        int64_t(frame) * pixels.GetImageSize() +
        CalculateImageMipMapSize(pixels.GetWidth(), pixels.GetHeight(), pixels.GetFormat(), mip);
    return LevelLayout{const_cast<uint8_t*>(pixels.GetData()) + offset, std::max(1, pixels.GetWidth() >> mip),
                       std::max(1, pixels.GetHeight() >> mip)};
}

// The side of the blocks a compressed level is decoded in.
int32_t PixelReadBlockSide(int32_t format)
{
    switch (format)
    {
    case 30:
    case 31:
        return 16;
    case 32:
    case 33:
    case 60:
    case 61:
        return 8;
    default:
        break;
    }
    if ((format >= 10 && format <= 12) || (format >= 24 && format <= 27) || (format >= 34 && format <= 36) ||
        (format >= 41 && format <= 47))
        return 4;
    return 1;
}

int32_t RoundUpTo(int32_t value, int32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}
} // namespace

bool Texture2D::CheckHasPixelData(int32_t frame) const noexcept
{
    (void)frame;
    if (m_TexData != nullptr && m_TexData->GetWidth() != 0 && m_TexData->GetHeight() != 0)
        return true;
    core::string message;
    if (m_TexData != nullptr)
        message = FormatString("Texture '%s' is degenerate (dimensions %dx%d)", GetName(),
                               m_TexData->GetWidth(), m_TexData->GetHeight());
    else if (IsReadable())
        message = FormatString("Texture '%s' has no data", GetName());
    else
        message =
            FormatString("Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                         "You can make the texture readable in the Texture Import Settings.",
                         GetName());
    LogMessageOnce(message.c_str(), kError, GetInstanceID());
    return false;
}

void Texture2D::SetPixel(int32_t frame, int32_t x, int32_t y, const ColorRGBAf& color) noexcept
{
    if (!CheckHasPixelData(frame))
        return;
    if (frame < 0 || frame >= m_TexData->GetImageCount())
    {
        PixelError(FormatString("SetPixel called on an undefined image (valid values are 0 - %d",
                                m_TexData->GetImageCount() - 1),
                   this);
        return;
    }
    ImageView image;
    if (GetWriteImageReference(image, frame, 0))
    {
        SetImagePixel(image, x, y, GetSettings().m_WrapMode, color);
        return;
    }
    if (IsCompressedTextureFormat(m_TexData->GetFormat()))
        PixelError(
            "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats",
            this);
    else
        PixelError("Unable to retrieve image reference", this);
}

void Texture2D::SetPixels(int32_t frame, int32_t x, int32_t y, int32_t width, int32_t height, int32_t count,
                          const ColorRGBAf* colors, int32_t mip) noexcept
{
    if (width == 0 || height == 0 || !CheckHasPixelData(frame))
        return;
    if (mip < 0 || mip >= m_TexData->GetMipCount())
    {
        PixelError("Invalid mip level", this);
        return;
    }
    if (frame < 0 || frame >= m_TexData->GetImageCount())
    {
        PixelError(FormatString("SetPixels called on an undefined image (valid values are 0 - %d",
                                m_TexData->GetImageCount() - 1),
                   this);
        return;
    }
    UnshareTextureData();
    const LevelLayout level = GetLevel(*m_TexData, frame, mip);
    SetImagePixels(level.data, level.width, level.height, m_TexData->GetFormat(), x, y, width, height, count,
                   colors);
}

ColorRGBAf Texture2D::GetPixelBilinear(int32_t frame, float u, float v) const noexcept
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckHasPixelData(frame))
        return white;
    if (frame < 0 || frame >= m_TexData->GetImageCount())
    {
        PixelError(FormatString("GetPixelBilinear called on an undefined image (valid values are 0 - %d",
                                m_TexData->GetImageCount() - 1),
                   this);
        return white;
    }
    const LevelLayout level = GetLevel(*m_TexData, frame, 0);
    return GetImagePixelBilinear(level.data, level.width, level.height, m_TexData->GetFormat(),
                                 GetSettings().m_WrapMode, u, v);
}

namespace
{
// The checks that the float and 32-bit block reads share; the level on success.
bool CheckBlockRead(const Texture2D& texture, const SharedTextureData* pixels, int32_t mip, int32_t frame,
                    LevelLayout& level)
{
    if (mip < 0 || mip >= pixels->GetMipCount())
    {
        PixelError("Invalid mip level", &texture);
        return false;
    }
    if (frame < 0 || frame >= pixels->GetImageCount())
    {
        PixelError(FormatString("GetPixels called on an undefined image (valid values are 0 - %d",
                                pixels->GetImageCount() - 1),
                   &texture);
        return false;
    }
    level = GetLevel(*pixels, frame, mip);
    return true;
}
} // namespace

bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip,
                          ColorRGBAf* colors, int32_t frame) const noexcept
{
    if (width == 0 || height == 0)
        return true;
    LevelLayout level;
    if (!CheckHasPixelData(frame) || !CheckBlockRead(*this, m_TexData, mip, frame, level))
        return false;
    return GetImagePixels(level.data, level.width, level.height, m_TexData->GetFormat(), x, y, width, height,
                          colors);
}

bool Texture2D::GetPixels32Block(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip,
                                 ColorRGBA32* colors, int32_t frame) const noexcept
{
    if (width == 0 || height == 0)
        return true;
    LevelLayout level;
    if (!CheckHasPixelData(frame) || !CheckBlockRead(*this, m_TexData, mip, frame, level))
        return false;
    return GetImagePixels32(level.data, level.width, level.height, m_TexData->GetFormat(), x, y, width,
                            height, colors);
}

bool Texture2D::GetPixels32(int32_t mip, ColorRGBA32* colors, int32_t count) const noexcept
{
    if (m_TexData == nullptr)
        return false;
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0)
    {
        PixelError(FormatString("GetPixels32 called on a degenerate image (dimensions %dx%d)",
                                m_TexData->GetWidth(), m_TexData->GetHeight()),
                   this);
        return false;
    }
    const auto bufferTooSmall = [count](int32_t width, int32_t height)
    {
        PixelError(
            FormatString("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                         count, width, height),
            nullptr);
    };
    ImageView level;
    if (GetImageReference(level, 0, mip))
    {
        if (int64_t(count) < int64_t(level.GetWidth()) * level.GetHeight())
        {
            bufferTooSmall(level.GetWidth(), level.GetHeight());
            return false;
        }
        ImageView(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32, colors)
            .BlitImage(level, kImageBlitCopy);
        return true;
    }
    const int32_t format = m_TexData->GetFormat();
    if (!IsCompressedTextureFormat(format) || mip < 0 || mip >= m_TexData->GetMipCount())
        return false;
    const LevelLayout source = GetLevel(*m_TexData, 0, mip);
    const int32_t block = PixelReadBlockSide(format);
    const int32_t width = std::max(source.width, block);
    const int32_t height = std::max(source.height, block);
    if (int64_t(count) < int64_t(width) * height)
    {
        bufferTooSmall(width, height);
        return false;
    }
    const size_t sourceBytes = m_TexData->GetDataSize() - size_t(source.data - m_TexData->GetData());
    // Formats without a decoder read as zeroes rather than whatever the buffer held.
    std::memset(colors, 0, size_t(width) * size_t(height) * sizeof(ColorRGBA32));
    if (width % block == 0 && height % block == 0)
    {
        DecompressNativeTextureFormatBounded(format, source.width, source.height, source.data, sourceBytes,
                                             width, height, reinterpret_cast<uint8_t*>(colors));
        return true;
    }
    Image padded(RoundUpTo(width, block), RoundUpTo(height, block), kTexFormatRGBA32);
    std::memset(padded.GetImageData(), 0, size_t(padded.GetRowBytes()) * size_t(padded.GetHeight()));
    DecompressNativeTextureFormatBounded(format, source.width, source.height, source.data, sourceBytes,
                                         padded.GetWidth(), padded.GetHeight(), padded.GetImageData());
    ImageView(width, height, width * 4, kTexFormatRGBA32, colors)
        .BlitImage(padded.GetSubImage(0, 0, width, height), kImageBlitCopy);
    return true;
}

bool Texture2D::GetPixels32Exact(int32_t mip, ColorRGBA32* colors, int32_t count) noexcept
{
    UnshareTextureData();
    ImageView level;
    if (!GetImageReference(level, 0, mip) || int64_t(count) != int64_t(level.GetWidth()) * level.GetHeight())
        return false;
    ImageView(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32, colors)
        .BlitImage(level, kImageBlitCopy);
    return true;
}

void Texture2D::ReadPixels(int32_t frame, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX,
                           int32_t destY, bool flip, bool recalculateMipMaps) noexcept
{
    if (destX < 0 || destY < 0 || destX >= GetDataWidth() || destY >= GetDataHeight())
    {
        PixelError("Trying to read pixels out of bounds", this);
        return;
    }
    if (width < 0 || height < 0)
    {
        PixelError("Negative read pixels rectangle width|height", this);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame() && device.IsCurrentTargetBackBuffer())
        PixelError(
            "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
            this);
    const int32_t imageCount = m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
    if (frame < 0 || frame >= imageCount)
    {
        PixelError(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d", frame,
                                imageCount - 1),
                   this);
        return;
    }
    int32_t format = m_TexData != nullptr ? m_TexData->GetFormat() : m_Format;
    if (format == -1)
        format = kTexFormatARGB32;
    const int32_t renderer = device.GetRenderer();
    // Alpha-only textures take read-backs on renderer types 8, 11 and 16 only.
    const bool alphaReadable =
        format == kTexFormatAlpha8 && (renderer == 8 || renderer == 11 || renderer == 16);
    if (format != kTexFormatRGB24 && format != kTexFormatRGBA32 && format != kTexFormatARGB32 &&
        format != kTexFormatARGBFloat && format != kTexFormatRGBAHalf && format != kTexFormatRGBAFloat &&
        !alphaReadable)
    {
        PixelError(
            "Unsupported texture format for ReadPixels - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or "
            "RGBAHalf",
            this);
        return;
    }
    ImageView image;
    if (!GetWriteImageReference(image, frame, 0))
    {
        PixelError("Unable to retrieve image reference", this);
        return;
    }
    if (x < 0)
        width += x;
    if (destX + width > GetDataWidth())
        width = GetDataWidth() - destX;
    if (y < 0)
        height += y;
    if (destY + height > GetDataHeight())
        height = GetDataHeight() - destY;
    // A rectangle left of or below the target leaves nothing to read.
    if (width <= 0 || height <= 0)
        return;
    device.ReadbackImage(image, std::max(x, 0), std::max(y, 0), width, height, destX, destY);
    if (flip)
        image.GetSubImage(destX, destY, width, height).FlipImageY();
    if (recalculateMipMaps && ((m_CreationFlags & kMipmapMask) != 0 || HasMipMap()))
        RebuildMipMap();
}

bool Texture2D::EncodeTo(EncodeKind kind, dynamic_array<uint8_t>& out, int32_t qualityOrFlags) noexcept
{
    const int32_t format = m_TexData != nullptr ? m_TexData->GetFormat() : m_Format;
    if (IsCompressedTextureFormat(format))
    {
        PixelError(
            "Unsupported texture format - Texture2D::EncodeTo functions do not support compressed texture "
            "formats.",
            this);
        return false;
    }
    if (kind == kEncodeEXR && format != kTexFormatARGBFloat && !(format >= 15 && format <= 20) &&
        format != kTexFormatRGB9e5Float && format != kTexFormatRGBFloat)
    {
        PixelError(
            "Unsupported texture format - Texture2D::EncodeToEXR needs an uncompressed HDR texture format.",
            this);
        return false;
    }
    ImageView image;
    if (!GetWriteImageReference(image, 0, 0))
    {
        PixelError("Unable to retrieve image reference", this);
        return false;
    }
    bool encoded = false;
    const char* name = "PNG";
    switch (kind)
    {
    case kEncodePNG:
        encoded = ConvertImageToPNGBuffer(image, out);
        break;
    case kEncodeJPG:
        name = "JPG";
        encoded = ConvertImageToJPGBuffer(image, out, qualityOrFlags);
        break;
    case kEncodeEXR:
        name = "EXR";
        encoded = ConvertImageToEXRBuffer(image, out, uint32_t(qualityOrFlags));
        break;
    }
    if (!encoded)
        PixelError(FormatString("Failed to encode to %s", name), nullptr);
    return encoded;
}
