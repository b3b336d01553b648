// The process the streamed-texture tests run in: the object model with Texture2D, the quality
// settings and the asset bundle classes, the file system with its reader thread, and the persistent manager,
// as the player has them once it runs.
#include <gtest/gtest.h>

#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleManifest.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"

namespace
{
void RegisterStreamingTestClasses() noexcept
{
    RegisterTexture2DClass();
    RegisterPreloadDataClass();
    RegisterAssetBundleClass();
    RegisterAssetBundleManifestClass();
    RegisterQualitySettingsClass();
}

class StreamingEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        CreateFileSystem();
        CreateAsyncReadManager();
        SetRegisterModuleClasses(&RegisterStreamingTestClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        DestroyAsyncReadManager();
        ObjectModelRuntimeCleanup();
        ExecuteRuntimeCleanups();
    }
};
const testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new StreamingEnvironment);
} // namespace
