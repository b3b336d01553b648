#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleLoadOperations.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/CachingManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/core/utilities/Sha1.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TempFolder.h"
#include "tools/bundle/BundleBuilder.h"

namespace
{
// The process's Library folder is a temporary one: the cache lives under HOME/Library/VemroCache.
vemro_test::TempFolder* g_Home = nullptr;
std::atomic<int64_t> g_Now{1800000000};
int64_t FakeCacheClock()
{
    return g_Now.load();
}

class CacheServices : public testing::Environment
{
public:
    void SetUp() override
    {
        g_Home = new vemro_test::TempFolder();
        setenv("HOME", g_Home->Path().c_str(), 1);
        SetCacheClock(&FakeCacheClock);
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
        ReleaseCachingManager();
        CleanupPersistentManager();
        DestroyAsyncReadManager();
        delete g_Home;
    }
};
const testing::Environment* const gServices = testing::AddGlobalTestEnvironment(new CacheServices);

std::string CacheFolder()
{
    return g_Home->Path("Library/VemroCache/Shared");
}

void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh cache over whatever the folder holds now, with its index read.
Cache& ReopenCache()
{
    ReleaseCachingManager();
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.WaitForIndex();
    return cache;
}

class DownloadCache : public testing::Test
{
protected:
    void SetUp() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(g_Home->Path("Library"), ignored);
        g_Now = 1800000000;
    }
};
} // namespace

TEST_F(DownloadCache, AStreamLoadWritesTheEntryAndALaterLoadOpensItInPlace)
{
    bundlebuild::BundleSpec spec;
    spec.bundleName = "cached";
    spec.fileName = "CAB-cached";
    spec.assets = {{"assets/a/hero.prefab", "hero"}};
    spec.layout.blockKind = archbuild::kLzma;
    spec.layout.streamed = true;
    const std::vector<uint8_t> bytes = bundlebuild::BuildBundle(spec);
    const core::string url("http://127.0.0.1/bundles/bundle.bin?v=3");
    ReopenCache();

    AssetBundle* first = LoadAssetBundleThroughCache(url, Hash128(), bytes.data(), bytes.size(), 0);
    ASSERT_NE(first, nullptr);
    const std::string entry = CacheFolder() + "/" + ComputeSHA1HexString("bundle.bin", 10).c_str();
    EXPECT_TRUE(std::filesystem::is_regular_file(entry + "/__data"));
    EXPECT_TRUE(std::filesystem::is_regular_file(entry + "/__info"));
    EXPECT_FALSE(std::filesystem::exists(entry + "/__lock"));
    EXPECT_TRUE(first->IsDataPathCached());
    EXPECT_EQ(std::string(first->GetDataPath().c_str()), entry);
    UnloadAssetBundle(first, true);
    EXPECT_TRUE(std::filesystem::is_regular_file(entry + "/__data")); // a cache entry stays

    // No bytes at all: the entry alone serves the load.
    g_Now += 100;
    AssetBundle* second = LoadAssetBundleThroughCache(url, Hash128(), nullptr, 0, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsDataPathCached());
    EXPECT_NE(second->LoadAsset(core::string("hero"), nullptr), nullptr);
    int64_t used = 0;
    ASSERT_TRUE(ReadEntryInfo(core::string(entry.c_str()), &used, nullptr));
    EXPECT_EQ(used, g_Now.load());
    UnloadAssetBundle(second, true);
}

TEST_F(DownloadCache, FolderNamesComeFromTheFileNameAndTheVersion)
{
    const core::string plain =
        Cache::GetFolderNameForURL(core::string("https://a.example/x/bundle.bin?v=3"), Hash128());
    EXPECT_EQ(plain, ComputeSHA1HexString("bundle.bin", 10));
    EXPECT_EQ(Cache::GetFolderNameForURL(core::string("http://other/y/bundle.bin"), Hash128()), plain);
    const core::string versioned =
        Cache::GetFolderNameForURL(core::string("http://other/y/bundle.bin"), Hash128(1, 2));
    EXPECT_NE(versioned, plain);
    EXPECT_EQ(versioned.size(), 40u);
}

TEST_F(DownloadCache, HeadersReadAsTheirLinesAllow)
{
    const std::string folder = g_Home->Path("headers");
    struct Case
    {
        const char* text;
        bool ok;
        size_t names;
    };
    const Case entries[] = {
        {"-1\n100\n2\n__data\n", false, 0},
        {"-1\n100\n0\n", false, 0},
        {"-1\n100\n0\nanything\n", true, 0},
        {"-1\n100\n1\n__data\n", true, 1},
        {"1\n100\n1\n__data\n", false, 0},
        {"-1\n100\n2000000000\n__data\n", false, 1}, // the count never sizes the list
    };
    for (const Case& c : entries)
    {
        SCOPED_TRACE(c.text);
        WriteText(folder + "/__info", c.text);
        std::vector<core::string> names;
        int64_t time = 0;
        EXPECT_EQ(ReadEntryInfo(core::string(folder.c_str()), &time, &names), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(names.size(), c.names);
        }
        EXPECT_LE(names.size(), 1u);
    }
    int64_t expires = 0, oldest = 7;
    WriteText(folder + "/__info", "4102444800\n0\n5\n");
    EXPECT_FALSE(ReadCacheHeader(core::string(folder.c_str()), &expires, &oldest));
    EXPECT_EQ(expires, 4102444800); // delivered before the check failed, and past 2^31
    WriteText(folder + "/__info", "123\n");
    EXPECT_TRUE(ReadCacheHeader(core::string(folder.c_str()), &expires, &oldest));
    EXPECT_EQ(expires, 123);
    EXPECT_EQ(oldest, 7);
}

TEST_F(DownloadCache, TheIndexReadDropsExpiredEntriesAndCountsLargeOnes)
{
    const std::string folder = CacheFolder();
    WriteText(folder + "/old/__info", "-1\n" + std::to_string(g_Now - 151 * 86400) + "\n1\n__data\n");
    WriteText(folder + "/old/__data", "old");
    WriteText(folder + "/recent/__info", "-1\n" + std::to_string(g_Now - 10) + "\n1\n__data\n");
    WriteText(folder + "/recent/__data", "12345");
    WriteText(folder + "/noheader/__data", "1234567");
    LogCapture log;
    WriteText(folder + "/badheader/__info", "1\n");
    WriteText(folder + "/__info", "4102444800\n0\n");
    Cache& cache = ReopenCache();
    EXPECT_FALSE(std::filesystem::exists(folder + "/old"));
    const std::vector<CacheEntry> index = cache.GetIndex();
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index[0].lastUsed, 0); // no readable header: first to go
    EXPECT_EQ(index[1].lastUsed, 0);
    EXPECT_EQ(index[2].lastUsed, g_Now - 10);
    const std::string warnings = log.Take();
    EXPECT_NE(warnings.find("badheader/__info"), std::string::npos);
    EXPECT_NE(warnings.find("Cache header '" + folder + "/__info' is not valid"), std::string::npos)
        << warnings;
    // Opening the cache refreshes its expiry and writes a whole header again.
    int64_t expires = 0;
    EXPECT_TRUE(ReadCacheHeader(core::string(folder.c_str()), &expires, nullptr));
    EXPECT_EQ(expires, g_Now.load() + Cache::kDefaultExpirationDelay);

    const int64_t before = cache.GetBytesUsed();
    cache.AddEntry(core::string((folder + "/huge").c_str()), int64_t(3) << 30);
    EXPECT_EQ(cache.GetBytesUsed(), before + (int64_t(3) << 30));
}

// A finished download's decoder and a cache load of the same entry both mark the folder; the one
// that lets go first must not unmark it for the other.
TEST_F(DownloadCache, AFolderMarkedTwiceStaysInUseUntilBothMarksAreGivenBack)
{
    const std::string folder = CacheFolder();
    WriteText(folder + "/shared/__info", "-1\n" + std::to_string(g_Now - 10) + "\n1\n__data\n");
    WriteText(folder + "/shared/__data", std::string(100, 'x'));
    Cache& cache = ReopenCache();
    const core::string entry((folder + "/shared").c_str());
    cache.MarkInUse(entry);
    cache.MarkInUse(entry);
    cache.ReleaseInUse(entry);
    cache.SetMaximumSize(cache.GetBytesUsed() - 1);
    cache.FreeSpaceWithinQuota(0);
    EXPECT_TRUE(std::filesystem::exists(folder + "/shared"));

    cache.ReleaseInUse(entry);
    EXPECT_TRUE(cache.FreeSpaceWithinQuota(0));
    EXPECT_FALSE(std::filesystem::exists(folder + "/shared"));
}

TEST_F(DownloadCache, EntriesInUseOrLockedElsewhereAreNeverEvicted)
{
    const std::string folder = CacheFolder();
    for (const char* name : {"a", "b", "c", "d"})
    {
        // One time for all: they are indexed, and evicted, in name order.
        WriteText(folder + "/" + name + "/__info", "-1\n" + std::to_string(g_Now - 10) + "\n1\n__data\n");
        WriteText(folder + "/" + name + "/__data", std::string(100, 'x'));
    }
    Cache& cache = ReopenCache();
    cache.MarkInUse(core::string((folder + "/a").c_str()));
    const int fd = open((folder + "/b/__data").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Another process holds the lock: the test's child keeps it while the cache evicts.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0)
    {
        flock(fd, LOCK_EX);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    cache.SetMaximumSize(cache.GetBytesUsed() - 1);
    EXPECT_TRUE(cache.FreeSpaceWithinQuota(0));
    EXPECT_TRUE(std::filesystem::exists(folder + "/a"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/b"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/c")); // the least recent one that may go
    EXPECT_TRUE(std::filesystem::exists(folder + "/d"));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(fd);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(DownloadCache, MovingOntoAnExistingEntryFailsAndLinksAreNotWalked)
{
    const std::string folder = CacheFolder();
    WriteText(folder + "/src/__data", "1");
    WriteText(folder + "/dst/__data", "2");
    LogCapture log;
    EXPECT_FALSE(
        MoveCacheFolder(core::string((folder + "/src").c_str()), core::string((folder + "/dst").c_str())));
    EXPECT_NE(log.Take().find("destination exists"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder + "/src/__data"));

    WriteText(g_Home->Path("outside/big"), std::string(5000, 'z'));
    std::filesystem::create_directory_symlink(g_Home->Path("outside"), folder + "/src/link");
    EXPECT_EQ(GetDirectorySize(core::string((folder + "/src").c_str())), 1u);
}

TEST_F(DownloadCache, ACacheLookupFinishesThroughThePreloadManager)
{
    bundlebuild::BundleSpec spec;
    spec.bundleName = "looked-up";
    spec.fileName = "CAB-lookedup";
    spec.assets = {{"assets/x.prefab", "x"}};
    const std::vector<uint8_t> bytes = bundlebuild::BuildBundle(spec);
    const core::string url("http://127.0.0.1/b/lookup.bin");
    ReopenCache();
    AssetBundle* written = LoadAssetBundleThroughCache(url, Hash128(5, 6), bytes.data(), bytes.size(), 0);
    ASSERT_NE(written, nullptr);
    UnloadAssetBundle(written, true);

    struct Case
    {
        Hash128 version;
        bool found;
    };
    for (const Case& c : {Case{Hash128(5, 6), true}, Case{Hash128(7, 8), false}})
    {
        AssetBundleLoadFromCacheAsyncOperation* operation =
            VEMRO_NEW(AssetBundleLoadFromCacheAsyncOperation, kMemFile)(url, c.version);
        operation->StartCacheLookup();
        GetPreloadManager().WaitForAll();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetError(), 0);
        const int32_t id = operation->GetBundleInstanceID();
        EXPECT_EQ(id != 0, c.found);
        if (id != 0)
            UnloadAssetBundle(static_cast<AssetBundle*>(static_cast<Object*>(PPtr<Object>(id))), true);
        operation->Release();
        operation->Release();
    }
    ReleasePreloadManager();
}
