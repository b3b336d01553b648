#include "Runtime/content/AssetBundleManager.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <xxhash.h>

#include "Runtime/content/ArchiveStorageReader.h"
#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleFileSystem.h"
#include "Runtime/content/CachingManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
AssetBundleManager* g_AssetBundleManager = nullptr;

void DestroyAssetBundleManager(void*)
{
    if (g_AssetBundleManager != nullptr)
        VEMRO_DELETE(g_AssetBundleManager, kMemManager);
}

RuntimeInitializeAndCleanup g_AssetBundleManagerCleanup(nullptr, &DestroyAssetBundleManager, 1);

core::string BundleSceneName(const core::string& path)
{
    return DeletePathNameExtension(GetLastPathNameComponent(path));
}

std::vector<core::string> ScenePathsOf(AssetBundle* bundle)
{
    std::vector<core::string> paths;
    if (bundle->IsStreamedSceneAssetBundle())
    {
        for (const auto& entry : bundle->GetContainer())
            paths.push_back(entry.first);
    }
    return paths;
}

bool IsBundleObjectInMemory(int32_t instanceID)
{
    LockObjectRegistry();
    InstanceIDMap* map = Object::GetInstanceIDMap();
    const bool found = map != nullptr && map->find(instanceID) != map->end();
    UnlockObjectRegistry();
    return found;
}

bool EqualsIgnoringAsciiCase(const core::string& a, const core::string& b)
{
    return a.size() == b.size() && StrICmp(a.c_str(), b.c_str()) == 0;
}
} // namespace

size_t AssetBundleKeyHash::operator()(const core::string& key) const noexcept
{
    return XXH32(key.c_str(), key.size(), 0x8f37154b);
}

AssetBundleManager& GetAssetBundleManager() noexcept
{
    if (g_AssetBundleManager == nullptr)
        g_AssetBundleManager = VEMRO_NEW(AssetBundleManager, kMemManager)();
    return *g_AssetBundleManager;
}

AssetBundle* AssetBundleManager::FindByNameLocked(const char* name) noexcept
{
    auto it = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name,
                               [](const std::pair<core::string, AssetBundle*>& entry, const char* key)
                               { return std::strcmp(entry.first.c_str(), key) < 0; });
    if (it != m_BundlesByName.end() && std::strcmp(it->first.c_str(), name) == 0)
        return it->second;
    return nullptr;
}

AssetBundle* AssetBundleManager::FindByName(const core::string& name) noexcept
{
    AutoReadLock lock(m_Lock);
    return FindByNameLocked(name.c_str());
}

void AssetBundleManager::RegisterAssetBundle(AssetBundle* bundle) noexcept
{
    const std::vector<core::string> scenes = ScenePathsOf(bundle);
    AutoWriteLock lock(m_Lock);
    if (!bundle->IsStreamedSceneAssetBundle())
    {
        const core::string& name = bundle->GetAssetBundleName();
        auto it = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name.c_str(),
                                   [](const std::pair<core::string, AssetBundle*>& entry, const char* key)
                                   { return std::strcmp(entry.first.c_str(), key) < 0; });
        if (it != m_BundlesByName.end() && std::strcmp(it->first.c_str(), name.c_str()) == 0)
            it->second = bundle;
        else
            m_BundlesByName.insert(it, std::make_pair(name, bundle));
    }
    for (const core::string& path : scenes)
    {
        auto inserted = m_BundlesByScenePath.emplace(path, bundle);
        if (inserted.second)
        {
            m_BundlesBySceneName.emplace(BundleSceneName(path), bundle);
            continue;
        }
        WarningString(
            FormatString(
                "Scene '%s' from AssetBundle '%s' is already registered with another AssetBundle '%s'.",
                path.c_str(), bundle->GetName(), inserted.first->second->GetName())
                .c_str());
    }
}

void AssetBundleManager::UnregisterAssetBundle(AssetBundle* bundle) noexcept
{
    if (bundle == nullptr)
        return;
    const std::vector<core::string> scenes = ScenePathsOf(bundle);
    AutoWriteLock lock(m_Lock);
    if (!bundle->IsStreamedSceneAssetBundle())
    {
        const char* name = bundle->GetAssetBundleName().c_str();
        m_BundlesByName.erase(std::remove_if(m_BundlesByName.begin(), m_BundlesByName.end(),
                                             [name](const std::pair<core::string, AssetBundle*>& entry)
                                             { return std::strcmp(entry.first.c_str(), name) == 0; }),
                              m_BundlesByName.end());
    }
    for (const core::string& path : scenes)
    {
        auto byPath = m_BundlesByScenePath.find(path);
        if (byPath != m_BundlesByScenePath.end() && byPath->second == bundle)
            m_BundlesByScenePath.erase(byPath);
        auto byName = m_BundlesBySceneName.find(BundleSceneName(path));
        if (byName != m_BundlesBySceneName.end() && byName->second == bundle)
            m_BundlesBySceneName.erase(byName);
    }
}

AssetBundle* AssetBundleManager::FindBundleContainingObject(int32_t instanceID, AssetBundle* bundle,
                                                            const dynamic_array<core::string>& dependencies,
                                                            dynamic_array<int32_t>& out) noexcept
{
    AutoReadLock lock(m_Lock);
    if (bundle != nullptr && bundle->AppendPreloadRange(instanceID, out))
        return bundle;
    for (const core::string& name : dependencies)
    {
        AssetBundle* dependency = FindByNameLocked(name.c_str());
        if (dependency != nullptr && dependency->AppendPreloadRange(instanceID, out))
            return dependency;
    }
    return nullptr;
}

void AssetBundleManager::CollectPreloadClosure(AssetBundle* bundle,
                                               const dynamic_array<core::string>& dependencies,
                                               dynamic_array<int32_t>& list) noexcept
{
    struct Work
    {
        int32_t id;
        AssetBundle* bundle;
        const dynamic_array<core::string>* dependencies;
    };
    std::set<int32_t> visited;
    std::vector<Work> stack;
    auto visit =
        [&](const dynamic_array<int32_t>& ids, AssetBundle* owner, const dynamic_array<core::string>* names)
    {
        for (int32_t id : ids)
        {
            if (!visited.insert(id).second)
                continue;
            if (!IsBundleObjectInMemory(id))
                stack.push_back(Work{id, owner, names});
        }
    };
    visit(list, bundle, &dependencies);
    dynamic_array<int32_t> scratch(kMemTempAlloc);
    while (!stack.empty())
    {
        const Work work = stack.back();
        AssetBundle* found = FindBundleContainingObject(work.id, work.bundle, *work.dependencies, scratch);
        stack.pop_back();
        if (found != nullptr)
            visit(scratch, found, &found->GetDependencies());
        scratch.clear();
    }
    list.clear();
    for (int32_t id : visited)
        list.push_back(id);
}

void AssetBundleManager::SortForLoading(dynamic_array<int32_t>& list, bool scriptsOnly) noexcept
{
    if (list.empty() || !HasPersistentManager())
        return;
    struct Record
    {
        int32_t id;
        int32_t fileIndex;
        int64_t pathID;
        int32_t scriptMark;
    };
    std::vector<Record> records;
    PersistentManager& manager = GetPersistentManager();
    const TypeRTTI* monoScript = GetTypeManager().FindTypeByName("MonoScript", false);
    manager.Lock();
    for (int32_t id : list)
    {
        FileObjectIdentifier location{-1, 0};
        manager.InstanceIDToFileObjectIdentifier(id, location);
        const TypeRTTI* type = manager.GetSerializedType(id);
        const int32_t mark = monoScript != nullptr && type == monoScript ? -1 : 0;
        if (scriptsOnly && mark == 0)
            continue;
        records.push_back(Record{id, location.serializedFileIndex, location.pathID, mark});
    }
    manager.Unlock();
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b)
                     {
                         if (a.scriptMark != b.scriptMark)
                             return a.scriptMark < b.scriptMark;
                         if (a.fileIndex != b.fileIndex)
                             return a.fileIndex < b.fileIndex;
                         return a.pathID < b.pathID;
                     });
    list.clear();
    for (const Record& record : records)
        list.push_back(record.id);
}

void AssetBundleManager::CollectPreloadDataForBundle(AssetBundle* bundle,
                                                     const dynamic_array<core::string>& dependencies,
                                                     dynamic_array<int32_t>& list, bool scriptsOnly) noexcept
{
    CollectPreloadClosure(bundle, dependencies, list);
    SortForLoading(list, scriptsOnly);
}

AssetBundle* AssetBundleManager::FindSceneBundle(const core::string& nameOrPath,
                                                 core::string& outPath) noexcept
{
    if (nameOrPath.find('/') == core::string::npos)
    {
        auto found = m_BundlesBySceneName.find(nameOrPath);
        if (found == m_BundlesBySceneName.end())
            return nullptr;
        for (const auto& entry : found->second->GetContainer())
        {
            if (EqualsIgnoringAsciiCase(BundleSceneName(entry.first), nameOrPath))
            {
                outPath = entry.first;
                break;
            }
        }
        return found->second;
    }
    core::string key = nameOrPath;
    if (!StrBeginsWithCaseInsensitive(key.c_str(), "Assets/"))
        key = core::string("Assets/") + key;
    const char* extension = ".vemro";
    if (key.size() < 6 || StrICmp(key.c_str() + key.size() - 6, extension) != 0)
        key += extension;
    auto found = m_BundlesByScenePath.find(key);
    if (found == m_BundlesByScenePath.end())
        return nullptr;
    outPath = found->first;
    return found->second;
}

bool AssetBundleManager::GetSceneFilePath(const core::string& nameOrPath, core::string& outScenePath,
                                          core::string& outSceneFile) noexcept
{
    core::string folder;
    {
        AutoReadLock lock(m_Lock);
        AssetBundle* bundle = FindSceneBundle(nameOrPath, outScenePath);
        if (bundle == nullptr || bundle->GetArchiveStorage() == nullptr ||
            !bundle->GetArchiveStorage()->IsDirectoryRead() ||
            bundle->GetArchiveStorage()->GetNodes().empty())
            return false;
        folder = bundle->GetMountFolder();
    }
    outSceneFile = AppendPathName(core::string("archive:/") + folder,
                                  core::string("BuildPlayer-") + BundleSceneName(nameOrPath));
    return true;
}

void UnloadAssetBundle(AssetBundle* bundle, bool unloadAllLoadedObjects) noexcept
{
    if (bundle == nullptr)
        return;
    GetAssetBundleManager().UnregisterAssetBundle(bundle);
    ArchiveStorageReader* archive = bundle->GetArchiveStorage();
    if (archive == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    const core::string prefix = core::string("archive:/") + bundle->GetMountFolder();
    std::vector<core::string> files;
    for (const ArchiveNode& node : archive->GetNodes())
    {
        if (node.flags & kArchiveNodeSerializedFile)
            files.push_back(AppendPathName(prefix, node.path));
    }
    const int32_t bundleID = bundle->GetInstanceID();
    const core::string dataPath = bundle->GetDataPath();
    const bool dataPathIsCached = bundle->IsDataPathCached();
    PersistentManager* manager = HasPersistentManager() ? &GetPersistentManager() : nullptr;
    if (manager != nullptr)
    {
        for (const core::string& file : files)
        {
            dynamic_array<int64_t> pathIDs(kMemTempAlloc);
            manager->GetAllFileIDs(file, pathIDs);
            // The identifiers are collected first; objects are destroyed once no lock is held.
            dynamic_array<int32_t> live(kMemTempAlloc);
            for (int64_t pathID : pathIDs)
            {
                const int32_t id = manager->GetInstanceIDFromPathAndFileID(file, pathID);
                if (id != 0 && id != bundleID && IsBundleObjectInMemory(id))
                    live.push_back(id);
            }
            for (int32_t id : live)
            {
                if (unloadAllLoadedObjects)
                    DeleteObjectByInstanceID(id);
                else
                    manager->MakeObjectUnpersistent(id, 1);
            }
        }
    }
    DeleteObjectInternal(bundle);
    if (manager != nullptr)
    {
        for (const core::string& file : files)
            manager->UnloadStream(file, true);
    }
    GetAssetBundleFileSystem()->UnmountArchive(archive);
    archive->Release();
    if (!dataPath.empty() && dataPathIsCached)
        GetCachingManager().ReleaseInUse(dataPath);
    else if (!dataPath.empty() && GetFileSystem() != nullptr)
    {
        // A converted bundle's folder of the memory file system goes with it.
        GetFileSystem()->Delete(dataPath.c_str(), true);
        if (StrBeginsWith(dataPath.c_str(), "mem:"))
            GetFileSystem()->UnmountMemoryFileSystem();
    }
}
