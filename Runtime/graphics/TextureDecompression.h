#pragma once
// Compressed texture formats the GPU cannot take are decoded on the CPU before upload, and the same
// decoders serve pixel reads of compressed images. ETC1, ETC2 (with punch-through or EAC alpha) and
// PVRTC 1 are decoded here; DXT1 and DXT5 as well, which the OpenGL ES device relies on without the
// S3TC extension, and ASTC through the ASTC codec library. The BC formats, ATC, the single-channel EAC
// formats and Crunch have no decoder. Any thread: state is kept on the stack, apart from the ASTC
// codec's contexts, one per block side, made once and used by one call at a time.
#include <cstddef>
#include <cstdint>

// A compressed format that the capabilities' format support does not list.
bool IsCompressedFormatUnsupported(int32_t format) noexcept;
inline bool IsUnsupportedCompressedFormat(int32_t format) noexcept
{
    return IsCompressedFormatUnsupported(format);
}
// Prints the family's "WARNING: ... texture format is not supported, decompressing texture" line.
void PrintDecompressionWarning(int32_t format) noexcept;
// Decodes one image (one mip level) of width x height pixels into 32-bit pixels, rows
// destinationWidth pixels apart. ETC writes whole 4 x 4 tiles when both sides are multiples of 4,
// else the tiles clipped to destinationWidth x destinationHeight; PVRTC writes width x height pixels,
// ASTC width pixels of min(height, destinationHeight) rows.
// DXT1 writes RGBA32; DXT5 writes the bytes of each pixel in reverse order (A, B, G, R), which the
// uploader turns around. The source holds CalculateImageSize(width, height, sourceFormat) bytes and
// nothing past them is read. False, writing nothing, for formats without a decoder.
bool DecompressNativeTextureFormat(int32_t sourceFormat, int32_t destinationFormat, int width, int height,
                                   const uint8_t* source, int destinationWidth, int destinationHeight,
                                   uint8_t* destination) noexcept;
// The same for a source of sourceBytes bytes: blocks past them read as zeroes.
bool DecompressNativeTextureFormatBounded(int32_t sourceFormat, int width, int height, const uint8_t* source,
                                          size_t sourceBytes, int destinationWidth, int destinationHeight,
                                          uint8_t* destination) noexcept;
// The side of a compression block: 16, 8 or 4 for block formats, 1 otherwise.
int GetBlockSize(int32_t format) noexcept;
