#pragma once
// The material asset: a shader, the property values saved for it, its keywords, and the state
// built from them for drawing. The built state and the per-material tag overrides and disabled
// passes live in a reference-counted SharedMaterialData so that the render thread can hold a
// frozen snapshot while the main thread edits: every edit makes the material's own copy private
// first.
//
// Materials are edited on the main thread only.
#include <cstdint>
#include <map>
#include <utility>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/shaders/ShaderKeywordSet.h"
#include "Runtime/shaders/ShaderTags.h"

class Shader;
class Texture;

// One saved texture slot: scale (1, 1) and offset (0, 0) until set.
struct VemroTexEnv
{
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    PPtr<Texture> m_Texture;

    static const char* GetTypeString() noexcept { return "VemroTexEnv"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

// The property values saved with a material, keyed by property name identifier (ascending).
struct VemroPropertySheet
{
    std::map<int32_t, VemroTexEnv> m_TexEnvs;
    std::map<int32_t, float> m_Floats;
    std::map<int32_t, ColorRGBAf> m_Colors;

    static const char* GetTypeString() noexcept { return "VemroPropertySheet"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

// Tag overrides as (key, value) pairs sorted by key.
typedef dynamic_array<std::pair<ShaderTagID, ShaderTagID>> MaterialTagOverrides;

class SharedMaterialData : public ThreadSharedObject
{
public:
    explicit SharedMaterialData(MemLabelIdentifier label) noexcept;
    // A private copy for a material about to write: reference count 1.
    SharedMaterialData(const SharedMaterialData& other) noexcept;

    enum : uint32_t
    {
        kBuilt = 1,
        kInstancingEnabled = 2,
        kHashesDirty = 4,
    };

    ShaderKeywordSet keywords;
    uint32_t flags = 0;
    int32_t materialInstanceID = 0;
    dynamic_array<ShaderTagID> disabledPasses;
    MaterialTagOverrides tagOverrides;
};

class Material : public NamedObject
{
public:
    static constexpr int32_t kClassID = 21;

    explicit Material(MemLabelIdentifier label) noexcept;
    ~Material() noexcept override;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    int32_t GetShaderInstanceID() const noexcept { return m_Shader.GetInstanceID(); }
    // A shader change forgets the queue override and the "RenderType" override, and parses the
    // keywords again.
    void SetShader(Shader* shader) noexcept;
    void OnShaderChanged() noexcept;
    // Changes whenever the shader, the keywords or a saved property changes; equal for equal ones.
    uint32_t ComputeCRC() const noexcept;
    void SetShaderInstanceID(int32_t instanceID) noexcept { m_Shader.SetInstanceID(instanceID); }
    int32_t GetCustomRenderQueue() const noexcept { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) noexcept { m_CustomRenderQueue = queue; }
    const core::string& GetShaderKeywords() const noexcept { return m_ShaderKeywords; }
    void SetShaderKeywords(const char* keywords) noexcept { m_ShaderKeywords = keywords; }
    uint32_t GetLightmapFlags() const noexcept { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) noexcept { m_LightmapFlags = flags; }
    bool GetEnableInstancingVariants() const noexcept { return m_EnableInstancingVariants; }
    void SetEnableInstancingVariants(bool enable) noexcept { m_EnableInstancingVariants = enable; }
    bool GetDoubleSidedGI() const noexcept { return m_DoubleSidedGI; }
    void SetDoubleSidedGI(bool enable) noexcept { m_DoubleSidedGI = enable; }

    const VemroPropertySheet& GetSavedProperties() const noexcept { return m_SavedProperties; }
    VemroPropertySheet& GetSavedPropertiesForEdit() noexcept { return m_SavedProperties; }

    // Null until something needs it. The material holds one reference.
    const SharedMaterialData* GetSharedMaterialDataIfAny() const noexcept { return m_SharedMaterialData; }
    // Created when missing, then made private to this material.
    SharedMaterialData& GetWritableSharedMaterialData() noexcept;
    // Replaces a shared data that others hold by a private copy; leaves a missing one missing.
    void UnshareMaterialData() noexcept;

    // A value id of 0 or less removes the key.
    void SetTagOverride(ShaderTagID key, ShaderTagID value) noexcept;
    ShaderTagID GetTagOverride(ShaderTagID key) const noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue;
    int32_t m_Owner; // the renderer this material was instantiated for; never stored
    VemroPropertySheet m_SavedProperties;
    core::string m_ShaderKeywords;
    bool m_EnableInstancingVariants;
    bool m_DoubleSidedGI;
    uint32_t m_LightmapFlags;
    SharedMaterialData* m_SharedMaterialData;

    static TypeRTTI ms_Type;
};

// Registers Material (class ID 21) with the type registry.
void RegisterMaterialClass() noexcept;
