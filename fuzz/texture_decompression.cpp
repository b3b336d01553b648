// Feeds untrusted texture bytes to the DXT decoders the OpenGL ES upload falls back on: the first
// byte picks the format and the size, the rest are the blocks. The input is sized to the image, as
// the uploader checks, and nothing may be written past the output.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/graphics/TextureDecompression.h"
#include "Runtime/graphics/TextureFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int format = (data[0] & 1) != 0 ? kTexFormatDXT5 : kTexFormatDXT1;
    const int width = 1 + ((data[0] >> 1) & 15);
    const int height = 1 + (data[1] & 31);
    const size_t needed = size_t(CalculateImageSize(width, height, format));
    if (size - 2 < needed)
        return 0;
    const std::vector<uint8_t> blocks(data + 2, data + 2 + needed);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    DecompressNativeTextureFormat(format, kTexFormatRGBA32, width, height, blocks.data(), width, height,
                                  pixels.data());
    return 0;
}
