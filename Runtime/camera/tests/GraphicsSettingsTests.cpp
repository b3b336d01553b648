#include <gtest/gtest.h>

#include <string>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "TestSupport/LogCapture.h"
#include "tools/datafolder/DataFolderBuilder.h"

namespace
{
using sfbuild::Value;

const char* const kStoredShaderNames[8] = {
    "m_Deferred",     "m_DeferredReflections", "m_ScreenSpaceShadows", "m_LegacyDeferred",
    "m_DepthNormals", "m_MotionVectors",       "m_LightHalo",          "m_LensFlare"};

Value WithLightFlags(Value value, int linear, int temperature)
{
    value.fields.emplace_back("m_LightsUseLinearIntensity", Value::Int(linear));
    value.fields.emplace_back("m_LightsUseColorTemperature", Value::Int(temperature));
    return value;
}

class GraphicsSettingsFixture : public CameraFixture
{
protected:
    void TearDown() override
    {
        for (int32_t id : m_Objects)
            if (Object* object = Object::ResolveInstanceID(id))
                DeleteObjectInternal(object);
        m_Objects.clear();
        CameraFixture::TearDown();
    }
    GraphicsSettings& MakeSettings()
    {
        Object* object =
            Object::Produce(GraphicsSettings::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
        m_Objects.push_back(object->GetInstanceID());
        return *static_cast<GraphicsSettings*>(object);
    }
    template <class T>
    T& Track(T* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return *object;
    }
    std::vector<int32_t> m_Objects;
};
} // namespace

TEST_F(GraphicsSettingsFixture, NewSettingsHaveEveryFeatureOnAndNothingElse)
{
    GraphicsSettings& settings = MakeSettings();
    for (int type = 0; type < kBuiltinShaderTypeCount; ++type)
    {
        EXPECT_EQ(settings.GetBuiltinShaderSettings(type).m_Mode, 1) << type;
        EXPECT_EQ(settings.GetBuiltinShaderSettings(type).m_Shader.GetInstanceID(), 0) << type;
    }
    for (int tier = 0; tier < 3; ++tier)
    {
        const TierGraphicsSettings& t = settings.GetTierSettings(tier);
        EXPECT_EQ(t.renderingPath + t.hdrMode + t.realtimeGICPUUsage, 0) << tier;
        EXPECT_FALSE(t.useCascadedShadowMaps || t.enableLPPV || t.useHDR) << tier;
    }
    EXPECT_EQ(settings.GetTransparencySortMode(), 0);
    EXPECT_FLOAT_EQ(settings.GetTransparencySortAxis().z, 1.0f);
    EXPECT_FALSE(settings.GetLightsUseLinearIntensity());
    EXPECT_FALSE(settings.GetLightsUseColorTemperature());
    EXPECT_EQ(settings.GetCustomRenderPipelineID(), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&settings) % 16, 0u);
}

TEST_F(GraphicsSettingsFixture, HandWrittenTreeMatchesTheClassLayout)
{
    GraphicsSettings& settings = MakeSettings();
    EXPECT_EQ(DescribeTree(datafolder::GraphicsSettingsTree()), DescribeTree(GeneratedTree(settings)));
}

TEST_F(GraphicsSettingsFixture, StoredShaderSettingsReachTheirBuiltinTypes)
{
    // Stored order puts depth-normals before motion vectors; the types name each feature.
    std::vector<std::pair<std::string, Value>> fields;
    for (int i = 0; i < 8; ++i)
        fields.emplace_back(kStoredShaderNames[i], Value::Fields({{"m_Mode", Value::Int(100 + i)}}));
    fields.emplace_back("m_TransparencySortMode", Value::Int(3));
    fields.emplace_back("m_TransparencySortAxis", Value::Fields({{"y", Value::Real(1)}}));
    fields.emplace_back("m_TierSettings_Tier2", Value::Fields({{"renderingPath", Value::Int(3)},
                                                               {"hdrMode", Value::Int(2)},
                                                               {"enableLPPV", Value::Int(1)},
                                                               {"useHDR", Value::Int(1)}}));
    GraphicsSettings& settings = MakeSettings();
    LoadStored(settings, 30, datafolder::GraphicsSettingsTree(), Value::Fields(fields));

    struct Case
    {
        int type;
        const char* stored;
    } cases[] = {{0, "m_Deferred"},           {1, "m_DeferredReflections"}, {2, "m_LegacyDeferred"},
                 {3, "m_ScreenSpaceShadows"}, {4, "m_DepthNormals"},        {5, "m_MotionVectors"},
                 {6, "m_LightHalo"},          {7, "m_LensFlare"},           {8, "m_Deferred"},
                 {-1, "m_Deferred"}};
    for (const Case& c : cases)
    {
        int storedIndex = 0;
        while (std::string(kStoredShaderNames[storedIndex]) != c.stored)
            ++storedIndex;
        EXPECT_EQ(settings.GetBuiltinShaderSettings(c.type).m_Mode, 100 + storedIndex) << c.type;
    }
    EXPECT_EQ(settings.GetTransparencySortMode(), 3);
    EXPECT_FLOAT_EQ(settings.GetTransparencySortAxis().y, 1.0f);
    EXPECT_FLOAT_EQ(settings.GetTransparencySortAxis().z, 0.0f);
    const TierGraphicsSettings& tier2 = settings.GetTierSettings(1);
    EXPECT_EQ(tier2.renderingPath, 3);
    EXPECT_EQ(tier2.hdrMode, 2);
    EXPECT_FALSE(tier2.useCascadedShadowMaps);
    EXPECT_TRUE(tier2.enableLPPV);
    EXPECT_TRUE(tier2.useHDR);
    EXPECT_EQ(settings.GetTierSettings(0).renderingPath, 0);
}

TEST_F(GraphicsSettingsFixture, LightFlagsOfOlderDataAreIgnored)
{
    struct Case
    {
        int16_t version;
        bool bigEndian;
        bool expected;
    } cases[] = {{10, false, false}, {10, true, false}, {9, false, false},
                 {11, false, true},  {12, false, true}, {12, true, true}};
    for (const Case& c : cases)
    {
        GraphicsSettings& settings = MakeSettings();
        // A tree of another version goes through the converting reader.
        LoadStored(settings, 30, datafolder::GraphicsSettingsTree(c.version),
                   WithLightFlags(datafolder::DefaultGraphicsSettingsValue(), 1, 1), c.bigEndian);
        EXPECT_EQ(settings.GetLightsUseLinearIntensity(), c.expected) << c.version;
        EXPECT_EQ(settings.GetLightsUseColorTemperature(), c.expected) << c.version;
        EXPECT_EQ(settings.GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Mode, 1) << c.version;
    }
}

TEST_F(GraphicsSettingsFixture, ResetKeepsTheShaderReferences)
{
    GraphicsSettings& settings = MakeSettings();
    std::vector<std::pair<std::string, Value>> fields;
    for (const char* name : kStoredShaderNames)
        fields.emplace_back(name, Value::Fields({{"m_Mode", Value::Int(0)}}));
    fields.emplace_back("m_TransparencySortMode", Value::Int(2));
    fields.emplace_back("m_TierSettings_Tier3", Value::Fields({{"renderingPath", Value::Int(2)}}));
    LoadStored(settings, 30, datafolder::GraphicsSettingsTree(), WithLightFlags(Value::Fields(fields), 1, 0));
    settings.GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader.SetInstanceID(4242);
    settings.GetAlwaysIncludedShadersForEdit().push_back(PPtr<Shader>(77));
    settings.GetPreloadedShadersForEdit().push_back(PPtr<ShaderVariantCollectionReference>(78));
    settings.SetSpritesDefaultMaterialID(79);
    settings.SetCustomRenderPipelineID(80);

    settings.ResetInContext();
    for (int type = 0; type < kBuiltinShaderTypeCount; ++type)
        EXPECT_EQ(settings.GetBuiltinShaderSettings(type).m_Mode, 1) << type;
    EXPECT_EQ(settings.GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader.GetInstanceID(), 4242);
    ASSERT_EQ(settings.GetAlwaysIncludedShaders().size(), 1u);
    EXPECT_TRUE(settings.GetPreloadedShaders().empty());
    EXPECT_EQ(settings.GetSpriteDefaultMaterialID(0), 79);
    EXPECT_EQ(settings.GetSpriteDefaultMaterialID(1), 0);
    EXPECT_EQ(settings.GetCustomRenderPipelineID(), 80);
    EXPECT_EQ(settings.GetTierSettings(2).renderingPath, 0);
    EXPECT_EQ(settings.GetTransparencySortMode(), 0);
    EXPECT_FALSE(settings.GetLightsUseLinearIntensity());
}

TEST_F(GraphicsSettingsFixture, CamerasTakeTheTransparencySortAndPathFromTheSettings)
{
    GraphicsSettings& settings = MakeSettings();
    std::vector<std::pair<std::string, Value>> fields = {
        {"m_TransparencySortMode", Value::Int(3)},
        {"m_TransparencySortAxis", Value::Fields({{"y", Value::Real(1)}})},
        {"m_TierSettings_Tier1", Value::Fields({{"renderingPath", Value::Int(1)}})},
    };
    LoadStored(settings, 30, datafolder::GraphicsSettingsTree(), Value::Fields(fields));
    SetManagerInTable(ManagerContext::kGraphicsSettings, &settings);
    Camera& camera = MakeCamera("Sorted");
    EXPECT_EQ(camera.GetTransparencySortMode(), 3);
    EXPECT_TRUE(camera.GetUsesDefaultTransparencySort());
    EXPECT_EQ(camera.GetRenderingPath(), 1) << "-1 takes the active tier's path";
    camera.SetTransparencySortMode(1);
    EXPECT_FALSE(camera.GetUsesDefaultTransparencySort());
    SetManagerInTable(ManagerContext::kGraphicsSettings, nullptr);
}

TEST_F(GraphicsSettingsFixture, BuiltinShaderMaterialNeedsEnoughPasses)
{
    // Shaders made here run on the error form, which each case gives its number of passes.
    struct Case
    {
        int subShaders;
        int passes;
        int minimum;
        bool made;
    } cases[] = {{1, 0, 1, false}, {0, 0, 1, false}, {1, 1, 2, false}, {1, 1, 1, true}, {1, 3, 3, true}};
    for (const Case& c : cases)
    {
        IntShader error;
        for (int s = 0; s < c.subShaders; ++s)
        {
            SubShader* subShader = VEMRO_NEW(SubShader, kMemShader)();
            for (int p = 0; p < c.passes; ++p)
                subShader->AddPass(Pass::Create(kPassKindNormal));
            error.AddSubShader(subShader);
        }
        SetErrorIntShader(&error);
        Shader& flare = Track(static_cast<Shader*>(
            Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread)));
        BuiltinShaderSettings settings;
        settings.m_Shader = PPtr<Shader>(&flare);
        Material* slot = nullptr;
        LogCapture log;
        GetBuiltinShaderMaterial(settings, slot, c.minimum);
        const std::string expected =
            "This custom render path shader needs to have at least " + std::to_string(c.minimum) + " passes.";
        EXPECT_EQ(log.Take().find(expected) != std::string::npos, !c.made) << c.passes << " of " << c.minimum;
        EXPECT_EQ(slot != nullptr, c.made) << c.passes << " of " << c.minimum;
        if (slot != nullptr)
            Track(slot);
        flare.ForgetRuntimeShader();
        SetErrorIntShader(nullptr);
    }
}

TEST_F(GraphicsSettingsFixture, BuiltinShaderMaterialIsMadeOnceAndRetargeted)
{
    // Shaders made here run on the error form: one sub-shader with one pass.
    IntShader error;
    SubShader* subShader = VEMRO_NEW(SubShader, kMemShader)();
    subShader->AddPass(Pass::Create(kPassKindNormal));
    error.AddSubShader(subShader);
    SetErrorIntShader(&error);
    Shader& halo = Track(
        static_cast<Shader*>(Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread)));
    Shader& other = Track(
        static_cast<Shader*>(Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread)));

    BuiltinShaderSettings settings;
    Material* slot = nullptr;
    LogCapture log;
    GetBuiltinShaderMaterial(settings, slot, 1);
    EXPECT_EQ(slot, nullptr) << "no shader named: nothing made";

    settings.m_Shader = PPtr<Shader>(&halo);
    GetBuiltinShaderMaterial(settings, slot, 2);
    EXPECT_NE(log.Take().find("This custom render path shader needs to have at least 2 passes."),
              std::string::npos);
    EXPECT_EQ(slot, nullptr);

    GetBuiltinShaderMaterial(settings, slot, 1);
    ASSERT_NE(slot, nullptr);
    Track(slot);
    EXPECT_EQ(slot->GetShader(), &halo);
    EXPECT_EQ(slot->GetHideFlags(), 61);
    Material* first = slot;

    settings.m_Shader = PPtr<Shader>(&other);
    GetBuiltinShaderMaterial(settings, slot, 1);
    EXPECT_EQ(slot, first) << "re-targeted, not made again";
    EXPECT_EQ(slot->GetShader(), &other);
    EXPECT_EQ(log.Take(), "");

    for (Shader* shader : {&halo, &other})
        shader->ForgetRuntimeShader();
    SetErrorIntShader(nullptr);
}
