#include "Runtime/shaders/Material.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/Crc32.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TransferTraits.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPropertyName.h"

TypeRTTI Material::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* MaterialFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(Material, label)(label);
}

template <class TransferFunction>
constexpr bool kMaterialTransferIsRemap = std::is_same_v<TransferFunction, PPtrRemapTransfer>;

struct MaterialVector2fField
{
    Vector2f& value;
    static const char* GetTypeString() noexcept { return "Vector2f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
    }
};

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
    MaterialVector2fField scale{m_Scale};
    MaterialVector2fField offset{m_Offset};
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
    : ThreadSharedObject(label), disabledPasses(kMemMaterial), tagOverrides(kMemMaterial)
{
}

SharedMaterialData::SharedMaterialData(const SharedMaterialData& other) noexcept
    : ThreadSharedObject(other.GetMemoryLabel()), keywords(other.keywords), flags(other.flags),
      materialInstanceID(other.materialInstanceID), disabledPasses(kMemMaterial), tagOverrides(kMemMaterial)
{
    disabledPasses.assign(other.disabledPasses.begin(), other.disabledPasses.end());
    tagOverrides.assign(other.tagOverrides.begin(), other.tagOverrides.end());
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

void RegisterMaterialClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {NamedObject::GetTypeStorage(), &MaterialFactory, "Material", "", Material::kClassID,
         int32_t(sizeof(Material)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<Material>(),
        {}});
}
