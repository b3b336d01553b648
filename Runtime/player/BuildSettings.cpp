#include "Runtime/player/BuildSettings.h"

#include <algorithm>
#include <functional>

#include <cstdio>
#include <cstdlib>

#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/utilities/Version.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI BuildSettings::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
// Settings older than this cannot be read by this player.
const char kOldestSupportedVersion[] = "5.0.0a1";
const char kDefaultVersion[] = "1.6.0";
const char kScenePrefix[] = "Assets/";
const char kSceneExtension[] = ".vemro";

Object* BuildSettingsFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(BuildSettings, label)(label);
}

// Lengths first, then the characters without regard to ASCII case.
bool SameNameIgnoringCase(const core::string& a, const core::string& b) noexcept
{
    return a.size() == b.size() && StrICmp(a.c_str(), b.c_str()) == 0;
}

// "Assets/Scenes/Main.vemro" -> "Scenes/Main": the extension goes and, under the assets folder,
// everything up to and including the first "/".
core::string ShortScenePath(const core::string& path) noexcept
{
    core::string shortPath = DeletePathNameExtension(path);
    if (StrBeginsWithCaseInsensitive(shortPath.c_str(), kScenePrefix))
    {
        const char* text = shortPath.c_str();
        size_t slash = 0;
        while (text[slash] != '\0' && text[slash] != '/')
            ++slash;
        shortPath = core::string(text + slash + 1);
    }
    return shortPath;
}
} // namespace

BuildSettings::BuildSettings(MemLabelIdentifier label) noexcept
    : GlobalGameManager(label), m_Scenes(label), m_PreloadedPlugins(label), m_EnabledVRDevices(label),
      m_BuildTags(label), m_BuildGUID(), m_HasShadows(true), m_HasSoftShadows(true),
      m_HasLocalLightShadows(true), m_EnableDynamicBatching(true), m_IsDebugBuild(true),
      m_UsesOnMouseEvents(true), m_HasClusterRendering(false), m_Version(kDefaultVersion), m_AuthToken(),
      m_LevelNames(label)
{
}

void BuildSettings::AfterLoad(int mode) noexcept
{
    GlobalGameManager::AfterLoad(mode);
    m_LevelNames.clear();
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "level%d", int(i));
        m_LevelNames.push_back(core::string(name));
    }
}

void BuildSettings::CheckVersion() const noexcept
{
    if (VersionLessThan(ParseVersion(m_Version.c_str()), ParseVersion(kOldestSupportedVersion)))
    {
        ErrorString("Incompatible build settings.");
        // No clean shut-down: nothing loaded after this point could be trusted.
        std::_Exit(1);
    }
}

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer) noexcept
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Scenes, "scenes");
    transfer.Transfer(m_PreloadedPlugins, "preloadedPlugins");
    transfer.Transfer(m_EnabledVRDevices, "enabledVRDevices");
    transfer.Transfer(m_BuildTags, "buildTags");
    transfer.Transfer(m_BuildGUID, "buildGUID");
    transfer.Transfer(m_HasShadows, "hasShadows");
    transfer.Transfer(m_HasSoftShadows, "hasSoftShadows");
    transfer.Transfer(m_HasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(m_EnableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(m_IsDebugBuild, "isDebugBuild");
    transfer.Transfer(m_UsesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(m_HasClusterRendering, "hasClusterRendering");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    if (transfer.IsReading())
        CheckVersion();
    transfer.Transfer(m_RuntimeClassHashes, "runtimeClassHashes");
    if (transfer.IsReading())
        std::sort(m_RuntimeClassHashes.begin(), m_RuntimeClassHashes.end(),
                  [](const RuntimeClassHash& a, const RuntimeClassHash& b)
                  {
                      if (a.type != b.type)
                          return std::less<const TypeRTTI*>()(a.type, b.type);
                      return a.hash < b.hash;
                  });
    transfer.Transfer(m_ScriptHashes, "scriptHashes");
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs", 4);
}

template <class TransferFunction>
void RuntimeClassHash::Transfer(TransferFunction& transfer) noexcept
{
    int32_t classID = type != nullptr ? type->persistentTypeID : -1;
    transfer.Transfer(classID, "first", 4);
    if (transfer.IsReading())
    {
        type = nullptr;
        if (classID != -1)
        {
            type = ClassIDToRTTI(classID);
            if (type == nullptr)
                type = GetTypeManager().GetUnregisteredType(classID);
        }
    }
    transfer.Transfer(hash, "second");
}

Hash128 BuildSettings::GetRuntimeClassHash(const TypeRTTI* type) const noexcept
{
    auto it = std::lower_bound(m_RuntimeClassHashes.begin(), m_RuntimeClassHashes.end(), type,
                               [](const RuntimeClassHash& entry, const TypeRTTI* key)
                               { return std::less<const TypeRTTI*>()(entry.type, key); });
    if (it != m_RuntimeClassHashes.end() && it->type == type)
        return it->hash.value;
    return Hash128();
}

Hash128 BuildSettings::GetScriptHash(const Hash128& key) const noexcept
{
    Hash128Field wanted;
    wanted.value = key;
    for (const TransferPair<Hash128Field, Hash128Field>& entry : m_ScriptHashes)
    {
        if (entry.first == wanted)
            return entry.second.value;
    }
    return Hash128();
}

void BuildSettings::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void BuildSettings::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void BuildSettings::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void BuildSettings::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void BuildSettings::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void BuildSettings::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

core::string BuildSettings::GetLevelName(int32_t index) const noexcept
{
    if (index < 0 || size_t(index) >= m_LevelNames.size())
        return core::string();
    return m_LevelNames[size_t(index)];
}

int32_t BuildSettings::GetSceneIndex(const core::string& name) const noexcept
{
    bool hasSlash = false;
    for (const char* c = name.c_str(); *c != '\0'; ++c)
        hasSlash = hasSlash || *c == '/';

    if (!hasSlash)
    {
        for (size_t i = 0; i < m_Scenes.size(); ++i)
            if (SameNameIgnoringCase(DeletePathNameExtension(GetLastPathNameComponent(m_Scenes[i])), name))
                return int32_t(i);
        return -1;
    }
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        if (SameNameIgnoringCase(m_Scenes[i], name))
            return int32_t(i);
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        if (SameNameIgnoringCase(ShortScenePath(m_Scenes[i]), name))
            return int32_t(i);
    return -1;
}

core::string BuildSettings::GetFullScenePath(const core::string& name) noexcept
{
    core::string path;
    if (!StrBeginsWithCaseInsensitive(name.c_str(), kScenePrefix))
        path = core::string(kScenePrefix);
    path += name;
    if (!StrEndsWithCaseInsensitive(path.c_str(), path.size(), kSceneExtension, sizeof(kSceneExtension) - 1))
        path += kSceneExtension;
    return path;
}

void RegisterBuildSettingsClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {GlobalGameManager::GetTypeStorage(), &BuildSettingsFactory, "BuildSettings", "", 141,
         int32_t(sizeof(BuildSettings)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<BuildSettings>(),
        {}});
}

BuildSettings* GetBuildSettingsPtr() noexcept
{
    return static_cast<BuildSettings*>(ManagerTableGet(ManagerContext::kBuildSettings));
}
