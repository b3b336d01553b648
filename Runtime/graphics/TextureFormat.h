#pragma once
// The texture format numbers that name every pixel layout of textures and images, and the pure size
// rules over them. Free functions without state: any thread.
#include <cstdint>

enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatYUY2 = 21,
    kTexFormatRGB9e5Float = 22,
    kTexFormatRGBFloat = 23,
    kTexFormatBC6H = 24,
    kTexFormatBC7 = 25,
    kTexFormatBC4 = 26,
    kTexFormatBC5 = 27,
    kTexFormatDXT1Crunched = 28,
    kTexFormatDXT5Crunched = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatETC_RGB4_Alt = 60,
    kTexFormatETC_RGBA8_Alt = 61,
    kTexFormatRG16 = 62,
    kTexFormatR8 = 63,
    kTexFormatABGR32 = 1000, // internal to the image code, never stored in a texture
};

// Bytes per pixel; 0 for block-compressed formats and for every value outside the table (0-63, 1000).
int32_t GetBytesFromTextureFormat(int32_t format) noexcept;
int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format) noexcept;
// Bytes per pixel, 0 for every compressed format.
int32_t GetBytesPerPixelUncompressed(int32_t format) noexcept;
bool IsCompressedTextureFormat(int32_t format) noexcept;
// Formats a texture may be created with.
bool IsValidTextureFormat(int32_t format) noexcept;
// Formats an image or image view may hold pixels of.
bool IsImageFormat(int32_t format) noexcept;
bool IsFloatTextureFormat(int32_t format) noexcept;
bool IsHalfTextureFormat(int32_t format) noexcept;
bool IsHDRTextureFormat(int32_t format) noexcept;
bool HasAlphaTextureFormat(int32_t format) noexcept;
// What partial decoding aligns rectangles to: 4 for the formats of fixed 4 x 4 blocks, 1 otherwise
// (PVRTC and ASTC too).
int32_t GetTextureFormatBlockMultiple(int32_t format) noexcept;
// Bytes of one block of a compressed format (8 or 16).
int32_t GetCompressedBlockBytes(int32_t format) noexcept;
// The side of one block: 4, or the ASTC block side.
int32_t GetCompressedBlockSide(int32_t format) noexcept;
// Bytes of one image of this size; 0 when a side is below 1.
int64_t CalculateImageSize(int32_t width, int32_t height, int32_t format) noexcept;
// floor(log2(largest side)) + 1; 0 when every side is 0.
int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth) noexcept;
// Bytes of the first levelCount levels, each side halved per level and never below 1.
int64_t CalculateImageMipMapSize(int32_t width, int32_t height, int32_t format, int32_t levelCount) noexcept;
// The same over the full chain.
int64_t CalculateImageMipMapSize(int32_t width, int32_t height, int32_t format) noexcept;
// Bytes of one level alone.
int64_t CalculateMipLevelSize(int32_t width, int32_t height, int32_t format, int32_t level) noexcept;

// The four values shaders decode a stored colour of a texture usage mode with.
struct TextureDecodeValues
{
    float x, y, z, w;
};
// Inline so that property sheets, which bind textures without linking the texture module, use it.
inline TextureDecodeValues GetTextureDecodeValues(int32_t usageMode, bool linear) noexcept
{
    switch (usageMode)
    {
    case 1:
    case 7:
        return linear ? TextureDecodeValues{4.594794f, 1, 0, 0} : TextureDecodeValues{2, 1, 0, 0};
    case 2:
    case 5:
        return linear ? TextureDecodeValues{34.493244f, 2.2f, 0, 1} : TextureDecodeValues{5, 1, 0, 1};
    case 4:
        return TextureDecodeValues{2, 1, -1, 0};
    default:
        return TextureDecodeValues{1, 1, 0, 0};
    }
}
TextureDecodeValues GetTextureDecodeValuesScaled(int32_t usageMode, int32_t textureColorSpace,
                                                 int32_t activeColorSpace, float intensity) noexcept;
