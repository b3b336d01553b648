#include <gtest/gtest.h>

#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleManager.h"
#include "TestSupport/LogCapture.h"

namespace
{
// Bundles made in memory: each lists assets with the preload ranges given.
class RegistryBundles : public testing::Test
{
protected:
    AssetBundle* Make(const char* name, std::vector<const char*> dependencies, bool scenes = false)
    {
        AssetBundle* bundle = static_cast<AssetBundle*>(
            Object::Produce(AssetBundle::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        bundle->SetName(name);
        bundle->SetAssetBundleName(core::string(name));
        for (const char* dependency : dependencies)
            bundle->GetDependenciesForEdit().push_back(core::string(dependency));
        bundle->SetStreamedSceneAssetBundle(scenes);
        m_Bundles.push_back(bundle);
        return bundle;
    }
    static void AddAsset(AssetBundle* bundle, const char* path, int32_t asset, std::vector<int32_t> preload)
    {
        AssetInfo info;
        info.asset = PPtr<Object>(asset);
        info.preloadIndex = int32_t(bundle->GetPreloadTable().size());
        info.preloadSize = int32_t(preload.size());
        for (int32_t id : preload)
            bundle->GetPreloadTable().push_back(PPtr<Object>(id));
        bundle->GetContainerForEdit().insert(std::make_pair(core::string(path), info));
        bundle->RebuildLookups();
    }
    void TearDown() override
    {
        for (AssetBundle* bundle : m_Bundles)
        {
            GetAssetBundleManager().UnregisterAssetBundle(bundle);
            DeleteObjectInternal(bundle);
        }
    }
    std::vector<AssetBundle*> m_Bundles;
};

std::vector<int32_t> ToVector(const dynamic_array<int32_t>& list)
{
    return std::vector<int32_t>(list.begin(), list.end());
}
} // namespace

TEST_F(RegistryBundles, ALaterBundleOfTheSameNameReplacesTheFirstAndLeavesWithItsUnload)
{
    AssetBundle* first = Make("shared", {});
    AssetBundle* second = Make("shared", {});
    AssetBundleManager& registry = GetAssetBundleManager();
    registry.RegisterAssetBundle(first);
    registry.RegisterAssetBundle(second);
    EXPECT_EQ(registry.FindByName(core::string("shared")), second);
    registry.UnregisterAssetBundle(first);
    EXPECT_EQ(registry.FindByName(core::string("shared")), nullptr);
}

TEST_F(RegistryBundles, TheClosureFollowsDependenciesByNameAndEndsInACycle)
{
    AssetBundle* a = Make("a", {"b"});
    AssetBundle* b = Make("b", {"a"});
    AddAsset(a, "assets/one", 1001, {1001, 2001});
    AddAsset(b, "assets/two", 2001, {2001, 1001, 2003});
    AssetBundleManager& registry = GetAssetBundleManager();
    registry.RegisterAssetBundle(a);
    registry.RegisterAssetBundle(b);
    dynamic_array<int32_t> list(kMemTempAlloc);
    list.push_back(1001);
    registry.CollectPreloadClosure(a, a->GetDependencies(), list);
    EXPECT_EQ(ToVector(list), (std::vector<int32_t>{1001, 2001, 2003}));

    // An object no bundle lists adds nothing but itself.
    dynamic_array<int32_t> lone(kMemTempAlloc);
    lone.push_back(5005);
    registry.CollectPreloadClosure(a, a->GetDependencies(), lone);
    EXPECT_EQ(ToVector(lone), (std::vector<int32_t>{5005}));
}

TEST_F(RegistryBundles, AStreamedSceneBundleIsNeverADependency)
{
    AssetBundle* scenes = Make("levels", {}, true);
    AddAsset(scenes, "Assets/Scenes/Main.vemro", 3001, {3002});
    AssetBundle* user = Make("user", {"levels"});
    AssetBundleManager& registry = GetAssetBundleManager();
    registry.RegisterAssetBundle(scenes);
    registry.RegisterAssetBundle(user);
    EXPECT_EQ(registry.FindByName(core::string("levels")), nullptr);
    dynamic_array<int32_t> list(kMemTempAlloc);
    list.push_back(3001);
    registry.CollectPreloadClosure(user, user->GetDependencies(), list);
    EXPECT_EQ(ToVector(list), (std::vector<int32_t>{3001}));
    core::string path;
    EXPECT_EQ(registry.FindSceneBundle(core::string("Main"), path), scenes);
    EXPECT_EQ(path, core::string("Assets/Scenes/Main.vemro"));
}

TEST_F(RegistryBundles, SortingForScriptsAloneLeavesNoScriptsOut)
{
    dynamic_array<int32_t> list(kMemTempAlloc);
    list.push_back(7);
    list.push_back(9);
    AssetBundleManager::SortForLoading(list, true);
    EXPECT_TRUE(list.empty());
}
