#include "Runtime/camera/GraphicsSettings.h"

#include <cstdio>
#include <type_traits>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MathTransfers.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderVariantCollection.h"

TypeRTTI GraphicsSettings::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
const Vector3f kDefaultTransparencySortAxis(0.0f, 0.0f, 1.0f);
// Materials made for built-in shaders are hidden, not saved and not unloaded with scenes.
const int kBuiltinMaterialHideFlags = 61;

Object* GraphicsSettingsFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(GraphicsSettings, label)(label);
}

void InitializeGraphicsSettingsClass()
{
    CreateRenderManager();
}

void CleanupGraphicsSettingsClass()
{
    DestroyRenderManager();
}

// A light flag changes the lights only when the data holds it and it differs.
template <class TransferFunction>
void TransferLightFlag(TransferFunction& transfer, bool& flag, const char* name, bool& changed) noexcept
{
    bool value = flag;
    transfer.Transfer(value, name);
    if constexpr (TransferFunction::IsReading())
    {
        if (value != flag)
        {
            flag = value;
            changed = true;
        }
    }
}
} // namespace

GraphicsSettings::GraphicsSettings(MemLabelIdentifier label) noexcept
    : GlobalGameManager(label), m_AlwaysIncludedShaders(label), m_PreloadedShaders(label),
      m_TransparencySortMode(0), m_TransparencySortAxis(kDefaultTransparencySortAxis),
      m_LightsUseLinearIntensity(false), m_LightsUseColorTemperature(false)
{
}

void GraphicsSettings::ResetInContext() noexcept
{
    for (int type = 0; type < kBuiltinShaderTypeCount; ++type)
        GetBuiltinShaderSettings(type).m_Mode = 1;
    m_PreloadedShaders.clear();
    for (TierGraphicsSettings& tier : m_TierSettings)
        tier = TierGraphicsSettings();
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = kDefaultTransparencySortAxis;
    m_LightsUseLinearIntensity = false;
    m_LightsUseColorTemperature = false;
}

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer) noexcept
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(12);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_ScreenSpaceShadows, "m_ScreenSpaceShadows");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_DepthNormals, "m_DepthNormals");
    transfer.Transfer(m_MotionVectors, "m_MotionVectors");
    transfer.Transfer(m_LightHalo, "m_LightHalo");
    transfer.Transfer(m_LensFlare, "m_LensFlare");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Transfer(m_SpritesDefaultMaterial, "m_SpritesDefaultMaterial");
    transfer.Transfer(m_CustomRenderPipeline, "m_CustomRenderPipeline");
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    transfer.Transfer(m_TransparencySortMode, "m_TransparencySortMode");
    Vector3fField axis{m_TransparencySortAxis};
    transfer.Transfer(axis, "m_TransparencySortAxis");
    transfer.Transfer(m_TierSettings[0], "m_TierSettings_Tier1");
    transfer.Transfer(m_TierSettings[1], "m_TierSettings_Tier2");
    transfer.Transfer(m_TierSettings[2], "m_TierSettings_Tier3");

    bool linearChanged = false;
    bool temperatureChanged = false;
    TransferLightFlag(transfer, m_LightsUseLinearIntensity, "m_LightsUseLinearIntensity", linearChanged);
    if (linearChanged)
        RefreshLights();
    TransferLightFlag(transfer, m_LightsUseColorTemperature, "m_LightsUseColorTemperature",
                      temperatureChanged);
    if (temperatureChanged)
        RefreshLights();
    if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
    {
        // Older data interpreted light intensities the old way whatever it stored.
        if (transfer.IsVersionAtMost(10))
        {
            m_LightsUseLinearIntensity = false;
            m_LightsUseColorTemperature = false;
        }
    }
}

void GraphicsSettings::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void GraphicsSettings::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void GraphicsSettings::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void GraphicsSettings::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void GraphicsSettings::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void GraphicsSettings::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int type) noexcept
{
    switch (type)
    {
    case kBuiltinShaderDeferredReflections:
        return m_DeferredReflections;
    case kBuiltinShaderLegacyDeferred:
        return m_LegacyDeferred;
    case kBuiltinShaderScreenSpaceShadows:
        return m_ScreenSpaceShadows;
    case kBuiltinShaderDepthNormals:
        return m_DepthNormals;
    case kBuiltinShaderMotionVectors:
        return m_MotionVectors;
    case kBuiltinShaderLightHalo:
        return m_LightHalo;
    case kBuiltinShaderLensFlare:
        return m_LensFlare;
    default:
        return m_Deferred;
    }
}

const TierGraphicsSettings& GraphicsSettings::GetTierSettings(int tier) const noexcept
{
    return m_TierSettings[tier < 0 ? 0 : (tier > 2 ? 2 : tier)];
}

TierGraphicsSettings& GraphicsSettings::GetTierSettingsForEdit(int tier) noexcept
{
    return m_TierSettings[tier < 0 ? 0 : (tier > 2 ? 2 : tier)];
}

const TierGraphicsSettings& GraphicsSettings::GetCurrentTierSettings() const noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return GetTierSettings(caps != nullptr ? caps->activeTier : 0);
}

int32_t GraphicsSettings::GetSpriteDefaultMaterialID(int flag) const noexcept
{
    return flag != 0 ? 0 : m_SpritesDefaultMaterial.GetInstanceID();
}

void GraphicsSettings::WarmUpPreloadedShaders() noexcept
{
    // In list order; entries that do not resolve to a collection are skipped.
    for (const PPtr<ShaderVariantCollectionReference>& reference : m_PreloadedShaders)
    {
        Object* object = Object::ResolveInstanceID(reference.GetInstanceID());
        if (object != nullptr && object->IsDerivedFrom(ShaderVariantCollection::GetTypeStatic()))
            static_cast<ShaderVariantCollection*>(object)->WarmUp();
    }
}

void GraphicsSettings::RefreshLights() noexcept {}

void RegisterGraphicsSettingsClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {GlobalGameManager::GetTypeStorage(), &GraphicsSettingsFactory, "GraphicsSettings", "", 30,
         int32_t(sizeof(GraphicsSettings)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<GraphicsSettings>(),
        {&InitializeGraphicsSettingsClass, nullptr, &CleanupGraphicsSettingsClass}});
}

GraphicsSettings* GetGraphicsSettingsPtr() noexcept
{
    return static_cast<GraphicsSettings*>(ManagerTableGet(ManagerContext::kGraphicsSettings));
}

void GetBuiltinShaderMaterial(const BuiltinShaderSettings& settings, Material*& slot,
                              int minimumPasses) noexcept
{
    Shader* shader = settings.m_Shader;
    if (shader == nullptr)
        return;
    const IntShader* runtime = shader->GetRuntimeShader();
    int passes = 0;
    bool hasSubShader = false;
    if (runtime != nullptr && runtime->GetSubShaderCount() > 0)
    {
        hasSubShader = true;
        int active = runtime->GetActiveSubShaderIndex();
        if (active < 0 || active >= runtime->GetSubShaderCount())
            active = 0;
        passes = runtime->GetSubShader(active).GetValidPassCount();
    }
    if (!hasSubShader || passes < minimumPasses)
    {
        char message[96];
        std::snprintf(message, sizeof(message),
                      "This custom render path shader needs to have at least %i passes.", minimumPasses);
        LogMessage(message, 0, "", __LINE__, kError, shader->GetInstanceID(), 0, nullptr);
        return;
    }
    if (slot == nullptr)
        slot = Material::CreateMaterial(shader, kBuiltinMaterialHideFlags);
    else if (slot->GetShader() != shader)
        slot->SetShader(shader);
}
