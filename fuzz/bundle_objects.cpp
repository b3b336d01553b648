// Reads untrusted bytes as the stored AssetBundle table of contents and as an AssetBundle manifest,
// in both byte orders, then looks names up in the bundle. Counts and lengths from the data must
// never crash, hang or allocate beyond what the bytes can hold.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleManifest.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(
        []
        {
            RegisterAssetBundleClass();
            RegisterAssetBundleManifestClass();
        });
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    return 0;
}

namespace
{
template <class T>
void ReadAs(dynamic_array<uint8_t>& bytes, bool swapped)
{
    T* object = static_cast<T*>(Object::Produce(T::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    MemoryCacheReader source(bytes);
    if (swapped)
    {
        SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, bytes.size());
        static_cast<Object*>(object)->TransferVirtual(reader);
        reader.EndReading();
    }
    else
    {
        BinaryStreamReader reader(0, source, 0, bytes.size());
        static_cast<Object*>(object)->TransferVirtual(reader);
        reader.EndReading();
    }
    if constexpr (std::is_same_v<T, AssetBundle>)
    {
        for (const char* name : {"hero", "Assets/A/Hero.prefab", "a/hero", ""})
            object->FindByName(core::string(name));
        dynamic_array<int32_t> out(kMemTempAlloc);
        for (const auto& entry : object->GetContainer())
            object->AppendPreloadRange(entry.second.asset.GetInstanceID(), out);
    }
    DeleteObjectInternal(object);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(bytes.data(), data + 1, size - 1);
    const bool swapped = (data[0] & 1) != 0;
    if (data[0] & 2)
        ReadAs<AssetBundleManifest>(bytes, swapped);
    else
        ReadAs<AssetBundle>(bytes, swapped);
    return 0;
}
