// A material's sheet built from its shader's defaults and its saved values, the hashes that follow
// render-state and shadow-caster properties, and the property setters and getters. The shaders are
// built without a device: their programs keep only their parameters.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/SerializedShader.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "Runtime/shaders/tests/MaterialTestShader.h"

namespace
{
using material_test::MakePropShader;
using material_test::PropDeclared;

int32_t PropID(const char* name)
{
    return ShaderPropertyName::GetID(name);
}

const std::vector<PropDeclared> kPropStandard = {
    {"_Color", 0, {1.f, 0.f, 0.f, 1.f}},
    {"_Glossiness", 2, {0.5f}},
    {"_Cull", 2, {2.f}},
    {"_Cutoff", 2, {0.25f}},
    {"_MainTex", 4, {}},
    {"_Offsets", 1, {1.f, 2.f, 3.f, 4.f}},
};

class MaterialProperties : public testing::Test
{
protected:
    void SetUp() override
    {
        shader = MakePropShader("Test/Standard", kPropStandard);
        ASSERT_NE(shader->GetRuntimeShader(), nullptr);
        ASSERT_EQ(shader->GetRuntimeShader()->GetSubShaderCount(), 1);
        ASSERT_NE(shader->GetShadowCasterPass(), nullptr);
        material = static_cast<Material*>(
            Object::Produce(Material::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    }
    void TearDown() override
    {
        DeleteObjectInternal(material);
        for (Shader* s : {shader, other})
            if (s != nullptr)
                DeleteObjectInternal(s);
    }
    const SharedMaterialData& Shared() const { return *material->GetSharedMaterialDataIfAny(); }

    Shader* shader = nullptr;
    Shader* other = nullptr;
    Material* material = nullptr;
};

TEST_F(MaterialProperties, BuildAppliesSavedValuesAndSavesTheDefaultsTheyLack)
{
    VemroPropertySheet& saved = material->GetSavedPropertiesForEdit();
    saved.m_Floats[PropID("_Glossiness")] = 0.9f;
    saved.m_Floats[PropID("_Unused")] = 7.f;
    saved.m_Colors[PropID("_Cutoff")] = ColorRGBAf(1.f, 1.f, 1.f, 1.f); // declared as a float
    VemroTexEnv tiled;
    tiled.m_Scale = Vector2f(2.f, 3.f);
    tiled.m_Offset = Vector2f(0.5f, 0.25f);
    saved.m_TexEnvs[PropID("_MainTex")] = tiled;
    material->SetShader(shader);

    ASSERT_TRUE(material->IsBuiltWithShader());
    EXPECT_EQ(Shared().shader, shader);
    const ShaderPropertySheet& sheet = material->GetProperties();
    EXPECT_FLOAT_EQ(material->GetFloat(PropID("_Glossiness")), 0.9f) << "a saved value wins";
    EXPECT_FLOAT_EQ(material->GetFloat(PropID("_Cutoff")), 0.25f) << "a value of another kind stays out";
    EXPECT_FALSE(sheet.HasProperty(PropID("_Unused"))) << "undeclared values stay out of the sheet";
    const Vector4f st = material->GetTextureScaleAndOffset(PropID("_MainTex"));
    EXPECT_EQ(st, Vector4f(2.f, 3.f, 0.5f, 0.25f));

    // The defaults the saved values lacked, and nothing for a texture's own vectors.
    EXPECT_FLOAT_EQ(saved.m_Floats.at(PropID("_Unused")), 7.f);
    EXPECT_FLOAT_EQ(saved.m_Floats.at(PropID("_Cull")), 2.f);
    EXPECT_EQ(saved.m_Colors.at(PropID("_Color")).r, 1.f);
    EXPECT_EQ(saved.m_Colors.at(PropID("_Offsets")).a, 4.f);
    for (const char* companion : {"_MainTex_ST", "_MainTex_TexelSize", "_MainTex_HDR"})
        EXPECT_EQ(saved.m_Colors.count(PropID(companion)), 0u) << companion;
    EXPECT_EQ(saved.m_TexEnvs.size(), 1u);

    // A shader that declares the kept value brings it back into the sheet.
    other = MakePropShader("Test/Other", {{"_Unused", 2, {0.f}}});
    material->SetShader(other);
    EXPECT_FLOAT_EQ(material->GetFloat(PropID("_Unused")), 7.f);
    EXPECT_FALSE(material->HasProperty(PropID("_Glossiness")));
}

TEST_F(MaterialProperties, WithoutARunTimeFormNothingIsBuiltAndTheNextReaderTriesAgain)
{
    Shader* unbuilt =
        static_cast<Shader*>(Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread));
    other = unbuilt;
    unbuilt->ForgetRuntimeShader();
    material->SetShader(unbuilt);
    EXPECT_FALSE(material->IsBuiltWithShader());
    EXPECT_TRUE(material->GetSavedProperties().m_Floats.empty());
    EXPECT_FLOAT_EQ(material->GetFloat(PropID("_Glossiness")), 0.f);

    material->SetShaderInstanceID(shader->GetInstanceID());
    EXPECT_FLOAT_EQ(material->GetFloat(PropID("_Glossiness")), 0.5f) << "a reader builds";
    EXPECT_TRUE(material->IsBuiltWithShader());
}

TEST_F(MaterialProperties, OnlyStateAndShadowCasterPropertiesDirtyTheHashes)
{
    material->SetShader(shader);
    const uint32_t key = Shared().stateKey;
    const uint32_t caster = Shared().shadowCasterHash;
    EXPECT_NE(key, 0u) << "culling reads _Cull";
    EXPECT_NE(caster, 0u);
    EXPECT_EQ(Shared().flags & SharedMaterialData::kHashesDirty, 0u);

    struct Case
    {
        const char* property;
        bool dirties;
    };
    const Case cases[] = {{"_Cull", true}, {"_Cutoff", true}, {"_Color", false}, {"_Glossiness", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.property);
        material->SetFloat(PropID(c.property), 1.f);
        EXPECT_EQ((Shared().flags & SharedMaterialData::kHashesDirty) != 0, c.dirties);
        SharedMaterialData* snapshot = material->GetSharedMaterialData(); // rehashes
        EXPECT_EQ(snapshot->flags & SharedMaterialData::kHashesDirty, 0u);
        snapshot->Release();
    }
    EXPECT_NE(Shared().stateKey, key) << "the key follows the culling value";

    material->SetFloat(PropID("_Cull"), 2.f);
    SharedMaterialData* again = material->GetSharedMaterialData();
    EXPECT_EQ(again->stateKey, key) << "the same values give the same key";
    again->Release();
}

TEST_F(MaterialProperties, AcquireIfReadyNeverBuildsNorHashes)
{
    EXPECT_EQ(material->AcquireSharedMaterialDataIfReady(), nullptr) << "not built";
    material->SetShader(shader);
    material->SetFloat(PropID("_Cull"), 0.f);
    EXPECT_EQ(material->AcquireSharedMaterialDataIfReady(), nullptr) << "dirty";
    material->GetSharedMaterialData()->Release();
    SharedMaterialData* ready = material->AcquireSharedMaterialDataIfReady();
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->GetRefCount(), 2);
    ready->Release();
}

TEST_F(MaterialProperties, AHeldSnapshotKeepsItsValuesWhileTheMaterialChanges)
{
    material->SetShader(shader);
    SharedMaterialData* held = material->GetSharedMaterialData();
    const int glossiness = held->properties->FindPropertyIndex(PropID("_Glossiness"), kShaderPropFloat);
    ASSERT_GE(glossiness, 0);

    material->SetFloat(PropID("_Glossiness"), 0.75f);
    material->SetColor(PropID("_Color"), ColorRGBAf(0.f, 1.f, 0.f, 1.f));
    EXPECT_NE(material->GetSharedMaterialDataIfAny(), held);
    EXPECT_EQ(held->GetRefCount(), 1) << "the material let go of the snapshot";
    EXPECT_FLOAT_EQ(held->properties->GetFloat(glossiness), 0.5f);
    EXPECT_EQ(
        held->properties->GetVector(held->properties->FindPropertyIndex(PropID("_Color"), kShaderPropVector)),
        Vector4f(1.f, 0.f, 0.f, 1.f));
    EXPECT_FLOAT_EQ(material->GetFloat(PropID("_Glossiness")), 0.75f);
    EXPECT_TRUE(Shared().IsBuilt()) << "the copy keeps what was built";
    held->Release();
}

TEST_F(MaterialProperties, SettersWriteTheSheetAndOnlyExistingSavedValues)
{
    material->SetShader(shader);
    const VemroPropertySheet& saved = material->GetSavedProperties();
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.m_Data[12] = 5.f;
    const float floats[3] = {1.f, 2.f, 3.f};
    const Vector4f vectors[2] = {Vector4f(1.f, 1.f, 1.f, 1.f), Vector4f(2.f, 2.f, 2.f, 2.f)};

    struct Case
    {
        const char* what;
        std::function<void(Material&)> set;
        std::function<bool(Material&)> check;
    };
    const Case cases[] = {
        {"float declared", [](Material& m) { m.SetFloat(PropID("_Glossiness"), 0.1f); },
         [&](Material& m) {
             return m.GetFloat(PropID("_Glossiness")) == 0.1f &&
                    saved.m_Floats.at(PropID("_Glossiness")) == 0.1f;
         }},
        {"float undeclared reaches the sheet only", [](Material& m) { m.SetFloat(PropID("_Extra"), 3.f); },
         [&](Material& m)
         { return m.GetFloat(PropID("_Extra")) == 3.f && saved.m_Floats.count(PropID("_Extra")) == 0; }},
        {"colour", [](Material& m) { m.SetColor(PropID("_Color"), ColorRGBAf(0.f, 0.f, 1.f, 0.5f)); },
         [&](Material& m)
         {
             return m.GetVector(PropID("_Color")) == Vector4f(0.f, 0.f, 1.f, 0.5f) &&
                    saved.m_Colors.at(PropID("_Color")).a == 0.5f;
         }},
        {"colour component", [](Material& m) { m.SetColorComponent(PropID("_Offsets"), 2, 9.f); },
         [&](Material& m)
         {
             return m.GetVector(PropID("_Offsets")) == Vector4f(1.f, 2.f, 9.f, 4.f) &&
                    saved.m_Colors.at(PropID("_Offsets")).b == 9.f;
         }},
        {"colour component out of range",
         [](Material& m) { m.SetColorComponent(PropID("_Offsets"), 4, 7.f); },
         [&](Material& m) { return m.GetVector(PropID("_Offsets")) == Vector4f(1.f, 2.f, 9.f, 4.f); }},
        {"vector not saved",
         [](Material& m) { m.SetVectorNoSave(PropID("_Color"), Vector4f(1.f, 1.f, 1.f, 1.f)); },
         [&](Material& m)
         {
             return m.GetVector(PropID("_Color")) == Vector4f(1.f, 1.f, 1.f, 1.f) &&
                    saved.m_Colors.at(PropID("_Color")).r == 0.f;
         }},
        {"matrix", [&](Material& m) { m.SetMatrix(PropID("_Frame"), matrix); },
         [](Material& m)
         {
             const ShaderPropertySheet& sheet = m.GetProperties();
             const int index = sheet.FindPropertyIndex(PropID("_Frame"), kShaderPropMatrix);
             return index >= 0 && reinterpret_cast<const float*>(sheet.GetValueAt(index))[12] == 5.f;
         }},
        {"float array", [&](Material& m) { m.SetFloatArray(PropID("_Weights"), floats, 3); },
         [](Material& m)
         {
             const ShaderPropertySheet& sheet = m.GetProperties();
             const int index = sheet.FindPropertyIndex(PropID("_Weights"), kShaderPropFloat);
             return index >= 0 && sheet.GetArraySizeAt(index) == 3u;
         }},
        {"vector array", [&](Material& m) { m.SetVectorArray(PropID("_Points"), vectors, 2); },
         [](Material& m)
         {
             const ShaderPropertySheet& sheet = m.GetProperties();
             const int index = sheet.FindPropertyIndex(PropID("_Points"), kShaderPropVector);
             return index >= 0 && sheet.GetArraySizeAt(index) == 2u;
         }},
        {"buffer", [](Material& m) { m.SetBuffer(PropID("_Data"), 12); },
         [](Material& m)
         {
             const ShaderPropertyLookup found =
                 ShaderPropertySheet::LookupBuffer(&m.GetProperties(), nullptr, PropID("_Data"));
             return *static_cast<const int32_t*>(found.value) == 12;
         }},
        {"texture scale and offset",
         [](Material& m)
         { m.SetTextureScaleAndOffset(PropID("_MainTex"), Vector2f(2.f, 2.f), Vector2f(0.5f, 0.f)); },
         [&](Material& m)
         {
             return m.GetTextureScaleAndOffset(PropID("_MainTex")) == Vector4f(2.f, 2.f, 0.5f, 0.f) &&
                    saved.m_TexEnvs.at(PropID("_MainTex")).m_Offset.x == 0.5f;
         }},
        {"texture offset component",
         [](Material& m) { m.SetTextureScaleOrOffsetComponent(PropID("_MainTex"), 3, 0.75f); },
         [&](Material& m)
         {
             return m.GetTextureScaleAndOffset(PropID("_MainTex")) == Vector4f(2.f, 2.f, 0.5f, 0.75f) &&
                    saved.m_TexEnvs.at(PropID("_MainTex")).m_Offset.y == 0.75f;
         }},
        {"texture component out of range",
         [](Material& m) { m.SetTextureScaleOrOffsetComponent(PropID("_MainTex"), -1, 9.f); },
         [](Material& m)
         { return m.GetTextureScaleAndOffset(PropID("_MainTex")) == Vector4f(2.f, 2.f, 0.5f, 0.75f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.set(*material);
        EXPECT_TRUE(c.check(*material));
    }
}

TEST_F(MaterialProperties, MissingPropertiesReadAsTheirNeutralValues)
{
    material->SetShader(shader);
    VemroTexEnv savedOnly;
    savedOnly.m_Scale = Vector2f(4.f, 4.f);
    material->GetSavedPropertiesForEdit().m_TexEnvs[PropID("_SavedOnly")] = savedOnly;
    EXPECT_EQ(material->GetFloat(PropID("_Nothing")), 0.f);
    EXPECT_EQ(material->GetVector(PropID("_Nothing")), Vector4f(0.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(material->GetTexture(PropID("_Nothing")), nullptr);
    EXPECT_EQ(material->GetTexture(PropID("_MainTex")), nullptr);
    EXPECT_EQ(material->GetTextureScaleAndOffset(PropID("_Nothing")), Vector4f(1.f, 1.f, 0.f, 0.f));
    EXPECT_EQ(material->GetTextureScaleAndOffset(PropID("_SavedOnly")), Vector4f(4.f, 4.f, 0.f, 0.f))
        << "the saved slot when the sheet has none";
    EXPECT_FALSE(material->HasProperty(PropID("_Nothing")));
    EXPECT_TRUE(material->HasProperty(PropID("_MainTex")));
}

TEST_F(MaterialProperties, SetTextureNullClearsTheSavedAndTheBoundTexture)
{
    material->SetShader(shader);
    material->GetSavedPropertiesForEdit().m_TexEnvs[PropID("_MainTex")].m_Texture = PPtr<Texture>(99);
    material->SetTexture(PropID("_MainTex"), nullptr);
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.at(PropID("_MainTex")).m_Texture.GetInstanceID(), 0);
    const ShaderPropertySheet& sheet = material->GetProperties();
    EXPECT_EQ(sheet.GetTextureBindingAt(sheet.FindPropertyIndex(PropID("_MainTex"), kShaderPropTexture))
                  .textureID.m_ID,
              0);
}

TEST_F(MaterialProperties, AnUnbuiltMaterialSavesItsShadersDefaults)
{
    material->SetShaderInstanceID(shader->GetInstanceID());
    ASSERT_EQ(material->GetSharedMaterialDataIfAny(), nullptr);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        static_cast<Object&>(*material).TransferVirtual(writer);
        ASSERT_TRUE(writer.CompleteWriting());
    }
    Material read(kMemMaterial);
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(read).TransferVirtual(reader);
    const VemroPropertySheet& saved = read.GetSavedProperties();
    EXPECT_EQ(saved.m_Floats.size(), 3u);
    EXPECT_EQ(saved.m_Colors.size(), 2u);
    EXPECT_EQ(saved.m_TexEnvs.size(), 1u);
    EXPECT_FLOAT_EQ(saved.m_Floats.at(PropID("_Cutoff")), 0.25f);

    // A built material keeps its saved values as they are.
    Material built(kMemMaterial);
    built.SetShader(shader);
    built.GetSavedPropertiesForEdit().m_Floats.erase(PropID("_Cutoff"));
    built.AddMissingShaderDefaults();
    EXPECT_EQ(built.GetSavedProperties().m_Floats.count(PropID("_Cutoff")), 0u);
}
} // namespace

namespace
{
// Settings a copy must carry, away from their defaults.
void FillCopySettings(Material& material)
{
    material.SetShaderKeywords("COPY_KW_A COPY_KW_B");
    material.AfterLoad(0);
    material.SetCustomRenderQueue(2450);
    material.SetEnableInstancingVariants(true);
    material.GetWritableSharedMaterialData().flags |= SharedMaterialData::kInstancingEnabled;
    material.SetDoubleSidedGI(true);
    material.SetLightmapFlags(1);
    material.SetTagOverride(GetShaderTagID("CopyTag"), GetShaderTagID("Kept"));
    material.GetWritableSharedMaterialData().disabledPasses.push_back(GetShaderTagID("SHADOWCASTER"));
}

void ExpectCopySettings(Material& copy, const Material& source)
{
    EXPECT_EQ(copy.GetShaderKeywords(), source.GetShaderKeywords());
    EXPECT_EQ(copy.GetCustomRenderQueue(), 2450);
    EXPECT_TRUE(copy.GetEnableInstancingVariants());
    EXPECT_TRUE(copy.GetDoubleSidedGI());
    EXPECT_EQ(copy.GetLightmapFlags(), 1u);
    EXPECT_EQ(copy.GetTagOverride(GetShaderTagID("CopyTag")), GetShaderTagID("Kept"));
    const SharedMaterialData& shared = *copy.GetSharedMaterialDataIfAny();
    EXPECT_TRUE(shared.keywords == source.GetSharedMaterialDataIfAny()->keywords);
    EXPECT_TRUE(shared.keywords.IsEnabled(ShaderKeyword::Create("COPY_KW_B")));
    ASSERT_EQ(shared.disabledPasses.size(), 1u);
    EXPECT_NE(shared.flags & SharedMaterialData::kInstancingEnabled, 0u);
    EXPECT_NE(copy.GetSharedMaterialDataIfAny(), source.GetSharedMaterialDataIfAny());
}

TEST_F(MaterialProperties, CreatedMaterialsAreNamedAfterTheirShaderAndBuilt)
{
    Material* created = Material::CreateMaterial(shader, 61);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created->GetInstanceID(), 0);
    EXPECT_STREQ(created->GetName(), "Test/Standard");
    EXPECT_EQ(created->GetHideFlags(), 61);
    EXPECT_EQ(created->GetShaderInstanceID(), shader->GetInstanceID());
    EXPECT_TRUE(created->IsBuiltWithShader());
    EXPECT_EQ(created->GetSharedMaterialDataIfAny()->materialInstanceID, created->GetInstanceID());
    EXPECT_EQ(created->GetSavedProperties().m_Floats.size(), 3u) << "the defaults are saved";
    EXPECT_EQ(created->GetCustomRenderQueue(), -1);
    DeleteObjectInternal(created);
}

TEST_F(MaterialProperties, AMaterialCopyCarriesSavedValuesAndSettingsButNotItsSharedData)
{
    material->SetName("Bricks");
    material->SetShader(shader);
    material->SetFloat(PropID("_Glossiness"), 0.8f);
    material->GetSavedPropertiesForEdit().m_Floats[PropID("_Unused")] = 4.f;
    FillCopySettings(*material);

    Material* copy = Material::CreateMaterialCopy(*material, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Bricks");
    EXPECT_EQ(copy->GetShaderInstanceID(), shader->GetInstanceID());
    EXPECT_FLOAT_EQ(copy->GetFloat(PropID("_Glossiness")), 0.8f);
    EXPECT_FLOAT_EQ(copy->GetSavedProperties().m_Floats.at(PropID("_Unused")), 4.f);
    ExpectCopySettings(*copy, *material);

    copy->SetFloat(PropID("_Glossiness"), 0.1f);
    EXPECT_FLOAT_EQ(material->GetFloat(PropID("_Glossiness")), 0.8f);
    DeleteObjectInternal(copy);
}

TEST_F(MaterialProperties, EachRendererGetsOneInstanceCopy)
{
    material->SetName("Bricks");
    material->SetShader(shader);
    FillCopySettings(*material);
    // A value only the built sheet holds travels with the copied shared data.
    material->SetVectorNoSave(PropID("_Wind"), Vector4f(1.f, 2.f, 3.f, 4.f));
    const int32_t rendererA = 9001;
    const int32_t rendererB = 9002;

    Material* forA = Material::GetInstantiatedMaterial(material, rendererA, false);
    ASSERT_NE(forA, nullptr);
    ASSERT_NE(forA, material);
    EXPECT_STREQ(forA->GetName(), "Bricks (Instance)");
    EXPECT_EQ(forA->GetOwner(), rendererA);
    EXPECT_EQ(forA->GetSharedMaterialDataIfAny()->materialInstanceID, forA->GetInstanceID());
    EXPECT_EQ(forA->GetVector(PropID("_Wind")), Vector4f(1.f, 2.f, 3.f, 4.f));
    EXPECT_EQ(forA->GetSavedProperties().m_Floats.size(), material->GetSavedProperties().m_Floats.size());
    ExpectCopySettings(*forA, *material);

    EXPECT_EQ(Material::GetInstantiatedMaterial(forA, rendererA, false), forA) << "the renderer's own copy";
    Material* forB = Material::GetInstantiatedMaterial(material, rendererB, false);
    EXPECT_NE(forB, forA);
    EXPECT_EQ(forB->GetOwner(), rendererB);

    forA->SetColor(PropID("_Color"), ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    EXPECT_EQ(material->GetVector(PropID("_Color")), Vector4f(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(forB->GetVector(PropID("_Color")), Vector4f(1.f, 0.f, 0.f, 1.f));
    DeleteObjectInternal(forA);
    DeleteObjectInternal(forB);
}

// Stands in for the procedural-material code: it clones only the materials it recognises.
std::vector<Material*> gHookClones;
Material* CloneMarkedMaterial(Material& source)
{
    if (source.GetHideFlags() != 4)
        return nullptr;
    Material* clone = Material::CreateObject(kAfterLoadCreated, kMemBaseObject);
    gHookClones.push_back(clone);
    return clone;
}

TEST_F(MaterialProperties, AProceduralSourceIsClonedByItsOwnCodeThenSetUpAsAnyCopy)
{
    material->SetName("Marble");
    material->SetShader(shader);
    material->SetFloat(PropID("_Cutoff"), 0.75f);
    gHookClones.clear();
    Material::SetProceduralCloneHook(&CloneMarkedMaterial);

    Material* plain = Material::GetInstantiatedMaterial(material, 9101, true);
    EXPECT_TRUE(gHookClones.empty()) << "an ordinary material is copied by the material code";
    material->SetHideFlags(4);
    Material* procedural = Material::GetInstantiatedMaterial(material, 9102, true);
    Material::SetProceduralCloneHook(nullptr);

    ASSERT_EQ(gHookClones.size(), 1u);
    EXPECT_EQ(procedural, gHookClones[0]);
    for (Material* copy : {plain, procedural})
    {
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetName(), "Marble (Instance)");
        EXPECT_EQ(copy->GetShaderInstanceID(), shader->GetInstanceID());
        EXPECT_EQ(copy->GetSharedMaterialDataIfAny()->materialInstanceID, copy->GetInstanceID());
        EXPECT_FLOAT_EQ(copy->GetFloat(PropID("_Cutoff")), 0.75f);
    }
    EXPECT_EQ(procedural->GetOwner(), 9102);
    DeleteObjectInternal(plain);
    DeleteObjectInternal(procedural);
}

class RecordingCollector : public GenerateIDFunctor
{
public:
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) noexcept override
    {
        reported.push_back(instanceID);
        return instanceID;
    }
    std::vector<int32_t> reported;
};

TEST_F(MaterialProperties, ReferencesAreTheShaderThenTexturesInSlotOrder)
{
    material->SetShaderInstanceID(501);
    std::map<int32_t, VemroTexEnv>& slots = material->GetSavedPropertiesForEdit().m_TexEnvs;
    const int32_t ids[] = {PropID("_GatherZ"), PropID("_GatherA"), PropID("_GatherM")};
    for (int i = 0; i < 3; ++i)
        slots[ids[i]].m_Texture = PPtr<Texture>(600 + i);
    slots[PropID("_GatherEmpty")] = VemroTexEnv();

    RecordingCollector collector;
    material->GatherReferencedObjects(collector);
    // Slot order is identifier order: the names were registered Z, A, M.
    EXPECT_EQ(collector.reported, (std::vector<int32_t>{501, 600, 601, 602, 0}));
}

TEST_F(MaterialProperties, ARendererWithoutMaterialGetsACopyOfTheDefaultMaterialAndBuiltInsAreMadeOnce)
{
    Material* copy = Material::GetInstantiatedMaterial(nullptr, 9003, false);
    ASSERT_NE(copy, nullptr);
    Material* fallback = GetDefaultMaterial();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetHideFlags(), 61);
    EXPECT_EQ(GetDefaultMaterial(), fallback) << "made once";
    EXPECT_EQ(copy->GetOwner(), 9003);
    EXPECT_STREQ(copy->GetName(), (std::string(fallback->GetName()) + " (Instance)").c_str());
    DeleteObjectInternal(copy);
    DeleteObjectInternal(fallback);
    Material* again = GetDefaultMaterial();
    ASSERT_NE(again, nullptr) << "a destroyed default is made again";
    Material* stencil = GetStencilWriteMaterial();
    ASSERT_NE(stencil, nullptr);
    EXPECT_NE(stencil, again) << "each built-in material is its own";
    EXPECT_EQ(GetStencilWriteMaterial(), stencil);
    DeleteObjectInternal(stencil);
    DeleteObjectInternal(again);
}
} // namespace

namespace
{
TEST_F(MaterialProperties, QueueAndPassCountComeFromTheShaderUnlessOverridden)
{
    material->SetShader(shader);
    EXPECT_EQ(material->GetPassCount(), 2);
    EXPECT_EQ(material->GetActualRenderQueue(), 2000);
    const int32_t queues[][2] = {{3000, 3000}, {0, 0}, {-1, 2000}, {-5, 2000}};
    for (const auto& q : queues)
    {
        material->SetCustomRenderQueue(q[0]);
        EXPECT_EQ(material->GetActualRenderQueue(), q[1]) << q[0];
    }
}

TEST_F(MaterialProperties, OwnedMemoryCountsTheBuiltSheet)
{
    const size_t unbuilt = material->GetOwnedMemorySize();
    material->SetShader(shader);
    const size_t built = material->GetOwnedMemorySize();
    EXPECT_GE(built, unbuilt + sizeof(SharedMaterialData) + material->GetProperties().GetValueByteCount());
    std::vector<float> weights(512, 1.f);
    material->SetFloatArray(PropID("_ManyWeights"), weights.data(), uint32_t(weights.size()));
    EXPECT_GE(material->GetOwnedMemorySize(), built + weights.size() * sizeof(float));
    material->InvalidateProperties();
    EXPECT_EQ(material->GetOwnedMemorySize(), unbuilt) << "an unbuilt sheet is not counted";
}

TEST_F(MaterialProperties, ADestroyedShaderLeavesNoMaterialPointingAtIt)
{
    other = MakePropShader("Test/Doomed", {{"_Glossiness", 2, {0.3f}}});
    material->SetShader(other);
    Material* bystander = Material::CreateMaterial(shader, 0);
    ASSERT_EQ(material->GetSharedMaterialDataIfAny()->shader, other);
    DeleteObjectInternal(other);
    const Shader* gone = other;
    other = nullptr;
    EXPECT_NE(material->GetSharedMaterialDataIfAny()->shader, gone);
    EXPECT_EQ(bystander->GetSharedMaterialDataIfAny()->shader, shader);
    DeleteObjectInternal(bystander);
}

TEST_F(MaterialProperties, CopyingPropertiesTakesTheBuiltSheetAndRehashes)
{
    material->SetShader(shader);
    Material* source = Material::CreateMaterial(shader, 0);
    source->SetVectorNoSave(PropID("_Wind"), Vector4f(1.f, 2.f, 3.f, 4.f));
    source->SetFloat(PropID("_Cull"), 0.f);
    source->SetShaderKeywords("COPY_PROPS_KW");
    source->AfterLoad(0);
    source->SetVectorNoSave(PropID("_Wind"), Vector4f(1.f, 2.f, 3.f, 4.f)); // the load rebuilt the sheet

    material->CopyPropertiesFromMaterial(*source);
    EXPECT_EQ(material->GetVector(PropID("_Wind")), Vector4f(1.f, 2.f, 3.f, 4.f));
    EXPECT_FLOAT_EQ(material->GetSavedProperties().m_Floats.at(PropID("_Cull")), 0.f);
    EXPECT_STREQ(material->GetShaderKeywords().c_str(), "COPY_PROPS_KW");
    EXPECT_NE(Shared().flags & SharedMaterialData::kHashesDirty, 0u);
    SharedMaterialData* hashed = material->GetSharedMaterialData();
    EXPECT_EQ(hashed->stateKey, source->GetSharedMaterialDataIfAny()->stateKey);
    hashed->Release();
    DeleteObjectInternal(source);
}

TEST_F(MaterialProperties, ASnapshotOutlivesItsDestroyedMaterial)
{
    Material* doomed = Material::CreateMaterial(shader, 0);
    doomed->SetFloat(PropID("_Glossiness"), 0.7f);
    SharedMaterialData* held = doomed->GetSharedMaterialData();
    DeleteObjectInternal(doomed);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_TRUE(held->IsBuilt()) << "a snapshot is never written once shared";
    EXPECT_FLOAT_EQ(held->properties->GetFloat(
                        held->properties->FindPropertyIndex(PropID("_Glossiness"), kShaderPropFloat)),
                    0.7f);
    held->Release();
}
} // namespace
