#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/lighting/ForwardLightsBlock.h"
#include "Runtime/lighting/ForwardShaderLights.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/LightingShaderProperties.h"
#include "Runtime/lighting/SharedLightData.h"
#include "Runtime/lighting/tests/LightingTestSupport.h"
#include "Runtime/shaders/ShaderKeywordSet.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
struct BlockLightSpec
{
    int32_t type = kLightPoint;
    Vector3f position = Vector3f(0.f, 0.f, 0.f);
    float range = 10.f;
    int32_t renderMode = 0;
    bool fading = false;
    int32_t occlusionIndex = -1;
};

class ForwardLightsFixture : public LightingFixture
{
protected:
    void TearDown() override
    {
        m_Active.Clear();
        m_Sheet->Release();
        LightingFixture::TearDown();
    }

    // Record i of the ActiveLights; the records hold the light data's only reference.
    void AddLight(const BlockLightSpec& spec)
    {
        SharedLightData* data = VEMRO_NEW(SharedLightData, kMemTest)(kMemTest);
        data->m_Type = spec.type;
        data->m_Range = spec.range;
        data->m_CullingMask = ~0u;
        data->m_FinalColor = ColorRGBAf(1.f, 1.f, 1.f, 1.f);
        data->m_LocalToWorld = Matrix4x4f::identity;
        data->m_LocalToWorld.Get(0, 3) = spec.position.x;
        data->m_LocalToWorld.Get(1, 3) = spec.position.y;
        data->m_LocalToWorld.Get(2, 3) = spec.position.z;
        data->m_WorldToLocal = Matrix4x4f::identity;
        data->m_LightConstants.color = Vector4f(1.f, 0.5f, 0.25f, 1.f);
        data->m_LightConstants.range = spec.range;
        data->m_LightConstants.lightType = spec.type;
        data->m_LightConstants.spotAngle = -1.f;

        ActiveLight record{};
        record.lightData = data;
        record.lightType = spec.type;
        record.renderMode = spec.renderMode;
        record.cullingMask = ~0u;
        record.isFading = spec.fading;
        record.fade = 1.f;
        record.probeOcclusionLightIndex = spec.occlusionIndex;
        m_Active.lights.push_back(record);
    }

    const ForwardLightsBlock& Build(const std::vector<float>& scores, uint8_t flags, int32_t pixelLimit,
                                    bool dropFading = false)
    {
        std::vector<ObjectLightEntry> entries;
        for (size_t i = 0; i < scores.size(); ++i)
            entries.push_back({uint32_t(i), scores[i]});
        ForwardLightSettings settings;
        settings.flags = flags;
        settings.pixelLightLimit = pixelLimit;
        settings.probeContext = &m_Probes;
        m_Buffer.clear_dealloc();
        BuildForwardLightsBlock(m_Buffer, entries.data(), int(entries.size()), m_Active, m_Object, dropFading,
                                settings, 0.f);
        return GetForwardLightsBlock(m_Buffer, 0);
    }

    // Which records the block references, in order.
    std::vector<int> References(const ForwardLightsBlock& block) const
    {
        std::vector<int> out;
        for (int i = 0; i < block.pixelLightCount + block.vertexLightCount; ++i)
            out.push_back(int(block.GetLights()[i] - m_Active.lights.data()));
        return out;
    }

    Vector4f Builtin(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return m_Builtins.GetVector(index);
    }
    void SetBuiltin(const char* name, const Vector4f& value)
    {
        int index = -1;
        ASSERT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        m_Builtins.SetVector(index, value);
    }
    Matrix4x4f& WorldToLight()
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinMatrixParam("vemro_WorldToLight", &index));
        return m_Builtins.GetWritableMatrix(index);
    }
    bool Keyword(const char* name) const { return m_Keywords.IsEnabled(ShaderKeyword::Create(name)); }

    ActiveLights m_Active;
    LightProbeContext m_Probes;
    ForwardLightsObject m_Object;
    dynamic_array<uint8_t> m_Buffer{kMemTest};
    BuiltinShaderParamValues m_Builtins;
    ShaderKeywordSet m_Keywords;
    ShaderPropertySheet* m_Sheet = ShaderPropertySheet::Create(kMemTest);
    ForwardLightDrawState m_Draw{m_Builtins, m_Keywords, *m_Sheet};
};

void ExpectBuiltinVector(const Vector4f& actual, const Vector4f& expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
    EXPECT_FLOAT_EQ(actual.w, expected.w) << what;
}
} // namespace

TEST(LightAttenuation, CurveFallsOffAndFadesToZeroOverTheLastFifthOfTheRange)
{
    const struct
    {
        float x;
        float expected;
    } cases[] = {
        {0.f, 1.f},  {0.64000005f, 0.05882353f}, {0.82f, 1.f / (25.f * 0.82f + 1.f) * 0.5f}, {1.f, 0.f},
        {1.5f, 0.f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LightAttenuationCurve(c.x), c.expected, 1e-6f) << c.x;

    const Vector4f at =
        LightAttenuationAtDistance(Vector4f(0.f, 4.f, 100.f, 1.f), Vector4f(1.f, 4.f, 100.f, 25.f));
    ExpectBuiltinVector(at, Vector4f(1.f, 1.f / 26.f, 1.f / 26.f, 1.f / 2.f), "per lane");
}

TEST(LightAttenuation, RenderModeBiasPutsImportantLightsFirstAndUnimportantLast)
{
    EXPECT_EQ(GetLightRenderModeBias(0), 0.f);
    EXPECT_EQ(GetLightRenderModeBias(1), 1000.f);
    EXPECT_EQ(GetLightRenderModeBias(2), -1000.f);
}

TEST_F(ForwardLightsFixture, FourLocalLightsSplitIntoFadedPixelAndVertexLights)
{
    for (int i = 0; i < 4; ++i)
        AddLight({});
    const ForwardLightsBlock& block = Build({4.f, 3.f, 2.f, 1.f}, 0, 2);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.pixelLightCount, 2);
    EXPECT_EQ(block.vertexLightCount, 3);
    EXPECT_EQ(References(block), (std::vector<int>{0, 1, 1, 2, 3})) << "B also leads the vertex lights";
    EXPECT_NEAR(block.pixelLightFade, 1.f / 2.001f, 1e-6f);
    EXPECT_NEAR(block.pixelLightFade, 0.49975f, 1e-5f);
    EXPECT_EQ(block.vertexLightFade, 1.f) << "k = 3 is the last list position";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(block.GetLightOcclusions()[i], 1.f);
}

TEST_F(ForwardLightsFixture, ClassifiesLightsAtTheEdgesOfTheirClasses)
{
    // Empty list: ambient SH, no references, fades 1.
    m_Probes.ambientProbe.Clear();
    m_Probes.ambientProbe.AddAmbientLight(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.f));
    {
        const ForwardLightsBlock& block = Build({}, 0, 4);
        EXPECT_EQ(block.pixelLightCount + block.vertexLightCount, 0);
        EXPECT_EQ(block.sh, m_Probes.ambientProbe);
        EXPECT_EQ(block.pixelLightFade, 1.f);
        EXPECT_EQ(block.vertexLightFade, 1.f);
        EXPECT_EQ(block.mainLightOcclusion, 1.f);
    }
    {
        SphericalHarmonicsL2 zero;
        zero.Clear();
        EXPECT_EQ(Build({}, kForwardLightsUseProbes, 4).sh, zero) << "probe-lit objects start from zero";
    }

    // Five local lights and no pixel lights: four vertex lights, the fifth folded into SH.
    m_Probes.ambientProbe.Clear();
    for (int i = 0; i < 5; ++i)
        AddLight({kLightPoint, Vector3f(float(i) + 1.f, 0.f, 0.f)});
    {
        const ForwardLightsBlock& block = Build({5.f, 4.f, 3.f, 2.f, 1.f}, 0, 0);
        EXPECT_EQ(block.pixelLightCount, 0);
        EXPECT_EQ(References(block), (std::vector<int>{0, 1, 2, 3}));
        SphericalHarmonicsL2 expected;
        expected.Clear();
        AddLightToSH(m_Object.worldBounds, *m_Active.lights[4].lightData, expected, 1.f);
        EXPECT_EQ(block.sh, expected);
        EXPECT_NE(block.sh.sh[0], 0.f);
    }
    // With non-pixel lights dropped nothing lands in the vertex lights or SH.
    {
        const ForwardLightsBlock& block = Build({5.f, 4.f, 3.f, 2.f, 1.f}, kForwardLightsDropNonPixel, 0);
        EXPECT_EQ(block.pixelLightCount + block.vertexLightCount, 0);
        EXPECT_EQ(block.sh.sh[0], 0.f);
    }
}

TEST_F(ForwardLightsFixture, SecondDirectionalLightBesideTheMainLightGoesToSH)
{
    AddLight({kLightDirectional});
    AddLight({kLightDirectional});
    m_Active.hasMainLight = true;
    m_Probes.ambientProbe.Clear();
    const ForwardLightsBlock& block = Build({16.f, 8.f}, 0, 0);
    EXPECT_EQ(block.mainLight, &m_Active.lights[0]);
    EXPECT_EQ(block.pixelLightCount + block.vertexLightCount, 0);
    SphericalHarmonicsL2 expected;
    expected.Clear();
    AddLightToSH(m_Object.worldBounds, *m_Active.lights[1].lightData, expected, 1.f);
    EXPECT_EQ(block.sh, expected);

    // A main light with a cookie is drawn in a pass of its own: the next directional light leads.
    m_Active.lights[0].hasCookie = true;
    m_Active.lights[0].renderMode = 1;
    const ForwardLightsBlock& second = Build({1016.f, 8.f}, 0, 0);
    EXPECT_EQ(second.mainLight, &m_Active.lights[1]);
    EXPECT_EQ(References(second), (std::vector<int>{0})) << "an important light is a pixel light";
}

TEST_F(ForwardLightsFixture, BiasedNeighboursGiveNoFade)
{
    // An important light (+1000) before the boundary: its neighbours lie more than 1000 apart.
    for (int i = 0; i < 3; ++i)
        AddLight({kLightPoint, Vector3f(0.f, 0.f, 0.f), 10.f, 0});
    const ForwardLightsBlock& block = Build({1003.f, 2.f, 1.f}, 0, 2);
    EXPECT_EQ(block.pixelLightCount, 2);
    EXPECT_EQ(block.vertexLightCount, 1);
    EXPECT_EQ(block.pixelLightFade, 1.f);
}

TEST_F(ForwardLightsFixture, VertexLitFormKeepsTheFirstEightLights)
{
    for (int i = 0; i < 12; ++i)
        AddLight({kLightPoint, Vector3f(0.f, 0.f, 0.f), 10.f, 0, i == 0});
    std::vector<float> scores;
    for (int i = 12; i > 0; --i)
        scores.push_back(float(i));
    const ForwardLightsBlock& block = Build(scores, kForwardLightsVertexLit, 4, true);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.pixelLightCount, 0);
    EXPECT_EQ(References(block), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7})) << "fading lights stay";
    EXPECT_EQ(block.sh.sh[0], 0.f);
}

TEST_F(ForwardLightsFixture, FadingLightsAreDroppedBeforeTheSplitWhenAsked)
{
    AddLight({});
    AddLight({kLightPoint, Vector3f(0.f, 0.f, 0.f), 10.f, 0, true});
    AddLight({});
    const ForwardLightsBlock& block = Build({3.f, 2.f, 1.f}, 0, 4, true);
    EXPECT_EQ(References(block), (std::vector<int>{0, 2}));
}

TEST_F(ForwardLightsFixture, ProbeOcclusionOfLightsWithoutAnIndexIsOne)
{
    AddLight({kLightPoint, Vector3f(0.f, 0.f, 0.f), 10.f, 0, false, -1});
    AddLight({kLightPoint, Vector3f(0.f, 0.f, 0.f), 10.f, 0, false, 2});
    m_Object.lightProbeUsage = 1;
    const ForwardLightsBlock& block = Build({2.f, 1.f}, kForwardLightsUseProbes, 1);
    ASSERT_EQ(block.pixelLightCount + block.vertexLightCount, 2);
    EXPECT_EQ(block.GetLightOcclusions()[0], 1.f);
    EXPECT_EQ(block.GetLightOcclusions()[1], 1.f) << "a scene without probe occlusion data";
    EXPECT_EQ(m_Buffer.size() % 8, 0u) << "the next block stays aligned";
}

TEST_F(ForwardLightsFixture, SpotVertexLightAttenuationFollowsTheConeAngle)
{
    LightConstants spot{};
    spot.positionOrDirection = Vector4f(1.f, 2.f, 3.f, 1.f);
    spot.spotDirection = Vector4f(0.f, 0.f, 1.f, 0.f);
    spot.color = Vector4f(1.f, 1.f, 1.f, 1.f);
    spot.range = 3.f;
    spot.attenuation = 25.f / 9.f;
    spot.spotAngle = 60.f;
    spot.lightType = kLightSpot;
    int view = -1;
    ASSERT_TRUE(FindBuiltinMatrixParam("vemro_MatrixV", &view));
    m_Builtins.GetWritableMatrix(view) = Matrix4x4f::identity;
    SetVertexLightConstants(1, &spot, m_Draw);

    const Vector4f atten = Builtin("vemro_LightAtten0");
    EXPECT_NEAR(atten.x, 0.8660254f, 1e-6f);
    EXPECT_NEAR(atten.y, 10.009967f, 1e-3f);
    EXPECT_FLOAT_EQ(atten.z, 25.f / 9.f);
    EXPECT_FLOAT_EQ(atten.w, 9.f);
    ExpectBuiltinVector(Builtin("vemro_SpotDirection0"), Vector4f(0.f, 0.f, -1.f, 0.f),
                        "negated view direction");
    ExpectBuiltinVector(Builtin("vemro_LightPosition0"), Vector4f(1.f, 2.f, 3.f, 1.f), "view space");
    ExpectBuiltinVector(Builtin("vemro_LightPosition7"), Vector4f(0.f, 0.f, 1.f, 0.f), "unused");
    ExpectBuiltinVector(Builtin("vemro_LightColor7"), Vector4f(0.f, 0.f, 0.f, 0.f), "unused");
    ExpectBuiltinVector(Builtin("vemro_VertexLightParams"), Vector4f(1.f, 0.f, 1.f, 0.f), "count");
    EXPECT_TRUE(Keyword("SPOT"));
    EXPECT_FALSE(Keyword("POINT"));

    LightConstants directional = spot;
    directional.lightType = kLightDirectional;
    directional.spotAngle = -1.f;
    m_Keywords.Enable(ShaderKeyword::Create("SPOT"));
    SetVertexLightConstants(1, &directional, m_Draw);
    EXPECT_FALSE(Keyword("SPOT"));
    EXPECT_FALSE(Keyword("POINT")) << "directional lights set no light keyword";
    ExpectBuiltinVector(Builtin("vemro_LightAtten0"), Vector4f(-1.f, 1.f, 25.f / 9.f, 9.f), "no cone");
    ExpectBuiltinVector(Builtin("vemro_LightPosition0"), Vector4f(-1.f, -2.f, -3.f, 0.f),
                        "towards the light");
}

TEST_F(ForwardLightsFixture, BaseLightsFillUnusedVertexSlotsAndClearTheKeywordWithoutVertexLights)
{
    for (int i = 0; i < 2; ++i)
        AddLight({kLightPoint, Vector3f(float(i + 1), 0.f, 0.f), 5.f});
    const ForwardLightsBlock& block = Build({2.f, 1.f}, kForwardLightsNoPixelLights, 0);
    ASSERT_EQ(block.vertexLightCount, 2);
    SetupForwardBaseLights(block, m_Draw, TextureSnapshot{}, TextureSnapshot{});
    ExpectBuiltinVector(Builtin("vemro_4LightPosX0"), Vector4f(1.f, 2.f, 0.f, 0.f), "x");
    ExpectBuiltinVector(Builtin("vemro_4LightAtten0"), Vector4f(1.f, 1.f, 1.f, 1.f), "25 / 5^2, unused 1");
    ExpectBuiltinVector(Builtin("vemro_LightColor2"), Vector4f(0.f, 0.f, 0.f, 0.f), "unused");
    ExpectBuiltinVector(Builtin("vemro_LightColor0"), Vector4f(1.f, 0.5f, 0.25f, 1.f), "colour");
    EXPECT_TRUE(Keyword("VERTEXLIGHT_ON"));
    ExpectBuiltinVector(Builtin("_WorldSpaceLightPos0"), Vector4f(0.f, 0.f, 0.f, 0.f), "no main light");

    SetBuiltin("vemro_4LightPosX0", Vector4f(7.f, 7.f, 7.f, 7.f));
    const ForwardLightsBlock& empty = Build({}, 0, 0);
    SetupForwardBaseLights(empty, m_Draw, TextureSnapshot{}, TextureSnapshot{});
    ExpectBuiltinVector(Builtin("vemro_4LightPosX0"), Vector4f(7.f, 7.f, 7.f, 7.f), "left as it was");
    EXPECT_FALSE(Keyword("VERTEXLIGHT_ON"));
}

TEST_F(ForwardLightsFixture, DirectionalWorldToLightNeedsACookie)
{
    AddLight({kLightDirectional});
    SharedLightData& light = *m_Active.lights[0].lightData;
    Matrix4x4f out = Matrix4x4f::identity;
    out.Get(0, 0) = 42.f;
    EXPECT_FALSE(CalculateWorldToLightMatrix(light, out));
    EXPECT_EQ(out.Get(0, 0), 42.f);

    light.m_HasCookie = true;
    light.m_CookieSize = 10.f;
    ASSERT_TRUE(CalculateWorldToLightMatrix(light, out));
    const Vector3f p = out.MultiplyPoint3(Vector3f(10.f, 20.f, 30.f));
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, 2.5f);
    EXPECT_FLOAT_EQ(p.z, 0.f);

    // The pixel pass of a cookie-less spot light binds the default spot texture and its keyword.
    AddLight({kLightSpot});
    TextureSnapshot spotTexture{};
    spotTexture.textureID = 77;
    spotTexture.dimension = 2;
    SetupForwardPixelLight(*m_Active.lights[1].lightData, m_Draw, TextureSnapshot{}, spotTexture,
                           TextureSnapshot{}, 0.5f);
    EXPECT_TRUE(Keyword("SPOT"));
    ExpectBuiltinVector(Builtin("_LightColor0"), Vector4f(0.5f, 0.25f, 0.125f, 0.5f), "colour x factor");
    const int index =
        m_Sheet->FindPropertyIndex(LightingShaderProperties::kLightTexture0.index, kShaderPropTexture);
    ASSERT_GE(index, 0);
    EXPECT_EQ(m_Sheet->GetTextureBindingAt(index).textureID, TextureID(77));
}

TEST(LightScissor, CoversTheLightsScreenRectangleRoundedToPixels)
{
    vemro_test::RecordingGfxDevice device;
    const Rectf eyes[2] = {Rectf(0.25f, 0.1f, 0.5f, 0.333f), Rectf(0.f, 0.f, 1.f, 1.f)};
    const RectInt viewport{10, 20, 200, 100};
    const struct
    {
        bool stereo;
        int32_t eye;
        bool offset;
        RectInt expected;
    } cases[] = {
        {false, 1, false, RectInt{50, 10, 100, 33}},
        {false, 0, true, RectInt{60, 30, 100, 33}},
        {true, 1, false, RectInt{0, 0, 200, 100}}, // the second eye's rectangle
    };
    for (const auto& c : cases)
    {
        device.SetStereoEye(c.eye);
        SetLightScissorRect(eyes, c.stereo, viewport, c.offset, device);
        EXPECT_TRUE(device.IsScissorEnabled());
        EXPECT_EQ(device.GetScissorRect(), c.expected) << c.stereo << c.offset;
    }
    SetOrDisableScissorRect(false, RectInt{1, 2, 3, 4}, device);
    EXPECT_FALSE(device.IsScissorEnabled());
    SetOrDisableScissorRect(true, RectInt{1, 2, 3, 4}, device);
    EXPECT_EQ(device.GetScissorRect(), (RectInt{1, 2, 3, 4}));
}
