// Loads arbitrary bytes into a texture the way scripts' LoadImage does: PNG and JPEG headers,
// chunks and compressed data that lie must end in the placeholder or a clean decode, never a crash
// or a read past the bytes. Headers that claim more than a million pixels are skipped: a cut
// stream of that size decodes for seconds without finding anything new.
#include <cstddef>
#include <cstdint>

#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/ImageLoading.h"
#include "Runtime/graphics/Texture2D.h"
#include "TestSupport/StoredObjectModel.h"

namespace
{
void LoadImageFuzzInitialize()
{
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    StartStoredObjectModel(&RegisterTexture2DClass);
}

template <class Decoder>
bool ClaimsModestSize(const uint8_t* data, size_t size)
{
    Decoder decoder;
    decoder.SetMemorySource(data, size);
    if (!decoder.Open(&decoder, &ImageDecoder::ReadFromMemory))
        return true;
    return uint64_t(decoder.GetWidth()) * decoder.GetHeight() <= 1024u * 1024u;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadImageFuzzInitialize();
    if (size > 0 && data[0] == 0xFF && !ClaimsModestSize<JpegDecoder>(data, size))
        return 0;
    if (size > 0 && data[0] == 0x89 && !ClaimsModestSize<PngDecoder>(data, size))
        return 0;
    Texture2D texture(kMemTexture);
    if (!LoadImageIntoTexture(texture, data, size, 0, false))
        return 0;
    // Every pixel the decode wrote is read once, so uninitialised or short rows show up.
    ImageView view;
    if (texture.GetImageReference(view, 0, 0))
    {
        dynamic_array<uint8_t> png(kMemTempAlloc);
        ConvertImageToPNGBuffer(view, png);
    }
    return 0;
}
