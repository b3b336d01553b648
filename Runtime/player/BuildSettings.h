#pragma once
// How the running player was built: its scenes in build order, the build's identity, the engine
// version that wrote it and a few capability switches. Read once from the global-managers file at
// start-up and read-only afterwards.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/serialize/TransferHash128.h"
#include "Runtime/serialize/TransferTraits.h"

// A 128-bit identifier stored as four 32-bit words.
struct VemroGUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
    static const char* GetTypeString() noexcept { return "GUID"; }
    friend bool operator==(const VemroGUID& a, const VemroGUID& b) noexcept = default;
};
static_assert(sizeof(VemroGUID) == 16, "four 32-bit words");

// One entry of "runtimeClassHashes": the class is stored as its persistent class ID (meta flag 4)
// and read back as its type record; an unknown ID gets the registry's placeholder.
struct RuntimeClassHash
{
    const TypeRTTI* type = nullptr;
    Hash128Field hash;

    static const char* GetTypeString() noexcept { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct RuntimeClassHashMap : dynamic_array<RuntimeClassHash>
{
    static constexpr const char* kTransferArrayTypeName = "map";
};

class BuildSettings : public GlobalGameManager
{
public:
    explicit BuildSettings(MemLabelIdentifier label) noexcept;
    ~BuildSettings() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // Rebuilds the level names: "level0", "level1", ... one per scene.
    void AfterLoad(int mode) noexcept override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // The level name of a build index, or the empty string outside the scene list.
    core::string GetLevelName(int32_t index) const noexcept;
    // The build index of a scene given by name or path (ASCII case ignored), or -1.
    int32_t GetSceneIndex(const core::string& name) const noexcept;
    // The name with "Assets/" in front and ".vemro" behind unless already there.
    static core::string GetFullScenePath(const core::string& name) noexcept;

    const dynamic_array<core::string>& GetScenes() const noexcept { return m_Scenes; }
    dynamic_array<core::string>& GetScenesForEdit() noexcept { return m_Scenes; }
    const VemroGUID& GetBuildGUID() const noexcept { return m_BuildGUID; }
    const core::string& GetVersion() const noexcept { return m_Version; }
    bool GetHasShadows() const noexcept { return m_HasShadows; }
    bool GetHasSoftShadows() const noexcept { return m_HasSoftShadows; }
    bool GetHasLocalLightShadows() const noexcept { return m_HasLocalLightShadows; }
    bool GetEnableDynamicBatching() const noexcept { return m_EnableDynamicBatching; }
    bool GetIsDebugBuild() const noexcept { return m_IsDebugBuild; }
    bool GetUsesOnMouseEvents() const noexcept { return m_UsesOnMouseEvents; }
    bool GetHasClusterRendering() const noexcept { return m_HasClusterRendering; }
    // The hash stored for a class, or the zero hash when the class is not listed.
    Hash128 GetRuntimeClassHash(const TypeRTTI* type) const noexcept;
    // The hash stored for a script's key, or the zero hash.
    Hash128 GetScriptHash(const Hash128& key) const noexcept;
    const dynamic_array<int32_t>& GetGraphicsAPIs() const noexcept { return m_GraphicsAPIs; }
    // For builders of settings in tests and tools.
    void SetVersion(const core::string& version) noexcept { m_Version = version; }
    RuntimeClassHashMap& GetRuntimeClassHashesForEdit() noexcept { return m_RuntimeClassHashes; }
    TransferMap<Hash128Field, Hash128Field>& GetScriptHashesForEdit() noexcept { return m_ScriptHashes; }
    dynamic_array<int32_t>& GetGraphicsAPIsForEdit() noexcept { return m_GraphicsAPIs; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    // Settings written by an engine older than the oldest supported one end the process.
    void CheckVersion() const noexcept;

    dynamic_array<core::string> m_Scenes;
    dynamic_array<core::string> m_PreloadedPlugins;
    dynamic_array<core::string> m_EnabledVRDevices;
    dynamic_array<core::string> m_BuildTags;
    VemroGUID m_BuildGUID;
    bool m_HasShadows;
    bool m_HasSoftShadows;
    bool m_HasLocalLightShadows;
    bool m_EnableDynamicBatching;
    bool m_IsDebugBuild;
    bool m_UsesOnMouseEvents;
    bool m_HasClusterRendering;
    core::string m_Version;
    core::string m_AuthToken;
    RuntimeClassHashMap m_RuntimeClassHashes; // sorted by class record, then hash, after every read
    TransferMap<Hash128Field, Hash128Field> m_ScriptHashes;
    dynamic_array<int32_t> m_GraphicsAPIs;    // 16 Metal, 11 OpenGL ES 3, 8 OpenGL ES 2
    dynamic_array<core::string> m_LevelNames; // not serialized; rebuilt after every load

    static TypeRTTI ms_Type;
};

// Registers BuildSettings (141) with its factory.
void RegisterBuildSettingsClass() noexcept;
// The manager in table slot 10, or null before the global managers are loaded.
BuildSettings* GetBuildSettingsPtr() noexcept;
