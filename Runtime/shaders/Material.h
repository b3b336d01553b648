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
#include <string>
#include <utility>
#include <vector>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/shaders/ShaderKeywordSet.h"
#include "Runtime/shaders/ShaderTags.h"

class GenerateIDFunctor;
class Pass;
class Shader;
class ShaderPropertySheet;
class SubProgram;
class Texture;
struct ShaderPassContext;
struct Vector4f;
class Matrix4x4f;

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

    // Adds each default of a shader's sheet that these values lack: floats, vectors other than a
    // texture's own companions, and textures with no texture and the sheet's scale and offset.
    // Whether anything was added.
    bool AddNewShaderProperties(const ShaderPropertySheet& defaults) noexcept;
    // Writes each value the sheet declares with the same kind; the sheet's own gamma marks decide
    // the colour conversion. Values the sheet does not declare stay out of it.
    void AssignDefinedPropertiesTo(ShaderPropertySheet& sheet) const noexcept;
    // Adds every value of other that these lack.
    void AddMissingFrom(const VemroPropertySheet& other) noexcept;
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

    bool IsBuilt() const noexcept { return (flags & kBuilt) != 0; }

    Shader* shader = nullptr;        // what the sheet was built from
    ShaderPropertySheet* properties; // one reference, label "Material"
    ShaderKeywordSet keywords;
    uint32_t shadowCasterHash = 0;
    uint32_t stateKey = 0;
    uint32_t flags = 0;
    int32_t materialInstanceID = 0;
    dynamic_array<ShaderTagID> disabledPasses;
    MaterialTagOverrides tagOverrides;

protected:
    ~SharedMaterialData() noexcept override;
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
    // Parses the keywords again and rebuilds the sheet from the shader.
    void AfterLoad(int mode) noexcept override;
    // Empties the saved values and rebuilds from the shader as a shader change does.
    void Reset() noexcept override;
    // Lets go of the shared data; a snapshot held elsewhere stays valid.
    void PrepareDestroy() noexcept override;
    // With the built sheet and the shared data, once built.
    size_t GetOwnedMemorySize() const noexcept override;

    // A new material with an instance identifier, reset and awoken with the mode.
    static Material* CreateObject(int awakeMode, MemLabelIdentifier label) noexcept;
    // Named after the shader and built from it (null: the error shader's material).
    static Material* CreateMaterial(Shader* shader, int hideFlags) noexcept;
    // The source's name, shader, saved values and settings in a new material.
    static Material* CreateMaterialCopy(const Material& source, int hideFlags) noexcept;
    // The copy of a material a renderer draws with, made on the first request and owned by that
    // renderer's instance identifier; null asks for the default material. Outside play mode,
    // unless allowed, an error says that the copy leaks into the scene (it is made all the same).
    static Material* GetInstantiatedMaterial(Material* material, int32_t rendererInstanceID,
                                             bool allowInEditMode) noexcept;
    // Clones of procedural materials are made by their own code, which registers here; it answers
    // null for a material that is not one of its own, which is then copied as any other.
    typedef Material* (*CloneHook)(Material& source);
    static void SetProceduralCloneHook(CloneHook hook) noexcept;
    // The shader, then the texture of every saved texture slot in name-identifier order, for the
    // collector of unreferenced assets.
    void GatherReferencedObjects(GenerateIDFunctor& collector) const noexcept;
    // Keywords, queue, instancing, global-illumination and lightmap settings, tag overrides and
    // disabled passes of another material.
    void CopySettingsFrom(const Material& source) noexcept;
    int32_t GetOwner() const noexcept { return m_Owner; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    int32_t GetShaderInstanceID() const noexcept { return m_Shader.GetInstanceID(); }
    // The shader, or the error shader when there is none or it cannot be loaded.
    Shader* GetShader() const noexcept;
    // A shader change forgets the queue override and the "RenderType" override, and parses the
    // keywords again.
    void SetShader(Shader* shader) noexcept;
    void OnShaderChanged() noexcept;
    // Changes whenever the shader, the keywords or a saved property changes; equal for equal ones.
    uint32_t ComputeCRC() const noexcept;
    void SetShaderInstanceID(int32_t instanceID) noexcept { m_Shader.SetInstanceID(instanceID); }
    int32_t GetCustomRenderQueue() const noexcept { return m_CustomRenderQueue; }
    // The override when it is 0 or more, else the queue of the shader (or the error shader).
    int32_t GetActualRenderQueue() const noexcept;
    // Passes of the active subshader of the shader (or the error shader); 0 without either.
    int GetPassCount() const noexcept;
    // The source's saved values, built sheet and settings; the hashes are worked out again.
    void CopyPropertiesFromMaterial(Material& source) noexcept;
    void SetCustomRenderQueue(int32_t queue) noexcept { m_CustomRenderQueue = queue; }
    // The enabled keywords as text: names in ascending byte order, one blank apart, once the set
    // has been changed through the calls below (a loaded text stays as stored).
    const core::string& GetShaderKeywords() const noexcept { return m_ShaderKeywords; }
    // The text form of SetShaderKeywords(set): blank-separated names, repeated blanks skipped.
    void SetShaderKeywords(const char* keywords) noexcept;
    // Each takes effect at the next pass: the set changes at once and the hashes are marked, so
    // that a snapshot taken earlier keeps the keywords it had. A keyword the table has no room for
    // is ignored.
    void EnableKeyword(const char* name) noexcept;
    void DisableKeyword(const char* name) noexcept;
    void SetShaderKeywords(const ShaderKeywordSet& keywords) noexcept;
    // The names of the enabled keywords in ascending byte order.
    void GetShaderKeywords(std::vector<std::string>& names) const noexcept;
    // The text follows the set; the state hashes depend on the keywords.
    void OnKeywordsChanged() noexcept;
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

    // The sheet from the shader's defaults with the saved values applied; the saved values first
    // gain every default they lack. Nothing while the shader has no run-time form.
    void BuildProperties() noexcept;
    // The shadow-caster and render-state hashes, and the passes' state objects for the latter.
    void UpdateHashes() noexcept;
    // Marks the hashes dirty when the property reaches the shadow caster or a render state.
    void OnPropertyChanged(int32_t nameID) noexcept;
    // Empties the sheet and forgets that it was built.
    ShaderPropertySheet& InvalidateProperties() noexcept;
    // Before saving an unbuilt material: the saved values gain the shader's defaults they lack.
    void AddMissingShaderDefaults() noexcept;
    bool IsBuiltWithShader() const noexcept
    {
        return m_SharedMaterialData != nullptr && m_SharedMaterialData->IsBuilt() &&
               m_SharedMaterialData->shader != nullptr;
    }
    // Built and hashed; one reference for the caller, who releases it. What it sees stays as it
    // is: the material's later edits go to a private copy.
    SharedMaterialData* GetSharedMaterialData() noexcept;
    // The same without building or hashing: null unless built and clean.
    SharedMaterialData* AcquireSharedMaterialDataIfReady() const noexcept;

    // Setters write the saved value when the saved maps hold the name (they never add one), then
    // the sheet (building it first), then mark the hashes.
    void SetFloat(int32_t nameID, float value) noexcept;
    void SetColor(int32_t nameID, const ColorRGBAf& color) noexcept;
    // Component 0 to 3; others are ignored.
    void SetColorComponent(int32_t nameID, int component, float value) noexcept;
    // The sheet only: nothing is saved.
    void SetVectorNoSave(int32_t nameID, const Vector4f& value) noexcept;
    void SetMatrix(int32_t nameID, const Matrix4x4f& value) noexcept;
    void SetFloatArray(int32_t nameID, const float* values, uint32_t count) noexcept;
    void SetVectorArray(int32_t nameID, const Vector4f* values, uint32_t count) noexcept;
    void SetBuffer(int32_t nameID, int32_t bufferID) noexcept;
    // Null stores 0; the sheet is untouched while the shader has no run-time form.
    void SetTexture(int32_t nameID, Texture* texture) noexcept;
    void SetTextureScaleAndOffset(int32_t nameID, const Vector2f& scale, const Vector2f& offset) noexcept;
    // Component 0, 1 scale x, y; 2, 3 offset x, y; others are ignored.
    void SetTextureScaleOrOffsetComponent(int32_t nameID, int component, float value) noexcept;

    // Getters build the sheet first. A missing property reads as 0, (0, 0, 0, 0) or null.
    float GetFloat(int32_t nameID) noexcept;
    Vector4f GetVector(int32_t nameID) noexcept;
    Texture* GetTexture(int32_t nameID) noexcept;
    // Scale in x, y and offset in z, w: the sheet's, else the saved ones, else (1, 1, 0, 0).
    Vector4f GetTextureScaleAndOffset(int32_t nameID) noexcept;
    bool HasProperty(int32_t nameID) noexcept;
    const ShaderPropertySheet& GetProperties() noexcept;

    // Applies pass passIndex of subshader subShaderIndex of the shader (or the error shader) to the
    // device, with the material's keywords added to the context's for this call only. The vertex
    // channel mask the pass needs, or -1 for a pass that is not a normal one or one that does not
    // exist.
    int32_t SetPass(int passIndex, ShaderPassContext& passContext, int subShaderIndex) noexcept;
    // The same for a pass of shader taken by the caller; builds and hashes first when needed.
    int32_t SetPassWithShader(Pass* pass, ShaderPassContext& passContext, Shader* shader,
                              int passIndex) noexcept;

    // A value id of 0 or less removes the key.
    void SetTagOverride(ShaderTagID key, ShaderTagID value) noexcept;
    ShaderTagID GetTagOverride(ShaderTagID key) const noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    void BuildPropertiesIfNeeded() noexcept;
    // Builds when needed, makes the shared data private and hands its sheet to write, then marks
    // the hashes.
    template <class Write>
    void WriteSheet(int32_t nameID, Write write) noexcept;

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

// The material of the shader "Standard" (the error shader when there is none), made on first use
// and again when it has been destroyed.
Material* GetDefaultMaterial() noexcept;
// The same for the shader "Hidden/Internal-StencilWrite".
Material* GetStencilWriteMaterial() noexcept;

// What renderers without a material draw with: a material without shader, made when the engine's
// graphics initialisation has finished; null before that and after the class's clean-up.
Material* GetFallbackMaterial() noexcept;

// One pass applied with a snapshot's built state, for render loops that must not touch the
// material itself: the snapshot's keywords join the context's for this call only, nothing is
// built or hashed. When selected is given it receives the six subprograms the pass chose (all
// null for a pass that is not a normal one). grabPassData is handed through for grab passes. The
// context must not be used by another call at the same time.
int32_t SetPassWithSharedMaterialData(const SharedMaterialData& data, ShaderPassContext& passContext,
                                      Shader* shader, Pass* pass, int passIndex, void* grabPassData,
                                      SubProgram** selected) noexcept;

// Registers Material (class ID 21) with the type registry.
void RegisterMaterialClass() noexcept;
