// Feeds untrusted texture bytes to the CPU decoders the OpenGL ES upload and the pixel reads fall
// back on. Header: format selector, width - 1, height - 1, rectangle x and y; the rest are the
// blocks, cut to the image's stored size so that any read past them is seen. Nothing may be
// written past the output either.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/graphics/ImageOperations.h"
#include "Runtime/graphics/TextureDecompression.h"
#include "Runtime/graphics/TextureFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int32_t kFormats[] = {
        kTexFormatDXT1,          kTexFormatDXT5,        kTexFormatETC_RGB4,     kTexFormatETC2_RGB,
        kTexFormatETC2_RGBA1,    kTexFormatETC2_RGBA8,  kTexFormatPVRTC_RGB2,   kTexFormatPVRTC_RGBA2,
        kTexFormatPVRTC_RGB4,    kTexFormatPVRTC_RGBA4, kTexFormatASTC_RGB_6x6, kTexFormatASTC_RGBA_4x4,
        kTexFormatASTC_RGB_12x12};
    if (size < 5)
        return 0;
    const int32_t format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const int width = 1 + (data[1] & 63);
    const int height = 1 + (data[2] & 63);
    const size_t needed = size_t(CalculateImageSize(width, height, format));
    if (size - 5 < needed)
        return 0;
    const std::vector<uint8_t> blocks(data + 5, data + 5 + needed);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    DecompressNativeTextureFormat(format, kTexFormatRGBA32, width, height, blocks.data(), width, height,
                                  pixels.data());
    const int x = data[3] % width;
    const int y = data[4] % height;
    std::vector<ColorRGBA32> rectangle(size_t(width - x) * size_t(height - y));
    GetImagePixels32(blocks.data(), width, height, format, x, y, width - x, height - y, rectangle.data());
    return 0;
}
