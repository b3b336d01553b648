#include "Runtime/shaders/ScriptMapper.h"

#include <cstring>
#include <type_traits>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/shaders/Shader.h"

TypeRTTI ScriptMapper::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* ScriptMapperFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(ScriptMapper, label)(label);
}

// Hidden and never saved: such a shader does not replace an earlier one of the same name.
constexpr int kHiddenShaderFlags = 1 | 4 | 8 | 16 | 32;

struct LegacyShaderName
{
    const char* oldName;
    const char* currentName;
};

// Rows whose current name is the old one under "Legacy Shaders/" come first.
constexpr const char* kLegacyPrefixedNames[] = {
    "Diffuse",
    "Bumped Specular",
    "Bumped Diffuse",
    "VertexLit",
    "Parallax Specular",
    "Parallax Diffuse",
    "Specular",
    "Diffuse Detail",
    "Decal",
    "Reflective/Bumped Diffuse",
    "Reflective/VertexLit",
    "Reflective/Parallax Specular",
    "Reflective/Parallax Diffuse",
    "Reflective/Specular",
    "Reflective/Diffuse",
    "Reflective/Bumped VertexLit",
    "Reflective/Bumped Specular",
    "Reflective/Bumped Unlit",
    "Self-Illumin/Bumped Diffuse",
    "Self-Illumin/Parallax Specular",
    "Self-Illumin/Parallax Diffuse",
    "Self-Illumin/Specular",
    "Self-Illumin/Diffuse",
    "Self-Illumin/Bumped Specular",
    "Self-Illumin/VertexLit",
    "Transparent/Bumped Diffuse",
    "Transparent/VertexLit",
    "Transparent/Parallax Specular",
    "Transparent/Parallax Diffuse",
    "Transparent/Specular",
    "Transparent/Diffuse",
    "Transparent/Bumped Specular",
    "Transparent/Cutout/VertexLit",
    "Transparent/Cutout/Soft Edge Unlit",
    "Transparent/Cutout/Specular",
    "Transparent/Cutout/Diffuse",
    "Transparent/Cutout/Bumped Specular",
    "Transparent/Cutout/Bumped Diffuse",
};

const LegacyShaderName kLegacyRenamedShaders[] = {
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
static_assert(sizeof(kLegacyPrefixedNames) / sizeof(kLegacyPrefixedNames[0]) +
                      sizeof(kLegacyRenamedShaders) / sizeof(kLegacyRenamedShaders[0]) ==
                  78,
              "78 legacy shader names");

// The "Legacy Shaders/" names of the first rows, built once into static storage: the player ends
// without running destructors, so a table on the engine's heap would outlive it as a leak.
constexpr char kLegacyPrefix[] = "Legacy Shaders/";

constexpr size_t LongestLegacyPrefixedName() noexcept
{
    size_t longest = 0;
    for (const char* name : kLegacyPrefixedNames)
    {
        size_t length = 0;
        while (name[length] != '\0')
            ++length;
        longest = length > longest ? length : longest;
    }
    return longest;
}

struct LegacyPrefixedTable
{
    static constexpr size_t kNameSize = sizeof(kLegacyPrefix) + LongestLegacyPrefixedName();
    char names[sizeof(kLegacyPrefixedNames) / sizeof(kLegacyPrefixedNames[0])][kNameSize];
    LegacyPrefixedTable() noexcept
    {
        for (size_t i = 0; i < sizeof(kLegacyPrefixedNames) / sizeof(kLegacyPrefixedNames[0]); ++i)
        {
            std::memcpy(names[i], kLegacyPrefix, sizeof(kLegacyPrefix) - 1);
            std::strcpy(names[i] + sizeof(kLegacyPrefix) - 1, kLegacyPrefixedNames[i]);
        }
    }
};

// One stored (shader, name) pair.
struct ShaderNamePair
{
    PPtr<Shader> first;
    core::string second;

    static const char* GetTypeString() noexcept { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct ShaderNamePairs : dynamic_array<ShaderNamePair>
{
    static constexpr const char* kTransferArrayTypeName = "map";
    ShaderNamePairs() noexcept : dynamic_array<ShaderNamePair>(kMemTempAlloc) {}
};

// The "m_Shaders" record: its one field "m_ObjectToName".
struct NameToObjectMapTransfer
{
    ShaderNamePairs& pairs;

    static const char* GetTypeString() noexcept { return "NameToObjectMap"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(pairs, "m_ObjectToName");
    }
};
} // namespace

bool ShaderNameLess::operator()(const core::string& a, const core::string& b) const noexcept
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    const int order = std::memcmp(a.c_str(), b.c_str(), n);
    return order != 0 ? order < 0 : a.size() < b.size();
}

ScriptMapper::ScriptMapper(MemLabelIdentifier label) noexcept
    : GlobalGameManager(label), m_PreloadShaders(false)
{
}

ScriptMapper::~ScriptMapper() noexcept {}

void ScriptMapper::AddShader(int32_t instanceID, const core::string& name) noexcept
{
    if (m_ObjectToName.emplace(instanceID, name).second)
        RebuildNameToObject();
}

void ScriptMapper::RebuildNameToObject() noexcept
{
    m_NameToObject.clear();
    // Ascending instance identifiers; equal names keep that order.
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.emplace_hint(m_NameToObject.upper_bound(entry.second), entry.second, entry.first);
}

template <class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer) noexcept
{
    GlobalGameManager::Transfer(transfer);
    const bool transfersShaders =
        (transfer.GetFlags() & kSkipShadersUnlessPreloadedFlag) == 0 || m_PreloadShaders;
    if (transfersShaders)
    {
        ShaderNamePairs pairs;
        if constexpr (!TransferFunction::IsReading())
            for (const auto& entry : m_ObjectToName)
            {
                ShaderNamePair pair;
                pair.first.SetInstanceID(entry.first);
                pair.second = entry.second;
                pairs.push_back(pair);
            }
        NameToObjectMapTransfer wrapper{pairs};
        transfer.Transfer(wrapper, "m_Shaders");
        if constexpr (TransferFunction::IsReading())
        {
            m_ObjectToName.clear();
            for (const ShaderNamePair& pair : pairs)
                m_ObjectToName.emplace(pair.first.GetInstanceID(), pair.second); // the first pair stays
            RebuildNameToObject();
        }
        else if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        {
            // The remapper wrote its results into the pairs; carry them back, names unchanged.
            ObjectToName remapped;
            for (const ShaderNamePair& pair : pairs)
                remapped.emplace(pair.first.GetInstanceID(), pair.second);
            m_ObjectToName.swap(remapped);
            RebuildNameToObject();
        }
    }
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

void ScriptMapper::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ScriptMapper::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ScriptMapper::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ScriptMapper::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ScriptMapper::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ScriptMapper::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

Shader* ScriptMapper::FindExactShader(const core::string& name) const noexcept
{
    Shader* candidate = nullptr;
    const auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Object* object = Object::ResolveInstanceID(it->second);
        // Stored pointers come from data: only a real shader counts.
        if (object == nullptr || !object->IsDerivedFrom(Shader::GetTypeStatic()))
            continue;
        if (candidate != nullptr && (object->GetHideFlags() & kHiddenShaderFlags) == kHiddenShaderFlags)
            continue;
        candidate = static_cast<Shader*>(object);
    }
    return candidate;
}

Shader* ScriptMapper::FindShader(const char* name) const noexcept
{
    if (name == nullptr)
        return nullptr;
    const core::string text(name);
    if (Shader* shader = FindExactShader(text))
        return shader;
    const char* current = LookupLegacyShaderName(name);
    return current != nullptr ? FindExactShader(core::string(current)) : nullptr;
}

ScriptMapper* GetScriptMapper() noexcept
{
    return static_cast<ScriptMapper*>(ManagerTableGet(ManagerContext::kScriptMapper));
}

const char* LookupLegacyShaderName(const char* name) noexcept
{
    if (name == nullptr)
        return nullptr;
    static const LegacyPrefixedTable prefixed;
    for (size_t i = 0; i < sizeof(kLegacyPrefixedNames) / sizeof(kLegacyPrefixedNames[0]); ++i)
        if (std::strcmp(name, kLegacyPrefixedNames[i]) == 0)
            return prefixed.names[i];
    for (const LegacyShaderName& row : kLegacyRenamedShaders)
        if (std::strcmp(name, row.oldName) == 0)
            return row.currentName;
    return nullptr;
}

void RegisterScriptMapperClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {GlobalGameManager::GetTypeStorage(), &ScriptMapperFactory, "ScriptMapper", "",
         ScriptMapper::kClassID, int32_t(sizeof(ScriptMapper)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<ScriptMapper>(),
        {}});
}
