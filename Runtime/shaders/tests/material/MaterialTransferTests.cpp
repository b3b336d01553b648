#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferTraits.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderVariantCollection.h"
#include "Runtime/shaders/tests/serialized/SerializedShaderTestSupport.h"

namespace
{
void RegisterMaterialTestClasses() noexcept
{
    RegisterShaderClass();
    RegisterMaterialClass();
    RegisterShaderVariantCollectionClass();
}

class MaterialTransferEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterMaterialTestClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
    }
    void TearDown() override
    {
        ObjectModelRuntimeCleanup();
        ExecuteRuntimeCleanups();
    }
};
const testing::Environment* const gMaterialTransferEnvironment =
    testing::AddGlobalTestEnvironment(new MaterialTransferEnvironment);

int32_t PropertyID(const char* name)
{
    return ShaderPropertyName::GetID(name);
}

// A material with every stored field away from its default. "_Glossiness" is registered before
// "_BumpScale" so that id order and name order differ.
void FillSampleMaterial(Material& material)
{
    material.SetName("Vemro/Bricks");
    material.SetShaderInstanceID(4242);
    material.SetShaderKeywords("_NORMALMAP _EMISSION");
    material.SetLightmapFlags(2);
    material.SetEnableInstancingVariants(true);
    material.SetDoubleSidedGI(true);
    material.SetCustomRenderQueue(-1);
    material.SetTagOverride(GetShaderTagID("RenderType"), GetShaderTagID("Transparent"));
    material.SetTagOverride(GetShaderTagID("MaterialZeta"), GetShaderTagID("Late"));
    SharedMaterialData& shared = material.GetWritableSharedMaterialData();
    shared.disabledPasses.push_back(GetShaderTagID("SHADOWCASTER"));
    shared.disabledPasses.push_back(GetShaderTagID("Always"));
    shared.disabledPasses.push_back(GetShaderTagID("SHADOWCASTER"));

    VemroPropertySheet& saved = material.GetSavedPropertiesForEdit();
    saved.m_Floats[PropertyID("_Glossiness")] = 0.75f;
    saved.m_Floats[PropertyID("_BumpScale")] = 1.5f;
    saved.m_Colors[PropertyID("_Color")] = ColorRGBAf(1.0f, 0.5f, 0.25f, 0.125f);
    VemroTexEnv bump;
    bump.m_Scale = Vector2f(2.0f, 3.0f);
    bump.m_Offset = Vector2f(0.25f, -0.5f);
    bump.m_Texture = PPtr<Texture>(77);
    saved.m_TexEnvs[PropertyID("_MainTex")] = VemroTexEnv();
    saved.m_TexEnvs[PropertyID("_BumpMap")] = bump;
}

void ExpectSampleMaterial(const Material& material)
{
    EXPECT_STREQ(material.GetName(), "Vemro/Bricks");
    EXPECT_EQ(material.GetShaderInstanceID(), 4242);
    EXPECT_STREQ(material.GetShaderKeywords().c_str(), "_EMISSION _NORMALMAP");
    EXPECT_EQ(material.GetLightmapFlags(), 2u);
    EXPECT_TRUE(material.GetEnableInstancingVariants());
    EXPECT_TRUE(material.GetDoubleSidedGI());
    EXPECT_EQ(material.GetCustomRenderQueue(), -1);
    EXPECT_EQ(material.GetTagOverride(GetShaderTagID("RenderType")), GetShaderTagID("Transparent"));
    EXPECT_EQ(material.GetTagOverride(GetShaderTagID("MaterialZeta")), GetShaderTagID("Late"));
    ASSERT_NE(material.GetSharedMaterialDataIfAny(), nullptr);
    const SharedMaterialData& shared = *material.GetSharedMaterialDataIfAny();
    EXPECT_EQ(shared.tagOverrides.size(), 2u);
    ASSERT_EQ(shared.disabledPasses.size(), 3u);
    EXPECT_EQ(shared.disabledPasses[0], GetShaderTagID("SHADOWCASTER"));
    EXPECT_EQ(shared.disabledPasses[1], GetShaderTagID("Always"));
    EXPECT_EQ(shared.disabledPasses[2], GetShaderTagID("SHADOWCASTER"));

    const VemroPropertySheet& saved = material.GetSavedProperties();
    ASSERT_EQ(saved.m_Floats.size(), 2u);
    EXPECT_EQ(saved.m_Floats.at(PropertyID("_Glossiness")), 0.75f);
    EXPECT_EQ(saved.m_Floats.at(PropertyID("_BumpScale")), 1.5f);
    ASSERT_EQ(saved.m_Colors.size(), 1u);
    const ColorRGBAf color = saved.m_Colors.at(PropertyID("_Color"));
    EXPECT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.g, 0.5f);
    EXPECT_EQ(color.b, 0.25f);
    EXPECT_EQ(color.a, 0.125f);
    ASSERT_EQ(saved.m_TexEnvs.size(), 2u);
    const VemroTexEnv& main = saved.m_TexEnvs.at(PropertyID("_MainTex"));
    EXPECT_EQ(main.m_Scale.x, 1.0f);
    EXPECT_EQ(main.m_Scale.y, 1.0f);
    EXPECT_EQ(main.m_Texture.GetInstanceID(), 0);
    const VemroTexEnv& bump = saved.m_TexEnvs.at(PropertyID("_BumpMap"));
    EXPECT_EQ(bump.m_Scale.x, 2.0f);
    EXPECT_EQ(bump.m_Scale.y, 3.0f);
    EXPECT_EQ(bump.m_Offset.x, 0.25f);
    EXPECT_EQ(bump.m_Offset.y, -0.5f);
    EXPECT_EQ(bump.m_Texture.GetInstanceID(), 77);
}

dynamic_array<uint8_t> WriteMaterialObject(Material& material)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(material).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

void ReadMaterialChecked(const TypeTree& tree, dynamic_array<uint8_t>& bytes, Material& material)
{
    MemoryCacheReader source(bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemMaterial);
    static_cast<Object&>(material).TransferVirtual(reader);
}

// Where a name's bytes start in the written stream; npos when absent.
size_t FindText(const dynamic_array<uint8_t>& bytes, const char* text)
{
    const std::string haystack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return haystack.find(text);
}

TypeTreeIterator FindNamedChild(TypeTreeIterator node, const char* name)
{
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        if (std::strcmp(child.Name(), name) == 0)
            return child;
    return TypeTreeIterator();
}

TEST(MaterialTransfer, AllReadersRestoreWhatTheWriterStored)
{
    Material written(kMemMaterial);
    FillSampleMaterial(written);
    dynamic_array<uint8_t> bytes = WriteMaterialObject(written);
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    dynamic_array<uint8_t> bigEndian = ToOtherByteOrder(tree, bytes);

    const char* const readers[] = {"plain", "swapping", "converting"};
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(readers[kind]);
        Material read(kMemMaterial);
        // Stale state a read must replace.
        read.SetTagOverride(GetShaderTagID("Stale"), GetShaderTagID("Yes"));
        read.GetSavedPropertiesForEdit().m_Floats[PropertyID("_StaleFloat")] = 9.0f;
        if (kind == 0)
        {
            MemoryCacheReader source(bytes);
            BinaryStreamReader reader(0, source, 0, bytes.size());
            static_cast<Object&>(read).TransferVirtual(reader);
            EXPECT_EQ(reader.EndReading(), bytes.size());
        }
        else if (kind == 1)
        {
            MemoryCacheReader source(bigEndian);
            SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, bigEndian.size());
            static_cast<Object&>(read).TransferVirtual(reader);
            EXPECT_EQ(reader.EndReading(), bigEndian.size());
        }
        else
            ReadMaterialChecked(tree, bytes, read);
        ExpectSampleMaterial(read);
        EXPECT_EQ(read.GetTagOverride(GetShaderTagID("Stale")), 0);
    }
}

TEST(MaterialTransfer, TypeTreeCarriesTheVersionsAndVectorFlags)
{
    Material material(kMemMaterial);
    TypeTree tree;
    GenerateTypeTree(material, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "Material");
    EXPECT_EQ(root.Version(), 6);

    std::vector<std::string> fields;
    for (TypeTreeIterator child = root.FirstChild(); !child.IsNull(); child = child.NextSibling())
        fields.emplace_back(child.Name());
    const std::vector<std::string> expected = {"m_Name",
                                               "m_Shader",
                                               "m_ShaderKeywords",
                                               "m_LightmapFlags",
                                               "m_EnableInstancingVariants",
                                               "m_DoubleSidedGI",
                                               "m_CustomRenderQueue",
                                               "stringTagMap",
                                               "disabledShaderPasses",
                                               "m_SavedProperties"};
    EXPECT_EQ(fields, expected);
    EXPECT_NE(FindNamedChild(root, "m_DoubleSidedGI").MetaFlags() & kAlignAfterField, 0u);
    EXPECT_STREQ(FindNamedChild(root, "m_Shader").Type(), "PPtr<Shader>");

    const TypeTreeIterator sheet = FindNamedChild(root, "m_SavedProperties");
    EXPECT_STREQ(sheet.Type(), "VemroPropertySheet");
    EXPECT_EQ(sheet.Version(), 3);
    const TypeTreeIterator texEnvs = FindNamedChild(sheet, "m_TexEnvs");
    EXPECT_STREQ(texEnvs.Type(), "map");
    const TypeTreeIterator pair = texEnvs.FirstChild().FirstChild().NextSibling();
    EXPECT_STREQ(pair.Type(), "pair");
    const TypeTreeIterator env = FindNamedChild(pair, "second");
    EXPECT_STREQ(env.Type(), "VemroTexEnv");
    EXPECT_STREQ(FindNamedChild(env, "m_Texture").Type(), "PPtr<Texture>");
    const TypeTreeIterator scale = FindNamedChild(env, "m_Scale");
    EXPECT_STREQ(scale.Type(), "Vector2f");
    EXPECT_NE(scale.MetaFlags() & 0x200000u, 0u);
    EXPECT_EQ(FindNamedChild(env, "m_Texture").MetaFlags() & 0x200000u, 0u);
    const TypeTreeIterator colorPair =
        FindNamedChild(sheet, "m_Colors").FirstChild().FirstChild().NextSibling();
    EXPECT_STREQ(FindNamedChild(colorPair, "second").Type(), "ColorRGBA");
}

TEST(MaterialTransfer, SavedPropertiesAreWrittenInNameByteOrder)
{
    Material material(kMemMaterial);
    VemroPropertySheet& saved = material.GetSavedPropertiesForEdit();
    // Registered (so numbered) in the reverse of the order they must be written in.
    saved.m_Floats[PropertyID("_glossLower")] = 4.0f;
    saved.m_Floats[PropertyID("_Glossiness")] = 3.0f;
    saved.m_Floats[PropertyID("_BumpScaleB")] = 2.0f;
    saved.m_Floats[PropertyID("_BumpScale")] = 1.0f;
    const dynamic_array<uint8_t> bytes = WriteMaterialObject(material);

    const char* const order[] = {"_BumpScale", "_BumpScaleB", "_Glossiness", "_glossLower"};
    size_t previous = 0;
    for (const char* name : order)
    {
        SCOPED_TRACE(name);
        const size_t at = FindText(bytes, name);
        ASSERT_NE(at, std::string::npos);
        EXPECT_GT(at, previous);
        previous = at;
    }
}

TEST(MaterialTransfer, MaterialWithoutSharedDataWritesNoTagsAndReadingClearsThem)
{
    Material written(kMemMaterial);
    written.SetCustomRenderQueue(3000);
    ASSERT_EQ(written.GetSharedMaterialDataIfAny(), nullptr);
    dynamic_array<uint8_t> bytes = WriteMaterialObject(written);
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);

    Material read(kMemMaterial);
    read.SetTagOverride(GetShaderTagID("RenderType"), GetShaderTagID("Opaque"));
    read.GetWritableSharedMaterialData().disabledPasses.push_back(GetShaderTagID("Always"));
    ReadMaterialChecked(tree, bytes, read);
    EXPECT_EQ(read.GetCustomRenderQueue(), 3000);
    ASSERT_NE(read.GetSharedMaterialDataIfAny(), nullptr);
    EXPECT_TRUE(read.GetSharedMaterialDataIfAny()->tagOverrides.empty());
    EXPECT_TRUE(read.GetSharedMaterialDataIfAny()->disabledPasses.empty());
}

TEST(MaterialTransfer, ReadingMakesSharedDataPrivateLeavingAHeldSnapshotAlone)
{
    Material written(kMemMaterial);
    FillSampleMaterial(written);
    dynamic_array<uint8_t> bytes = WriteMaterialObject(written);

    Material read(kMemMaterial);
    read.SetTagOverride(GetShaderTagID("RenderType"), GetShaderTagID("Opaque"));
    const SharedMaterialData* held = read.GetSharedMaterialDataIfAny();
    held->AddRef();
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(read).TransferVirtual(reader);
    EXPECT_NE(read.GetSharedMaterialDataIfAny(), held);
    ASSERT_EQ(held->tagOverrides.size(), 1u);
    EXPECT_EQ(held->tagOverrides[0].second, GetShaderTagID("Opaque"));
    EXPECT_EQ(read.GetTagOverride(GetShaderTagID("RenderType")), GetShaderTagID("Transparent"));
    held->Release();
}

// The older stored form: property keys are records holding the name, the sheet is version 2, and
// there are no tag or pass fields.
struct OldPropertyKey
{
    core::string name;
    static const char* GetTypeString() noexcept { return "FastPropertyName"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(name, "name");
    }
};

struct OldColor
{
    float r = 0, g = 0, b = 0, a = 0;
    static const char* GetTypeString() noexcept { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

struct OldSavedProperties
{
    TransferMap<OldPropertyKey, float> floats;
    TransferMap<OldPropertyKey, OldColor> colors;
    static const char* GetTypeString() noexcept { return "VemroPropertySheet"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.SetVersion(2);
        transfer.Transfer(floats, "m_Floats");
        transfer.Transfer(colors, "m_Colors");
    }
};

struct OldMaterialRecord
{
    core::string name;
    OldSavedProperties saved;
    static const char* GetTypeString() noexcept { return "Material"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.SetVersion(6);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(saved, "m_SavedProperties");
    }
};

TEST(MaterialTransfer, OlderKeyRecordsLoadAndRepeatedKeysKeepTheFirstValue)
{
    OldMaterialRecord old;
    old.name = "Vemro/Old";
    const std::pair<const char*, float> floats[] = {
        {"_Cutoff", 0.5f}, {"_Shininess", 0.25f}, {"_Cutoff", 0.9f}};
    for (const auto& entry : floats)
    {
        TransferPair<OldPropertyKey, float> pair;
        pair.first.name = entry.first;
        pair.second = entry.second;
        old.saved.floats.push_back(pair);
    }
    TransferPair<OldPropertyKey, OldColor> color;
    color.first.name = "_SpecColor";
    color.second.r = 0.5f;
    color.second.a = 1.0f;
    old.saved.colors.push_back(color);
    dynamic_array<uint8_t> bytes = WriteRecord(old);
    TypeTree tree;
    GenerateRecordTree(old, tree);

    Material read(kMemMaterial);
    read.SetShaderKeywords("KEPT");
    read.SetTagOverride(GetShaderTagID("RenderType"), GetShaderTagID("Opaque"));
    const int32_t texture = PropertyID("_MainTex");
    read.GetSavedPropertiesForEdit().m_TexEnvs[texture] = VemroTexEnv();
    ReadMaterialChecked(tree, bytes, read);

    EXPECT_STREQ(read.GetName(), "Vemro/Old");
    // Absent top-level fields and maps keep their values; absent tags are cleared.
    EXPECT_STREQ(read.GetShaderKeywords().c_str(), "KEPT");
    EXPECT_EQ(read.GetSavedProperties().m_TexEnvs.count(texture), 1u);
    EXPECT_EQ(read.GetTagOverride(GetShaderTagID("RenderType")), 0);
    const VemroPropertySheet& saved = read.GetSavedProperties();
    ASSERT_EQ(saved.m_Floats.size(), 2u);
    EXPECT_EQ(saved.m_Floats.at(PropertyID("_Cutoff")), 0.5f);
    EXPECT_EQ(saved.m_Floats.at(PropertyID("_Shininess")), 0.25f);
    ASSERT_EQ(saved.m_Colors.size(), 1u);
    EXPECT_EQ(saved.m_Colors.at(PropertyID("_SpecColor")).r, 0.5f);
    EXPECT_EQ(saved.m_Colors.at(PropertyID("_SpecColor")).a, 1.0f);
}

class RecordingRemap : public GenerateIDFunctor
{
public:
    std::vector<int32_t> seen;
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) noexcept override
    {
        seen.push_back(instanceID);
        return instanceID + 1000;
    }
};

TEST(MaterialTransfer, RemapVisitsTheShaderThenTexturesInPropertyIdOrder)
{
    Material material(kMemMaterial);
    material.SetShaderInstanceID(5);
    VemroPropertySheet& saved = material.GetSavedPropertiesForEdit();
    // Ids follow registration order here, names the other way round.
    const int32_t first = PropertyID("_ZFirstRemapTex");
    const int32_t second = PropertyID("_ASecondRemapTex");
    ASSERT_LT(first, second);
    saved.m_TexEnvs[second].m_Texture = PPtr<Texture>(20);
    saved.m_TexEnvs[first].m_Texture = PPtr<Texture>(10);
    saved.m_Floats[PropertyID("_Cutoff")] = 1.0f;

    RecordingRemap functor;
    PPtrRemapTransfer remap(0, functor, true);
    static_cast<Object&>(material).TransferVirtual(remap);
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{5, 10, 20}));
    EXPECT_EQ(material.GetShaderInstanceID(), 1005);
    EXPECT_EQ(saved.m_TexEnvs[first].m_Texture.GetInstanceID(), 1010);
    EXPECT_EQ(saved.m_TexEnvs[second].m_Texture.GetInstanceID(), 1020);
}
} // namespace
