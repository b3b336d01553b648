#pragma once
// One light's settings and everything derived from them, shared by reference count between the
// light (which owns one reference) and the culling and render jobs of the current frame (one
// reference each). The main thread never writes a record that anyone else holds: the light copies
// it first (Light::UnshareLightData), so a job reads one consistent snapshot for the whole frame.
//
// Settings change on the main thread only; derived values are recomputed at each change.
#include <cstdint>

#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"
#include "Runtime/graphics/TextureSnapshot.h"
#include "Runtime/objects/Object.h"

class Texture;
class Transform;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum LightmapBakeType : int32_t
{
    kLightRealtime = 0,
    kLightMixed = 1,
    kLightBaked = 2,
};

enum : uint32_t
{
    kLightmappingMaskRealtime = 0x10001,
    kLightmappingMaskBaked = 0x20002,
    kLightmappingMaskShadowMaskBit = 0x8,
};

struct ShadowSettings
{
    int32_t m_Type;             // 0 = no shadows
    int32_t m_Resolution;       // -1 = from the quality settings
    int32_t m_CustomResolution; // -1 = none
    float m_Strength;
    float m_Bias;
    float m_NormalBias;
    float m_NearPlane;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_CustomResolution, "m_CustomResolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_NormalBias, "m_NormalBias");
        transfer.Transfer(m_NearPlane, "m_NearPlane");
    }
    static const char* GetTypeString() noexcept { return "ShadowSettings"; }
};

// Shader-ready values of a light.
struct LightConstants
{
    Vector4f positionOrDirection; // (position, 1) or (direction, 0)
    Vector4f spotDirection;
    Vector4f color;
    float range;
    float attenuation; // 25 / range^2 for local lights
    float spotAngle;   // degrees; -1 for lights without a cone
    int32_t lightType;
};

class SharedLightData : public ThreadSharedObject
{
public:
    explicit SharedLightData(MemLabelIdentifier label) noexcept;
    // The copy a light makes before editing a record others still hold: every field, derived
    // values and matrices included, with a reference count of 1.
    SharedLightData(MemLabelIdentifier label, const SharedLightData& other) noexcept;

    void Reset() noexcept;
    // Clamps the settings silently, except that a non-square spot cookie is reported.
    void CheckConsistency() noexcept;
    void ComputeDerivedValues() noexcept;
    void ComputeLightConstants() noexcept;
    void UpdateTransformMatrices(const Transform& transform) noexcept;
    void UpdateCookieSnapshot() noexcept;
    // The texture "m_Cookie" resolves to, or null.
    Texture* ResolveCookie() const noexcept;

    // Settings (stored).
    int32_t m_OwnerInstanceID;
    ColorRGBAf m_Color;
    uint32_t m_CullingMask;
    int32_t m_Type;
    float m_Intensity;
    float m_Range;
    Vector2f m_AreaSize;
    float m_SpotAngle;
    float m_CookieSize;
    float m_CotanHalfSpotAngle;  // derived
    float m_InvCosHalfSpotAngle; // derived
    int32_t m_RenderMode;        // 2 keeps the light from being the main light
    int32_t m_ProbeOcclusionLightIndex;
    int32_t m_OcclusionMaskChannel;
    uint32_t m_LightmappingMask;
    int32_t m_Lightmapping; // 1, 2 or 4
    bool m_HasCookie;       // derived
    bool m_DrawHalo;
    PPtr<Texture> m_Cookie;
    TextureSnapshot m_CookieSnapshot;
    float m_ColorTemperature;
    bool m_UseColorTemperature;
    ShadowSettings m_Shadows;
    LightConstants m_LightConstants; // derived
    ColorRGBAf m_FinalColor;         // derived
    float m_AreaRange;               // derived
    Matrix4x4f m_LocalToWorld;       // rotation and position only
    Matrix4x4f m_WorldToLocal;
    float m_BounceIntensity;

private:
    ~SharedLightData() noexcept override = default;
};

// An area light always reads as baked; a mask of 0 (never baked) reads as realtime.
uint32_t GetEffectiveLightmappingMask(const SharedLightData& data) noexcept;
int32_t GetLightmapBakeType(const SharedLightData& data) noexcept;
