#include "Runtime/player/QualitySettings.h"

#include <iterator>
#include <type_traits>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/LODGroupManager.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/platform/PlayerPrefs.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"

TypeRTTI QualitySettings::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
constexpr int kDefaultLevelCount = 6;
constexpr int kGoodLevel = 3;
constexpr int kFantasticLevel = 5;
constexpr uint32_t kSoftVegetationMetaFlag = 1;
constexpr const char* kQualityPreferenceKey = "VemroGraphicsQuality";
const char* const kDefaultLevelNames[kDefaultLevelCount] = {"Fastest", "Fast",      "Simple",
                                                            "Good",    "Beautiful", "Fantastic"};

Object* QualitySettingsFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(QualitySettings, label)(label);
}

// A loaded scene's textures and LOD values follow the current level.
void ApplyQualityAfterSceneLoad() noexcept
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) noexcept
{
    return value < low ? low : (value > high ? high : value);
}

// The default levels past "Fastest": each column of the defaults table.
struct LevelDefaults
{
    const char* name;
    int32_t pixelLightCount, shadows, shadowResolution, shadowCascades;
    float shadowDistance;
    int32_t blendWeights, anisotropicTextures, antiAliasing, vSyncCount;
    bool softParticles, softVegetation, reflectionProbes, billboardsFaceCamera;
    float lodBias;
    int32_t particleRaycastBudget;
};
const LevelDefaults kLevels[kDefaultLevelCount - 1] = {
    {"Fast", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, false, false, false, false, 0.4f, 16},
    {"Simple", 1, 1, 0, 1, 20.0f, 2, 1, 0, 1, false, false, false, false, 0.7f, 64},
    {"Good", 2, 2, 1, 2, 40.0f, 2, 1, 0, 1, false, true, true, true, 1.0f, 256},
    {"Beautiful", 3, 2, 2, 2, 70.0f, 4, 2, 2, 1, true, true, true, true, 1.5f, 1024},
    {"Fantastic", 4, 2, 2, 4, 150.0f, 4, 2, 2, 1, true, true, true, true, 2.0f, 4096},
};
} // namespace

template <class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer) noexcept
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split");
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation", kSoftVegetationMetaFlag);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes");
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    transfer.Align();
    bool readOldSync = false;
    if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
    {
        if (transfer.IsVersionAtMost(1))
        {
            // Older levels only knew on or off; a level that stored neither keeps its count.
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            if (transfer.DidReadLastProperty())
                vSyncCount = syncToVBL ? 1 : 0;
            readOldSync = true;
        }
    }
    if (!readOldSync)
        transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice");
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize");
    transfer.Align();
}

void QualitySetting::Sanitize() noexcept
{
    if (pixelLightCount < 0)
        pixelLightCount = 0;
    shadows = Clamp(shadows, 0, 2);
    shadowResolution = Clamp(shadowResolution, 0, 3);
    shadowProjection = Clamp(shadowProjection, 0, 1);
    shadowCascades = Clamp(shadowCascades, 1, 4);
    if (shadowCascades == 3)
        shadowCascades = 2;
    if (antiAliasing >= 8)
        antiAliasing = 8;
    else if (antiAliasing >= 4)
        antiAliasing = 4;
    else if (antiAliasing >= 2)
        antiAliasing = 2;
    else
        antiAliasing = 0;
    if (shadowDistance < 0.0f)
        shadowDistance = 0.0f;
    if (shadowNearPlaneOffset < 0.0f)
        shadowNearPlaneOffset = 0.0f;
    blendWeights = Clamp(blendWeights, 1, 4);
    if (blendWeights == 3)
        blendWeights = 2;
    textureQuality = Clamp(textureQuality, 0, 10);
    anisotropicTextures = Clamp(anisotropicTextures, 0, 2);
    vSyncCount = Clamp(vSyncCount, 0, 2);
    // Written so that NaN fails the test too.
    if (!(lodBias > 0.01f))
        lodBias = 0.01f;
    maximumLODLevel = Clamp(maximumLODLevel, 0, 7);
}

QualitySettings::QualitySettings(MemLabelIdentifier label) noexcept
    : GlobalGameManager(label), m_QualitySettings(label), m_StrippedMaximumLODLevel(0), m_CurrentQuality(0)
{
}

QualitySetting QualitySettings::MakeDefaultLevel(int index) noexcept
{
    QualitySetting level;
    if (index <= 0 || index >= kDefaultLevelCount)
        return level;
    const LevelDefaults& d = kLevels[index - 1];
    level.name = core::string(d.name);
    level.pixelLightCount = d.pixelLightCount;
    level.shadows = d.shadows;
    level.shadowResolution = d.shadowResolution;
    level.shadowCascades = d.shadowCascades;
    level.shadowDistance = d.shadowDistance;
    level.blendWeights = d.blendWeights;
    level.textureQuality = 0;
    level.anisotropicTextures = d.anisotropicTextures;
    level.antiAliasing = d.antiAliasing;
    level.vSyncCount = d.vSyncCount;
    level.softParticles = d.softParticles;
    level.softVegetation = d.softVegetation;
    level.realtimeReflectionProbes = d.reflectionProbes;
    level.billboardsFaceCameraPosition = d.billboardsFaceCamera;
    level.lodBias = d.lodBias;
    level.particleRaycastBudget = d.particleRaycastBudget;
    return level;
}

void QualitySettings::Reset() noexcept
{
    GlobalGameManager::Reset();
    m_QualitySettings.clear();
    for (int i = 0; i < kDefaultLevelCount; ++i)
        m_QualitySettings.push_back(MakeDefaultLevel(i));
    m_CurrentQuality = kFantasticLevel;
}

void QualitySettings::CheckConsistency() noexcept
{
    GlobalGameManager::CheckConsistency();
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevel(kGoodLevel));
    for (QualitySetting& level : m_QualitySettings)
        level.Sanitize();
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, int32_t(m_QualitySettings.size()) - 1);
}

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer) noexcept
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
    {
        if (transfer.IsVersionAtMost(3))
        {
            // The levels were six named fields; each missing one stays at its default.
            dynamic_array<QualitySetting> levels(kMemTempAlloc);
            for (int i = 0; i < kDefaultLevelCount; ++i)
                levels.push_back(MakeDefaultLevel(i));
            for (int i = 0; i < kDefaultLevelCount; ++i)
                transfer.Transfer(levels[size_t(i)], kDefaultLevelNames[i]);
            if (transfer.IsVersionAtMost(2))
                for (QualitySetting& level : levels)
                    level.shadowProjection = 0;
            m_QualitySettings.clear();
            for (const QualitySetting& level : levels)
                m_QualitySettings.push_back(level);
        }
        else
            transfer.Transfer(m_QualitySettings, "m_QualitySettings");
        if (transfer.IsVersionAtMost(4))
        {
            int32_t standalone = 3, webPlayer = 3, mobile = 2;
            transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
            transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
            transfer.Transfer(mobile, "m_DefaultMobileQuality");
            transfer.Transfer(m_CurrentQuality, "m_EditorQuality");
            m_CurrentQuality = mobile;
            if (m_QualitySettings.size() == size_t(kDefaultLevelCount))
                for (int i = 0; i < kDefaultLevelCount; ++i)
                    m_QualitySettings[size_t(i)].name = core::string(kDefaultLevelNames[i]);
        }
    }
    else
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

void QualitySettings::EnsureLevels() noexcept
{
    if (m_QualitySettings.empty())
    {
        m_QualitySettings.push_back(MakeDefaultLevel(kGoodLevel));
        m_CurrentQuality = 0;
    }
}

void QualitySettings::AfterLoad(int mode) noexcept
{
    GlobalGameManager::AfterLoad(mode);
    EnsureLevels();
    const int32_t stored = PlayerPrefs::GetInt(core::string(kQualityPreferenceKey), m_CurrentQuality);
    m_CurrentQuality = Clamp(stored, 0, int32_t(m_QualitySettings.size()) - 1);
    ApplySettings(-1, false);
}

void QualitySettings::SetQualityLevel(int32_t index, bool expensiveChanges) noexcept
{
    EnsureLevels();
    const int32_t previous = m_CurrentQuality;
    m_CurrentQuality = Clamp(index, 0, int32_t(m_QualitySettings.size()) - 1);
    PlayerPrefs::SetInt(core::string(kQualityPreferenceKey), m_CurrentQuality);
    ApplySettings(previous, expensiveChanges);
}

void QualitySettings::ApplySettings(int32_t previousIndex, bool expensiveChanges) noexcept
{
    EnsureLevels();
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, int32_t(m_QualitySettings.size()) - 1);
    const QualitySetting& current = GetCurrent();
    Texture::SetAnisotropicFilteringMode(current.anisotropicTextures);
    Texture::SetMasterTextureLimit(current.textureQuality, true);
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
    {
        lod->SetLODBias(current.lodBias);
        // A build stripped of the finer levels never shows them, whatever the level asks.
        int32_t maximumLOD = current.maximumLODLevel;
        if (IsWorldPlaying() && m_StrippedMaximumLODLevel > maximumLOD)
            maximumLOD = m_StrippedMaximumLODLevel;
        lod->SetMaximumLODLevel(maximumLOD);
    }
    if (!expensiveChanges || previousIndex < 0 || size_t(previousIndex) >= m_QualitySettings.size())
        return;
    const QualitySetting& previous = m_QualitySettings[size_t(previousIndex)];
    if (previous.antiAliasing != current.antiAliasing || previous.vSyncCount != current.vSyncCount)
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->RequestCurrentResolution();
}

void QualitySettings::SetShadowDistance(float distance) noexcept
{
    EnsureLevels();
    m_QualitySettings[size_t(Clamp(m_CurrentQuality, 0, int32_t(m_QualitySettings.size()) - 1))]
        .shadowDistance = distance < 0.0f ? 0.0f : distance;
}

float QualitySettings::GetShadowDistance() noexcept
{
    EnsureLevels();
    return m_QualitySettings[size_t(Clamp(m_CurrentQuality, 0, int32_t(m_QualitySettings.size()) - 1))]
        .shadowDistance;
}

void QualitySettings::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void QualitySettings::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void QualitySettings::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void QualitySettings::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void QualitySettings::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void QualitySettings::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RegisterQualitySettingsClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {GlobalGameManager::GetTypeStorage(), &QualitySettingsFactory, "QualitySettings", "", 47,
         int32_t(sizeof(QualitySettings)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<QualitySettings>(),
        {}});
    CallbackArray& afterLevelLoad = GetGlobalCallbacks().afterLevelLoad;
    afterLevelLoad.Unregister(&ApplyQualityAfterSceneLoad);
    afterLevelLoad.Register(&ApplyQualityAfterSceneLoad);
}

QualitySettings* GetQualitySettingsPtr() noexcept
{
    return static_cast<QualitySettings*>(ManagerTableGet(ManagerContext::kQualitySettings));
}

namespace
{
void QualitySettings_SetQualityLevel(int32_t index, bool applyExpensiveChanges)
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->SetQualityLevel(index, applyExpensiveChanges);
}

const morlat::InternalCallEntry kQualitySettingsCalls[] = {
    morlat::InternalCall("VemroEngine.QualitySettings::SetQualityLevel", &QualitySettings_SetQualityLevel),
};
} // namespace

void RegisterQualitySettingsInternalCalls() noexcept
{
    morlat::RegisterInternalCalls(kQualitySettingsCalls, std::size(kQualitySettingsCalls));
}
