#pragma once
// Names of the numbers stored in game objects and renderers: tags, the 32 layers and the sorting
// layers. Built-in tags and layers are registered at construction and by every read, so a manager
// that is never loaded still knows them.
//
// Main thread only. Written at start-up (loading the global managers) and read afterwards.
#include <cstdint>
#include <map>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"

struct SortingLayerEntry
{
    core::string name;
    uint32_t uniqueID = 1;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
    }
    static const char* GetTypeString() noexcept { return "SortingLayerEntry"; }
};

class TagManager : public GlobalGameManager
{
public:
    enum : int32_t
    {
        kLayerCount = 32,
        kFirstUserLayer = 8,
        kFirstUserTag = 20000,
        kLastUserTag = 30000,
        kMainCameraTag = 5,
    };

    explicit TagManager(MemLabelIdentifier label) noexcept;
    ~TagManager() noexcept override;

    void Reset() noexcept override;
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    bool ClassPropertyFlag() const noexcept override { return true; }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;

    void RegisterDefaultTag(uint32_t tag, const core::string& name) noexcept;
    void RegisterDefaultLayer(uint32_t layer, const core::string& name) noexcept;

    int32_t StringToTag(const core::string& name) const noexcept;
    const core::string& TagToString(uint32_t tag) const noexcept;
    int32_t StringToLayer(const core::string& name) const noexcept;
    const core::string& LayerToString(uint32_t layer) const noexcept;

    core::string GetSortingLayerNameFromValue(int32_t value) const noexcept;
    uint32_t GetSortingLayerUniqueIDFromValue(int32_t value) const noexcept;
    uint32_t GetSortingLayerUniqueIDFromName(const core::string& name) const noexcept;
    int32_t GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const noexcept;
    bool IsSortingLayerUniqueIDValid(uint32_t uniqueID) const noexcept;
    const dynamic_array<SortingLayerEntry>& GetSortingLayers() const noexcept { return m_SortingLayers; }
    int32_t GetDefaultSortingLayerIndex() const noexcept { return m_DefaultSortingLayerIndex; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    void ClearNames() noexcept;
    void RegisterBuiltins() noexcept;
    void EnsureDefaultSortingLayer() noexcept;
    template <class TransferFunction>
    void ReadTags(TransferFunction& transfer) noexcept;
    template <class TransferFunction>
    void ReadLayers(TransferFunction& transfer) noexcept;

    typedef std::map<core::string, uint32_t> NumberByName;
    typedef std::map<uint32_t, core::string> NameByNumber;

    core::string m_LayerNames[kLayerCount];           // 32 x 40 bytes
    dynamic_array<SortingLayerEntry> m_SortingLayers; // 32 bytes
    int32_t m_DefaultSortingLayerIndex;               // 4 bytes (+4 padding)
    NumberByName* m_TagsByName;                       // 8 bytes, label "Resource"
    NameByNumber* m_NamesByTag;                       // 8 bytes, label "Resource"
    NumberByName* m_LayersByName;                     // 8 bytes, label "Resource"

    static TypeRTTI ms_Type;
};
static_assert(sizeof(TagManager) == 1392, "the manager, 32 names, the sorting layers and three map pointers");

// The manager of the game-manager table (slot 2), or null when none is loaded.
TagManager* GetTagManagerPtr() noexcept;
TagManager& GetTagManager() noexcept;

// Registers TagManager (class ID 78, sealed).
void RegisterTagManagerClass() noexcept;
