#pragma once
// The table of contents of a loaded asset bundle: every asset it offers under its path (the
// container), for each asset the range of objects to load with it (its slice of the preload
// table), the bundle's name and the names of the bundles it depends on. Stored as the first
// object of the bundle's first serialized file; the bundle load attaches the archive it came from.
//
// Threads: the lookups and loads run on the main thread; the transfers run wherever the persistent
// manager reads or writes the object.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/serialize/TransferTraits.h"

class ArchiveStorageReader;
class AssetBundleLoadAssetOperation;

struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() noexcept { return "AssetInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// Keys compared byte by byte as unsigned characters; the shorter of two equal prefixes first.
struct AssetBundleKeyLess
{
    bool operator()(const core::string& a, const core::string& b) const noexcept;
};

class AssetBundle : public NamedObject
{
public:
    static constexpr int32_t kClassID = 142;
    typedef std::multimap<core::string, AssetInfo, AssetBundleKeyLess> AssetMap;
    typedef std::pair<AssetMap::const_iterator, AssetMap::const_iterator> AssetRange;

    explicit AssetBundle(MemLabelIdentifier label) noexcept;
    ~AssetBundle() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    void RebuildLookups() noexcept;
    // Full paths first ('\\' as '/', ASCII letters lowered), then, for a name without '/', the
    // file name without and with its extension.
    AssetRange FindByName(const core::string& name) const noexcept;
    // Appends the preload range of a container asset; false when the identifier is none. A range
    // reaching outside the preload table is clipped to it.
    bool AppendPreloadRange(int32_t instanceID, dynamic_array<int32_t>& out) const noexcept;
    const TypeRTTI* GetStoredType(int32_t instanceID) const noexcept;
    // The first asset named name whose class derives from type (null: any class).
    Object* LoadAsset(const core::string& name, const TypeRTTI* type) noexcept;
    // Every asset named name (every asset for an empty name) whose class derives from type.
    void LoadAssetWithSubAssets(const core::string& name, const TypeRTTI* type,
                                std::vector<Object*>& out) noexcept;
    // The same for scripts, by a managed System.Type: an asset counts when its managed twin's class
    // derives from the type's class. A behaviour is loaded to learn its script's class; a null type
    // finds nothing.
    Object* LoadAssetOfScriptingType(const core::string& name, MorlatObject* systemType) noexcept;
    void LoadAssetWithSubAssetsOfScriptingType(const core::string& name, MorlatObject* systemType,
                                               std::vector<Object*>& out) noexcept;
    // The same loads on the preload thread: the candidates and what they need are chosen now, read
    // there, and tested against the type's class by the request's getters. The caller owns one
    // reference to the request; a type without a class gives a request that finds nothing.
    AssetBundleLoadAssetOperation* LoadAssetAsync(const core::string& name, MorlatObject* systemType,
                                                  bool withSubAssets) noexcept;

    const AssetMap& GetContainer() const noexcept { return m_Container; }
    AssetMap& GetContainerForEdit() noexcept { return m_Container; }
    dynamic_array<PPtr<Object>>& GetPreloadTable() noexcept { return m_PreloadTable; }
    const core::string& GetAssetBundleName() const noexcept { return m_AssetBundleName; }
    void SetAssetBundleName(const core::string& name) noexcept { m_AssetBundleName = name; }
    const dynamic_array<core::string>& GetDependencies() const noexcept { return m_Dependencies; }
    dynamic_array<core::string>& GetDependenciesForEdit() noexcept { return m_Dependencies; }
    bool IsStreamedSceneAssetBundle() const noexcept { return m_IsStreamedSceneAssetBundle; }
    void SetStreamedSceneAssetBundle(bool streamed) noexcept { m_IsStreamedSceneAssetBundle = streamed; }
    uint32_t GetRuntimeCompatibility() const noexcept { return m_RuntimeCompatibility; }
    void SetRuntimeCompatibility(uint32_t value) noexcept { m_RuntimeCompatibility = value; }
    const AssetInfo& GetMainAsset() const noexcept { return m_MainAsset; }

    // The archive the bundle was loaded from (one reference), where its data was put when it was
    // not read in place, and whether that is a download-cache folder.
    ArchiveStorageReader* GetArchiveStorage() const noexcept { return m_ArchiveStorage; }
    void SetArchiveStorage(ArchiveStorageReader* reader) noexcept { m_ArchiveStorage = reader; }
    const core::string& GetDataPath() const noexcept { return m_DataPath; }
    bool IsDataPathCached() const noexcept { return m_DataPathIsCached; }
    void SetDataPath(const core::string& path, bool cached) noexcept
    {
        m_DataPath = path;
        m_DataPathIsCached = cached;
    }
    // The folder under "archive:/" that the archive's first node name gives ("CAB-x/" and so on).
    core::string GetMountFolder() const noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    // What an asset must be: of an engine type (null: anything), or with `scripting` set, of a
    // managed class.
    struct AssetTypeFilter
    {
        const TypeRTTI* type;
        bool scripting;
        MorlatClass* managedClass;
    };
    void CollectCandidates(AssetRange range, const AssetTypeFilter& filter, bool firstOnly,
                           dynamic_array<int32_t>& candidates, dynamic_array<int32_t>& toLoad) const noexcept;
    void LoadAssetsInRange(AssetRange range, const AssetTypeFilter& filter, std::vector<Object*>& out,
                           bool firstOnly) noexcept;
    void LoadPreloadList(dynamic_array<int32_t> list, bool scriptsOnly) noexcept;

    uint32_t m_RuntimeCompatibility;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable;
    AssetMap m_Container;
    AssetMap m_NameIndex;
    AssetMap m_FileNameIndex;
    std::unordered_map<int32_t, const AssetInfo*> m_AssetInfoByID;
    std::unordered_map<int32_t, const TypeRTTI*> m_StoredTypeByID;
    ArchiveStorageReader* m_ArchiveStorage;
    core::string m_DataPath;
    bool m_DataPathIsCached;
    core::string m_AssetBundleName;
    dynamic_array<core::string> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle;
    mutable bool m_ReportedClippedRange;

    static TypeRTTI ms_Type;
};

void RegisterAssetBundleClass() noexcept;

// The mount folder a bundle archive's first node name gives: "N/" for "CustomAssetBundle..." and
// "CAB..." names, the last component without extension and "/" for "BuildPlayer..." names, else
// empty.
core::string GetAssetBundleMountFolder(const core::string& firstNodeName) noexcept;
