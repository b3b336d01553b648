#include "Runtime/objects/TagManager.h"

#include <type_traits>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

TypeRTTI TagManager::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
const core::string& EmptyTagString() noexcept
{
    static const core::string empty;
    return empty;
}

Object* ProduceTagManager(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(TagManager, label)(label);
}

void LogTagRegistration(const core::string& text, int32_t instanceID) noexcept
{
    LogMessage(text.c_str(), 0, "", __LINE__, kLog, instanceID, 0, nullptr);
}

template <class TransferFunction>
constexpr bool kIsCheckedRead = std::is_same_v<TransferFunction, TypeCheckedReader>;
} // namespace

TagManager::TagManager(MemLabelIdentifier label) noexcept
    : GlobalGameManager(label), m_SortingLayers(label), m_DefaultSortingLayerIndex(0),
      m_TagsByName(VEMRO_NEW(NumberByName, kMemResource)()),
      m_NamesByTag(VEMRO_NEW(NameByNumber, kMemResource)()),
      m_LayersByName(VEMRO_NEW(NumberByName, kMemResource)())
{
    Reset();
}

TagManager::~TagManager() noexcept
{
    ClearNames();
    VEMRO_DELETE(m_TagsByName, kMemResource);
    VEMRO_DELETE(m_NamesByTag, kMemResource);
    VEMRO_DELETE(m_LayersByName, kMemResource);
}

void TagManager::ClearNames() noexcept
{
    m_TagsByName->clear();
    m_NamesByTag->clear();
    m_LayersByName->clear();
    for (core::string& name : m_LayerNames)
        name.clear();
}

void TagManager::RegisterBuiltins() noexcept
{
    static const struct
    {
        uint32_t number;
        const char* name;
    } kTags[] = {{0, "Untagged"},   {1, "Respawn"},        {2, "Finish"}, {3, "EditorOnly"},
                 {5, "MainCamera"}, {7, "GameController"}, {6, "Player"}},
      kLayers[] = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
    for (const auto& tag : kTags)
        RegisterDefaultTag(tag.number, core::string(tag.name));
    for (const auto& layer : kLayers)
        RegisterDefaultLayer(layer.number, core::string(layer.name));
}

void TagManager::Reset() noexcept
{
    ClearNames();
    m_SortingLayers.clear();
    SortingLayerEntry entry;
    entry.name = "Default";
    entry.uniqueID = 0;
    m_SortingLayers.push_back(entry);
    m_DefaultSortingLayerIndex = 0;
    RegisterBuiltins();
}

void TagManager::RegisterDefaultTag(uint32_t tag, const core::string& name) noexcept
{
    if (!m_TagsByName->emplace(name, tag).second && !name.empty())
        LogTagRegistration("Default GameObject Tag: " + name + " already registered", GetInstanceID());
    if (!m_NamesByTag->emplace(tag, name).second)
        LogTagRegistration("Default GameObject Tag for name: " + name + " already registered",
                           GetInstanceID());
}

void TagManager::RegisterDefaultLayer(uint32_t layer, const core::string& name) noexcept
{
    if (layer >= uint32_t(kLayerCount))
        return;
    if (!m_LayersByName->emplace(name, layer).second && !name.empty())
        LogTagRegistration("Default GameObject BitMask: " + name + " already registered", GetInstanceID());
    if (!m_LayerNames[layer].empty())
        LogTagRegistration("Default GameObject BitMask for name: " + name + " already registered",
                           GetInstanceID());
    else
        m_LayerNames[layer] = name;
}

int32_t TagManager::StringToTag(const core::string& name) const noexcept
{
    auto found = m_TagsByName->find(name);
    return found != m_TagsByName->end() ? int32_t(found->second) : -1;
}

const core::string& TagManager::TagToString(uint32_t tag) const noexcept
{
    auto found = m_NamesByTag->find(tag);
    return found != m_NamesByTag->end() ? found->second : EmptyTagString();
}

int32_t TagManager::StringToLayer(const core::string& name) const noexcept
{
    auto found = m_LayersByName->find(name);
    return found != m_LayersByName->end() ? int32_t(found->second) : -1;
}

const core::string& TagManager::LayerToString(uint32_t layer) const noexcept
{
    if (layer >= uint32_t(kLayerCount))
    {
        ErrorString("Layer index out of bounds");
        return EmptyTagString();
    }
    return m_LayerNames[layer];
}

core::string TagManager::GetSortingLayerNameFromValue(int32_t value) const noexcept
{
    const int64_t index = int64_t(value) + m_DefaultSortingLayerIndex;
    if (index < 0 || index >= int64_t(m_SortingLayers.size()))
        return core::string("<unknown layer>");
    return m_SortingLayers[size_t(index)].name;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromValue(int32_t value) const noexcept
{
    const int64_t index = int64_t(value) + m_DefaultSortingLayerIndex;
    if (index < 0 || index >= int64_t(m_SortingLayers.size()))
        return 0;
    return m_SortingLayers[size_t(index)].uniqueID;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromName(const core::string& name) const noexcept
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.name == name)
            return entry.uniqueID;
    return 0;
}

int32_t TagManager::GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const noexcept
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return int32_t(i) - m_DefaultSortingLayerIndex;
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t uniqueID) const noexcept
{
    if (uniqueID == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.uniqueID == uniqueID)
            return true;
    return false;
}

void TagManager::EnsureDefaultSortingLayer() noexcept
{
    size_t index = 0;
    while (index < m_SortingLayers.size() && m_SortingLayers[index].uniqueID != 0)
        ++index;
    if (index == m_SortingLayers.size())
    {
        SortingLayerEntry entry;
        entry.name = "Default";
        entry.uniqueID = 0;
        m_SortingLayers.insert(m_SortingLayers.begin(), entry);
        index = 0;
    }
    m_DefaultSortingLayerIndex = int32_t(index);
}

template <class TransferFunction>
void TagManager::ReadTags(TransferFunction& transfer) noexcept
{
    dynamic_array<core::string> tags(kMemTempAlloc);
    transfer.Transfer(tags, "tags");
    if constexpr (kIsCheckedRead<TransferFunction>)
        if (!transfer.DidReadLastProperty())
            return;
    for (size_t i = 0; i < tags.size(); ++i)
        RegisterDefaultTag(uint32_t(kFirstUserTag + int32_t(i)), tags[i]);
}

template <class TransferFunction>
void TagManager::ReadLayers(TransferFunction& transfer) noexcept
{
    if constexpr (kIsCheckedRead<TransferFunction>)
    {
        if (transfer.IsVersionAtMost(1))
        {
            for (int32_t layer = 0; layer < kLayerCount; ++layer)
            {
                core::string name = m_LayerNames[layer];
                const core::string field =
                    FormatString(layer < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", layer);
                transfer.Transfer(name, field.c_str());
                if (layer >= kFirstUserLayer && transfer.DidReadLastProperty())
                    RegisterDefaultLayer(uint32_t(layer), name);
            }
            return;
        }
    }
    dynamic_array<core::string> layers(kMemTempAlloc);
    for (const core::string& name : m_LayerNames)
        layers.push_back(name);
    transfer.Transfer(layers, "layers");
    if constexpr (kIsCheckedRead<TransferFunction>)
        if (!transfer.DidReadLastProperty())
            return;
    const size_t count = layers.size() < size_t(kLayerCount) ? layers.size() : size_t(kLayerCount);
    for (size_t layer = size_t(kFirstUserLayer); layer < count; ++layer)
        RegisterDefaultLayer(uint32_t(layer), layers[layer]);
}

template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer) noexcept
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsReading())
    {
        Reset();
        ReadTags(transfer);
        ReadLayers(transfer);
        dynamic_array<SortingLayerEntry> sortingLayers(GetMemoryLabel());
        transfer.Transfer(sortingLayers, "m_SortingLayers");
        bool read = true;
        if constexpr (kIsCheckedRead<TransferFunction>)
            read = transfer.DidReadLastProperty();
        if (read)
            m_SortingLayers.swap(sortingLayers);
        EnsureDefaultSortingLayer();
    }
    else
    {
        dynamic_array<core::string> tags(kMemTempAlloc);
        if constexpr (!std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        {
            const bool forFile = (transfer.GetFlags() & kFileForm) != 0;
            for (auto it = m_NamesByTag->lower_bound(uint32_t(kFirstUserTag));
                 it != m_NamesByTag->end() && it->first <= uint32_t(kLastUserTag); ++it)
                if (!forFile || !it->second.empty())
                    tags.push_back(it->second);
        }
        transfer.Transfer(tags, "tags");
        dynamic_array<core::string> layers(kMemTempAlloc);
        for (const core::string& name : m_LayerNames)
            layers.push_back(name);
        transfer.Transfer(layers, "layers");
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
}

void TagManager::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void TagManager::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void TagManager::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    // Nothing of the manager refers to other objects.
}
void TagManager::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void TagManager::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void TagManager::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

TagManager* GetTagManagerPtr() noexcept
{
    return static_cast<TagManager*>(ManagerTableGet(ManagerContext::kTagManager));
}

TagManager& GetTagManager() noexcept
{
    return *GetTagManagerPtr();
}

void RegisterTagManagerClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{GlobalGameManager::GetTypeStorage(), &ProduceTagManager, "TagManager", "", 78,
                              int32_t(sizeof(TagManager)), kRuntimeTypeIndexUnassigned, 0, false, true},
                             ClassTypeStorage<TagManager>(),
                             {}});
}
