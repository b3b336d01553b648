#include <gtest/gtest.h>

#include <string>

#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleManifest.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/PersistentManager.h"
#include "TestSupport/TempFolder.h"
#include "tools/bundle/BundleBuilder.h"

namespace
{
dynamic_array<uint8_t> WriteObject(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    object.TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

template <class T>
T* MakeObject()
{
    return static_cast<T*>(Object::Produce(T::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
}
} // namespace

TEST(AssetBundleObject, OlderStoredLayoutsReadWithTheirDefaults)
{
    bundlebuild::BundleSpec spec;
    spec.assets = {{"assets/x.prefab", "x"}, {"assets/y.prefab", "y"}};
    struct Case
    {
        int version;
        int32_t preloadSize; // of the first entry
        uint32_t compatibility;
    };
    const Case cases[] = {{1, 0, 0}, {2, 1, 0}, {3, 1, 1}};
    vemro_test::TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        const std::string path = folder.Path("v" + std::to_string(c.version) + ".assets");
        ASSERT_TRUE(archbuild::WriteWholeFile(path, bundlebuild::BuildBundleSerializedFile(spec, c.version)));
        const core::string name(path.c_str());
        PersistentManager& manager = GetPersistentManager();
        ASSERT_TRUE(manager.LoadFileStream(name, name, 0));
        AssetBundle* bundle = static_cast<AssetBundle*>(
            static_cast<Object*>(PPtr<Object>(manager.GetInstanceIDFromPathAndFileID(name, 1))));
        ASSERT_NE(bundle, nullptr);
        ASSERT_EQ(bundle->GetContainer().size(), 2u);
        const AssetInfo& first = bundle->GetContainer().begin()->second;
        EXPECT_EQ(first.preloadSize, c.preloadSize);
        EXPECT_EQ(bundle->GetRuntimeCompatibility(), c.compatibility);
        EXPECT_EQ(first.asset.GetInstanceID(), manager.GetInstanceIDFromPathAndFileID(name, 2));
        DeleteObjectInternal(bundle);
        manager.UnloadStream(name, true);
    }
}

TEST(AssetBundleObject, PreloadRangesOutsideTheTableAreClipped)
{
    AssetBundle* bundle = MakeObject<AssetBundle>();
    bundle->GetPreloadTable().push_back(PPtr<Object>(10));
    bundle->GetPreloadTable().push_back(PPtr<Object>(12));
    AssetInfo info;
    info.preloadIndex = 1;
    info.preloadSize = 5;
    info.asset = PPtr<Object>(10);
    bundle->GetContainerForEdit().insert(std::make_pair(core::string("a"), info));
    bundle->RebuildLookups();
    dynamic_array<int32_t> out(kMemTempAlloc);
    EXPECT_TRUE(bundle->AppendPreloadRange(10, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], 12);
    EXPECT_FALSE(bundle->AppendPreloadRange(99, out));
    DeleteObjectInternal(bundle);
}

TEST(AssetBundleManifestObject, ReadAndWrittenAgainGivesTheSameBytes)
{
    AssetBundleManifest* manifest = MakeObject<AssetBundleManifest>();
    manifest->SetName("manifest");
    TransferPair<int32_t, core::string> name;
    name.first = 0;
    name.second = core::string("heroes");
    manifest->GetNames().push_back(name);
    name.first = 1;
    name.second = core::string("stadium");
    manifest->GetNames().push_back(name);
    manifest->GetVariants().push_back(1);
    TransferPair<int32_t, AssetBundleInfo> info;
    info.first = 1;
    info.second.hash.value = Hash128(0x0102030405060708ull, 9);
    info.second.dependencies.push_back(0);
    manifest->GetInfos().push_back(info);
    dynamic_array<uint8_t> bytes = WriteObject(*manifest);

    AssetBundleManifest* read = MakeObject<AssetBundleManifest>();
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(*read).TransferVirtual(reader);
    EXPECT_EQ(reader.EndReading(), bytes.size());
    dynamic_array<uint8_t> again = WriteObject(*read);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
    ASSERT_EQ(read->GetInfos().size(), 1u);
    EXPECT_EQ(read->GetInfos()[0].second.hash.value, Hash128(0x0102030405060708ull, 9));

    AssetBundleManifest* empty = MakeObject<AssetBundleManifest>();
    dynamic_array<uint8_t> emptyBytes = WriteObject(*empty);
    AssetBundleManifest* emptyRead = MakeObject<AssetBundleManifest>();
    MemoryCacheReader emptySource(emptyBytes);
    BinaryStreamReader emptyReader(0, emptySource, 0, emptyBytes.size());
    static_cast<Object&>(*emptyRead).TransferVirtual(emptyReader);
    EXPECT_TRUE(emptyRead->GetNames().empty() && emptyRead->GetVariants().empty() &&
                emptyRead->GetInfos().empty());
    for (AssetBundleManifest* object : {manifest, read, empty, emptyRead})
        DeleteObjectInternal(object);
}
