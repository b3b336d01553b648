#include "Runtime/lighting/SharedLightData.h"

#include <cmath>

#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/ColorSpaceConversion.h"
#include "Runtime/core/math/CorrelatedColorTemperature.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/lighting/ActiveColorSpace.h"
#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/objects/Transform.h"

namespace
{
const int32_t kCubemapClassID = 89;

bool LightsUseLinearIntensity() noexcept
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetLightsUseLinearIntensity();
}

void LogLightError(const char* message, int32_t instanceID) noexcept
{
    LogMessage(message, 0, "", __LINE__, kError, instanceID, 0, nullptr);
}
} // namespace

SharedLightData::SharedLightData(MemLabelIdentifier label) noexcept
    : ThreadSharedObject(label), m_OwnerInstanceID(0), m_ProbeOcclusionLightIndex(-1),
      m_OcclusionMaskChannel(-1), m_LightmappingMask(0),
      m_HasCookie(false), m_CookieSnapshot{}, m_LightConstants{}, m_AreaRange(0.0f),
      m_LocalToWorld(Matrix4x4f::identity), m_WorldToLocal(Matrix4x4f::identity)
{
    m_LightConstants.positionOrDirection = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    m_LightConstants.lightType = kLightDirectional;
    Reset();
}

SharedLightData::SharedLightData(MemLabelIdentifier label, const SharedLightData& other) noexcept
    : ThreadSharedObject(label), m_OwnerInstanceID(other.m_OwnerInstanceID), m_Color(other.m_Color),
      m_CullingMask(other.m_CullingMask), m_Type(other.m_Type), m_Intensity(other.m_Intensity),
      m_Range(other.m_Range), m_AreaSize(other.m_AreaSize), m_SpotAngle(other.m_SpotAngle),
      m_CookieSize(other.m_CookieSize), m_CotanHalfSpotAngle(other.m_CotanHalfSpotAngle),
      m_InvCosHalfSpotAngle(other.m_InvCosHalfSpotAngle), m_RenderMode(other.m_RenderMode),
      m_ProbeOcclusionLightIndex(other.m_ProbeOcclusionLightIndex),
      m_OcclusionMaskChannel(other.m_OcclusionMaskChannel), m_LightmappingMask(other.m_LightmappingMask),
      m_Lightmapping(other.m_Lightmapping), m_HasCookie(other.m_HasCookie), m_DrawHalo(other.m_DrawHalo),
      m_Cookie(other.m_Cookie), m_CookieSnapshot(other.m_CookieSnapshot),
      m_ColorTemperature(other.m_ColorTemperature), m_UseColorTemperature(other.m_UseColorTemperature),
      m_Shadows(other.m_Shadows), m_LightConstants(other.m_LightConstants), m_FinalColor(other.m_FinalColor),
      m_AreaRange(other.m_AreaRange), m_LocalToWorld(other.m_LocalToWorld),
      m_WorldToLocal(other.m_WorldToLocal), m_BounceIntensity(other.m_BounceIntensity)
{
}

void SharedLightData::Reset() noexcept
{
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_CullingMask = 0xFFFFFFFFu;
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_AreaSize = Vector2f(1.0f, 1.0f);
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_CotanHalfSpotAngle = 3.7320507f;
    m_InvCosHalfSpotAngle = 1.0352762f;
    m_RenderMode = 0;
    m_Lightmapping = 4;
    m_HasCookie = false;
    m_DrawHalo = false;
    m_CookieSnapshot.textureID = 0;
    m_ColorTemperature = 6570.0f;
    m_UseColorTemperature = false;
    m_Shadows = ShadowSettings{0, -1, -1, 1.0f, 0.05f, 0.4f, 0.2f};
    m_FinalColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_AreaRange = 7.0533681f;
    m_BounceIntensity = 1.0f;
}

Texture* SharedLightData::ResolveCookie() const noexcept
{
    Object* object = Object::ResolveInstanceID(m_Cookie.GetInstanceID());
    if (object == nullptr || !object->IsDerivedFrom(Texture::GetTypeStatic()))
        return nullptr;
    return static_cast<Texture*>(object);
}

void SharedLightData::CheckConsistency() noexcept
{
    if (Texture* cookie = ResolveCookie())
    {
        const bool isCube = cookie->GetType() == GetEngineClassTypeStorage(kCubemapClassID);
        if ((m_Type == kLightPoint) != isCube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            LogLightError("Spotlight cookies must be square (width and height must be equal)",
                          m_OwnerInstanceID);
            m_Cookie = PPtr<Texture>();
        }
    }
    if (m_Type < kLightSpot)
        m_Type = kLightSpot;
    if (m_Type > kLightArea)
        m_Type = kLightArea;
    if (m_Lightmapping != 1 && m_Lightmapping != 2 && m_Lightmapping != 4)
        m_Lightmapping = 4;
    if (m_Type == kLightArea)
        m_Lightmapping = 2;
    for (float* value : {&m_Range, &m_Intensity, &m_AreaSize.x, &m_AreaSize.y})
        if (*value < 0.0f)
            *value = 0.0f;
    if (m_SpotAngle > 179.0f)
        m_SpotAngle = 179.0f;
    if (m_SpotAngle < 1.0f)
        m_SpotAngle = 1.0f;
    if (m_CookieSize < 0.0f)
        m_CookieSize = 0.0f;

    ShadowSettings& s = m_Shadows;
    s.m_Bias = s.m_Bias < 0.0f ? 0.0f : std::min(s.m_Bias, 10.0f);
    s.m_NormalBias = s.m_NormalBias < 0.0f ? 0.0f : std::min(s.m_NormalBias, 3.0f);
    const float nearest = std::min(m_Range * 0.01f, 0.1f);
    s.m_NearPlane = s.m_NearPlane < nearest ? nearest : std::min(s.m_NearPlane, 10.0f);
    s.m_Strength = s.m_Strength < 0.0f ? 0.0f : std::min(s.m_Strength, 1.0f);
    if (m_BounceIntensity < 0.0f)
        m_BounceIntensity = 0.0f;
}

void SharedLightData::ComputeDerivedValues() noexcept
{
    const ColorRGBAf& c = m_Color;
    const float intensity = m_Intensity;
    if (LightsUseLinearIntensity())
    {
        ColorRGBAf tint(1.0f, 1.0f, 1.0f, 1.0f);
        if (m_UseColorTemperature)
            tint = CorrelatedColorTemperatureToRGB(m_ColorTemperature);
        m_FinalColor = ColorRGBAf(GammaToLinearSpace(c.r) * intensity * tint.r,
                                  GammaToLinearSpace(c.g) * intensity * tint.g,
                                  GammaToLinearSpace(c.b) * intensity * tint.b, c.a * intensity * tint.a);
    }
    else
    {
        m_FinalColor = ColorRGBAf(GammaToLinearSpace(c.r * intensity), GammaToLinearSpace(c.g * intensity),
                                  GammaToLinearSpace(c.b * intensity), c.a * intensity);
    }

    const float halfAngle = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.1415927f;
    m_CotanHalfSpotAngle = std::cos(halfAngle) / std::sin(halfAngle);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(halfAngle);

    // Below an intensity of 0.005 the light reaches nowhere; a negative radicand would make the
    // range NaN and poison every bounds test that reads it. The range is ready before the
    // constants, which carry it for an area light.
    const float radicand = std::max(intensity / 0.005f - 1.0f, 0.0f);
    m_AreaRange = std::sqrt(radicand) * std::max(m_AreaSize.x, m_AreaSize.y) * 0.5f;

    ComputeLightConstants();
}

void SharedLightData::ComputeLightConstants() noexcept
{
    LightConstants& k = m_LightConstants;
    const Vector3f position = m_LocalToWorld.GetPosition();
    const Vector3f forward = m_LocalToWorld.GetAxisZ();
    switch (m_Type)
    {
    case kLightSpot:
        k.positionOrDirection = Vector4f(position.x, position.y, position.z, 1.0f);
        k.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        k.attenuation = 25.0f / (m_Range * m_Range);
        k.spotAngle = m_SpotAngle;
        break;
    case kLightDirectional:
        k.positionOrDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        k.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        k.attenuation = 0.0f;
        k.spotAngle = -1.0f;
        break;
    case kLightPoint:
        k.positionOrDirection = Vector4f(position.x, position.y, position.z, 1.0f);
        k.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        k.attenuation = 25.0f / (m_Range * m_Range);
        k.spotAngle = -1.0f;
        break;
    case kLightArea:
        break;
    default:
        LogLightError("Unsupported light type", m_OwnerInstanceID);
        break;
    }
    k.lightType = m_Type;
    ColorRGBAf color = m_FinalColor;
    if (!IsActiveColorSpaceLinear())
    {
        color.r = LinearToGammaSpace(color.r);
        color.g = LinearToGammaSpace(color.g);
        color.b = LinearToGammaSpace(color.b);
    }
    k.color = Vector4f(color.r, color.g, color.b, color.a);
    k.range = m_Type == kLightArea ? m_AreaRange : m_Range;
}

void SharedLightData::UpdateTransformMatrices(const Transform& transform) noexcept
{
    m_LocalToWorld = transform.GetLocalToWorldMatrixNoScale();
    m_WorldToLocal = transform.GetWorldToLocalMatrixNoScale();
}

void SharedLightData::UpdateCookieSnapshot() noexcept
{
    TakeTextureSnapshot(m_CookieSnapshot, ResolveCookie(), true);
}

uint32_t GetEffectiveLightmappingMask(const SharedLightData& data) noexcept
{
    if (data.m_Type == kLightArea)
        return kLightmappingMaskBaked;
    return data.m_LightmappingMask == 0 ? kLightmappingMaskRealtime : data.m_LightmappingMask;
}

int32_t GetLightmapBakeType(const SharedLightData& data) noexcept
{
    if (data.m_Type == kLightArea)
        return kLightBaked;
    const uint32_t mask = data.m_LightmappingMask;
    if ((mask & 0x1u) != 0)
        return kLightRealtime;
    if ((mask & 0x2u) != 0)
        return kLightBaked;
    return (mask & 0x4u) != 0 ? kLightMixed : kLightRealtime;
}
