// Reads arbitrary bytes as a stored render texture in both byte orders, repairs it as a load does
// and creates its surfaces on a recording device: formats, dimensions and sizes from the bytes must
// be refused or repaired, never used as table indices, and creation must end.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "TestSupport/RecordingGfxDevice.h"
#include "TestSupport/StoredObjectModel.h"

namespace
{
void RenderTextureFuzzInitialize()
{
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    StartStoredObjectModel(&RegisterRenderTextureClass);
    SetGfxDevice(new vemro_test::RecordingGfxDevice());
    CreateRenderTextureRegistry();
}

template <class Reader>
void RenderTextureFuzzRead(Reader& reader)
{
    RenderTexture texture(kMemTexture);
    static_cast<Object&>(texture).TransferVirtual(reader);
    reader.EndReading();
    texture.AfterLoad(0);
    texture.GetRuntimeMemorySize();
    texture.Create();
    texture.Release();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RenderTextureFuzzInitialize();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size);
    if (size > 0)
        std::memcpy(bytes.data(), data, size);
    MemoryCacheReader source(bytes);
    {
        BinaryStreamReader reader(0, source, 0, size);
        RenderTextureFuzzRead(reader);
    }
    {
        SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, size);
        RenderTextureFuzzRead(reader);
    }
    return 0;
}
