// Reads arbitrary bytes as a serialized Texture2D in both byte orders, then reads its pixels back
// the ways scripts and uploads do: a description that does not match its bytes must leave no
// pixels, and nothing may read past the bytes that were kept.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/graphics/ImageOperations.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "TestSupport/StoredObjectModel.h"

namespace
{
void Texture2DFuzzInitialize()
{
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    StartStoredObjectModel(&RegisterTexture2DClass);
}

void Texture2DFuzzReadPixels(Texture2D& texture)
{
    if (!texture.HasCPUData() || texture.GetDataWidth() < 1 || texture.GetDataHeight() < 1)
        return;
    const int32_t width = std::min(texture.GetDataWidth(), 64);
    const int32_t height = std::min(texture.GetDataHeight(), 64);
    std::vector<ColorRGBA32> colours(size_t(width) * size_t(height));
    GetImagePixels32(texture.GetRawImageData(), texture.GetDataWidth(), texture.GetDataHeight(),
                     texture.GetTextureFormat(), 0, 0, width, height, colours.data());
    Image small(4, 4, kTexFormatRGBA32);
    texture.ExtractImage(small, kImageBlitCopy, false, 0);
    texture.ExtractImage(small, kImageBlitBilinear, true, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Texture2DFuzzInitialize();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size);
    if (size > 0)
        std::memcpy(bytes.data(), data, size);
    MemoryCacheReader source(bytes);
    {
        Texture2D texture(kMemTexture);
        BinaryStreamReader reader(0, source, 0, size);
        static_cast<Object&>(texture).TransferVirtual(reader);
        reader.EndReading();
        Texture2DFuzzReadPixels(texture);
    }
    {
        Texture2D texture(kMemTexture);
        SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, size);
        static_cast<Object&>(texture).TransferVirtual(reader);
        reader.EndReading();
        Texture2DFuzzReadPixels(texture);
    }
    return 0;
}
