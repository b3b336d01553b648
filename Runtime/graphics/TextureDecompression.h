#pragma once
// Compressed texture formats the GPU cannot take are decompressed on the CPU before upload. The
// decoders here cover DXT1 and DXT5 (the formats this player ships); the others report that they
// cannot be decoded. Pure functions, any thread.
#include <cstddef>
#include <cstdint>

// A compressed format that the capabilities' format support does not list.
bool IsUnsupportedCompressedFormat(int32_t format) noexcept;
// Prints the family's "WARNING: ... texture format is not supported, decompressing texture" line.
void PrintDecompressionWarning(int32_t format) noexcept;
// Decodes one image of a compressed format into destination (destinationWidth x destinationHeight,
// rounded up to whole blocks). DXT1 writes RGBA32; DXT3 and DXT5 write the bytes of each pixel in
// reverse order (A, B, G, R), which the uploader turns around. False for formats without a decoder.
bool DecompressNativeTextureFormat(int32_t sourceFormat, int32_t destinationFormat, int width, int height,
                                   const uint8_t* source, int destinationWidth, int destinationHeight,
                                   uint8_t* destination) noexcept;
// The side of a compression block: 16, 8 or 4 for block formats, 1 otherwise.
int GetBlockSize(int32_t format) noexcept;
