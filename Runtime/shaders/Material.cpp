#include "Runtime/shaders/Material.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/Crc32.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MathTransfers.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TransferTraits.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

TypeRTTI Material::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* MaterialFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(Material, label)(label);
}

template <class TransferFunction>
constexpr bool kMaterialTransferIsRemap = std::is_same_v<TransferFunction, PPtrRemapTransfer>;

// A saved colour as stored: four named floats.
struct MaterialStoredColor
{
    ColorRGBAf value{0.0f, 0.0f, 0.0f, 0.0f};
    static const char* GetTypeString() noexcept { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(value.r, "r");
        transfer.Transfer(value.g, "g");
        transfer.Transfer(value.b, "b");
        transfer.Transfer(value.a, "a");
    }
};

// Saved values and their stored forms.
inline const VemroTexEnv& ToMaterialStored(const VemroTexEnv& value) noexcept
{
    return value;
}
inline float ToMaterialStored(float value) noexcept
{
    return value;
}
inline MaterialStoredColor ToMaterialStored(const ColorRGBAf& value) noexcept
{
    MaterialStoredColor stored;
    stored.value = value;
    return stored;
}
inline const VemroTexEnv& FromMaterialStored(const VemroTexEnv& value) noexcept
{
    return value;
}
inline float FromMaterialStored(float value) noexcept
{
    return value;
}
inline const ColorRGBAf& FromMaterialStored(const MaterialStoredColor& value) noexcept
{
    return value.value;
}

template <class Value>
struct MaterialStoredType
{
    typedef Value Type;
};
template <>
struct MaterialStoredType<ColorRGBAf>
{
    typedef MaterialStoredColor Type;
};

// Older saved properties keyed every value by a record holding the name.
struct MaterialOldPropertyKey
{
    core::string name;
    bool hasName = false;

    static const char* GetTypeString() noexcept { return "FastPropertyName"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(name, "name");
        if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
            hasName = transfer.DidReadLastProperty();
        else
            hasName = true;
    }
};

inline int32_t MaterialPropertyKeyID(const core::string& key) noexcept
{
    return ShaderPropertyName::GetID(key.c_str());
}
inline int32_t MaterialPropertyKeyID(const MaterialOldPropertyKey& key) noexcept
{
    return key.hasName ? ShaderPropertyName::GetID(key.name.c_str()) : -1;
}

// One saved-property map: read into stored pairs and inserted (a repeated key keeps its first
// value); written sorted by property name in byte order, so the file does not depend on the order
// in which names were registered.
template <class Key, class TransferFunction, class Value>
void TransferMaterialPropertyMap(TransferFunction& transfer, std::map<int32_t, Value>& map,
                                 const char* name) noexcept
{
    typedef typename MaterialStoredType<Value>::Type Stored;
    TransferMap<Key, Stored> stored;
    if constexpr (TransferFunction::IsWriting())
    {
        std::vector<std::pair<std::string, const Value*>> sorted;
        sorted.reserve(map.size());
        for (const auto& entry : map)
            sorted.emplace_back(std::string(ShaderPropertyName::GetName(entry.first)), &entry.second);
        // std::string compares by unsigned bytes, then the shorter first.
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) noexcept { return a.first < b.first; });
        for (const auto& entry : sorted)
        {
            TransferPair<Key, Stored> pair;
            pair.first = core::string(entry.first.c_str());
            pair.second = ToMaterialStored(*entry.second);
            stored.push_back(pair);
        }
    }
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::IsReading())
    {
        if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
            if (!transfer.DidReadLastProperty())
                return; // an absent map leaves the held values alone
        map.clear();
        for (const auto& pair : stored)
        {
            const int32_t id = MaterialPropertyKeyID(pair.first);
            if (id != -1)
                map.emplace(id, FromMaterialStored(pair.second));
        }
    }
}

// The override tags and disabled passes as stored texts, through scratch containers.
template <class TransferFunction>
void TransferMaterialTagsAndPasses(TransferFunction& transfer, Material& material) noexcept
{
    TransferMap<core::string, core::string> tags;
    dynamic_array<core::string> passes(kMemTempAlloc);
    if constexpr (TransferFunction::IsWriting())
    {
        if (const SharedMaterialData* shared = material.GetSharedMaterialDataIfAny())
        {
            std::map<std::string, std::string> byName;
            for (const auto& entry : shared->tagOverrides)
                byName[GetShaderTagName(entry.first)] = GetShaderTagName(entry.second);
            for (const auto& entry : byName)
            {
                TransferPair<core::string, core::string> pair;
                pair.first = core::string(entry.first.c_str());
                pair.second = core::string(entry.second.c_str());
                tags.push_back(pair);
            }
            for (ShaderTagID pass : shared->disabledPasses)
                passes.push_back(core::string(GetShaderTagName(pass).c_str()));
        }
    }
    transfer.Transfer(tags, "stringTagMap");
    transfer.Transfer(passes, "disabledShaderPasses");
    if constexpr (TransferFunction::IsReading())
    {
        // A repeated key keeps its first value; keys are then applied in ascending text order.
        std::map<std::string, std::string> byName;
        for (const auto& pair : tags)
            byName.emplace(std::string(pair.first.c_str()), std::string(pair.second.c_str()));
        SharedMaterialData& shared = material.GetWritableSharedMaterialData();
        shared.tagOverrides.clear();
        for (const auto& entry : byName)
        {
            const ShaderTagID key = GetShaderTagID(entry.first.c_str());
            const ShaderTagID value = GetShaderTagID(entry.second.c_str());
            auto it =
                std::lower_bound(shared.tagOverrides.begin(), shared.tagOverrides.end(), key,
                                 [](const auto& pair, ShaderTagID k) noexcept { return pair.first < k; });
            if (it != shared.tagOverrides.end() && it->first == key)
                it->second = value;
            else
                shared.tagOverrides.insert(it, std::make_pair(key, value));
        }
        dynamic_array<ShaderTagID> disabled(kMemMaterial);
        for (const core::string& pass : passes)
            disabled.push_back(GetShaderTagID(pass.c_str()));
        shared.disabledPasses.swap(disabled);
    }
}
} // namespace

template <class TransferFunction>
void VemroTexEnv::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_Texture, "m_Texture");
    Vector2fField scale{m_Scale};
    Vector2fField offset{m_Offset};
    transfer.Transfer(scale, "m_Scale", kJsonVectorValue);
    transfer.Transfer(offset, "m_Offset", kJsonVectorValue);
}

template <class TransferFunction>
void VemroPropertySheet::Transfer(TransferFunction& transfer) noexcept
{
    transfer.SetVersion(3);
    if constexpr (kMaterialTransferIsRemap<TransferFunction>)
    {
        for (auto& entry : m_TexEnvs)
            transfer.Transfer(entry.second.m_Texture, "m_Texture");
        return;
    }
    else
    {
        if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
        {
            if (transfer.IsVersionAtMost(2))
            {
                TransferMaterialPropertyMap<MaterialOldPropertyKey>(transfer, m_TexEnvs, "m_TexEnvs");
                TransferMaterialPropertyMap<MaterialOldPropertyKey>(transfer, m_Floats, "m_Floats");
                TransferMaterialPropertyMap<MaterialOldPropertyKey>(transfer, m_Colors, "m_Colors");
                return;
            }
        }
        TransferMaterialPropertyMap<core::string>(transfer, m_TexEnvs, "m_TexEnvs");
        TransferMaterialPropertyMap<core::string>(transfer, m_Floats, "m_Floats");
        TransferMaterialPropertyMap<core::string>(transfer, m_Colors, "m_Colors");
    }
}

SharedMaterialData::SharedMaterialData(MemLabelIdentifier label) noexcept
    : ThreadSharedObject(label), properties(ShaderPropertySheet::Create(kMemMaterial)),
      disabledPasses(kMemMaterial), tagOverrides(kMemMaterial)
{
}

SharedMaterialData::SharedMaterialData(const SharedMaterialData& other) noexcept
    : ThreadSharedObject(other.GetMemoryLabel()), shader(other.shader),
      properties(ShaderPropertySheet::Create(kMemMaterial)), keywords(other.keywords),
      shadowCasterHash(other.shadowCasterHash), stateKey(other.stateKey), flags(other.flags),
      materialInstanceID(other.materialInstanceID), disabledPasses(kMemMaterial), tagOverrides(kMemMaterial)
{
    properties->CopyFrom(*other.properties);
    disabledPasses.assign(other.disabledPasses.begin(), other.disabledPasses.end());
    tagOverrides.assign(other.tagOverrides.begin(), other.tagOverrides.end());
}

SharedMaterialData::~SharedMaterialData() noexcept
{
    properties->Release();
}

namespace
{
const Vector4f kMaterialIdentityScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
} // namespace

bool VemroPropertySheet::AddNewShaderProperties(const ShaderPropertySheet& defaults) noexcept
{
    bool added = false;
    for (int i = defaults.GetKindBegin(kShaderPropFloat); i < defaults.GetKindEnd(kShaderPropFloat); ++i)
        added |= m_Floats.emplace(defaults.GetNameAt(i), defaults.GetFloat(i)).second;
    for (int i = defaults.GetKindBegin(kShaderPropVector); i < defaults.GetKindEnd(kShaderPropVector); ++i)
    {
        // A texture's scale-and-offset, texel size and decode vectors belong to its texture slot.
        if ((defaults.GetDescAt(i) & kShaderPropCompanionBit) != 0)
            continue;
        const Vector4f value = defaults.GetVector(i);
        added |=
            m_Colors.emplace(defaults.GetNameAt(i), ColorRGBAf(value.x, value.y, value.z, value.w)).second;
    }
    for (int i = defaults.GetKindBegin(kShaderPropTexture); i < defaults.GetKindEnd(kShaderPropTexture); ++i)
    {
        const int32_t nameID = defaults.GetNameAt(i);
        if (m_TexEnvs.count(nameID) != 0)
            continue;
        Vector4f scaleOffset = kMaterialIdentityScaleOffset;
        defaults.GetTextureScaleOffset(nameID, scaleOffset);
        VemroTexEnv env;
        env.m_Scale = Vector2f(scaleOffset.x, scaleOffset.y);
        env.m_Offset = Vector2f(scaleOffset.z, scaleOffset.w);
        m_TexEnvs.emplace(nameID, env);
        added = true;
    }
    return added;
}

void VemroPropertySheet::AssignDefinedPropertiesTo(ShaderPropertySheet& sheet) const noexcept
{
    for (const auto& entry : m_Floats)
        if (sheet.FindPropertyIndex(entry.first, kShaderPropFloat) >= 0)
            sheet.SetFloat(entry.first, entry.second);
    for (const auto& entry : m_Colors)
        if (sheet.FindPropertyIndex(entry.first, kShaderPropVector) >= 0)
        {
            const ColorRGBAf& c = entry.second;
            sheet.SetVector(entry.first, Vector4f(c.r, c.g, c.b, c.a));
        }
    for (const auto& entry : m_TexEnvs)
        if (sheet.FindPropertyIndex(entry.first, kShaderPropTexture) >= 0)
        {
            const VemroTexEnv& env = entry.second;
            sheet.SetTextureWithScaleOffset(entry.first, env.m_Texture, env.m_Scale, env.m_Offset);
        }
}

void VemroPropertySheet::AddMissingFrom(const VemroPropertySheet& other) noexcept
{
    for (const auto& entry : other.m_TexEnvs)
        m_TexEnvs.emplace(entry.first, entry.second);
    for (const auto& entry : other.m_Floats)
        m_Floats.emplace(entry.first, entry.second);
    for (const auto& entry : other.m_Colors)
        m_Colors.emplace(entry.first, entry.second);
}

Material::Material(MemLabelIdentifier label) noexcept
    : NamedObject(label), m_CustomRenderQueue(-1), m_Owner(0), m_EnableInstancingVariants(false),
      m_DoubleSidedGI(false), m_LightmapFlags(4), m_SharedMaterialData(nullptr)
{
}

Material::~Material() noexcept
{
    if (m_SharedMaterialData != nullptr)
        m_SharedMaterialData->Release();
}

SharedMaterialData& Material::GetWritableSharedMaterialData() noexcept
{
    if (m_SharedMaterialData == nullptr)
        m_SharedMaterialData = VEMRO_NEW(SharedMaterialData, kMemMaterial)(kMemMaterial);
    else
        UnshareMaterialData();
    return *m_SharedMaterialData;
}

void Material::UnshareMaterialData() noexcept
{
    if (m_SharedMaterialData == nullptr || m_SharedMaterialData->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = VEMRO_NEW(SharedMaterialData, kMemMaterial)(*m_SharedMaterialData);
    m_SharedMaterialData->Release();
    m_SharedMaterialData = copy;
}

void Material::SetTagOverride(ShaderTagID key, ShaderTagID value) noexcept
{
    MaterialTagOverrides& tags = GetWritableSharedMaterialData().tagOverrides;
    auto it = std::lower_bound(tags.begin(), tags.end(), key,
                               [](const auto& pair, ShaderTagID k) noexcept { return pair.first < k; });
    const bool present = it != tags.end() && it->first == key;
    if (value <= 0)
    {
        if (present)
            tags.erase(it);
    }
    else if (present)
        it->second = value;
    else
        tags.insert(it, std::make_pair(key, value));
}

ShaderTagID Material::GetTagOverride(ShaderTagID key) const noexcept
{
    if (m_SharedMaterialData == nullptr)
        return 0;
    const MaterialTagOverrides& tags = m_SharedMaterialData->tagOverrides;
    auto it = std::lower_bound(tags.begin(), tags.end(), key,
                               [](const auto& pair, ShaderTagID k) noexcept { return pair.first < k; });
    return it != tags.end() && it->first == key ? it->second : 0;
}

void Material::SetShaderKeywords(const char* keywords) noexcept
{
    ShaderKeywordSet parsed;
    ParseShaderKeywords(keywords != nullptr ? keywords : "", parsed);
    SetShaderKeywords(parsed);
}

void Material::EnableKeyword(const char* name) noexcept
{
    SharedMaterialData& shared = GetWritableSharedMaterialData();
    const int32_t index = ShaderKeyword::Create(name != nullptr ? name : "");
    if (index == kInvalidShaderKeyword || shared.keywords.IsEnabled(index))
        return;
    shared.keywords.Enable(index);
    OnKeywordsChanged();
}

void Material::DisableKeyword(const char* name) noexcept
{
    SharedMaterialData& shared = GetWritableSharedMaterialData();
    const int32_t index = ShaderKeyword::Create(name != nullptr ? name : "");
    if (index == kInvalidShaderKeyword || !shared.keywords.IsEnabled(index))
        return;
    shared.keywords.Disable(index);
    OnKeywordsChanged();
}

void Material::SetShaderKeywords(const ShaderKeywordSet& keywords) noexcept
{
    SharedMaterialData& shared = GetWritableSharedMaterialData();
    if (shared.keywords == keywords)
        return;
    shared.keywords = keywords;
    OnKeywordsChanged();
}

void Material::GetShaderKeywords(std::vector<std::string>& names) const noexcept
{
    ShaderKeywordSet::GetNames(
        m_SharedMaterialData != nullptr ? m_SharedMaterialData->keywords : ShaderKeywordSet(), names);
}

void Material::OnKeywordsChanged() noexcept
{
    std::vector<std::string> names;
    GetShaderKeywords(names);
    std::string text;
    JoinKeywordNames(names, text);
    m_ShaderKeywords = text.c_str();
    if (m_SharedMaterialData != nullptr)
        GetWritableSharedMaterialData().flags |= SharedMaterialData::kHashesDirty;
}

void Material::SetShader(Shader* shader) noexcept
{
    m_Shader = PPtr<Shader>(shader);
    OnShaderChanged();
}

void Material::OnShaderChanged() noexcept
{
    m_CustomRenderQueue = -1;
    SetTagOverride(GetShaderTagID("RenderType"), GetShaderTagID(""));
    ParseShaderKeywords(m_ShaderKeywords.c_str(), GetWritableSharedMaterialData().keywords);
    BuildProperties();
}

void Material::AfterLoad(int) noexcept
{
    SharedMaterialData& shared = GetWritableSharedMaterialData();
    ParseShaderKeywords(m_ShaderKeywords.c_str(), shared.keywords);
    InvalidateProperties();
    if (m_EnableInstancingVariants)
        shared.flags |= SharedMaterialData::kInstancingEnabled;
    else
        shared.flags &= ~uint32_t(SharedMaterialData::kInstancingEnabled);
    BuildProperties();
}

void Material::Reset() noexcept
{
    InvalidateProperties();
    m_SavedProperties.m_TexEnvs.clear();
    m_SavedProperties.m_Floats.clear();
    m_SavedProperties.m_Colors.clear();
    Shader* shader = m_Shader;
    GetWritableSharedMaterialData().shader = shader;
    if (shader == nullptr && GetErrorShader() == nullptr)
        return;
    m_EnableInstancingVariants = false;
    m_DoubleSidedGI = false;
    OnShaderChanged();
}

void Material::PrepareDestroy() noexcept
{
    if (m_SharedMaterialData == nullptr)
        return;
    // Only a private copy may be written; the flag belongs to this material's view.
    if (m_SharedMaterialData->GetRefCount() == 1)
        m_SharedMaterialData->flags &= ~uint32_t(SharedMaterialData::kBuilt);
    m_SharedMaterialData->Release();
    m_SharedMaterialData = nullptr;
}

size_t Material::GetOwnedMemorySize() const noexcept
{
    size_t size = NamedObject::GetOwnedMemorySize();
    if (m_SharedMaterialData != nullptr && m_SharedMaterialData->IsBuilt())
        size += m_SharedMaterialData->properties->GetMemorySize() + sizeof(SharedMaterialData);
    return size;
}

int32_t Material::GetActualRenderQueue() const noexcept
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const Shader* shader = GetShader();
    const IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->GetQueue() : kDefaultShaderQueue;
}

int Material::GetPassCount() const noexcept
{
    const Shader* shader = GetShader();
    const IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return 0;
    return runtime->GetSubShader(runtime->GetActiveSubShaderIndex()).GetValidPassCount();
}

void Material::CopyPropertiesFromMaterial(Material& source) noexcept
{
    if (&source != this)
        m_SavedProperties = source.m_SavedProperties;
    SharedMaterialData& shared = GetWritableSharedMaterialData();
    source.BuildPropertiesIfNeeded();
    if (&source != this && source.m_SharedMaterialData != nullptr)
        shared.properties->CopyFrom(*source.m_SharedMaterialData->properties);
    shared.flags |= SharedMaterialData::kBuilt;
    CopySettingsFrom(source);
    GetWritableSharedMaterialData().flags |= SharedMaterialData::kHashesDirty;
}

Material* Material::CreateObject(int awakeMode, MemLabelIdentifier label) noexcept
{
    Material* material =
        static_cast<Material*>(Object::Produce(Material::GetTypeStatic(), 0, label, kCreateOnMainThread));
    if (material == nullptr)
        return nullptr;
    material->Reset();
    material->AfterLoad(awakeMode);
    return material;
}

Material* Material::CreateMaterial(Shader* shader, int hideFlags) noexcept
{
    Material* material = CreateObject(kAfterLoadCreated, kMemBaseObject);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(shader != nullptr ? shader->GetName() : "");
    material->m_Shader = PPtr<Shader>(shader);
    material->GetWritableSharedMaterialData().shader = shader;
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialCopy(const Material& source, int hideFlags) noexcept
{
    Material* material = CreateObject(kAfterLoadCreated, kMemBaseObject);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->GetWritableSharedMaterialData().shader = source.m_Shader;
    material->m_SavedProperties.AddMissingFrom(source.m_SavedProperties);
    material->BuildProperties();
    material->CopySettingsFrom(source);
    return material;
}

void Material::CopySettingsFrom(const Material& source) noexcept
{
    if (&source == this)
        return;
    BuildPropertiesIfNeeded();
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_EnableInstancingVariants = source.m_EnableInstancingVariants;
    m_DoubleSidedGI = source.m_DoubleSidedGI;
    m_LightmapFlags = source.m_LightmapFlags;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    SharedMaterialData& shared = GetWritableSharedMaterialData();
    if (const SharedMaterialData* from = source.m_SharedMaterialData)
    {
        shared.keywords = from->keywords;
        shared.tagOverrides.assign(from->tagOverrides.begin(), from->tagOverrides.end());
        shared.disabledPasses.assign(from->disabledPasses.begin(), from->disabledPasses.end());
        shared.flags = (shared.flags & ~uint32_t(SharedMaterialData::kInstancingEnabled)) |
                       (from->flags & SharedMaterialData::kInstancingEnabled);
    }
    else
    {
        shared.keywords = ShaderKeywordSet();
        shared.tagOverrides.clear();
        shared.disabledPasses.clear();
        shared.flags &= ~uint32_t(SharedMaterialData::kInstancingEnabled);
    }
}

namespace
{
Material::CloneHook gProceduralCloneHook = nullptr;
} // namespace

void Material::SetProceduralCloneHook(CloneHook hook) noexcept
{
    gProceduralCloneHook = hook;
}

void Material::GatherReferencedObjects(GenerateIDFunctor& collector) const noexcept
{
    collector.RemapInstanceID(m_Shader.GetInstanceID(), 0);
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
        collector.RemapInstanceID(entry.second.m_Texture.GetInstanceID(), 0);
}

Material* Material::GetInstantiatedMaterial(Material* material, int32_t rendererInstanceID,
                                            bool allowInEditMode) noexcept
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    if (material->m_Owner == rendererInstanceID)
        return material;
    if (!allowInEditMode && !IsWorldPlaying())
        LogMessage("Instantiating material due to calling renderer.material during edit mode. This will leak "
                   "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                   0, "", __LINE__, kError, rendererInstanceID, 0, nullptr);
    material->BuildPropertiesIfNeeded();
    const SharedMaterialData& sourceShared = material->GetWritableSharedMaterialData();
    Material* copy = gProceduralCloneHook != nullptr ? gProceduralCloneHook(*material) : nullptr;
    if (copy == nullptr)
        copy = CreateObject(kAfterLoadCreated, kMemBaseObject);
    if (copy == nullptr)
        return nullptr;
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_Owner = rendererInstanceID;
    if (copy->m_SharedMaterialData != nullptr)
        copy->m_SharedMaterialData->Release();
    copy->m_SharedMaterialData = VEMRO_NEW(SharedMaterialData, kMemMaterial)(sourceShared);
    copy->m_SharedMaterialData->materialInstanceID = copy->GetInstanceID();
    copy->CopySettingsFrom(*material);
    copy->m_SavedProperties = material->m_SavedProperties;
    return copy;
}

namespace
{
PPtr<Material> gDefaultMaterial;
PPtr<Material> gStencilWriteMaterial;
PPtr<Material> gFallbackMaterial;

// Held by identifier: a destroyed built-in material is made again instead of being used.
Material* GetBuiltinMaterialFor(PPtr<Material>& held, const char* shaderName) noexcept
{
    if (Material* existing = held)
        return existing;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        shader = GetErrorShader();
    Material* material = Material::CreateMaterial(shader, 61);
    held = PPtr<Material>(material);
    return material;
}
} // namespace

Material* GetDefaultMaterial() noexcept
{
    return GetBuiltinMaterialFor(gDefaultMaterial, "Standard");
}

Material* GetStencilWriteMaterial() noexcept
{
    return GetBuiltinMaterialFor(gStencilWriteMaterial, "Hidden/Internal-StencilWrite");
}

Material* GetFallbackMaterial() noexcept
{
    return gFallbackMaterial;
}

namespace
{
void CreateFallbackMaterial()
{
    if (static_cast<Material*>(gFallbackMaterial) != nullptr)
        return;
    Material* material = Material::CreateObject(kAfterLoadCreated, kMemBaseObject);
    if (material == nullptr)
        return;
    material->SetHideFlags(61);
    gFallbackMaterial = PPtr<Material>(material);
}

void InitializeMaterialClass()
{
    CallbackArray& ready = GetGlobalCallbacks().engineGraphicsReady;
    if (!ready.IsRegistered(&CreateFallbackMaterial))
        ready.Register(&CreateFallbackMaterial);
}

// The objects themselves go with the other objects at shut-down; only the references are forgotten.
void CleanupMaterialClass()
{
    GetGlobalCallbacks().engineGraphicsReady.Unregister(&CreateFallbackMaterial);
    gFallbackMaterial = PPtr<Material>();
    gDefaultMaterial = PPtr<Material>();
    gStencilWriteMaterial = PPtr<Material>();
}

// The context's keywords as they were before a pass added the material's, put back however the
// pass application ends.
class PassKeywordScope
{
public:
    PassKeywordScope(ShaderPassContext& context, const ShaderKeywordSet& added) noexcept
        : m_Context(context), m_Saved(context.keywords)
    {
        for (int i = 0; i < 4; ++i)
            context.keywords.words[i] |= added.words[i];
    }
    ~PassKeywordScope() { m_Context.keywords = m_Saved; }
    PassKeywordScope(const PassKeywordScope&) = delete;
    PassKeywordScope& operator=(const PassKeywordScope&) = delete;

private:
    ShaderPassContext& m_Context;
    ShaderKeywordSet m_Saved;
};

int32_t ApplyMaterialPass(Pass& pass, uint32_t stateKey, const ShaderPropertySheet* properties,
                          ShaderPassContext& passContext, Shader* shader,
                          SubProgram* selected[kPassProgramSlotCount]) noexcept
{
    if (!IsGfxDevice())
        return -1;
    const IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return pass.ApplyPass(GetGfxDevice(), properties, int32_t(stateKey), passContext, runtime, selected);
}
} // namespace

int32_t Material::SetPass(int passIndex, ShaderPassContext& passContext, int subShaderIndex) noexcept
{
    Shader* shader = GetShader();
    const IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
        return -1;
    const SubShader& subShader = runtime->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= subShader.GetValidPassCount())
        return -1;
    return SetPassWithShader(subShader.GetPass(passIndex), passContext, shader, passIndex);
}

int32_t Material::SetPassWithShader(Pass* pass, ShaderPassContext& passContext, Shader* shader,
                                    int passIndex) noexcept
{
    if (pass == nullptr)
        return -1;
    BuildPropertiesIfNeeded();
    if (m_SharedMaterialData == nullptr)
        GetWritableSharedMaterialData();
    if ((m_SharedMaterialData->flags & SharedMaterialData::kHashesDirty) != 0)
        UpdateHashes();
    const SharedMaterialData& shared = *m_SharedMaterialData;
    PassKeywordScope keywords(passContext, shared.keywords);
    (void)passIndex; // selects nothing until grab passes keep per-pass textures
    return ApplyMaterialPass(*pass, shared.stateKey, shared.properties, passContext, shader, nullptr);
}

int32_t SetPassWithSharedMaterialData(const SharedMaterialData& data, ShaderPassContext& passContext,
                                      Shader* shader, Pass* pass, int passIndex, void* grabPassData,
                                      SubProgram** selected) noexcept
{
    SubProgram* chosen[kPassProgramSlotCount] = {};
    int32_t result = -1;
    if (pass != nullptr)
    {
        PassKeywordScope keywords(passContext, data.keywords);
        (void)passIndex;
        (void)grabPassData; // nothing is grabbed until cameras render into targets
        result = ApplyMaterialPass(*pass, data.stateKey, data.properties, passContext, shader, chosen);
    }
    if (selected != nullptr)
        std::copy(chosen, chosen + kPassProgramSlotCount, selected);
    return result;
}

Shader* Material::GetShader() const noexcept
{
    Shader* shader = m_Shader;
    return shader != nullptr ? shader : GetErrorShader();
}

void Material::BuildProperties() noexcept
{
    Shader* shader = GetShader();
    const IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return;
    SharedMaterialData& shared = GetWritableSharedMaterialData();
    if (const ShaderPropertySheet* defaults = runtime->GetDefaultProperties())
    {
        shared.properties->CopyFrom(*defaults);
        m_SavedProperties.AddNewShaderProperties(*defaults);
    }
    else
        shared.properties->Clear();
    m_SavedProperties.AssignDefinedPropertiesTo(*shared.properties);
    shared.shader = shader;
    shared.flags |= SharedMaterialData::kBuilt;
    shared.materialInstanceID = GetInstanceID();
    UpdateHashes();
}

void Material::BuildPropertiesIfNeeded() noexcept
{
    if (!IsBuiltWithShader())
        BuildProperties();
}

void Material::UpdateHashes() noexcept
{
    SharedMaterialData& shared = GetWritableSharedMaterialData();
    shared.flags &= ~uint32_t(SharedMaterialData::kHashesDirty);
    shared.shadowCasterHash = 0;
    shared.stateKey = 0;
    Shader* shader = m_Shader;
    if (shader == nullptr || !shared.IsBuilt())
        return;
    const ShaderPassContext* context = GetDefaultPassContext();
    const ShaderPropertySheet* global = context != nullptr ? context->properties : nullptr;
    if (Pass* caster = shader->GetShadowCasterPass())
        shared.shadowCasterHash =
            ComputeShadowCasterHash(*caster, shared.keywords, shared.properties, context);
    if (const IntShader* runtime = shader->GetRuntimeShader())
    {
        shared.stateKey = ComputeStateKey(runtime->GetStatePropertyIDs(), shared.properties, global);
        runtime->EnsureStateObjects(int32_t(shared.stateKey), shared.properties, global);
    }
}

void Material::OnPropertyChanged(int32_t nameID) noexcept
{
    if (m_SharedMaterialData == nullptr || !m_SharedMaterialData->IsBuilt())
        return;
    // A material without a shader of its own draws with the error shader: that is what it was built from.
    Shader* shader = GetShader();
    if (shader == nullptr)
        return;
    SharedMaterialData& shared = GetWritableSharedMaterialData();
    shared.shader = shader;
    bool dirty = false;
    if (const Pass* caster = shader->GetShadowCasterPass())
    {
        const dynamic_array<int32_t>& used = caster->GetUsedPropertyIDs();
        dirty = std::find(used.begin(), used.end(), nameID) != used.end();
    }
    if (!dirty)
        if (const IntShader* runtime = shader->GetRuntimeShader())
        {
            const dynamic_array<int32_t>& state = runtime->GetStatePropertyIDs();
            dirty = std::find(state.begin(), state.end(), nameID) != state.end();
        }
    if (dirty)
        shared.flags |= SharedMaterialData::kHashesDirty;
}

ShaderPropertySheet& Material::InvalidateProperties() noexcept
{
    SharedMaterialData& shared = GetWritableSharedMaterialData();
    shared.properties->Clear();
    shared.flags &= ~uint32_t(SharedMaterialData::kBuilt);
    return *shared.properties;
}

void Material::AddMissingShaderDefaults() noexcept
{
    if (m_SharedMaterialData != nullptr && m_SharedMaterialData->IsBuilt())
        return;
    Shader* shader = m_Shader;
    const IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime != nullptr && runtime->GetDefaultProperties() != nullptr)
        m_SavedProperties.AddNewShaderProperties(*runtime->GetDefaultProperties());
}

SharedMaterialData* Material::GetSharedMaterialData() noexcept
{
    BuildPropertiesIfNeeded();
    if (m_SharedMaterialData == nullptr)
        GetWritableSharedMaterialData();
    if ((m_SharedMaterialData->flags & SharedMaterialData::kHashesDirty) != 0)
        UpdateHashes();
    m_SharedMaterialData->AddRef();
    return m_SharedMaterialData;
}

SharedMaterialData* Material::AcquireSharedMaterialDataIfReady() const noexcept
{
    if (m_SharedMaterialData == nullptr || !m_SharedMaterialData->IsBuilt() ||
        (m_SharedMaterialData->flags & SharedMaterialData::kHashesDirty) != 0)
        return nullptr;
    m_SharedMaterialData->AddRef();
    return m_SharedMaterialData;
}

template <class Write>
void Material::WriteSheet(int32_t nameID, Write write) noexcept
{
    BuildPropertiesIfNeeded();
    SharedMaterialData& shared = GetWritableSharedMaterialData();
    write(*shared.properties);
    OnPropertyChanged(nameID);
}

void Material::SetFloat(int32_t nameID, float value) noexcept
{
    if (auto it = m_SavedProperties.m_Floats.find(nameID); it != m_SavedProperties.m_Floats.end())
        it->second = value;
    WriteSheet(nameID, [&](ShaderPropertySheet& sheet) { sheet.SetFloat(nameID, value); });
}

void Material::SetColor(int32_t nameID, const ColorRGBAf& color) noexcept
{
    if (auto it = m_SavedProperties.m_Colors.find(nameID); it != m_SavedProperties.m_Colors.end())
        it->second = color;
    WriteSheet(nameID, [&](ShaderPropertySheet& sheet)
               { sheet.SetVector(nameID, Vector4f(color.r, color.g, color.b, color.a)); });
}

void Material::SetColorComponent(int32_t nameID, int component, float value) noexcept
{
    if (component < 0 || component > 3)
        return;
    if (auto it = m_SavedProperties.m_Colors.find(nameID); it != m_SavedProperties.m_Colors.end())
    {
        float* channels[4] = {&it->second.r, &it->second.g, &it->second.b, &it->second.a};
        *channels[component] = value;
    }
    WriteSheet(nameID, [&](ShaderPropertySheet& sheet)
               { sheet.SetVectorComponent(nameID, component, value, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)); });
}

void Material::SetVectorNoSave(int32_t nameID, const Vector4f& value) noexcept
{
    WriteSheet(nameID, [&](ShaderPropertySheet& sheet) { sheet.SetVector(nameID, value); });
}

void Material::SetMatrix(int32_t nameID, const Matrix4x4f& value) noexcept
{
    WriteSheet(nameID, [&](ShaderPropertySheet& sheet) { sheet.SetMatrix(nameID, value); });
}

void Material::SetFloatArray(int32_t nameID, const float* values, uint32_t count) noexcept
{
    WriteSheet(nameID, [&](ShaderPropertySheet& sheet) { sheet.SetFloatArray(nameID, values, count); });
}

void Material::SetVectorArray(int32_t nameID, const Vector4f* values, uint32_t count) noexcept
{
    WriteSheet(nameID, [&](ShaderPropertySheet& sheet) { sheet.SetVectorArray(nameID, values, count); });
}

void Material::SetBuffer(int32_t nameID, int32_t bufferID) noexcept
{
    WriteSheet(nameID,
               [&](ShaderPropertySheet& sheet) { sheet.SetBuffer(nameID, ComputeBufferID(bufferID)); });
}

void Material::SetTexture(int32_t nameID, Texture* texture) noexcept
{
    if (auto it = m_SavedProperties.m_TexEnvs.find(nameID); it != m_SavedProperties.m_TexEnvs.end())
        it->second.m_Texture = PPtr<Texture>(texture);
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    WriteSheet(nameID, [&](ShaderPropertySheet& sheet) { sheet.SetTexture(nameID, texture); });
}

void Material::SetTextureScaleAndOffset(int32_t nameID, const Vector2f& scale,
                                        const Vector2f& offset) noexcept
{
    if (auto it = m_SavedProperties.m_TexEnvs.find(nameID); it != m_SavedProperties.m_TexEnvs.end())
    {
        it->second.m_Scale = scale;
        it->second.m_Offset = offset;
    }
    WriteSheet(nameID, [&](ShaderPropertySheet& sheet)
               { sheet.SetTextureScaleOffset(nameID, scale.x, scale.y, offset.x, offset.y); });
}

void Material::SetTextureScaleOrOffsetComponent(int32_t nameID, int component, float value) noexcept
{
    if (component < 0 || component > 3)
        return;
    if (auto it = m_SavedProperties.m_TexEnvs.find(nameID); it != m_SavedProperties.m_TexEnvs.end())
    {
        float* slots[4] = {&it->second.m_Scale.x, &it->second.m_Scale.y, &it->second.m_Offset.x,
                           &it->second.m_Offset.y};
        *slots[component] = value;
    }
    WriteSheet(nameID, [&](ShaderPropertySheet& sheet)
               { sheet.SetTextureScaleOffsetComponent(nameID, component, value); });
}

const ShaderPropertySheet& Material::GetProperties() noexcept
{
    BuildPropertiesIfNeeded();
    return *GetWritableSharedMaterialData().properties;
}

float Material::GetFloat(int32_t nameID) noexcept
{
    const ShaderPropertySheet& sheet = GetProperties();
    const int index = sheet.FindPropertyIndex(nameID, kShaderPropFloat);
    return index >= 0 ? sheet.GetFloat(index) : 0.0f;
}

Vector4f Material::GetVector(int32_t nameID) noexcept
{
    const ShaderPropertySheet& sheet = GetProperties();
    const int index = sheet.FindPropertyIndex(nameID, kShaderPropVector);
    return index >= 0 ? sheet.GetVector(index) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

Texture* Material::GetTexture(int32_t nameID) noexcept
{
    BuildPropertiesIfNeeded();
    auto it = m_SavedProperties.m_TexEnvs.find(nameID);
    return it != m_SavedProperties.m_TexEnvs.end() ? static_cast<Texture*>(it->second.m_Texture) : nullptr;
}

Vector4f Material::GetTextureScaleAndOffset(int32_t nameID) noexcept
{
    Vector4f value = kMaterialIdentityScaleOffset;
    if (GetProperties().GetTextureScaleOffset(nameID, value))
        return value;
    auto it = m_SavedProperties.m_TexEnvs.find(nameID);
    if (it != m_SavedProperties.m_TexEnvs.end())
        return Vector4f(it->second.m_Scale.x, it->second.m_Scale.y, it->second.m_Offset.x,
                        it->second.m_Offset.y);
    return kMaterialIdentityScaleOffset;
}

bool Material::HasProperty(int32_t nameID) noexcept
{
    return GetProperties().HasProperty(nameID);
}

uint32_t Material::ComputeCRC() const noexcept
{
    uint32_t crc = Crc32Begin();
    const int32_t shader = m_Shader.GetInstanceID();
    crc = Crc32Update(crc, &shader, sizeof(shader));
    const ShaderKeywordSet keywords =
        m_SharedMaterialData != nullptr ? m_SharedMaterialData->keywords : ShaderKeywordSet();
    crc = Crc32Update(crc, keywords.words, sizeof(keywords.words));
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
    {
        const int32_t texture = entry.second.m_Texture.GetInstanceID();
        crc = Crc32Update(crc, &entry.first, sizeof(entry.first));
        crc = Crc32Update(crc, &entry.second.m_Scale, sizeof(entry.second.m_Scale));
        crc = Crc32Update(crc, &entry.second.m_Offset, sizeof(entry.second.m_Offset));
        crc = Crc32Update(crc, &texture, sizeof(texture));
    }
    for (const auto& entry : m_SavedProperties.m_Floats)
    {
        crc = Crc32Update(crc, &entry.first, sizeof(entry.first));
        crc = Crc32Update(crc, &entry.second, sizeof(entry.second));
    }
    for (const auto& entry : m_SavedProperties.m_Colors)
    {
        crc = Crc32Update(crc, &entry.first, sizeof(entry.first));
        crc = Crc32Update(crc, &entry.second, sizeof(entry.second));
    }
    return Crc32End(crc);
}

template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer) noexcept
{
    transfer.SetVersion(6);
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
    if constexpr (!kMaterialTransferIsRemap<TransferFunction>)
    {
        transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
        transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
        transfer.Transfer(m_EnableInstancingVariants, "m_EnableInstancingVariants");
        transfer.Transfer(m_DoubleSidedGI, "m_DoubleSidedGI");
        transfer.Align();
        transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
        TransferMaterialTagsAndPasses(transfer, *this);
    }
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

void Material::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    AddMissingShaderDefaults();
    TransferRoot(*this, transfer);
}
void Material::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Material::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Material::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Material::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Material::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

namespace
{
// A shader that goes away must not stay behind in any material's built state: such materials,
// and with null those built without a shader, draw with the error shader instead.
void ResetMaterialsUsingShaderForMaterials(Shader* shader)
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    FindObjectsOfTypeInMap(Material::GetTypeStatic(), materials, false);
    for (Object* object : materials)
    {
        Material& material = static_cast<Material&>(*object);
        const SharedMaterialData* shared = material.GetSharedMaterialDataIfAny();
        if (shared != nullptr && shared->shader == shader)
            material.GetWritableSharedMaterialData().shader = GetErrorShader();
    }
}
} // namespace

void RegisterMaterialClass() noexcept
{
    SetResetMaterialsUsingShaderFunction(&ResetMaterialsUsingShaderForMaterials);
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {NamedObject::GetTypeStorage(), &MaterialFactory, "Material", "", Material::kClassID,
         int32_t(sizeof(Material)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<Material>(),
        {&InitializeMaterialClass, nullptr, &CleanupMaterialClass}});
}
