// Streamed bundle downloads and the player core's bundle services, over bundles written by the
// project's own builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/PlayerCoreServices.h"
#include "Runtime/platform/StreamedBundleDownload.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"
#include "TestSupport/LogCapture.h"
#include "tools/bundle/BundleBuilder.h"

namespace
{
class BundleServiceEnvironment : public testing::Environment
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
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        StreamedBundleDownload::ReleaseAllListed();
        CleanupPersistentManager();
        DestroyAsyncReadManager();
    }
};
const testing::Environment* const gBundleServices =
    testing::AddGlobalTestEnvironment(new BundleServiceEnvironment);

std::vector<uint8_t> BundleBytes(const char* name, size_t padding = 0)
{
    bundlebuild::BundleSpec spec;
    spec.bundleName = name;
    spec.fileName = std::string("CAB-") + name;
    spec.assets = {{"assets/ball.prefab", "ball"}, {"assets/bat.prefab", "bat"}};
    if (padding > 0)
    {
        // Text that hardly compresses, in blocks that the decoder takes one at a time.
        std::string filler(padding, ' ');
        uint32_t state = 12345;
        for (char& c : filler)
        {
            state = state * 1103515245u + 12345u;
            c = char('a' + (state >> 16) % 26);
        }
        spec.assets.push_back({"assets/field.txt", filler});
        spec.layout.chunkSize = 0x4000;
    }
    spec.layout.blockKind = archbuild::kLz4;
    return bundlebuild::BuildBundle(spec);
}

// Feeds the bytes in pieces of `piece`, the last one flagged.
void FeedAll(StreamedBundleDownload& download, const std::vector<uint8_t>& bytes, size_t piece)
{
    for (size_t at = 0; at < bytes.size(); at += piece)
    {
        const size_t count = std::min(piece, bytes.size() - at);
        download.Feed(bytes.data() + at, uint32_t(count), at + count == bytes.size());
    }
}

std::string NameOf(Object* object)
{
    return object != nullptr ? object->GetName() : "<none>";
}
} // namespace

TEST(StreamedBundleDownload, ArrivingBytesBecomeABundleCompletedByTheFrameStep)
{
    const std::vector<uint8_t> bytes = BundleBytes("streamed");
    StreamedBundleDownload* download =
        StreamedBundleDownload::Create(core::string("https://example.com/streamed"), 0, Hash128(), 0, false);
    download->AddRef(); // the web download's own reference
    const size_t listed = StreamedBundleDownload::GetListedCount();
    // Fed from another thread, as a connection delivers it.
    std::thread feeder([&] { FeedAll(*download, bytes, 700); });
    feeder.join();
    EXPECT_FALSE(download->IsFailed());
    EXPECT_TRUE(download->HasAssetBundle());
    EXPECT_EQ(download->GetBytesReceived(), bytes.size());
    EXPECT_FALSE(download->IsDone());

    PlayerLoopStep::UpdateStreamedBundleDownloads();
    EXPECT_TRUE(download->IsCompleted());
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(StreamedBundleDownload::GetListedCount(), listed - 1);

    const int32_t id = download->GetAssetBundle();
    AssetBundle* bundle = GetAssetBundleFromInstanceID(id);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(NameOf(bundle->LoadAsset(core::string("ball"), nullptr)), "ball");
    EXPECT_EQ(download->GetAssetBundle(), id);
    EXPECT_EQ(download->GetProgress(), 0.0f); // the decoder is gone
    ReleaseResourceFile(bundle, true);
    download->Release();
}

TEST(StreamedBundleDownload, FailureMidWayCompletesAsFailedAndIsNeverCompletedByTheFrameStep)
{
    const std::vector<uint8_t> bytes = BundleBytes("broken", 200000);
    struct Case
    {
        const char* name;
        bool connectionLost; // else the last chunk comes but does not complete the bundle
    };
    const Case cases[] = {
        {"connection lost before the last chunk", true},
        {"last chunk that does not complete the bundle", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        StreamedBundleDownload* download = StreamedBundleDownload::Create(
            core::string("https://example.com/broken"), 0, Hash128(), 0, false);
        const size_t listed = StreamedBundleDownload::GetListedCount();
        const std::vector<uint8_t>& sent = bytes;
        if (c.connectionLost)
        {
            for (size_t at = 0; at < sent.size() / 2; at += 4096)
                download->Feed(sent.data() + at, 4096, false);
            download->Fail(core::string("The network connection was lost."));
            // Data after the failure is not taken.
            const uint32_t received = download->GetBytesReceived();
            download->Feed(sent.data(), 4096, true);
            EXPECT_EQ(download->GetBytesReceived(), received);
        }
        else
            download->Feed(sent.data(), uint32_t(sent.size() / 2), true);
        ASSERT_TRUE(download->IsFailed());
        EXPECT_FALSE(download->GetError().empty());
        EXPECT_TRUE(download->IsDone());
        // Returns although the last chunk never came.
        download->WaitForCompletion();
        PlayerLoopStep::UpdateStreamedBundleDownloads();
        EXPECT_FALSE(download->IsCompleted());
        EXPECT_EQ(StreamedBundleDownload::GetListedCount(), listed);
        EXPECT_EQ(download->GetAssetBundle(), 0);
        // The last reference unlinks it.
        download->Release();
        EXPECT_EQ(StreamedBundleDownload::GetListedCount(), listed - 1);
    }
}

TEST(StreamedBundleDownload, WaitingCompletesWithoutTheFrameStep)
{
    const std::vector<uint8_t> bytes = BundleBytes("waited");
    StreamedBundleDownload* download =
        StreamedBundleDownload::Create(core::string("https://example.com/waited"), 0, Hash128(), 0, false);
    download->AddRef();
    std::thread feeder([&] { FeedAll(*download, bytes, 4096); });
    download->WaitForCompletion();
    feeder.join();
    EXPECT_TRUE(download->IsCompleted());
    const int32_t id = download->GetAssetBundle();
    ASSERT_NE(id, 0);
    ReleaseResourceFile(GetAssetBundleFromInstanceID(id), true);
    download->Release();
}

TEST(PlayerCoreServices, BundleLookUpIsTypeChecked)
{
    const std::vector<uint8_t> bytes = BundleBytes("checked");
    StreamedBundleDownload* download =
        StreamedBundleDownload::Create(core::string("https://example.com/checked"), 0, Hash128(), 0, false);
    FeedAll(*download, bytes, bytes.size());
    const int32_t id = download->GetAssetBundle();
    AssetBundle* bundle = GetAssetBundleFromInstanceID(id);
    ASSERT_NE(bundle, nullptr);
    Object* asset = bundle->LoadAsset(core::string("bat"), nullptr);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(GetAssetBundleFromInstanceID(asset->GetInstanceID()), nullptr);
    EXPECT_EQ(GetAssetBundleFromInstanceID(0), nullptr);
    EXPECT_EQ(GetAssetBundleFromInstanceID(987654), nullptr);

    // Without unloading the objects, what was loaded from the bundle stays.
    const int32_t assetID = asset->GetInstanceID();
    ReleaseResourceFile(bundle, false);
    EXPECT_EQ(Object::ResolveInstanceID(id), nullptr);
    Object* kept = Object::ResolveInstanceID(assetID);
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->GetName(), "bat");
    DeleteObjectByInstanceID(assetID);
    download->Release();
}

TEST(PlayerCoreServices, ReleasingWithAllObjectsDestroysWhatWasLoaded)
{
    const std::vector<uint8_t> bytes = BundleBytes("emptied");
    StreamedBundleDownload* download =
        StreamedBundleDownload::Create(core::string("https://example.com/emptied"), 0, Hash128(), 0, false);
    FeedAll(*download, bytes, bytes.size());
    AssetBundle* bundle = GetAssetBundleFromInstanceID(download->GetAssetBundle());
    ASSERT_NE(bundle, nullptr);
    const int32_t assetID = bundle->LoadAsset(core::string("ball"), nullptr)->GetInstanceID();
    ReleaseResourceFile(bundle, true);
    EXPECT_EQ(Object::ResolveInstanceID(assetID), nullptr);
    download->Release();
}

TEST(PlayerCoreServices, BundleWithoutFilesSaysItWasAlreadyUnloaded)
{
    Object* object = Object::Produce(AssetBundle::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
    ASSERT_NE(object, nullptr);
    LogCapture log;
    ReleaseResourceFile(static_cast<AssetBundle*>(object), true);
    EXPECT_NE(log.Take().find("Resource file has already been unloaded."), std::string::npos);
    EXPECT_EQ(Object::ResolveInstanceID(object->GetInstanceID()), object);
    DeleteObjectInternal(object);
}

TEST(PlayerCoreServices, CollectingObjectsSkipsPersistentAndHiddenOnes)
{
    std::vector<Object*> made;
    for (int i = 0; i < 3; ++i)
        made.push_back(Object::Produce(PreloadData::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    made[1]->SetIsPersistent(true);
    made[2]->SetHideFlags(4);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.push_back(-7); // appended to, not replaced
    CollectObjectIDsOfType(PreloadData::GetTypeStatic(), ids);
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], -7);
    const auto listed = [&](Object* object)
    { return std::find(ids.begin(), ids.end(), object->GetInstanceID()) != ids.end(); };
    EXPECT_TRUE(listed(made[0]));
    EXPECT_FALSE(listed(made[1]));
    EXPECT_FALSE(listed(made[2]));
    made[1]->SetIsPersistent(false);
    for (Object* object : made)
        DeleteObjectInternal(object);
}

namespace
{
int gBeforeLevelLoadCalls = 0;
void CountBeforeLevelLoad()
{
    ++gBeforeLevelLoadCalls;
}
} // namespace

TEST(PlayerCoreServices, CleanUpBeforeALevelLoadRunsItsCallbacks)
{
    GetGlobalCallbacks().beforeLevelLoadCleanup.Register(&CountBeforeLevelLoad);
    UnloadBeforeLevelLoad();
    GetGlobalCallbacks().beforeLevelLoadCleanup.Unregister(&CountBeforeLevelLoad);
    EXPECT_EQ(gBeforeLevelLoadCalls, 1);
    const PresentParameters& parameters = GetPresentParameters();
    for (uint64_t value : parameters.values)
        EXPECT_EQ(value, 0u);
    EXPECT_EQ(parameters.value, 0u);
    EXPECT_FALSE(IsVRSupportEnabled());
}
