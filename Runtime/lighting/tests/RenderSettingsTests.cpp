#include <cmath>
#include <limits>
#include <memory>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/core/math/ColorSpaceConversion.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/lighting/tests/LightingTestSupport.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/RecordingGfxDevice.h"
#include "tools/sfbuild/LightingTrees.h"

using sfbuild::Value;

namespace
{
class RenderSettingsFixture : public LightingFixture
{
protected:
    void SetUp() override
    {
        LightingFixture::SetUp();
        m_Device = std::make_unique<vemro_test::RecordingGfxDevice>();
        SetGfxDevice(m_Device.get());
        m_Settings = static_cast<RenderSettings*>(
            Object::Produce(RenderSettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        m_Settings->Reset();
    }
    void TearDown() override
    {
        DeleteObjectInternal(m_Settings);
        SetGfxDevice(nullptr);
        m_Device.reset();
        LightingFixture::TearDown();
    }

    Vector4f Builtin(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return m_Device->GetBuiltinParamValues().GetVector(index);
    }

    std::vector<std::string> FogKeywords() const
    {
        std::vector<std::string> enabled;
        for (const char* name : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"})
            if (GetDefaultPassContext()->keywords.IsEnabled(ShaderKeyword::Create(name)))
                enabled.push_back(name);
        return enabled;
    }

    std::unique_ptr<vemro_test::RecordingGfxDevice> m_Device;
    RenderSettings* m_Settings = nullptr;
};

Value Color(double r, double g, double b, double a = 1)
{
    return Value::Fields(
        {{"r", Value::Real(r)}, {"g", Value::Real(g)}, {"b", Value::Real(b)}, {"a", Value::Real(a)}});
}

bool NearVector(const Vector4f& a, const Vector4f& b, float tolerance = 1e-5f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
}
} // namespace

TEST(ReflectionResolution, RoundsToTheNearerPowerOfTwoWithinRange)
{
    struct Case
    {
        int32_t stored, expected;
    } cases[] = {
        {100, 128},
        {96, 128},
        {90, 64},
        {5000, 2048},
        {3, 16},
        {0, 16},
        {-7, 16},
        {2048, 2048},
        {1536, 2048},
        // Beyond 2^30 the next power of two does not fit in 32 bits.
        {(1 << 30) + 1, 2048},
        {std::numeric_limits<int32_t>::max(), 2048},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundReflectionResolution(c.stored), c.expected) << c.stored;
}

TEST_F(RenderSettingsFixture, StoredLayoutMatchesTheBuildersCurrentVersion)
{
    EXPECT_EQ(DescribeTree(sfbuild::RenderSettingsTree(8)), DescribeTree(GeneratedTree(*m_Settings)));
}

TEST_F(RenderSettingsFixture, LoadedSettingsAreBroughtIntoRange)
{
    LoadStored(*m_Settings, 104, sfbuild::RenderSettingsTree(),
               Value::Fields({{"m_FogDensity", Value::Real(3)},
                              {"m_HaloStrength", Value::Real(-1)},
                              {"m_LinearFogStart", Value::Real(50)},
                              {"m_LinearFogEnd", Value::Real(20)},
                              {"m_DefaultReflectionResolution", Value::Int(5000)},
                              {"m_ReflectionBounces", Value::Int(9)}}));
    EXPECT_FLOAT_EQ(m_Settings->GetFogDensity(), 1.0f);
    EXPECT_FLOAT_EQ(m_Settings->GetHaloStrength(), 0.0f);
    EXPECT_FLOAT_EQ(m_Settings->GetLinearFogEnd(), 50.01f);
    EXPECT_EQ(m_Settings->GetDefaultReflectionResolution(), 2048);
    EXPECT_EQ(m_Settings->GetReflectionBounces(), 5);
    LoadStored(*m_Settings, 104, sfbuild::RenderSettingsTree(),
               Value::Fields({{"m_ReflectionBounces", Value::Int(0)}}));
    EXPECT_EQ(m_Settings->GetReflectionBounces(), 1);
    EXPECT_EQ(m_Settings->GetDefaultReflectionResolution(), 16) << "0 stored";
}

TEST_F(RenderSettingsFixture, FogStateFollowsTheMode)
{
    struct Case
    {
        const char* what;
        bool fog;
        int32_t mode;
        Vector4f start, end, params;
        std::vector<std::string> keywords;
    } cases[] = {
        {"linear 10 to 110",
         true,
         kFogLinear,
         Vector4f(10, 10, 10, 10),
         Vector4f(110, 110, 110, 110),
         Vector4f(0.02f * 1.2011224f, 0.02f * 1.442695f, -0.01f, 1.1f),
         {"FOG_LINEAR"}},
        {"exponential",
         true,
         kFogExp,
         Vector4f(10, 10, 10, 10),
         Vector4f(110, 110, 110, 110),
         Vector4f(0.02f * 1.2011224f, 0.02f * 1.442695f, 0, 0),
         {"FOG_EXP"}},
        {"fog off",
         false,
         kFogLinear,
         Vector4f(10000, 10000, 10000, 10000),
         Vector4f(20000, 20000, 20000, 20000),
         Vector4f(0, 0, 0, 0),
         {}},
        {"mode 7",
         true,
         7,
         Vector4f(10, 10, 10, 10),
         Vector4f(110, 110, 110, 110),
         Vector4f(0.02f * 1.2011224f, 0.02f * 1.442695f, 0, 0),
         {}},
    };
    for (const Case& c : cases)
    {
        LoadStored(*m_Settings, 104, sfbuild::RenderSettingsTree(),
                   Value::Fields({{"m_Fog", Value::Int(c.fog)},
                                  {"m_FogMode", Value::Int(c.mode)},
                                  {"m_FogDensity", Value::Real(0.02)},
                                  {"m_LinearFogStart", Value::Real(10)},
                                  {"m_LinearFogEnd", Value::Real(110)},
                                  {"m_FogColor", Color(0.5, 0.25, 1)}}));
        // Another mode's keyword left from before must go.
        GetDefaultPassContext()->keywords.Enable(ShaderKeyword::Create("FOG_EXP2"));
        m_Settings->ApplySettings();
        EXPECT_TRUE(NearVector(Builtin("vemro_FogStart"), c.start)) << c.what;
        EXPECT_TRUE(NearVector(Builtin("vemro_FogEnd"), c.end)) << c.what;
        EXPECT_TRUE(NearVector(Builtin("vemro_FogParams"), c.params)) << c.what;
        EXPECT_TRUE(NearVector(Builtin("vemro_FogColor"), Vector4f(0.5f, 0.25f, 1, 1))) << c.what;
        EXPECT_EQ(FogKeywords(), c.keywords) << c.what;
    }
    m_Settings->SetUseFog(false);
    EXPECT_TRUE(FogKeywords().empty());
}

TEST_F(RenderSettingsFixture, AmbientProbeFromTheAmbientColours)
{
    // Equal colours light evenly: only the constant terms.
    LoadStored(*m_Settings, 104, sfbuild::RenderSettingsTree(),
               Value::Fields({{"m_AmbientMode", Value::Int(kAmbientTrilight)},
                              {"m_AmbientIntensity", Value::Real(1)},
                              {"m_AmbientSkyColor", Color(0.5, 0.25, 0.75)},
                              {"m_AmbientEquatorColor", Color(0.5, 0.25, 0.75)},
                              {"m_AmbientGroundColor", Color(0.5, 0.25, 0.75)}}));
    m_Settings->ApplySettings();
    const SphericalHarmonicsL2& probe = m_Settings->GetRenderingAmbientProbe();
    for (int channel = 0; channel < 3; ++channel)
        for (int k = 1; k < SphericalHarmonicsL2::kCoeffCount; ++k)
            EXPECT_NEAR(probe.GetCoefficient(channel, k), 0.0f, 1e-7f) << channel << " " << k;
    EXPECT_NEAR(probe.GetCoefficient(0, 0), GammaToLinearSpace(0.5f), 1e-6f);
    EXPECT_NEAR(probe.GetCoefficient(1, 0), GammaToLinearSpace(0.25f), 1e-6f);

    // A brighter sky adds light from above; without a skybox material the skybox mode is flat.
    m_Settings->SetAmbientSkyColor(ColorRGBAf(1, 1, 1, 1));
    EXPECT_GT(m_Settings->GetRenderingAmbientProbe().GetCoefficient(0, 1), 0.0f);
    SphericalHarmonicsL2 trilight = m_Settings->GetRenderingAmbientProbe();
    LoadStored(*m_Settings, 104, sfbuild::RenderSettingsTree(),
               Value::Fields({{"m_AmbientMode", Value::Int(kAmbientSkybox)},
                              {"m_AmbientIntensity", Value::Real(1)},
                              {"m_AmbientSkyColor", Color(0.5, 0.25, 0.75)},
                              {"m_AmbientEquatorColor", Color(0.1, 0.1, 0.1)}}));
    m_Settings->ApplySettings();
    EXPECT_NEAR(m_Settings->GetRenderingAmbientProbe().GetCoefficient(0, 1), 0.0f, 1e-7f);
    EXPECT_NEAR(m_Settings->GetRenderingAmbientProbe().GetCoefficient(0, 0), GammaToLinearSpace(0.5f), 1e-6f);
    EXPECT_NE(trilight, m_Settings->GetRenderingAmbientProbe());
    EXPECT_EQ(m_Settings->GetIndirectSpecularColor(), ColorRGBAf(0, 0, 0, 1));
}

TEST_F(RenderSettingsFixture, OlderStoredSettingsAreUpgraded)
{
    struct Case
    {
        const char* what;
        int16_t version;
        int32_t colorSpace;
        std::vector<std::pair<std::string, Value>> stored;
        int32_t mode;
        ColorRGBAf sky, equator, ground, shadow;
        float ambientIntensity, reflectionIntensity;
    } cases[] = {
        {"v1 one ambient colour is flat ambient",
         1,
         0,
         {{"m_AmbientLight", Color(0.2, 0.4, 0.6)},
          {"m_AmbientIntensity", Value::Real(1)},
          {"m_ReflectionIntensity", Value::Real(1)}},
         kAmbientFlat,
         ColorRGBAf(0.2f, 0.4f, 0.6f, 1),
         ColorRGBAf(0.2f, 0.4f, 0.6f, 1),
         ColorRGBAf(0.2f, 0.4f, 0.6f, 1),
         ColorRGBAf(0, 0, 0, 0),
         1,
         1},
        {"v6 colours carry the intensity",
         6,
         0,
         {{"m_AmbientMode", Value::Int(kAmbientTrilight)},
          {"m_AmbientIntensity", Value::Real(0.5)},
          {"m_ReflectionIntensity", Value::Real(1)},
          {"m_AmbientSkyColor", Color(0.2, 0.4, 0.6)},
          {"m_AmbientEquatorColor", Color(1, 1, 1)},
          {"m_AmbientGroundColor", Color(0, 0, 0.5)},
          {"m_MixedShadowColor", Color(0.3, 0.3, 0.3)}},
         kAmbientTrilight,
         ColorRGBAf(0.1f, 0.2f, 0.3f, 0.5f),
         ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f),
         ColorRGBAf(0, 0, 0.25f, 0.5f),
         ColorRGBAf(0.3f, 0.3f, 0.3f, 1),
         0.5f,
         1},
        {"v5 flat in a linear project: intensities through the gamma curve",
         5,
         1,
         {{"m_AmbientMode", Value::Int(kAmbientFlat)},
          {"m_AmbientIntensity", Value::Real(0.25)},
          {"m_ReflectionIntensity", Value::Real(0.25)},
          {"m_AmbientSkyColor", Color(1, 1, 1)},
          {"m_AmbientEquatorColor", Color(0.4, 0.4, 0.4)},
          {"m_AmbientGroundColor", Color(0.4, 0.4, 0.4)}},
         kAmbientFlat,
         ColorRGBAf(1, 1, 1, 1) * LinearToGammaSpace(0.25f),
         ColorRGBAf(0.4f, 0.4f, 0.4f, 1) * LinearToGammaSpace(0.25f),
         ColorRGBAf(0.4f, 0.4f, 0.4f, 1) * LinearToGammaSpace(0.25f),
         ColorRGBAf(0, 0, 0, 0),
         LinearToGammaSpace(0.25f),
         LinearToGammaSpace(0.25f)},
        {"v8 stores the shadow colour under its own name",
         8,
         0,
         {{"m_AmbientMode", Value::Int(kAmbientTrilight)},
          {"m_AmbientIntensity", Value::Real(0.5)},
          {"m_ReflectionIntensity", Value::Real(0.5)},
          {"m_AmbientSkyColor", Color(0.2, 0.4, 0.6)},
          {"m_SubtractiveShadowColor", Color(0.5, 0.5, 0.5)}},
         kAmbientTrilight,
         ColorRGBAf(0.2f, 0.4f, 0.6f, 1),
         ColorRGBAf(0, 0, 0, 0),
         ColorRGBAf(0, 0, 0, 0),
         ColorRGBAf(0.5f, 0.5f, 0.5f, 1),
         0.5f,
         0.5f},
    };
    for (const Case& c : cases)
    {
        SetColorSpace(c.colorSpace);
        m_Settings->Reset();
        LoadStored(*m_Settings, 104, sfbuild::RenderSettingsTree(c.version), Value::Fields(c.stored));
        auto near = [](const ColorRGBAf& a, const ColorRGBAf& b)
        { return NearVector(Vector4f(a.r, a.g, a.b, a.a), Vector4f(b.r, b.g, b.b, b.a)); };
        EXPECT_EQ(m_Settings->GetAmbientMode(), c.mode) << c.what;
        EXPECT_TRUE(near(m_Settings->GetAmbientSkyColor(), c.sky)) << c.what;
        EXPECT_TRUE(near(m_Settings->GetAmbientEquatorColor(), c.equator)) << c.what;
        EXPECT_TRUE(near(m_Settings->GetAmbientGroundColor(), c.ground)) << c.what;
        EXPECT_TRUE(near(m_Settings->GetSubtractiveShadowColor(), c.shadow)) << c.what;
        EXPECT_NEAR(m_Settings->GetAmbientIntensity(), c.ambientIntensity, 1e-6f) << c.what;
        EXPECT_NEAR(m_Settings->GetReflectionIntensity(), c.reflectionIntensity, 1e-6f) << c.what;
    }
}

TEST_F(RenderSettingsFixture, SettingsSurviveWriteAndRead)
{
    SphericalHarmonicsL2 probe{};
    probe.sh[0] = 0.5f;
    probe.sh[26] = -0.25f;
    LoadStored(*m_Settings, 104, sfbuild::RenderSettingsTree(),
               Value::Fields({{"m_Fog", Value::Int(1)},
                              {"m_FogMode", Value::Int(2)},
                              {"m_FogDensity", Value::Real(0.125)},
                              {"m_AmbientMode", Value::Int(4)},
                              {"m_AmbientIntensity", Value::Real(0.75)},
                              {"m_AmbientEquatorColor", Color(0.25, 0.5, 0.75)},
                              {"m_HaloStrength", Value::Real(0.5)},
                              {"m_FlareFadeSpeed", Value::Real(2)},
                              {"m_DefaultReflectionResolution", Value::Int(256)},
                              {"m_ReflectionBounces", Value::Int(3)},
                              {"m_AmbientProbe", Value::Fields({{"sh[ 0]", Value::Real(0.5)},
                                                                {"sh[26]", Value::Real(-0.25)}})}}),
               true);
    RenderSettings& copy = *static_cast<RenderSettings*>(
        Object::Produce(RenderSettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    CopyThroughStoredForm(*m_Settings, copy);
    for (const RenderSettings* s : {m_Settings, &copy})
    {
        EXPECT_TRUE(s->GetUseFog());
        EXPECT_EQ(s->GetFogMode(), 2);
        EXPECT_FLOAT_EQ(s->GetFogDensity(), 0.125f);
        EXPECT_EQ(s->GetAmbientMode(), 4);
        EXPECT_FLOAT_EQ(s->GetAmbientIntensity(), 0.75f);
        EXPECT_EQ(s->GetAmbientEquatorColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
        EXPECT_FLOAT_EQ(s->GetFlareFadeSpeed(), 2.0f);
        EXPECT_EQ(s->GetDefaultReflectionResolution(), 256);
        EXPECT_EQ(s->GetReflectionBounces(), 3);
        EXPECT_EQ(s->GetAmbientProbe(), probe);
    }
    // Custom ambient takes the stored probe as it is.
    copy.ApplySettings();
    EXPECT_EQ(copy.GetRenderingAmbientProbe(), probe);
    DeleteObjectInternal(&copy);
}

TEST_F(RenderSettingsFixture, ApplyingResetsTheGlobalLightValues)
{
    ShaderPropertySheet& globals = *GetDefaultPassContext()->properties;
    const int32_t lightPos = ShaderPropertyName::GetID("_LightPos");
    globals.SetVector(lightPos, Vector4f(5, 5, 5, 0));
    m_Settings->ApplySettings();
    struct Case
    {
        const char* name;
        Vector4f value;
    } cases[] = {
        {"_LightPos", Vector4f(0, 0, 0, 1)},
        {"_LightDir", Vector4f(0, 0, 1, 0)},
        {"_LightColor", Vector4f(0, 0, 0, 0)},
        {"vemro_Lightmap_HDR", Vector4f(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        const int index = globals.FindPropertyIndex(ShaderPropertyName::GetID(c.name), kShaderPropVector);
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(globals.GetVector(index), c.value) << c.name;
    }
    EXPECT_GE(globals.FindTextureValue(ShaderPropertyName::GetID("_LightTextureB0")), 0);
    EXPECT_GE(globals.FindTextureValue(ShaderPropertyName::GetID("_HaloFalloff")), 0);
}

TEST_F(RenderSettingsFixture, AmbientGlobalsAreLinearInALinearProject)
{
    struct Case
    {
        int32_t colorSpace;
        float sky; // the stored sky channel as the device gets it
    } cases[] = {{0, 0.5f}, {1, GammaToLinearSpace(0.5f)}};
    for (const Case& c : cases)
    {
        SetColorSpace(c.colorSpace);
        LoadStored(*m_Settings, 104, sfbuild::RenderSettingsTree(),
                   Value::Fields({{"m_AmbientSkyColor", Color(0.5, 0.5, 0.5, 0.5)},
                                  {"m_SubtractiveShadowColor", Color(0.5, 0.5, 0.5, 1)}}));
        m_Settings->SetupAmbientGlobals();
        EXPECT_TRUE(NearVector(Builtin("vemro_AmbientSky"), Vector4f(c.sky, c.sky, c.sky, 0.5f)))
            << c.colorSpace;
        EXPECT_TRUE(NearVector(Builtin("glstate_lightmodel_ambient"),
                               Vector4f(c.sky * 0.5f, c.sky * 0.5f, c.sky * 0.5f, 0.25f)))
            << c.colorSpace;
        EXPECT_TRUE(NearVector(Builtin("vemro_ShadowColor"), Vector4f(c.sky, c.sky, c.sky, 1)))
            << c.colorSpace;
    }
}

TEST_F(RenderSettingsFixture, WithoutANamedSunTheSunIsTheMainDirectionalLight)
{
    Light& dim = MakeLight("dim", kLightDirectional);
    dim.SetIntensity(0.5f);
    Light& bright = MakeLight("bright", kLightDirectional);
    bright.SetIntensity(2.0f);
    MakeLight("point", kLightPoint).SetIntensity(10.0f);
    EXPECT_EQ(m_Settings->GetSun(), &bright);
    bright.SetEnabled(false);
    EXPECT_EQ(m_Settings->GetSun(), &dim) << "only registered lights";
}
