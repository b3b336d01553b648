#pragma once
// The project-wide rendering configuration, table slot 6: the shader of each built-in rendering
// feature, the shaders builds keep and the variant collections warmed up at start, the default
// sprite material, a custom render pipeline, one settings block per graphics tier, the default
// transparency sort of new cameras and how light intensities are read.
//
// Loading is the only writer; cameras, the render loops, halos and lens flares read it during the
// frame. Main thread only. The class's set-up and clean-up also make and delete the render manager,
// so that every camera finds one while the class is registered.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/objects/GameManager.h"

class Shader;
class Material;
class MonoBehaviour;

// The stored references name the collection class by its record so that their type name matches
// stored trees and remaps still visit them; the warm-up resolves them to ShaderVariantCollection.
struct ShaderVariantCollectionReference
{
    static const TypeRTTI* GetTypeStatic() noexcept { return GetEngineClassTypeStorage(200); }
};

enum BuiltinShaderType : int32_t
{
    kBuiltinShaderDeferred = 0,
    kBuiltinShaderDeferredReflections = 1,
    kBuiltinShaderLegacyDeferred = 2,
    kBuiltinShaderScreenSpaceShadows = 3,
    kBuiltinShaderDepthNormals = 4,
    kBuiltinShaderMotionVectors = 5,
    kBuiltinShaderLightHalo = 6,
    kBuiltinShaderLensFlare = 7,
    kBuiltinShaderTypeCount = 8,
};

struct BuiltinShaderSettings
{
    PPtr<Shader> m_Shader; // 4 bytes
    int32_t m_Mode = 1;    // 0 turns off the features that test it; anything else uses m_Shader

    static const char* GetTypeString() noexcept { return "BuiltinShaderSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Shader, "m_Shader");
    }
};
static_assert(sizeof(BuiltinShaderSettings) == 8, "shader reference, mode");

struct TierGraphicsSettings
{
    int32_t renderingPath = 0;      // a RenderingPath
    int32_t hdrMode = 0;            // preferred HDR format of HDR cameras
    int32_t realtimeGICPUUsage = 0; // percent of the real-time GI workers
    bool useCascadedShadowMaps = false;
    bool enableLPPV = false;
    bool useHDR = false;

    static const char* GetTypeString() noexcept { return "TierGraphicsSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(renderingPath, "renderingPath");
        transfer.Transfer(hdrMode, "hdrMode");
        transfer.Transfer(realtimeGICPUUsage, "realtimeGICPUUsage");
        transfer.Transfer(useCascadedShadowMaps, "useCascadedShadowMaps");
        transfer.Transfer(enableLPPV, "enableLPPV");
        transfer.Transfer(useHDR, "useHDR");
        transfer.Align();
    }
};
static_assert(sizeof(TierGraphicsSettings) == 16, "three words, three flags, padding");

class alignas(16) GraphicsSettings : public GlobalGameManager
{
public:
    explicit GraphicsSettings(MemLabelIdentifier label) noexcept;
    ~GraphicsSettings() noexcept override {}
    GraphicsSettings(const GraphicsSettings&) = delete;
    GraphicsSettings& operator=(const GraphicsSettings&) = delete;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // The shaders, the kept shaders, the sprite material and the pipeline stay; the rest returns to
    // what a new project has.
    void ResetInContext() noexcept override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // A type outside 0..7 answers with the deferred-shading settings.
    BuiltinShaderSettings& GetBuiltinShaderSettings(int type) noexcept;
    const TierGraphicsSettings& GetTierSettings(int tier) const noexcept;
    TierGraphicsSettings& GetTierSettingsForEdit(int tier) noexcept;
    // The block of the device's active tier.
    const TierGraphicsSettings& GetCurrentTierSettings() const noexcept;
    // 0 when the flag is set: the caller wants no default.
    int32_t GetSpriteDefaultMaterialID(int flag) const noexcept;
    int32_t GetCustomRenderPipelineID() const noexcept { return m_CustomRenderPipeline.GetInstanceID(); }
    int32_t GetTransparencySortMode() const noexcept { return m_TransparencySortMode; }
    const Vector3f& GetTransparencySortAxis() const noexcept { return m_TransparencySortAxis; }
    bool GetLightsUseLinearIntensity() const noexcept { return m_LightsUseLinearIntensity; }
    bool GetLightsUseColorTemperature() const noexcept { return m_LightsUseColorTemperature; }
    const dynamic_array<PPtr<Shader>>& GetAlwaysIncludedShaders() const noexcept
    {
        return m_AlwaysIncludedShaders;
    }
    dynamic_array<PPtr<Shader>>& GetAlwaysIncludedShadersForEdit() noexcept
    {
        return m_AlwaysIncludedShaders;
    }
    const dynamic_array<PPtr<ShaderVariantCollectionReference>>& GetPreloadedShaders() const noexcept
    {
        return m_PreloadedShaders;
    }
    dynamic_array<PPtr<ShaderVariantCollectionReference>>& GetPreloadedShadersForEdit() noexcept
    {
        return m_PreloadedShaders;
    }
    void SetSpritesDefaultMaterialID(int32_t id) noexcept { m_SpritesDefaultMaterial.SetInstanceID(id); }
    void SetCustomRenderPipelineID(int32_t id) noexcept { m_CustomRenderPipeline.SetInstanceID(id); }

    // Graphics start-up calls it once. Variant collections have no code in this build, so no
    // stored reference resolves and nothing is warmed up yet.
    void WarmUpPreloadedShaders() noexcept;
    // Lights read the intensity flags when they precompute their colours; no light class exists in
    // this build, so there is nothing to recompute yet.
    static void RefreshLights() noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    // Declared in this order; stored with depth-normals before motion vectors.
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_ScreenSpaceShadows;
    BuiltinShaderSettings m_LegacyDeferred;
    BuiltinShaderSettings m_MotionVectors;
    BuiltinShaderSettings m_DepthNormals;
    BuiltinShaderSettings m_LightHalo;
    BuiltinShaderSettings m_LensFlare;
    dynamic_array<PPtr<Shader>> m_AlwaysIncludedShaders;
    dynamic_array<PPtr<ShaderVariantCollectionReference>> m_PreloadedShaders;
    PPtr<Material> m_SpritesDefaultMaterial;
    PPtr<MonoBehaviour> m_CustomRenderPipeline;
    TierGraphicsSettings m_TierSettings[3];
    int32_t m_TransparencySortMode;
    Vector3f m_TransparencySortAxis;
    bool m_LightsUseLinearIntensity;
    bool m_LightsUseColorTemperature;

    static TypeRTTI ms_Type;
};

// Registers GraphicsSettings (30) with its factory; its class set-up makes the render manager.
void RegisterGraphicsSettingsClass() noexcept;
// The manager in table slot 6, or null before the global managers are loaded.
GraphicsSettings* GetGraphicsSettingsPtr() noexcept;
inline GraphicsSettings* GetGraphicsSettings() noexcept
{
    return GetGraphicsSettingsPtr();
}

// Keeps `slot` holding a material of the built-in shader the settings name. A missing shader
// leaves the slot as it was; a shader whose active sub-shader has fewer than `minimumPasses`
// passes logs an error and leaves the slot too. The caller tests the slot afterwards.
void GetBuiltinShaderMaterial(const BuiltinShaderSettings& settings, Material*& slot,
                              int minimumPasses) noexcept;
