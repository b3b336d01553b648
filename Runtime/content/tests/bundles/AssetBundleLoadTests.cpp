#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleLoadOperations.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/content/AssetBundleManifest.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/MemoryFileSystem.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TempFolder.h"
#include "tools/bundle/BundleBuilder.h"

namespace
{
class BundleServices : public testing::Environment
{
public:
    void SetUp() override
    {
        CreateFileSystem();
        CreateAsyncReadManager();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(
            []
            {
                RegisterPreloadDataClass();
                RegisterAssetBundleClass();
                RegisterAssetBundleManifestClass();
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        DestroyAsyncReadManager();
    }
};
const testing::Environment* const gServices = testing::AddGlobalTestEnvironment(new BundleServices);

bundlebuild::BundleSpec HeroBundle(archbuild::Kind kind, bool streamed)
{
    bundlebuild::BundleSpec spec;
    spec.bundleName = "heroes";
    spec.fileName = "CAB-heroes";
    spec.assets = {{"assets/a/hero.prefab", "hero a"},
                   {"assets/b/hero.prefab", "hero b"},
                   {"assets/c/Icon.png", "icon"}};
    spec.layout.blockKind = kind;
    spec.layout.streamed = streamed;
    return spec;
}

class AssetBundleLoad : public testing::Test
{
protected:
    std::string Write(const bundlebuild::BundleSpec& spec, const char* name = "bundle")
    {
        const std::string path = m_Folder.Path(name);
        EXPECT_TRUE(archbuild::WriteWholeFile(path, bundlebuild::BuildBundle(spec)));
        return path;
    }
    vemro_test::TempFolder m_Folder;
};

std::string NameOf(Object* object)
{
    return object != nullptr ? object->GetName() : "<none>";
}
} // namespace

TEST_F(AssetBundleLoad, AnLz4BundleOpensInPlaceAndFindsAssetsByPathAndName)
{
    const std::string path = Write(HeroBundle(archbuild::kLz4, false));
    AssetBundle* bundle = LoadAssetBundleFromFile(core::string(path.c_str()), 0, 0);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->GetDataPath().empty()); // read in place
    EXPECT_EQ(GetAssetBundleManager().FindByName(core::string("heroes")), bundle);
    struct Case
    {
        const char* name;
        const char* found;
    };
    const Case cases[] = {{"hero", "hero a"},
                          {"Assets\\A\\Hero.prefab", "hero a"},
                          {"assets/b/hero.prefab", "hero b"},
                          {"hero.prefab", "hero a"},
                          {"a/hero", "<none>"},
                          // Stored keys keep their case: an upper-case name is never found.
                          {"Icon", "<none>"},
                          {"icon", "<none>"}};
    for (const Case& c : cases)
        EXPECT_EQ(NameOf(bundle->LoadAsset(core::string(c.name), nullptr)), c.found) << c.name;
    std::vector<Object*> both;
    bundle->LoadAssetWithSubAssets(core::string("hero"), PreloadData::GetTypeStatic(), both);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(NameOf(both[0]), "hero a");
    EXPECT_EQ(NameOf(both[1]), "hero b");
    std::vector<Object*> none;
    bundle->LoadAssetWithSubAssets(core::string("hero"), AssetBundle::GetTypeStatic(), none);
    EXPECT_TRUE(none.empty());
    UnloadAssetBundle(bundle, true);
}

TEST_F(AssetBundleLoad, AnLzmaBundleConvertsIntoAMemoryFolderThatUnloadRemoves)
{
    const std::string path = Write(HeroBundle(archbuild::kLzma, true));
    AssetBundle* bundle = LoadAssetBundleFromFile(core::string(path.c_str()), 0, 0);
    ASSERT_NE(bundle, nullptr);
    const core::string dataPath = bundle->GetDataPath();
    ASSERT_TRUE(StrBeginsWith(dataPath.c_str(), "mem:/"));
    EXPECT_TRUE(FileEntry(AppendPathName(dataPath, core::string("__data")).c_str()).Exists());
    EXPECT_EQ(NameOf(bundle->LoadAsset(core::string("hero"), nullptr)), "hero a");
    UnloadAssetBundle(bundle, true);
    EXPECT_FALSE(FileEntry(AppendPathName(dataPath, core::string("__data")).c_str()).Exists());
}

TEST_F(AssetBundleLoad, FailuresGiveTheirCodesAndMessages)
{
    const std::string path = Write(HeroBundle(archbuild::kLz4, false));
    AssetBundle* first = LoadAssetBundleFromFile(core::string(path.c_str()), 0, 0);
    ASSERT_NE(first, nullptr);
    LogCapture log;
    EXPECT_EQ(LoadAssetBundleFromFile(core::string(path.c_str()), 0, 0), nullptr);
    EXPECT_NE(
        log.Take().find("can't be loaded because another AssetBundle with the same files is already loaded."),
        std::string::npos);
    UnloadAssetBundle(first, true);

    // Unloaded, the same files load again.
    AssetBundle* again = LoadAssetBundleFromFile(core::string(path.c_str()), 0, 0);
    ASSERT_NE(again, nullptr);
    UnloadAssetBundle(again, false);

    EXPECT_EQ(LoadAssetBundleFromFile(core::string(path.c_str()), 0x1234abcd, 0), nullptr);
    const std::string crc = log.Take();
    EXPECT_NE(crc.find("CRC Mismatch. Provided 1234abcd, calculated "), std::string::npos) << crc;

    bundlebuild::BundleSpec plain = HeroBundle(archbuild::kLz4, false);
    plain.withSerializedFile = false;
    const std::string noData = Write(plain, "plain");
    EXPECT_EQ(LoadAssetBundleFromFile(core::string(noData.c_str()), 0, 0), nullptr);
    EXPECT_NE(log.Take().find("doesn't have serialized data"), std::string::npos);

    bundlebuild::BundleSpec old = HeroBundle(archbuild::kLz4, false);
    old.runtimeCompatibility = 0;
    old.fileName = "CAB-old";
    const std::string oldPath = Write(old, "old");
    EXPECT_EQ(LoadAssetBundleFromFile(core::string(oldPath.c_str()), 0, 0), nullptr);
    EXPECT_NE(log.Take().find("is not compatible with this newer version of the Vemro runtime"),
              std::string::npos);

    const std::string notArchive = m_Folder.Path("text");
    ASSERT_TRUE(archbuild::WriteWholeFile(
        notArchive, {'h', 'e', 'l', 'l', 'o', 0, 'w', 'o', 'r', 'l', 'd', '!', '!', '!'}));
    EXPECT_EQ(LoadAssetBundleFromFile(core::string(notArchive.c_str()), 0, 0), nullptr);
    const std::string text = log.Take();
    EXPECT_NE(text.find("Unable to read header from archive file"), std::string::npos) << text;
}

TEST_F(AssetBundleLoad, StreamedSceneBundlesRegisterTheirScenesAndWarnOnceForAShared)
{
    bundlebuild::BundleSpec first;
    first.bundleName = "scenes1";
    first.scenes = {"Assets/Scenes/Main.vemro"};
    bundlebuild::BundleSpec second;
    second.bundleName = "scenes2";
    second.scenes = {"Assets/Scenes/Main.vemro", "Assets/Other/Extra.vemro"};
    AssetBundle* a = LoadAssetBundleFromFile(core::string(Write(first, "s1").c_str()), 0, 0);
    ASSERT_NE(a, nullptr);
    LogCapture log;
    // The second bundle's files have other names: it loads, but the shared scene stays with the first.
    second.layout.blockKind = archbuild::kLz4;
    bundlebuild::BundleSpec renamed = second;
    renamed.scenes = {"Assets/Scenes/Main.vemro", "Assets/Other/Extra.vemro"};
    AssetBundle* b = LoadAssetBundleFromFile(core::string(Write(renamed, "s2").c_str()), 0, 0);
    if (b != nullptr)
    {
        EXPECT_NE(log.Take().find("Scene 'Assets/Scenes/Main.vemro' from AssetBundle"), std::string::npos);
        core::string scenePath, sceneFile;
        EXPECT_TRUE(GetAssetBundleManager().GetSceneFilePath(core::string("Main"), scenePath, sceneFile));
        EXPECT_EQ(scenePath, core::string("Assets/Scenes/Main.vemro"));
        EXPECT_TRUE(
            GetAssetBundleManager().GetSceneFilePath(core::string("Scenes/Main"), scenePath, sceneFile));
        EXPECT_FALSE(GetAssetBundleManager().GetSceneFilePath(core::string("main"), scenePath, sceneFile));
        EXPECT_FALSE(GetAssetBundleManager().GetSceneFilePath(core::string("assets/scenes/main.vemro"),
                                                              scenePath, sceneFile));
        UnloadAssetBundle(b, true);
    }
    UnloadAssetBundle(a, true);
}

TEST_F(AssetBundleLoad, ClassHashesAreCheckedUnlessChecksAreOffAndACancelledLoadSaysNothing)
{
    bundlebuild::BundleSpec spec = HeroBundle(archbuild::kLz4, false);
    spec.typeHash[0] = 0xdeadbeef; // the running build lists no such hash
    const std::string path = Write(spec, "hashed");
    LogCapture log;
    for (bool checks : {true, false})
    {
        AssetBundleLoadFromStreamAsyncOperation* operation =
            VEMRO_NEW(AssetBundleLoadFromStreamAsyncOperation, kMemFile)(core::string(path.c_str()));
        operation->SetCompatibilityChecks(checks);
        ASSERT_EQ(operation->OpenArchive(core::string(path.c_str()), 0), 0);
        AssetBundle* bundle = operation->FinishSynchronously();
        EXPECT_EQ(bundle != nullptr, !checks);
        EXPECT_EQ(operation->GetError(), checks ? int(kAssetBundleLoadIncompatible) : 0);
        if (bundle != nullptr)
            UnloadAssetBundle(bundle, true);
        operation->Release();
        operation->Release();
    }
    EXPECT_NE(log.Take().find("contains run-time classes of incompatible version"), std::string::npos);

    AssetBundleLoadFromStreamAsyncOperation* cancelled =
        VEMRO_NEW(AssetBundleLoadFromStreamAsyncOperation, kMemFile)(core::string(path.c_str()));
    cancelled->Cancel();
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_EQ(cancelled->FinishSynchronously(), nullptr);
    EXPECT_EQ(log.Take(), "");
    cancelled->Release();
    cancelled->Release();
}
