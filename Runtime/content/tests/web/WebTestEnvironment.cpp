// The process's services for the web download tests: a temporary HOME (the download cache lives
// under it), a fixed cache clock, and the classes a bundle needs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/CachingManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/StreamedBundleDownload.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"
#include "TestSupport/TempFolder.h"

namespace
{
vemro_test::TempFolder* g_WebTestHome = nullptr;

int64_t WebTestCacheClock()
{
    return 1800000000;
}

class WebDownloadServices : public testing::Environment
{
public:
    void SetUp() override
    {
        g_WebTestHome = new vemro_test::TempFolder();
        setenv("HOME", g_WebTestHome->Path().c_str(), 1);
        SetCacheClock(&WebTestCacheClock);
        CreateFileSystem();
        CreateAsyncReadManager();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(
            []
            {
                RegisterPreloadDataClass();
                RegisterAssetBundleClass();
                RegisterTimeManagerClass();
                RegisterDelayedCallManagerClass();
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        StreamedBundleDownload::ReleaseAllListed();
        ReleaseCachingManager();
        CleanupPersistentManager();
        DestroyAsyncReadManager();
        delete g_WebTestHome;
    }
};
const testing::Environment* const gWebDownloadServices =
    testing::AddGlobalTestEnvironment(new WebDownloadServices);
} // namespace
