// Reads arbitrary bytes as a stored render texture, custom render texture and sparse texture in both
// byte orders, repairs each as a load does and creates the render textures' surfaces on a recording
// device (a custom one also initialises and updates its targets): formats, dimensions, sizes, update
// zones and references from the bytes must be refused or repaired, never used as table indices, and
// creation and updates must end.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/graphics/CustomRenderTexture.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/graphics/SparseTexture.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "TestSupport/RecordingGfxDevice.h"
#include "TestSupport/StoredObjectModel.h"

namespace
{
void RegisterFuzzedTextureClasses() noexcept
{
    RegisterRenderTextureClass();
    RegisterCustomRenderTextureClass();
    RegisterSparseTextureClass();
}

void RenderTextureFuzzInitialize()
{
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    StartStoredObjectModel(&RegisterFuzzedTextureClasses);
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

template <class Reader>
void CustomRenderTextureFuzzRead(Reader& reader)
{
    CustomRenderTexture texture(kMemTexture);
    static_cast<Object&>(texture).TransferVirtual(reader);
    reader.EndReading();
    texture.AfterLoad(0);
    texture.CheckConsistency();
    int first = 0, end = 0;
    texture.GetUpdateIndexRange(first, end);
    // Targets are initialised and updated only once the surfaces exist, as the manager does.
    if (texture.Create())
    {
        texture.InitializeTargets();
        texture.UpdateTargets();
    }
    texture.Release();
    // Loading listed the texture by its ID; the clean-up takes it out again.
    texture.PrepareDestroy();
}

template <class Reader>
void SparseTextureFuzzRead(Reader& reader)
{
    SparseTexture texture(kMemTexture);
    static_cast<Object&>(texture).TransferVirtual(reader);
    reader.EndReading();
    texture.AfterLoad(0);
    texture.UnloadFromGfxDevice(false);
}

template <class Reader>
void FuzzReadEveryKind(const uint8_t* data, size_t size, int byteOrder)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size);
    if (size > 0)
        std::memcpy(bytes.data(), data, size);
    MemoryCacheReader source(bytes);
    {
        Reader reader(byteOrder, source, 0, size);
        RenderTextureFuzzRead(reader);
    }
    {
        Reader reader(byteOrder, source, 0, size);
        CustomRenderTextureFuzzRead(reader);
    }
    {
        Reader reader(byteOrder, source, 0, size);
        SparseTextureFuzzRead(reader);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RenderTextureFuzzInitialize();
    FuzzReadEveryKind<BinaryStreamReader>(data, size, 0);
    FuzzReadEveryKind<SwappedBinaryStreamReader>(data, size, kOtherByteOrder);
    return 0;
}
