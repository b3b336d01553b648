// Reads arbitrary bytes as a serialized Texture2D, Cubemap, Texture3D, Texture2DArray and CubemapArray in
// both byte orders, then reads their pixels back the ways scripts and uploads do: a description that does not
// match its bytes must leave no pixels, and nothing may read or write past the bytes kept.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/CubemapArray.h"
#include "Runtime/graphics/ImageOperations.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/Texture2DArray.h"
#include "Runtime/graphics/Texture3D.h"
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
    StartStoredObjectModel(
        []() noexcept
        {
            RegisterTexture2DClass();
            RegisterCubemapClass();
            RegisterTexture3DClass();
            RegisterTexture2DArrayClass();
            RegisterCubemapArrayClass();
        });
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

// Level 0 of the first slice is read, and the mip chains rebuilt in place from it.
template <class T>
void SlicedFuzzReadPixels(T& texture)
{
    if (texture.GetData() == nullptr)
        return;
    const int32_t width = std::min(texture.GetDataWidth(), 64);
    const int32_t height = std::min(texture.GetDataHeight(), 64);
    std::vector<ColorRGBA32> colours(size_t(width) * size_t(height));
    GetImagePixels32(texture.GetData(), texture.GetDataWidth(), texture.GetDataHeight(), texture.GetFormat(),
                     0, 0, width, height, colours.data());
    Image small(4, 4, kTexFormatRGBA32);
    texture.ExtractImage(small, kImageBlitBilinear, false, 0);
    if (texture.GetDataSize() > (1u << 20))
        return;
    if constexpr (std::is_same_v<T, CubemapArray>)
        texture.RebuildMipMap();
    else
        texture.RebuildMipMaps();
}

template <class T, class Reader>
void SlicedFuzzRead(MemoryCacheReader& source, size_t size, uint32_t flags)
{
    T texture(kMemTexture);
    Reader reader(flags, source, 0, size);
    static_cast<Object&>(texture).TransferVirtual(reader);
    reader.EndReading();
    SlicedFuzzReadPixels(texture);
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
    for (bool swapped : {false, true})
    {
        // A cube's faces are rebuilt in place, so a block without six of them must be refused.
        Cubemap cube(kMemTexture);
        if (swapped)
        {
            SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, size);
            static_cast<Object&>(cube).TransferVirtual(reader);
            reader.EndReading();
        }
        else
        {
            BinaryStreamReader reader(0, source, 0, size);
            static_cast<Object&>(cube).TransferVirtual(reader);
            reader.EndReading();
        }
        Texture2DFuzzReadPixels(cube);
        if (cube.GetRawImageDataSize() <= (1u << 20))
            cube.RebuildMipMap();
    }
    SlicedFuzzRead<Texture3D, BinaryStreamReader>(source, size, 0);
    SlicedFuzzRead<Texture3D, SwappedBinaryStreamReader>(source, size, kOtherByteOrder);
    SlicedFuzzRead<Texture2DArray, BinaryStreamReader>(source, size, 0);
    SlicedFuzzRead<Texture2DArray, SwappedBinaryStreamReader>(source, size, kOtherByteOrder);
    SlicedFuzzRead<CubemapArray, BinaryStreamReader>(source, size, 0);
    SlicedFuzzRead<CubemapArray, SwappedBinaryStreamReader>(source, size, kOtherByteOrder);
    // Stream paths come from the same files: the archive check takes any bytes, the texture's own
    // file before the first line break and the stream path after it.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t cut = text.find('\n');
    const std::string own = text.substr(0, cut);
    const std::string stream = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    (void)IsStreamPathInOwnArchive(own.c_str(), stream.c_str());
    return 0;
}
