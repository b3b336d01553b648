#include "Runtime/lighting/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/math/ColorSpaceConversion.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/lighting/ActiveColorSpace.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/LightManager.h"
#include "Runtime/lighting/LightingShaderProperties.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/BuiltinResourceManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MathTransfers.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferConversions.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
const int16_t kRenderSettingsVersion = 8;

// r, g and b through the gamma-to-linear curve in a linear project; alpha as it is.
ColorRGBAf LinearisedInLinearSpace(const ColorRGBAf& c) noexcept
{
    if (!IsActiveColorSpaceLinear())
        return c;
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

ColorRGBAf ColorDifference(const ColorRGBAf& a, const ColorRGBAf& b) noexcept
{
    return ColorRGBAf(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
}

Vector4f ToVector(const ColorRGBAf& c) noexcept
{
    return Vector4f(c.r, c.g, c.b, c.a);
}

void SetBuiltinVector(const char* name, const Vector4f& value) noexcept
{
    if (!IsGfxDevice())
        return;
    int index = -1;
    if (FindBuiltinVectorParam(name, &index))
        GetGfxDevice().GetBuiltinParamValues().SetVector(index, value);
}

ShaderPropertySheet* GlobalProperties() noexcept
{
    ShaderPassContext* context = GetDefaultPassContext();
    return context != nullptr ? context->properties : nullptr;
}

void SetGlobalVector(ShaderPropertyName name, const Vector4f& value) noexcept
{
    if (ShaderPropertySheet* sheet = GlobalProperties())
        sheet->SetVector(name.index, value);
}

void SetGlobalFloat(ShaderPropertyName name, float value) noexcept
{
    if (ShaderPropertySheet* sheet = GlobalProperties())
        sheet->SetFloat(name.index, value);
}

// The built-in textures are not made in this build: their properties bind texture 0 at their
// sizes.
void SetGlobalTexture(ShaderPropertyName name, TextureID texture, int32_t width, int32_t height) noexcept
{
    if (ShaderPropertySheet* sheet = GlobalProperties())
        sheet->SetTextureIDAndSize(name.index, texture, width, height, 1.0f / float(width),
                                   1.0f / float(height));
}

void SetGlobalTexture(ShaderPropertyName name, const Texture* texture, int32_t width, int32_t height) noexcept
{
    if (texture != nullptr)
        SetGlobalTexture(name, texture->GetTextureID(), texture->GetDataWidth(), texture->GetDataHeight());
    else
        SetGlobalTexture(name, TextureID(), width, height);
}

template <class T>
T* ResolveAs(int32_t instanceID) noexcept
{
    Object* object = Object::ResolveInstanceID(instanceID);
    return object != nullptr && object->IsDerivedFrom(T::GetTypeStatic()) ? static_cast<T*>(object) : nullptr;
}

struct AmbientProbeField
{
    SphericalHarmonicsL2& value;
    static const char* GetTypeString() noexcept { return "SphericalHarmonicsL2"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        static const char* const kNames[SphericalHarmonicsL2::kFloatCount] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            transfer.Transfer(value.sh[i], kNames[i]);
    }
};

void OnActiveSceneChanged(VemroScene*, VemroScene*)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->ApplySettings();
}

void InitializeRenderSettingsClass()
{
    RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterAllowNameConversion("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    // The lighting unit's singletons. The reflection-probe, proxy-volume and custom render texture
    // managers do not exist in this build.
    CreateLightList();
    GetGlobalCallbacks().activeSceneChanged.Register(&OnActiveSceneChanged);
}

void CleanupRenderSettingsClass()
{
    GetGlobalCallbacks().activeSceneChanged.Unregister(&OnActiveSceneChanged);
    DestroyLightList();
}
} // namespace

RenderSettings::RenderSettings(MemLabelIdentifier label) noexcept
    : LevelGameManager(label), m_AmbientProbe{}, m_RenderingAmbientProbe{}
{
    Reset();
}

Object* RenderSettings::Create(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(RenderSettings, label)(label);
}

void RenderSettings::Reset() noexcept
{
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = kFogExp2;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_SubtractiveShadowColor = ColorRGBAf(0.42f, 0.478f, 0.627f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = PPtr<Texture2D>();
    m_SpotCookie = PPtr<Texture2D>(
        GetBuiltinResourceManager().GetResourceInstanceID(Texture2D::GetTypeStatic(), "Soft.psd"));
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_CustomReflection = PPtr<CubemapReference>();
    m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
}

int32_t RoundReflectionResolution(int32_t resolution) noexcept
{
    // 64 bits: the power of two above a resolution beyond 2^30 does not fit in 32.
    const int64_t r = resolution;
    int64_t p = 1;
    while (p < r)
        p <<= 1;
    const int64_t rounded = r - p / 2 < p - r ? p / 2 : p;
    return int32_t(std::clamp<int64_t>(rounded, 16, 2048));
}

float ExponentialSquaredFogAmount(float distance, float density) noexcept
{
    return 1.0f - std::exp(-(distance * distance * density * density));
}

void RenderSettings::CheckConsistency() noexcept
{
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    m_DefaultReflectionResolution = RoundReflectionResolution(m_DefaultReflectionResolution);
    m_LinearFogEnd = std::max(m_LinearFogEnd, m_LinearFogStart + 0.01f);
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

void RenderSettings::AfterLoad(int mode) noexcept
{
    if (mode == kAfterLoadDefault && ManagerTableGet(ManagerContext::kRenderSettings) == this)
        ApplySettings();
}

Material* RenderSettings::GetSkyboxMaterial() const noexcept
{
    return ResolveAs<Material>(m_SkyboxMaterial.GetInstanceID());
}

Light* RenderSettings::GetSun() const noexcept
{
    if (Light* sun = ResolveAs<Light>(m_Sun.GetInstanceID()))
        return sun;
    return FindMainLight(false);
}

void RenderSettings::ApplySettings() noexcept
{
    SetGlobalTexture(LightingShaderProperties::kLightTextureB0, TextureID(), 1024, 1);
    SetGlobalTexture(LightingShaderProperties::kLightTexture0, TextureID(), 4, 4);
    SetGlobalTexture(LightingShaderProperties::kShadowMapTexture, TextureID(), 4, 4);
    SetGlobalFloat(LightingShaderProperties::kLightAsQuad, 0.0f);
    SetGlobalVector(LightingShaderProperties::kLightPos, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    SetGlobalVector(LightingShaderProperties::kLightDir, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    SetGlobalVector(LightingShaderProperties::kLightColor, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    SetGlobalVector(LightingShaderProperties::kLightmapHDR, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    SetGlobalVector(LightingShaderProperties::kDynamicLightmapHDR, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));

    if (ResolveAs<Texture2D>(m_SpotCookie.GetInstanceID()) == nullptr)
        m_SpotCookie = PPtr<Texture2D>(
            GetBuiltinResourceManager().GetResourceInstanceID(Texture2D::GetTypeStatic(), "Soft.psd"));

    UpdateAmbientProbe();
    UpdateFog();
    UpdateHaloTexture();
    RefreshLightHalosAndFlares(0);
    // The reflection probes, which take the default reflection, are not built yet.
    UpdateIndirectSpecularColor();
}

void RenderSettings::RefreshLightHalosAndFlares(int mode) noexcept
{
    if (mode < 0 || mode > 2)
        return;
    ForEachRegisteredLight(
        [mode](Light& light)
        {
            if (mode != 2)
                light.SetupHalo();
            if (mode != 1)
                light.SetupFlare();
        });
}

void RenderSettings::UpdateAmbientProbe() noexcept
{
    const bool hasSkybox = GetSkyboxMaterial() != nullptr;
    if (m_AmbientMode == kAmbientSkybox && hasSkybox)
    {
        m_RenderingAmbientProbe.Clear();
        m_RenderingAmbientProbe.AddWeighted(m_AmbientProbe, GammaToLinearSpace(m_AmbientIntensity));
        return;
    }
    if (m_AmbientMode == kAmbientCustom)
    {
        m_RenderingAmbientProbe = m_AmbientProbe;
        return;
    }
    auto linearised = [](const ColorRGBAf& c)
    { return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a); };
    const ColorRGBAf sky = linearised(m_AmbientSkyColor);
    ColorRGBAf equator = linearised(m_AmbientEquatorColor);
    ColorRGBAf ground = linearised(m_AmbientGroundColor);
    if (m_AmbientMode == kAmbientFlat || m_AmbientMode == kAmbientSkybox)
        equator = ground = sky;

    SphericalHarmonicsL2& probe = m_RenderingAmbientProbe;
    probe.Clear();
    probe.AddAmbientLight(equator);
    probe.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), ColorDifference(sky, equator));
    probe.AddDirectionalLight(Vector3f(0.0f, -1.0f, 0.0f), ColorDifference(ground, equator));
}

void RenderSettings::UpdateFog() noexcept
{
    const int32_t mode = m_Fog ? m_FogMode : kFogDisabled;
    if (mode != kFogDisabled)
    {
        const float start = m_LinearFogStart;
        const float end = m_LinearFogEnd;
        const float density = m_FogDensity;
        float l1 = 0.0f;
        float l2 = 0.0f;
        if (mode == kFogLinear)
        {
            const float width = end - start;
            const float inverse = std::fabs(width) > 0.0001f ? 1.0f / width : 0.0f;
            l1 = -inverse;
            l2 = end * inverse;
        }
        SetBuiltinVector("vemro_FogStart", Vector4f(start, start, start, start));
        SetBuiltinVector("vemro_FogEnd", Vector4f(end, end, end, end));
        SetBuiltinVector("vemro_FogDensity", Vector4f(density, density, density, density));
        SetBuiltinVector("vemro_FogParams", Vector4f(density * 1.2011224f, density * 1.442695f, l1, l2));
    }
    else
    {
        SetBuiltinVector("vemro_FogStart", Vector4f(10000.0f, 10000.0f, 10000.0f, 10000.0f));
        SetBuiltinVector("vemro_FogEnd", Vector4f(20000.0f, 20000.0f, 20000.0f, 20000.0f));
        SetBuiltinVector("vemro_FogDensity", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        SetBuiltinVector("vemro_FogParams", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
    SetBuiltinVector("vemro_FogColor", ToVector(LinearisedInLinearSpace(m_FogColor)));

    if (ShaderPassContext* context = GetDefaultPassContext())
    {
        const char* const keywords[3] = {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"};
        for (const char* keyword : keywords)
            context->keywords.Disable(ShaderKeyword::Create(keyword));
        if (mode >= kFogLinear && mode <= kFogExp2)
            context->keywords.Enable(ShaderKeyword::Create(keywords[mode - 1]));
    }
}

void RenderSettings::UpdateHaloTexture() noexcept
{
    SetGlobalTexture(LightingShaderProperties::kHaloFalloff,
                     ResolveAs<Texture2D>(m_HaloTexture.GetInstanceID()), 64, 64);
}

void RenderSettings::UpdateIndirectSpecularColor() noexcept
{
    if (GetSkyboxMaterial() == nullptr)
    {
        m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    float c[3];
    for (int channel = 0; channel < 3; ++channel)
    {
        c[channel] = m_AmbientProbe.GetCoefficient(channel, 0) * m_ReflectionIntensity;
        if (!IsActiveColorSpaceLinear())
            c[channel] = LinearToGammaSpace(c[channel]);
    }
    m_IndirectSpecularColor = ColorRGBAf(c[0], c[1], c[2], m_ReflectionIntensity);
}

ColorRGBAf RenderSettings::GetLegacyAmbient() const noexcept
{
    const ColorRGBAf c = LinearisedInLinearSpace(m_AmbientSkyColor);
    return ColorRGBAf(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f);
}

void RenderSettings::SetupAmbientGlobals() noexcept
{
    SetBuiltinVector("glstate_lightmodel_ambient", ToVector(GetLegacyAmbient()));
    SetBuiltinVector("vemro_AmbientSky", ToVector(LinearisedInLinearSpace(m_AmbientSkyColor)));
    SetBuiltinVector("vemro_AmbientEquator", ToVector(LinearisedInLinearSpace(m_AmbientEquatorColor)));
    SetBuiltinVector("vemro_AmbientGround", ToVector(LinearisedInLinearSpace(m_AmbientGroundColor)));
    SetBuiltinVector("vemro_IndirectSpecColor", ToVector(m_IndirectSpecularColor));
    SetBuiltinVector("vemro_ShadowColor", ToVector(LinearisedInLinearSpace(m_SubtractiveShadowColor)));
}

void RenderSettings::SetAmbientSkyColor(const ColorRGBAf& color) noexcept
{
    m_AmbientSkyColor = color;
    UpdateAmbientProbe();
}

void RenderSettings::SetAmbientEquatorColor(const ColorRGBAf& color) noexcept
{
    m_AmbientEquatorColor = color;
    UpdateAmbientProbe();
}

void RenderSettings::SetAmbientGroundColor(const ColorRGBAf& color) noexcept
{
    m_AmbientGroundColor = color;
    UpdateAmbientProbe();
}

void RenderSettings::SetUseFog(bool fog) noexcept
{
    m_Fog = fog;
    UpdateFog();
}

template <class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer) noexcept
{
    LevelGameManager::Transfer(transfer);
    transfer.SetVersion(kRenderSettingsVersion);
    transfer.Transfer(m_Fog, "m_Fog");
    transfer.Align();
    ColorRGBAfField fogColor{m_FogColor};
    transfer.Transfer(fogColor, "m_FogColor");
    transfer.Transfer(m_FogMode, "m_FogMode");
    transfer.Transfer(m_FogDensity, "m_FogDensity");
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
    ColorRGBAfField sky{m_AmbientSkyColor};
    transfer.Transfer(sky, "m_AmbientSkyColor");
    ColorRGBAfField equator{m_AmbientEquatorColor};
    transfer.Transfer(equator, "m_AmbientEquatorColor");
    ColorRGBAfField ground{m_AmbientGroundColor};
    transfer.Transfer(ground, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    ColorRGBAfField shadowColor{m_SubtractiveShadowColor};
    transfer.Transfer(shadowColor, "m_SubtractiveShadowColor");
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection");
    AmbientProbeField probe{m_AmbientProbe};
    transfer.Transfer(probe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection");
    transfer.Transfer(m_Sun, "m_Sun");
    ColorRGBAfField indirect{m_IndirectSpecularColor};
    transfer.Transfer(indirect, "m_IndirectSpecularColor");

    if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
    {
        if (transfer.IsVersionAtMost(1))
        {
            // One ambient colour lit everything the same from every side.
            ColorRGBAfField ambient{m_AmbientSkyColor};
            transfer.Transfer(ambient, "m_AmbientLight");
            m_AmbientEquatorColor = m_AmbientGroundColor = m_AmbientSkyColor;
            m_AmbientMode = kAmbientFlat;
        }
        if (transfer.IsVersionAtMost(4) && m_AmbientMode == kAmbientFlat)
            m_AmbientSkyColor = m_AmbientEquatorColor;
        if (transfer.IsVersionAtMost(5))
        {
            if (m_AmbientMode != kAmbientTrilight && IsActiveColorSpaceLinear())
                m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
            m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
        }
        if (transfer.IsVersionAtMost(6))
        {
            const float k = m_AmbientIntensity;
            for (ColorRGBAf* c : {&m_AmbientSkyColor, &m_AmbientEquatorColor, &m_AmbientGroundColor})
                *c = ColorRGBAf(c->r * k, c->g * k, c->b * k, c->a * k);
        }
        if (transfer.IsVersionAtMost(7))
        {
            ColorRGBAfField mixed{m_SubtractiveShadowColor};
            transfer.Transfer(mixed, "m_MixedShadowColor");
        }
    }
}

void RenderSettings::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void RenderSettings::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void RenderSettings::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void RenderSettings::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void RenderSettings::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void RenderSettings::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

template void RenderSettings::Transfer(BinaryStreamWriter&) noexcept;
template void RenderSettings::Transfer(BinaryStreamReaderT<false>&) noexcept;
template void RenderSettings::Transfer(BinaryStreamReaderT<true>&) noexcept;
template void RenderSettings::Transfer(PPtrRemapTransfer&) noexcept;
template void RenderSettings::Transfer(TypeTreeGenerator&) noexcept;
template void RenderSettings::Transfer(TypeCheckedReader&) noexcept;

RenderSettings* GetRenderSettingsPtr() noexcept
{
    GameManager* manager = ManagerTableGet(ManagerContext::kRenderSettings);
    return manager != nullptr && manager->IsDerivedFrom(RenderSettings::GetTypeStatic())
               ? static_cast<RenderSettings*>(manager)
               : nullptr;
}

void RegisterRenderSettingsClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {LevelGameManager::GetTypeStorage(), &RenderSettings::Create, "RenderSettings", "", 104,
         int32_t(sizeof(RenderSettings)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<RenderSettings>(),
        {&InitializeRenderSettingsClass, nullptr, &CleanupRenderSettingsClass}});
}
