#include "Runtime/lighting/Light.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/camera/FlareManager.h"
#include "Runtime/camera/HaloManager.h"
#include "Runtime/core/math/ColorSpaceConversion.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/lighting/ActiveColorSpace.h"
#include "Runtime/lighting/LightManager.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/GenericPropertyBinding.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MathTransfers.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferConversions.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

TypeRTTI Light::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
const int16_t kLightVersion = 8;
// Bit 0 of a load mode: the object was only integrated, its transform may not be ready.
const int kLoadModeSkipTransform = 1;

// Flares are not objects in this build yet; a stored reference keeps the class's record so that
// its type name matches stored trees and remaps still visit it.
struct FlareReference
{
    static const TypeRTTI* GetTypeStatic() noexcept { return GetEngineClassTypeStorage(121); }
};

struct LightBakingOutputField
{
    SharedLightData& data;
    static const char* GetTypeString() noexcept { return "LightBakingOutput"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(data.m_ProbeOcclusionLightIndex, "probeOcclusionLightIndex");
        transfer.Transfer(data.m_OcclusionMaskChannel, "occlusionMaskChannel");
        // Stored signed, held as a bit set.
        int32_t mask = int32_t(data.m_LightmappingMask);
        transfer.Transfer(mask, "lightmappingMask");
        data.m_LightmappingMask = uint32_t(mask);
    }
};

template <class TransferFunction>
constexpr bool kReadsStored = TransferFunction::IsReading() &&
                              !std::is_same_v<TransferFunction, PPtrRemapTransfer>;

void HandleLightTransformChanged(void* receiver, int, MessageData*)
{
    static_cast<Light*>(receiver)->OnTransformChanged();
}

void InitializeLightClass()
{
    MessageHandler::Get().RegisterMessageCallback(Light::GetTypeStatic(), kTransformChanged,
                                                  &HandleLightTransformChanged, &NonObjectType::Int);
    RegisterAllowNameConversion("Light", "m_IndirectIntensity", "m_BounceIntensity");
    RegisterAllowNameConversion("Light", "m_Color", "m_ColorFilter");
    Light::RegisterAnimatedProperties();
}

void CleanupLightClass()
{
    Light::CleanupClass();
}

GenericPropertyBinding* gAnimatedProperties = nullptr;

// Animated properties. Every setter makes the record private first.
Light& AnimatedLight(Object& target)
{
    return static_cast<Light&>(target);
}

SharedLightData& EditableData(Object& target)
{
    Light& light = AnimatedLight(target);
    light.UnshareLightData();
    return light.GetLightData();
}

template <int kChannel>
float GetColorChannel(Object& target)
{
    const ColorRGBAf& c = AnimatedLight(target).GetLightData().m_Color;
    return kChannel == 0 ? c.r : kChannel == 1 ? c.g : kChannel == 2 ? c.b : c.a;
}

template <int kChannel>
void SetColorChannel(Object& target, float value)
{
    ColorRGBAf& c = EditableData(target).m_Color;
    (kChannel == 0 ? c.r : kChannel == 1 ? c.g : kChannel == 2 ? c.b : c.a) = value;
    AnimatedLight(target).RefreshLightData();
}

float GetCookieSize(Object& target)
{
    return AnimatedLight(target).GetLightData().m_CookieSize;
}
void SetCookieSize(Object& target, float value)
{
    EditableData(target).m_CookieSize = value;
    AnimatedLight(target).CheckConsistency();
    AnimatedLight(target).RefreshLightData();
}

bool AnimatedSwitch(float value)
{
    return value > 0.001f || value < -0.001f;
}

float GetDrawHalo(Object& target)
{
    return AnimatedLight(target).GetLightData().m_DrawHalo ? 1.0f : 0.0f;
}
void SetDrawHalo(Object& target, float value)
{
    EditableData(target).m_DrawHalo = AnimatedSwitch(value);
    AnimatedLight(target).SetupHalo();
}

float GetIntensityProperty(Object& target)
{
    return AnimatedLight(target).GetLightData().m_Intensity;
}
void SetIntensityProperty(Object& target, float value)
{
    EditableData(target).m_Intensity = value < 0.0f ? 0.0f : value;
    AnimatedLight(target).RefreshLightData();
}

float GetRangeProperty(Object& target)
{
    const SharedLightData& d = AnimatedLight(target).GetLightData();
    return d.m_Type == kLightArea ? d.m_AreaRange : d.m_Range;
}
void SetRangeProperty(Object& target, float value)
{
    EditableData(target).m_Range = value > 0.0f ? value : 0.0f; // NaN fails the test too
    AnimatedLight(target).RefreshLightData();
}

template <float ShadowSettings::*kField>
float GetShadowField(Object& target)
{
    return AnimatedLight(target).GetLightData().m_Shadows.*kField;
}
template <float ShadowSettings::*kField>
void SetShadowField(Object& target, float value)
{
    EditableData(target).m_Shadows.*kField = value;
}

float GetSpotAngleProperty(Object& target)
{
    return AnimatedLight(target).GetLightData().m_SpotAngle;
}
void SetSpotAngleProperty(Object& target, float value)
{
    EditableData(target).m_SpotAngle = value;
    AnimatedLight(target).CheckConsistency();
    AnimatedLight(target).RefreshLightData();
}

// Registered as a switch: it reads and writes the temperature as 0 or 1, without a refresh.
float GetColorTemperatureSwitch(Object& target)
{
    return AnimatedLight(target).GetLightData().m_ColorTemperature != 0.0f ? 1.0f : 0.0f;
}
void SetColorTemperatureSwitch(Object& target, float value)
{
    EditableData(target).m_ColorTemperature = AnimatedSwitch(value) ? 1.0f : 0.0f;
}
} // namespace

Light::Light(MemLabelIdentifier label) noexcept
    : Behaviour(label), m_LightData(VEMRO_NEW(SharedLightData, label)(label)), m_HaloHandle(0),
      m_FlareHandle(-1)
{
}

Light::~Light() noexcept {}

Object* Light::Create(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(Light, label)(label);
}

void Light::RegisterAnimatedProperties() noexcept
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || gAnimatedProperties != nullptr)
        return;
    GenericPropertyBinding* binding = VEMRO_NEW(GenericPropertyBinding, kMemAnimation)();
    const TypeRTTI* const kFloat = &NonObjectType::Float;
    const TypeRTTI* const kBool = &NonObjectType::Bool;
    binding->Register("m_Color.r", kFloat, &GetColorChannel<0>, &SetColorChannel<0>);
    binding->Register("m_Color.g", kFloat, &GetColorChannel<1>, &SetColorChannel<1>);
    binding->Register("m_Color.b", kFloat, &GetColorChannel<2>, &SetColorChannel<2>);
    binding->Register("m_Color.a", kFloat, &GetColorChannel<3>, &SetColorChannel<3>);
    binding->Register("m_CookieSize", kFloat, &GetCookieSize, &SetCookieSize);
    binding->Register("m_DrawHalo", kBool, &GetDrawHalo, &SetDrawHalo);
    binding->Register("m_Intensity", kFloat, &GetIntensityProperty, &SetIntensityProperty);
    binding->Register("m_Range", kFloat, &GetRangeProperty, &SetRangeProperty);
    binding->Register("m_Shadows.m_Strength", kFloat, &GetShadowField<&ShadowSettings::m_Strength>,
                      &SetShadowField<&ShadowSettings::m_Strength>);
    binding->Register("m_Shadows.m_Bias", kFloat, &GetShadowField<&ShadowSettings::m_Bias>,
                      &SetShadowField<&ShadowSettings::m_Bias>);
    binding->Register("m_Shadows.m_NormalBias", kFloat, &GetShadowField<&ShadowSettings::m_NormalBias>,
                      &SetShadowField<&ShadowSettings::m_NormalBias>);
    binding->Register("m_Shadows.m_NearPlane", kFloat, &GetShadowField<&ShadowSettings::m_NearPlane>,
                      &SetShadowField<&ShadowSettings::m_NearPlane>);
    binding->Register("m_SpotAngle", kFloat, &GetSpotAngleProperty, &SetSpotAngleProperty);
    binding->Register("m_ColorTemperature", kBool, &GetColorTemperatureSwitch, &SetColorTemperatureSwitch);
    animation->RegisterCustomBinding(Light::GetTypeStatic(), 25, binding);
    gAnimatedProperties = binding;
}

void Light::CleanupClass() noexcept
{
    DeleteWithLabel(gAnimatedProperties, kMemAnimation);
    gAnimatedProperties = nullptr;
}

void Light::UnshareLightData() noexcept
{
    if (m_LightData == nullptr || m_LightData->GetRefCount() == 1)
        return;
    const MemLabelIdentifier label = GetMemoryLabel();
    SharedLightData* copy = VEMRO_NEW(SharedLightData, label)(label, *m_LightData);
    m_LightData->Release();
    m_LightData = copy;
}

void Light::RefreshLightData() noexcept
{
    UnshareLightData();
    SharedLightData& data = *m_LightData;
    data.m_HasCookie = data.ResolveCookie() != nullptr;
    data.ComputeDerivedValues();
    SetupHalo();
    SetupFlare();
}

bool Light::IsShown() const noexcept
{
    const GameObject* owner = GetGameObjectPtr();
    return owner != nullptr && owner->IsActive() && GetEnabled();
}

void Light::SetupHalo() noexcept
{
    HaloManager& halos = GetHaloManager();
    const SharedLightData& d = *m_LightData;
    if (d.m_DrawHalo && IsShown())
    {
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.0f;
        if (m_HaloHandle == 0)
        {
            m_HaloHandle = halos.AddHalo();
            if (m_HaloHandle == 0)
                return;
        }
        const Vector4f& c = d.m_LightConstants.color;
        float channels[4] = {c.x, c.y, c.z, c.w};
        if (IsActiveColorSpaceLinear())
            for (int i = 0; i < 3; ++i)
                channels[i] = LinearToGammaSpace(channels[i]);
        const float scale = LinearToGammaSpace(strength);
        uint8_t packed[4];
        for (int i = 0; i < 4; ++i)
            packed[i] = uint8_t(std::clamp(channels[i] * scale, 0.0f, 1.0f) * 255.0f + 0.5f);
        const float reach = d.m_Type == kLightArea ? std::max(d.m_AreaSize.x, d.m_AreaSize.y) : d.m_Range;
        halos.UpdateHalo(m_HaloHandle, d.m_LocalToWorld.GetPosition(),
                         ColorRGBA32(packed[0], packed[1], packed[2], packed[3]),
                         1u << (GetGameObject().GetLayer() & 31), strength * reach);
        return;
    }
    if (m_HaloHandle != 0)
    {
        halos.DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

void Light::SetupFlare() noexcept
{
    Object* flare = Object::ResolveInstanceID(m_Flare.GetInstanceID());
    const bool hasFlare = flare != nullptr && flare->IsDerivedFrom(FlareReference::GetTypeStatic());
    if (hasFlare && IsShown())
    {
        FlareManager& flares = GetFlareManager();
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        const SharedLightData& d = *m_LightData;
        const Vector4f& c = d.m_LightConstants.color;
        ColorRGBAf color(c.x, c.y, c.z, c.w);
        if (IsActiveColorSpaceLinear())
            color =
                ColorRGBAf(LinearToGammaSpace(c.x), LinearToGammaSpace(c.y), LinearToGammaSpace(c.z), c.w);
        const bool directional = d.m_Type == kLightDirectional;
        const RenderSettings* settings = GetRenderSettingsPtr();
        flares.UpdateFlare(m_FlareHandle, m_Flare.GetInstanceID(),
                           directional ? d.m_LocalToWorld.GetAxisZ() : d.m_LocalToWorld.GetPosition(),
                           directional, color, 1u << (GetGameObject().GetLayer() & 31), 6u,
                           settings != nullptr ? settings->GetFlareStrength() : 0.0f,
                           settings != nullptr ? settings->GetFlareFadeSpeed() : 0.0f);
        return;
    }
    if (m_FlareHandle != -1)
    {
        GetFlareManager().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::SetColor(const ColorRGBAf& color) noexcept
{
    UnshareLightData();
    m_LightData->m_Color = color;
    RefreshLightData();
}

void Light::SetIntensity(float intensity) noexcept
{
    UnshareLightData();
    m_LightData->m_Intensity = intensity < 0.0f ? 0.0f : intensity;
    RefreshLightData();
}

void Light::SetShadowStrength(float strength) noexcept
{
    UnshareLightData();
    m_LightData->m_Shadows.m_Strength = strength;
}

void Light::OnTransformChanged() noexcept
{
    if (!IsAddedToManager())
        return;
    UnshareLightData();
    if (GameObject* owner = GetGameObjectPtr())
        if (Transform* transform = owner->QueryTransform())
            m_LightData->UpdateTransformMatrices(*transform);
    RefreshLightData();
}

void Light::AfterLoad(int mode) noexcept
{
    Behaviour::AfterLoad(mode);
    UnshareLightData();
    m_LightData->m_OwnerInstanceID = GetInstanceID();
    GameObject* owner = GetGameObjectPtr();
    if ((mode & kLoadModeSkipTransform) == 0 && GetEnabled() && owner != nullptr && owner->IsActive())
        if (Transform* transform = owner->QueryTransform())
            m_LightData->UpdateTransformMatrices(*transform);
    RefreshLightData();
    m_LightData->UpdateCookieSnapshot();
}

void Light::Reset() noexcept
{
    UnshareLightData();
    m_LightData->Reset();
}

void Light::CheckConsistency() noexcept
{
    UnshareLightData();
    m_LightData->CheckConsistency();
}

void Light::AddToManager() noexcept
{
    UnshareLightData();
    if (GameObject* owner = GetGameObjectPtr())
        if (Transform* transform = owner->QueryTransform())
            m_LightData->UpdateTransformMatrices(*transform);
    if (ListElement* list = GetLightList())
        InsertBefore(*list);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager() noexcept
{
    RemoveFromList();
    if (m_HaloHandle != 0)
    {
        GetHaloManager().DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        GetFlareManager().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::PrepareDestroy() noexcept
{
    RemoveFromList();
    if (m_LightData != nullptr)
    {
        m_LightData->Release();
        m_LightData = nullptr;
    }
}

template <class TransferFunction>
void Light::Transfer(TransferFunction& transfer) noexcept
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(kLightVersion);
    if constexpr (kReadsStored<TransferFunction>)
        UnshareLightData();
    else if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        if (transfer.IsWritingBack())
            UnshareLightData();
    SharedLightData& d = *m_LightData;

    transfer.Transfer(d.m_Type, "m_Type");
    ColorRGBAfField color{d.m_Color};
    transfer.Transfer(color, "m_Color");
    transfer.Transfer(d.m_Intensity, "m_Intensity");
    transfer.Transfer(d.m_Range, "m_Range");
    transfer.Transfer(d.m_SpotAngle, "m_SpotAngle");
    transfer.Transfer(d.m_CookieSize, "m_CookieSize");
    transfer.Transfer(d.m_Shadows, "m_Shadows");
    transfer.Transfer(d.m_Cookie, "m_Cookie");
    transfer.Transfer(d.m_DrawHalo, "m_DrawHalo");
    transfer.Align();
    LightBakingOutputField baking{d};
    transfer.Transfer(baking, "m_BakingOutput");
    if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
    {
        if (transfer.IsVersionAtMost(6))
        {
            // Older data only said whether the light was baked at all.
            bool lightmapped = d.m_LightmappingMask != 0;
            transfer.Transfer(lightmapped, "m_ActuallyLightmapped");
            d.m_ProbeOcclusionLightIndex = -1;
            d.m_OcclusionMaskChannel = -1;
            d.m_LightmappingMask = lightmapped ? kLightmappingMaskBaked : 0u;
        }
    }
    PPtr<FlareReference> flare(m_Flare.GetInstanceID());
    transfer.Transfer(flare, "m_Flare");
    m_Flare.SetInstanceID(flare.GetInstanceID());
    transfer.Transfer(d.m_RenderMode, "m_RenderMode");
    BitFieldField mask{d.m_CullingMask};
    transfer.Transfer(mask, "m_CullingMask");
    transfer.Transfer(d.m_Lightmapping, "m_Lightmapping");
    Vector2fField area{d.m_AreaSize};
    transfer.Transfer(area, "m_AreaSize", 0x200000);
    transfer.Transfer(d.m_BounceIntensity, "m_BounceIntensity");
    transfer.Transfer(d.m_ColorTemperature, "m_ColorTemperature");
    transfer.Transfer(d.m_UseColorTemperature, "m_UseColorTemperature");
    transfer.Align();

    if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
    {
        if (transfer.IsVersionAtMost(2))
            d.m_CookieSize = 2.0f * d.m_SpotAngle;
        if (transfer.IsVersionAtMost(5))
        {
            // Intensities used to be half the light's brightness, and linear projects stored them
            // without the gamma curve.
            d.m_Intensity *= 2.0f;
            if (IsActiveColorSpaceLinear())
                d.m_Intensity = LinearToGammaSpace(d.m_Intensity);
        }
        if (transfer.IsVersionAtMost(7))
        {
            d.m_ColorTemperature = 6570.0f;
            d.m_UseColorTemperature = false;
        }
    }
}

void Light::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Light::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Light::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Light::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Light::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Light::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

template void Light::Transfer(BinaryStreamWriter&) noexcept;
template void Light::Transfer(BinaryStreamReaderT<false>&) noexcept;
template void Light::Transfer(BinaryStreamReaderT<true>&) noexcept;
template void Light::Transfer(PPtrRemapTransfer&) noexcept;
template void Light::Transfer(TypeTreeGenerator&) noexcept;
template void Light::Transfer(TypeCheckedReader&) noexcept;

void RegisterLightClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{Behaviour::GetTypeStorage(), &Light::Create, "Light", "", 108,
                              int32_t(sizeof(Light)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<Light>(),
                             {&InitializeLightClass, nullptr, &CleanupLightClass}});
}
