#pragma once
// The one registry of loaded asset bundles: ordinary bundles by their bundle name (for following
// dependencies), streamed-scene bundles by each scene path and scene name. It answers which loaded
// bundle lists an object as an asset, so that loading an asset pulls in what it needs from the
// bundles it depends on.
//
// Threads: registration and unregistration on the main thread under the write lock; lookups on
// the main and preload threads under the read lock, taken per bundle lookup; the persistent
// manager's lock is taken only in SortForLoading, never together with this one.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/content/ReadWriteLock.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

class AssetBundle;

// XXH32 of the key's bytes, seeded 0x8f37154b.
struct AssetBundleKeyHash
{
    size_t operator()(const core::string& key) const noexcept;
};

class AssetBundleManager
{
public:
    AssetBundleManager() noexcept = default;
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    void RegisterAssetBundle(AssetBundle* bundle) noexcept;
    void UnregisterAssetBundle(AssetBundle* bundle) noexcept;
    // The bundle (the given one, else one of the named dependencies) that lists the object as an
    // asset; its preload range is appended to out.
    AssetBundle* FindBundleContainingObject(int32_t instanceID, AssetBundle* bundle,
                                            const dynamic_array<core::string>& dependencies,
                                            dynamic_array<int32_t>& out) noexcept;
    // Extends list with the preload ranges of every object it names that is not in memory, through
    // this bundle and, by name, the bundles it depends on; each object is expanded once.
    void CollectPreloadClosure(AssetBundle* bundle, const dynamic_array<core::string>& dependencies,
                               dynamic_array<int32_t>& list) noexcept;
    // Scripts first, then by serialized file and path identifier; with scriptsOnly only scripts.
    static void SortForLoading(dynamic_array<int32_t>& list, bool scriptsOnly) noexcept;
    void CollectPreloadDataForBundle(AssetBundle* bundle, const dynamic_array<core::string>& dependencies,
                                     dynamic_array<int32_t>& list, bool scriptsOnly) noexcept;
    // The caller holds the lock.
    AssetBundle* FindSceneBundle(const core::string& nameOrPath, core::string& outPath) noexcept;
    bool GetSceneFilePath(const core::string& nameOrPath, core::string& outScenePath,
                          core::string& outSceneFile) noexcept;
    // The bundle registered under a name, for callers that follow dependencies themselves.
    AssetBundle* FindByName(const core::string& name) noexcept;

private:
    AssetBundle* FindByNameLocked(const char* name) noexcept;

    std::vector<std::pair<core::string, AssetBundle*>> m_BundlesByName; // sorted by strcmp
    std::unordered_map<core::string, AssetBundle*, AssetBundleKeyHash> m_BundlesByScenePath;
    std::unordered_map<core::string, AssetBundle*, AssetBundleKeyHash> m_BundlesBySceneName;
    ReadWriteLock m_Lock;
};

// Created on first use, destroyed at runtime clean-up.
AssetBundleManager& GetAssetBundleManager() noexcept;

// Unloads a loaded bundle: unregisters it, destroys the objects loaded from its files when asked
// (otherwise they stay, no longer tied to the files), destroys the bundle object, closes its files,
// unmounts and releases its archive and gives back or deletes its data folder.
void UnloadAssetBundle(AssetBundle* bundle, bool unloadAllLoadedObjects) noexcept;
