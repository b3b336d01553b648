#pragma once
// A scene's lighting environment: ambient light, fog, halo and flare strengths, skybox material,
// spot cookie, default reflection and sun. The render settings of the active scene (manager-table
// slot 26) keep the global shader state current: the rendering ambient probe, the device's fog,
// ambient and shadow-colour vectors, the fog keywords and the global light textures and vectors.
// Derived values are recomputed at every change, not per frame.
//
// Main thread only.
#include <cstdint>

#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/SphericalHarmonicsL2.h"
#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/objects/GameManager.h"

class Light;
class Material;
class Texture2D;
class VemroScene;

// Cubemaps are not objects in this build yet; a stored reference keeps the class's record so that
// its type name matches stored trees and remaps still visit it.
struct CubemapReference
{
    static const TypeRTTI* GetTypeStatic() noexcept { return GetEngineClassTypeStorage(89); }
};

enum AmbientMode : int32_t
{
    kAmbientSkybox = 0,
    kAmbientTrilight = 1,
    kAmbientFlat = 3,
    kAmbientCustom = 4,
};

enum FogMode : int32_t
{
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
};

class RenderSettings : public LevelGameManager
{
public:
    explicit RenderSettings(MemLabelIdentifier label) noexcept;
    ~RenderSettings() noexcept override {}
    RenderSettings(const RenderSettings&) = delete;
    RenderSettings& operator=(const RenderSettings&) = delete;

    void AfterLoad(int mode) noexcept override;
    void CheckConsistency() noexcept override;
    void Reset() noexcept override;
    const TypeRTTI* GetType() const noexcept override { return GetTypeStatic(); }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;

    // Recomputes all derived state and writes it to the global shader state.
    void ApplySettings() noexcept;
    void UpdateAmbientProbe() noexcept;
    void UpdateFog() noexcept;
    void UpdateHaloTexture() noexcept;
    void UpdateIndirectSpecularColor() noexcept;
    // Mode 0: every registered light's halo and flare; 1 only halos; 2 only flares.
    void RefreshLightHalosAndFlares(int mode) noexcept;
    // The per-camera built-in ambient vectors.
    void SetupAmbientGlobals() noexcept;

    void SetAmbientSkyColor(const ColorRGBAf& color) noexcept;
    void SetAmbientEquatorColor(const ColorRGBAf& color) noexcept;
    void SetAmbientGroundColor(const ColorRGBAf& color) noexcept;
    const ColorRGBAf& GetAmbientSkyColor() const noexcept { return m_AmbientSkyColor; }
    const ColorRGBAf& GetAmbientEquatorColor() const noexcept { return m_AmbientEquatorColor; }
    const ColorRGBAf& GetAmbientGroundColor() const noexcept { return m_AmbientGroundColor; }
    // The sky colour, linearised in a linear project, all channels halved.
    ColorRGBAf GetLegacyAmbient() const noexcept;
    int32_t GetAmbientMode() const noexcept { return m_AmbientMode; }
    float GetAmbientIntensity() const noexcept { return m_AmbientIntensity; }
    const ColorRGBAf& GetSubtractiveShadowColor() const noexcept { return m_SubtractiveShadowColor; }
    const SphericalHarmonicsL2& GetAmbientProbe() const noexcept { return m_AmbientProbe; }
    const SphericalHarmonicsL2& GetRenderingAmbientProbe() const noexcept { return m_RenderingAmbientProbe; }
    const ColorRGBAf& GetIndirectSpecularColor() const noexcept { return m_IndirectSpecularColor; }

    void SetUseFog(bool fog) noexcept;
    bool GetUseFog() const noexcept { return m_Fog; }
    int32_t GetFogMode() const noexcept { return m_FogMode; }
    float GetFogDensity() const noexcept { return m_FogDensity; }
    float GetLinearFogStart() const noexcept { return m_LinearFogStart; }
    float GetLinearFogEnd() const noexcept { return m_LinearFogEnd; }
    const ColorRGBAf& GetFogColor() const noexcept { return m_FogColor; }

    float GetHaloStrength() const noexcept { return m_HaloStrength; }
    float GetFlareStrength() const noexcept { return m_FlareStrength; }
    float GetFlareFadeSpeed() const noexcept { return m_FlareFadeSpeed; }
    int32_t GetDefaultReflectionResolution() const noexcept { return m_DefaultReflectionResolution; }
    int32_t GetReflectionBounces() const noexcept { return m_ReflectionBounces; }
    float GetReflectionIntensity() const noexcept { return m_ReflectionIntensity; }
    int32_t GetSpotCookieInstanceID() const noexcept { return m_SpotCookie.GetInstanceID(); }
    Material* GetSkyboxMaterial() const noexcept;
    // The light "m_Sun" names, else the main light among all directional lights.
    Light* GetSun() const noexcept;

    static Object* Create(MemLabelIdentifier label, ObjectCreationMode mode) noexcept;
    // The engine class table's storage: scene code that knows only the class ID finds the same type.
    static const TypeRTTI* GetTypeStatic() noexcept { return GetEngineClassTypeStorage(104); }
    static TypeRTTI* GetTypeStorage() noexcept { return GetEngineClassTypeStorage(104); }

private:
    bool m_Fog;
    ColorRGBAf m_FogColor;
    int32_t m_FogMode;
    float m_FogDensity;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    float m_AmbientIntensity;
    int32_t m_AmbientMode;
    ColorRGBAf m_SubtractiveShadowColor;
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
    int32_t m_DefaultReflectionMode;
    int32_t m_DefaultReflectionResolution;
    int32_t m_ReflectionBounces;
    float m_ReflectionIntensity;
    PPtr<CubemapReference> m_CustomReflection;
    SphericalHarmonicsL2 m_AmbientProbe;
    PPtr<CubemapReference> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;
    ColorRGBAf m_IndirectSpecularColor;
    SphericalHarmonicsL2 m_RenderingAmbientProbe; // not stored
};

// The render settings of the active scene, or null.
RenderSettings* GetRenderSettingsPtr() noexcept;

// Rounds to the nearer power of two (a tie goes up), then into 16..2048.
int32_t RoundReflectionResolution(int32_t resolution) noexcept;
// 1 - exp(-(d^2 s^2)).
float ExponentialSquaredFogAmount(float distance, float density) noexcept;

// Registers RenderSettings (class ID 104) with its class set-up, which makes the lighting unit's
// singletons (the light list).
void RegisterRenderSettingsClass() noexcept;
