// The unused-asset collection: what it keeps, what it destroys, that a destroyed asset loads again
// from its file, and the lines it prints.
#include <gmock/gmock.h>

#include <string>

#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleLoadOperations.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/content/AssetReferenceStorage.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/content/UnloadUnusedAssetsOperation.h"
#include "Runtime/content/UnusedAssetCollection.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TempFolder.h"
#include "tools/bundle/BundleBuilder.h"

using testing::HasSubstr;
using testing::MatchesRegex;

namespace
{
class CollectionEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        CreateFileSystem();
        CreateAsyncReadManager();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(
            []
            {
                RegisterPreloadDataClass();
                RegisterAssetBundleClass();
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
        InitializeManagerTypeTable();
        MessageHandler::Get().ResolveCallbacks();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        ReleasePreloadManager();
        CleanupPersistentManager();
        DestroyAsyncReadManager();
    }
};
const testing::Environment* const gCollectionEnvironment =
    testing::AddGlobalTestEnvironment(new CollectionEnvironment);

bool Alive(int32_t id)
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    return map->find(id) != map->end();
}

PreloadData& MakeAsset(const char* name)
{
    auto* asset = static_cast<PreloadData*>(
        Object::Produce(PreloadData::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    asset->SetName(name);
    return *asset;
}

class UnusedAssetCollection : public testing::Test
{
protected:
    void TearDown() override
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        FindInstanceIDsOfTypeInMap(GameObject::GetTypeStatic(), ids, false);
        for (int32_t id : ids)
            if (Alive(id))
            {
                GameObject& gameObject = *static_cast<GameObject*>(Object::ResolveInstanceID(id));
                if (gameObject.QueryTransform() == nullptr ||
                    gameObject.QueryTransform()->GetParent() == nullptr)
                    DestroyGameObjectHierarchy(gameObject);
            }
        ids.clear();
        FindInstanceIDsOfTypeInMap(PreloadData::GetTypeStatic(), ids, false);
        for (int32_t id : ids)
            if (Alive(id))
                DeleteObjectInternal(Object::ResolveInstanceID(id));
    }
    vemro_test::TempFolder m_Folder;
    LogCapture m_Log;
};

TEST_F(UnusedAssetCollection, KeepsWhatRootsReachAndWhatMustNeverUnload)
{
    PreloadData& pinned = MakeAsset("pinned");
    pinned.SetHideFlags(32);
    PreloadData& reachedFromPinned = MakeAsset("reached from pinned");
    pinned.GetAssetsForEdit().push_back(PPtr<Object>(&reachedFromPinned));
    const int32_t looseID = MakeAsset("loose").GetInstanceID();
    PreloadData& listedByRoot = MakeAsset("listed by a root callback");
    static int32_t rootListed = 0;
    rootListed = listedByRoot.GetInstanceID();
    auto markRoot = [](GarbageCollectorState& state) { MarkInstanceID(rootListed, state); };
    GetGlobalCallbacks().unusedAssetRoots.Register(markRoot);
    // A game object in the world: its components are roots, it is neither root nor candidate.
    GameObject& world = *static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    world.Reset();
    AddComponentByType(world, Transform::GetTypeStatic());
    const size_t before = Object::GetInstanceIDMap()->size();

    CollectUnusedAssets(true);

    EXPECT_TRUE(Alive(pinned.GetInstanceID()));
    EXPECT_TRUE(Alive(reachedFromPinned.GetInstanceID()));
    EXPECT_TRUE(Alive(listedByRoot.GetInstanceID()));
    EXPECT_TRUE(Alive(world.GetInstanceID()));
    EXPECT_FALSE(Alive(looseID));
    const std::string text = m_Log.Take();
    EXPECT_THAT(text, HasSubstr("\nUnloading 1 unused Assets to reduce memory usage. Loaded Objects now: " +
                                std::to_string(before - 1) + ".\n"));
    EXPECT_THAT(
        text, testing::ContainsRegex("Total: [0-9.]+ ms \\(FindLiveObjects: [0-9.]+ ms CreateObjectMapping: "
                                     "[0-9.]+ ms MarkObjects: [0-9.]+ ms  DeleteObjects: [0-9.]+ ms\\)\n\n"));

    // A pass that finds nothing says so.
    CollectUnusedAssets(true);
    GetGlobalCallbacks().unusedAssetRoots.Unregister(markRoot);
    EXPECT_THAT(m_Log.Take(),
                HasSubstr("\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: " +
                          std::to_string(before - 1) + ".\n"));
}

// The bundle is never a candidate and its table of contents is not followed: an asset only the bundle
// names goes, and comes back from the bundle's file when asked for again.
TEST_F(UnusedAssetCollection, AnAssetOnlyItsBundleNamesIsUnloadedAndLoadsAgain)
{
    bundlebuild::BundleSpec spec;
    spec.bundleName = "kit";
    spec.fileName = "CAB-kit";
    spec.assets = {{"assets/kit/bat.asset", "bat"}, {"assets/kit/glove.asset", "glove"}};
    spec.layout.blockKind = archbuild::kLz4;
    const std::string path = m_Folder.Path("kit");
    ASSERT_TRUE(archbuild::WriteWholeFile(path, bundlebuild::BuildBundle(spec)));
    AssetBundle* bundle = LoadAssetBundleFromFile(core::string(path.c_str()), 0, 0);
    ASSERT_NE(bundle, nullptr);
    Object* bat = bundle->LoadAsset(core::string("bat"), nullptr);
    ASSERT_NE(bat, nullptr);
    const int32_t batID = bat->GetInstanceID();
    Object* glove = bundle->LoadAsset(core::string("glove"), nullptr);
    ASSERT_NE(glove, nullptr);
    glove->SetHideFlags(32);
    const int32_t bundleID = bundle->GetInstanceID();

    // Through the operation, as managed code and single scene loads run it.
    UnloadUnusedAssetsOperation* operation = CreateUnloadUnusedAssetsOperation(true);
    GetPreloadManager().WaitForAll();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();

    EXPECT_FALSE(Alive(batID));
    EXPECT_TRUE(Alive(glove->GetInstanceID()));
    EXPECT_TRUE(Alive(bundleID));
    const std::string text = m_Log.Take();
    EXPECT_THAT(text, HasSubstr("Unused Serialized files (Serialized files now loaded: "));
    EXPECT_THAT(text, HasSubstr("\nUnloading 1 unused Assets to reduce memory usage."));

    Object* again = bundle->LoadAsset(core::string("bat"), nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName(), "bat");
    EXPECT_EQ(again->GetInstanceID(), batID) << "still the file's object";
    UnloadAssetBundle(bundle, true);
}
} // namespace

namespace
{
TEST_F(UnusedAssetCollection, AssetsHeldByReferencesSurviveUntilTheLastReleaseOfEach)
{
    InitializeAssetReferenceStorage();
    AssetReferenceTable& table = *GetAssetReferenceTable();
    PreloadData& held = MakeAsset("held twice");
    table[held.GetInstanceID()] = 2;
    AssetReference first{held.GetInstanceID()};
    AssetReference second{held.GetInstanceID()};
    AssetReference cleared;
    cleared.Clear();

    CollectUnusedAssets(true);
    EXPECT_TRUE(Alive(held.GetInstanceID()));

    cleared.Release();
    AssetReferenceStorage::Release(12345); // in no table entry
    EXPECT_EQ(table.size(), 1u);
    first.Release();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[held.GetInstanceID()], 1);
    second.Release();
    EXPECT_TRUE(table.empty());

    const int32_t heldID = held.GetInstanceID();
    CollectUnusedAssets(true);
    EXPECT_FALSE(Alive(heldID));
    CleanupAssetReferenceStorage();
    EXPECT_EQ(GetAssetReferenceTable(), nullptr);
}
} // namespace
