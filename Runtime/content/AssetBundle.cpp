#include "Runtime/content/AssetBundle.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/content/ArchiveStorageReader.h"
#include "Runtime/content/AssetBundleLoadAssetOperation.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI AssetBundle::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
// The last path component: after the last '/', or the whole key.
core::string AssetKeyFileName(const core::string& key)
{
    const size_t slash = key.rfind('/');
    return slash == core::string::npos ? key : core::string(key.c_str() + slash + 1);
}

core::string AssetKeyStem(const core::string& fileName)
{
    const size_t dot = fileName.rfind('.');
    return dot == core::string::npos ? fileName : core::string(fileName.c_str(), dot);
}

Object* AssetBundleFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(AssetBundle, label)(label);
}

bool IsObjectInMemory(int32_t instanceID)
{
    LockObjectRegistry();
    InstanceIDMap* map = Object::GetInstanceIDMap();
    const bool found = map != nullptr && map->find(instanceID) != map->end();
    UnlockObjectRegistry();
    return found;
}
} // namespace

bool AssetBundleKeyLess::operator()(const core::string& a, const core::string& b) const noexcept
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    const int order = std::memcmp(a.c_str(), b.c_str(), common);
    if (order != 0)
        return order < 0;
    return a.size() < b.size();
}

core::string GetAssetBundleMountFolder(const core::string& name) noexcept
{
    if (StrBeginsWith(name.c_str(), "CustomAssetBundle") || StrBeginsWith(name.c_str(), "CAB"))
        return name + "/";
    if (StrBeginsWith(name.c_str(), "BuildPlayer"))
        return AssetKeyStem(AssetKeyFileName(name)) + "/";
    return core::string();
}

AssetBundle::AssetBundle(MemLabelIdentifier label) noexcept
    : NamedObject(label), m_RuntimeCompatibility(1), m_PreloadTable(kMemDynamicArray),
      m_ArchiveStorage(nullptr), m_DataPathIsCached(false), m_Dependencies(kMemDynamicArray),
      m_IsStreamedSceneAssetBundle(false), m_ReportedClippedRange(false)
{
    SetHideFlags(61);
}

AssetBundle::~AssetBundle() noexcept = default;

template <class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(3);
    constexpr bool kWrites = std::is_same_v<TransferFunction, BinaryStreamWriter> ||
                             std::is_same_v<TransferFunction, TypeTreeGenerator>;
    if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
    {
        if (transfer.IsVersion(1))
        {
            // The first layout kept bare pointers: every asset has an empty preload range.
            m_RuntimeCompatibility = 0;
            TransferMap<core::string, PPtr<Object>> container;
            transfer.Transfer(container, "m_Container");
            PPtr<Object> mainAsset;
            transfer.Transfer(mainAsset, "m_MainAsset");
            m_Container.clear();
            for (const TransferPair<core::string, PPtr<Object>>& entry : container)
            {
                AssetInfo info;
                info.asset = entry.second;
                m_Container.insert(std::make_pair(entry.first, info));
            }
            m_MainAsset = AssetInfo();
            m_MainAsset.asset = mainAsset;
            RebuildLookups();
            return;
        }
    }
    if (transfer.IsReading())
        m_RuntimeCompatibility = 0;
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    TransferMap<core::string, AssetInfo> container;
    if constexpr (kWrites || std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        for (const auto& entry : m_Container)
        {
            TransferPair<core::string, AssetInfo> pair;
            pair.first = entry.first;
            pair.second = entry.second;
            container.push_back(pair);
        }
    }
    transfer.Transfer(container, "m_Container");
    if constexpr (!kWrites)
    {
        m_Container.clear();
        for (const TransferPair<core::string, AssetInfo>& entry : container)
            m_Container.insert(std::make_pair(entry.first, entry.second));
    }
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
    RebuildLookups();
}

void AssetBundle::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void AssetBundle::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void AssetBundle::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void AssetBundle::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void AssetBundle::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void AssetBundle::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void AssetBundle::RebuildLookups() noexcept
{
    m_NameIndex.clear();
    m_FileNameIndex.clear();
    m_AssetInfoByID.clear();
    m_StoredTypeByID.clear();
    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (const auto& entry : m_Container)
    {
        const int32_t id = entry.second.asset.GetInstanceID();
        ids.push_back(id);
        const core::string fileName = AssetKeyFileName(entry.first);
        m_NameIndex.insert(std::make_pair(AssetKeyStem(fileName), entry.second));
        m_FileNameIndex.insert(std::make_pair(fileName, entry.second));
        m_AssetInfoByID.emplace(id, &entry.second);
    }
    if (!HasPersistentManager())
        return;
    PersistentManager& manager = GetPersistentManager();
    for (int32_t id : ids)
    {
        if (m_StoredTypeByID.find(id) == m_StoredTypeByID.end())
            m_StoredTypeByID.emplace(id, id != 0 ? manager.GetSerializedType(id) : nullptr);
    }
}

AssetBundle::AssetRange AssetBundle::FindByName(const core::string& name) const noexcept
{
    core::string key = name;
    for (size_t i = 0; i < key.size(); ++i)
    {
        char& c = key[i];
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    AssetRange range = m_Container.equal_range(key);
    if (range.first != range.second || key.find('/') != core::string::npos)
        return range;
    range = m_NameIndex.equal_range(key);
    if (range.first != range.second)
        return range;
    return m_FileNameIndex.equal_range(key);
}

bool AssetBundle::AppendPreloadRange(int32_t instanceID, dynamic_array<int32_t>& out) const noexcept
{
    auto found = m_AssetInfoByID.find(instanceID);
    if (found == m_AssetInfoByID.end())
        return false;
    const AssetInfo& info = *found->second;
    int64_t begin = info.preloadIndex;
    int64_t end = begin + (info.preloadSize > 0 ? info.preloadSize : 0);
    const int64_t tableSize = static_cast<int64_t>(m_PreloadTable.size());
    // Stored ranges are not checked when the bundle is read: one that reaches outside the table
    // is clipped to it.
    if (begin < 0 || end > tableSize)
    {
        if (!m_ReportedClippedRange)
        {
            m_ReportedClippedRange = true;
            WarningString(
                FormatString("AssetBundle '%s' has a preload range outside its preload table; it is clipped.",
                             GetName())
                    .c_str());
        }
        begin = std::max<int64_t>(begin, 0);
        end = std::min<int64_t>(end, tableSize);
    }
    for (int64_t i = begin; i < end; ++i)
        out.push_back(m_PreloadTable[size_t(i)].GetInstanceID());
    return true;
}

const TypeRTTI* AssetBundle::GetStoredType(int32_t instanceID) const noexcept
{
    auto found = m_StoredTypeByID.find(instanceID);
    return found != m_StoredTypeByID.end() ? found->second : nullptr;
}

void AssetBundle::CollectCandidates(AssetRange range, const AssetTypeFilter& filter, bool firstOnly,
                                    dynamic_array<int32_t>& candidates,
                                    dynamic_array<int32_t>& toLoad) const noexcept
{
    const TypeRTTI* monoBehaviour = GetTypeManager().FindTypeByName("MonoBehaviour", false);
    for (auto it = range.first; it != range.second; ++it)
    {
        const int32_t id = it->second.asset.GetInstanceID();
        const TypeRTTI* stored = GetStoredType(id);
        if (stored == nullptr || stored->factory == nullptr)
            continue;
        // A behaviour's managed class is its script's, known only once it is loaded.
        const bool isBehaviour = monoBehaviour != nullptr && stored == monoBehaviour;
        bool matches;
        if (filter.scripting)
        {
            MorlatClass* klass = NativeTypeToScriptingClass(GetScriptingNativeTypeTables(), stored);
            matches = klass != nullptr && morlat_class_is_subclass_of(klass, filter.managedClass, true);
        }
        else
            matches = filter.type == nullptr || stored->IsDerivedFrom(filter.type);
        if (!isBehaviour && !matches)
            continue;
        candidates.push_back(id);
        if (!IsObjectInMemory(id))
            AppendPreloadRange(id, toLoad);
        if (firstOnly && matches)
            break;
    }
}

void AssetBundle::LoadPreloadList(dynamic_array<int32_t> list, bool scriptsOnly) noexcept
{
    GetAssetBundleManager().CollectPreloadClosure(this, m_Dependencies, list);
    AssetBundleManager::SortForLoading(list, scriptsOnly);
    for (int32_t id : list)
        (void)static_cast<Object*>(PPtr<Object>(id));
}

void AssetBundle::LoadAssetsInRange(AssetRange range, const AssetTypeFilter& filter,
                                    std::vector<Object*>& out, bool firstOnly) noexcept
{
    dynamic_array<int32_t> candidates(kMemTempAlloc);
    dynamic_array<int32_t> toLoad(kMemTempAlloc);
    CollectCandidates(range, filter, firstOnly, candidates, toLoad);
    std::sort(toLoad.begin(), toLoad.end());
    toLoad.resize_uninitialized(size_t(std::unique(toLoad.begin(), toLoad.end()) - toLoad.begin()));
    LoadPreloadList(toLoad, true);
    for (int32_t id : candidates)
        (void)static_cast<Object*>(PPtr<Object>(id));
    LoadPreloadList(toLoad, false);
    for (int32_t id : candidates)
    {
        Object* object = PPtr<Object>(id);
        if (object == nullptr)
            continue;
        if (filter.scripting)
        {
            MorlatObject* twin = ScriptingWrapperFor(object);
            if (twin == nullptr ||
                !morlat_class_is_subclass_of(morlat_object_get_class(twin), filter.managedClass, true))
                continue;
        }
        else if (filter.type != nullptr && !object->IsDerivedFrom(filter.type))
            continue;
        out.push_back(object);
    }
}

Object* AssetBundle::LoadAsset(const core::string& name, const TypeRTTI* type) noexcept
{
    std::vector<Object*> out;
    LoadAssetsInRange(FindByName(name), AssetTypeFilter{type, false, nullptr}, out, true);
    return out.empty() ? nullptr : out[0];
}

void AssetBundle::LoadAssetWithSubAssets(const core::string& name, const TypeRTTI* type,
                                         std::vector<Object*>& out) noexcept
{
    const AssetRange range =
        name.empty() ? AssetRange(m_Container.begin(), m_Container.end()) : FindByName(name);
    LoadAssetsInRange(range, AssetTypeFilter{type, false, nullptr}, out, false);
}

Object* AssetBundle::LoadAssetOfScriptingType(const core::string& name, MorlatObject* systemType) noexcept
{
    MorlatClass* requested = systemType != nullptr ? morlat_class_from_system_type(systemType) : nullptr;
    if (requested == nullptr)
        return nullptr;
    std::vector<Object*> out;
    LoadAssetsInRange(FindByName(name), AssetTypeFilter{nullptr, true, requested}, out, true);
    return out.empty() ? nullptr : out[0];
}

void AssetBundle::LoadAssetWithSubAssetsOfScriptingType(const core::string& name, MorlatObject* systemType,
                                                        std::vector<Object*>& out) noexcept
{
    MorlatClass* requested = systemType != nullptr ? morlat_class_from_system_type(systemType) : nullptr;
    if (requested == nullptr)
        return;
    const AssetRange range =
        name.empty() ? AssetRange(m_Container.begin(), m_Container.end()) : FindByName(name);
    LoadAssetsInRange(range, AssetTypeFilter{nullptr, true, requested}, out, false);
}

AssetBundleLoadAssetOperation* AssetBundle::LoadAssetAsync(const core::string& name, MorlatObject* systemType,
                                                           bool withSubAssets) noexcept
{
    MorlatClass* requested = systemType != nullptr ? morlat_class_from_system_type(systemType) : nullptr;
    dynamic_array<int32_t> candidates(kMemSerialization);
    dynamic_array<int32_t> toLoad(kMemSerialization);
    if (requested != nullptr)
    {
        const AssetRange range = withSubAssets && name.empty()
                                     ? AssetRange(m_Container.begin(), m_Container.end())
                                     : FindByName(name);
        CollectCandidates(range, AssetTypeFilter{nullptr, true, requested}, !withSubAssets, candidates,
                          toLoad);
        // The candidates themselves are read too: a behaviour's class is known only once it is.
        for (int32_t id : candidates)
            toLoad.push_back(id);
        GetAssetBundleManager().CollectPreloadClosure(this, m_Dependencies, toLoad);
        AssetBundleManager::SortForLoading(toLoad, false);
    }
    AssetBundleLoadAssetOperation* request = VEMRO_NEW(AssetBundleLoadAssetOperation, kMemSerialization)(
        requested, std::move(candidates), std::move(toLoad));
    GetPreloadManager().AddToQueue(request);
    return request;
}

core::string AssetBundle::GetMountFolder() const noexcept
{
    if (m_ArchiveStorage == nullptr || m_ArchiveStorage->GetNodes().empty())
        return core::string();
    return GetAssetBundleMountFolder(m_ArchiveStorage->GetNodes()[0].path);
}

void RegisterAssetBundleClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {NamedObject::GetTypeStorage(), &AssetBundleFactory, "AssetBundle", "", AssetBundle::kClassID,
         int32_t(sizeof(AssetBundle)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<AssetBundle>(),
        {}});
}
