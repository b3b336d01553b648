#include <cmath>

#include "Runtime/camera/HaloManager.h"
#include "Runtime/core/math/ColorSpaceConversion.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/lighting/LightManager.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/lighting/tests/LightingTestSupport.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/objects/Transform.h"
#include "TestSupport/LogCapture.h"
#include "tools/sfbuild/LightingTrees.h"

using sfbuild::Value;

namespace
{
bool Near(float a, float b, float tolerance = 1e-5f)
{
    return std::fabs(a - b) <= tolerance;
}

Value StoredLight(std::vector<std::pair<std::string, Value>> fields)
{
    // The writer zero-fills unnamed fields; these give a loadable light.
    std::vector<std::pair<std::string, Value>> all = {
        {"m_Enabled", Value::Int(1)},
        {"m_Type", Value::Int(2)},
        {"m_Color",
         Value::Fields(
             {{"r", Value::Real(1)}, {"g", Value::Real(1)}, {"b", Value::Real(1)}, {"a", Value::Real(1)}})},
        {"m_Intensity", Value::Real(1)},
        {"m_Range", Value::Real(10)},
        {"m_SpotAngle", Value::Real(30)},
        {"m_CookieSize", Value::Real(10)},
        {"m_Shadows", Value::Fields({{"m_Strength", Value::Real(1)}, {"m_NearPlane", Value::Real(0.2)}})},
        {"m_Lightmapping", Value::Int(4)},
        {"m_CullingMask", Value::Fields({{"m_Bits", Value::Int(0xFFFFFFFF)}})},
        {"m_AreaSize", Value::Fields({{"x", Value::Real(1)}, {"y", Value::Real(1)}})},
    };
    for (auto& field : fields)
    {
        bool replaced = false;
        for (auto& existing : all)
            if (existing.first == field.first)
            {
                existing.second = field.second;
                replaced = true;
            }
        if (!replaced)
            all.push_back(field);
    }
    return Value::Fields(all);
}

std::vector<const Light*> RegisteredLights()
{
    std::vector<const Light*> lights;
    ForEachRegisteredLight([&](Light& light) { lights.push_back(&light); });
    return lights;
}
} // namespace

TEST_F(LightingFixture, LightStoredLayoutMatchesTheBuildersCurrentVersion)
{
    Light& light = MakeLight("Layout");
    EXPECT_EQ(DescribeTree(sfbuild::LightTree(8)), DescribeTree(GeneratedTree(light)));
}

TEST_F(LightingFixture, LightSettingsSurviveWriteAndRead)
{
    Light& stored = MakeLight("Stored");
    LoadStored(stored, 108, sfbuild::LightTree(8),
               StoredLight({{"m_Type", Value::Int(0)},
                            {"m_Color", Value::Fields({{"r", Value::Real(0.25)},
                                                       {"g", Value::Real(0.5)},
                                                       {"b", Value::Real(0.75)},
                                                       {"a", Value::Real(1)}})},
                            {"m_Intensity", Value::Real(2.5)},
                            {"m_Range", Value::Real(12)},
                            {"m_SpotAngle", Value::Real(45)},
                            {"m_CookieSize", Value::Real(3)},
                            {"m_Shadows", Value::Fields({{"m_Type", Value::Int(2)},
                                                         {"m_Resolution", Value::Int(3)},
                                                         {"m_CustomResolution", Value::Int(512)},
                                                         {"m_Strength", Value::Real(0.75)},
                                                         {"m_Bias", Value::Real(0.5)},
                                                         {"m_NormalBias", Value::Real(1.5)},
                                                         {"m_NearPlane", Value::Real(0.5)}})},
                            {"m_DrawHalo", Value::Int(1)},
                            {"m_BakingOutput", Value::Fields({{"probeOcclusionLightIndex", Value::Int(3)},
                                                              {"occlusionMaskChannel", Value::Int(2)},
                                                              {"lightmappingMask", Value::Int(4)}})},
                            {"m_RenderMode", Value::Int(1)},
                            {"m_CullingMask", Value::Fields({{"m_Bits", Value::Int(0x00F0)}})},
                            {"m_Lightmapping", Value::Int(1)},
                            {"m_AreaSize", Value::Fields({{"x", Value::Real(2)}, {"y", Value::Real(4)}})},
                            {"m_BounceIntensity", Value::Real(0.5)},
                            {"m_ColorTemperature", Value::Real(4000)},
                            {"m_UseColorTemperature", Value::Int(1)}}),
               true);
    Light& copy = MakeLight("Copy");
    CopyThroughStoredForm(stored, copy);

    for (const Light* light : {&stored, &copy})
    {
        const SharedLightData& d = light->GetLightData();
        EXPECT_EQ(d.m_Type, 0);
        EXPECT_FLOAT_EQ(d.m_Color.g, 0.5f);
        EXPECT_FLOAT_EQ(d.m_Color.b, 0.75f);
        EXPECT_FLOAT_EQ(d.m_Intensity, 2.5f);
        EXPECT_FLOAT_EQ(d.m_Range, 12.0f);
        EXPECT_FLOAT_EQ(d.m_SpotAngle, 45.0f);
        EXPECT_FLOAT_EQ(d.m_CookieSize, 3.0f);
        EXPECT_EQ(d.m_Shadows.m_Type, 2);
        EXPECT_EQ(d.m_Shadows.m_CustomResolution, 512);
        EXPECT_FLOAT_EQ(d.m_Shadows.m_NormalBias, 1.5f);
        EXPECT_FLOAT_EQ(d.m_Shadows.m_NearPlane, 0.5f);
        EXPECT_TRUE(d.m_DrawHalo);
        EXPECT_EQ(d.m_ProbeOcclusionLightIndex, 3);
        EXPECT_EQ(d.m_OcclusionMaskChannel, 2);
        EXPECT_EQ(d.m_LightmappingMask, 4u);
        EXPECT_EQ(d.m_RenderMode, 1);
        EXPECT_EQ(d.m_CullingMask, 0x00F0u);
        EXPECT_EQ(d.m_Lightmapping, 1);
        EXPECT_FLOAT_EQ(d.m_AreaSize.y, 4.0f);
        EXPECT_FLOAT_EQ(d.m_BounceIntensity, 0.5f);
        EXPECT_FLOAT_EQ(d.m_ColorTemperature, 4000.0f);
        EXPECT_TRUE(d.m_UseColorTemperature);
    }
}

TEST_F(LightingFixture, OlderStoredLightsAreUpgraded)
{
    struct Case
    {
        const char* what;
        int16_t version;
        int32_t colorSpace;
        std::vector<std::pair<std::string, Value>> stored;
        float intensity, cookieSize;
        int32_t probeIndex, maskChannel;
        uint32_t lightmappingMask;
    } cases[] = {
        {"v2 cookie size is twice the spot angle",
         2,
         0,
         {{"m_SpotAngle", Value::Real(40)}, {"m_ActuallyLightmapped", Value::Int(0)}},
         2.0f,
         80.0f,
         -1,
         -1,
         0u},
        {"v5 linear intensity doubles through the gamma curve",
         5,
         1,
         {{"m_Intensity", Value::Real(0.5)}},
         1.0f,
         10.0f,
         -1,
         -1,
         0u},
        {"v5 gamma intensity doubles", 5, 0, {{"m_Intensity", Value::Real(0.25)}}, 0.5f, 10.0f, -1, -1, 0u},
        {"v6 lightmapped is baked",
         6,
         0,
         {{"m_ActuallyLightmapped", Value::Int(1)}},
         1.0f,
         10.0f,
         -1,
         -1,
         0x20002u},
        {"v7 keeps its baking output",
         7,
         0,
         {{"m_BakingOutput", Value::Fields({{"probeOcclusionLightIndex", Value::Int(1)},
                                            {"occlusionMaskChannel", Value::Int(0)},
                                            {"lightmappingMask", Value::Int(0x10001)}})}},
         1.0f,
         10.0f,
         1,
         0,
         0x10001u},
    };
    for (const Case& c : cases)
    {
        SetColorSpace(c.colorSpace);
        Light& light = MakeLight(c.what);
        light.GetLightData().m_ColorTemperature = 1000.0f;
        light.GetLightData().m_UseColorTemperature = true;
        LoadStored(light, 108, sfbuild::LightTree(c.version), StoredLight(c.stored));
        const SharedLightData& d = light.GetLightData();
        EXPECT_TRUE(Near(d.m_Intensity, c.intensity)) << c.what << ": " << d.m_Intensity;
        EXPECT_FLOAT_EQ(d.m_CookieSize, c.cookieSize) << c.what;
        EXPECT_EQ(d.m_ProbeOcclusionLightIndex, c.probeIndex) << c.what;
        EXPECT_EQ(d.m_OcclusionMaskChannel, c.maskChannel) << c.what;
        EXPECT_EQ(d.m_LightmappingMask, c.lightmappingMask) << c.what;
        EXPECT_FLOAT_EQ(d.m_ColorTemperature, 6570.0f) << c.what << ": versions before 8 had no temperature";
        EXPECT_FALSE(d.m_UseColorTemperature) << c.what;
    }
}

TEST_F(LightingFixture, LoadedLightSettingsAreBroughtIntoRange)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, Value>> stored;
        int32_t type, lightmapping;
        float spotAngle, nearPlane, intensity, bias, strength;
    } cases[] = {
        {"spot angle 200", {{"m_SpotAngle", Value::Real(200)}}, 2, 4, 179, 0.2f, 1, 0, 1},
        {"spot angle 0.5", {{"m_SpotAngle", Value::Real(0.5)}}, 2, 4, 1, 0.2f, 1, 0, 1},
        {"near plane 0.001 at range 10",
         {{"m_Shadows",
           Value::Fields({{"m_NearPlane", Value::Real(0.001)}, {"m_Strength", Value::Real(1)}})}},
         2,
         4,
         30,
         0.1f,
         1,
         0,
         1},
        {"near plane 0.001 at range 2",
         {{"m_Range", Value::Real(2)},
          {"m_Shadows",
           Value::Fields({{"m_NearPlane", Value::Real(0.001)}, {"m_Strength", Value::Real(1)}})}},
         2,
         4,
         30,
         0.02f,
         1,
         0,
         1},
        {"near plane 50",
         {{"m_Shadows", Value::Fields({{"m_NearPlane", Value::Real(50)}, {"m_Strength", Value::Real(1)}})}},
         2,
         4,
         30,
         10,
         1,
         0,
         1},
        {"bias and strength beyond their ranges",
         {{"m_Shadows", Value::Fields({{"m_NearPlane", Value::Real(0.2)},
                                       {"m_Bias", Value::Real(20)},
                                       {"m_Strength", Value::Real(-1)}})}},
         2,
         4,
         30,
         0.2f,
         1,
         10,
         0},
        {"negative intensity", {{"m_Intensity", Value::Real(-3)}}, 2, 4, 30, 0.2f, 0, 0, 1},
        {"type 7 is an area light, which is baked", {{"m_Type", Value::Int(7)}}, 3, 2, 30, 0.2f, 1, 0, 1},
        {"lightmapping 3", {{"m_Lightmapping", Value::Int(3)}}, 2, 4, 30, 0.2f, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        Light& light = MakeLight(c.what);
        LoadStored(light, 108, sfbuild::LightTree(), StoredLight(c.stored));
        const SharedLightData& d = light.GetLightData();
        EXPECT_EQ(d.m_Type, c.type) << c.what;
        EXPECT_EQ(d.m_Lightmapping, c.lightmapping) << c.what;
        EXPECT_FLOAT_EQ(d.m_SpotAngle, c.spotAngle) << c.what;
        EXPECT_TRUE(Near(d.m_Shadows.m_NearPlane, c.nearPlane)) << c.what << ": " << d.m_Shadows.m_NearPlane;
        EXPECT_FLOAT_EQ(d.m_Intensity, c.intensity) << c.what;
        EXPECT_FLOAT_EQ(d.m_Shadows.m_Bias, c.bias) << c.what;
        EXPECT_FLOAT_EQ(d.m_Shadows.m_Strength, c.strength) << c.what;
    }
}

TEST_F(LightingFixture, DerivedLightValues)
{
    Light& light = MakeLight("Spot", kLightSpot);
    light.GetGameObject().QueryTransform()->SetPosition(Vector3f(1, 2, 3));
    const SharedLightData& d = light.GetLightData();
    EXPECT_TRUE(Near(d.m_CotanHalfSpotAngle, 3.7320507f));
    EXPECT_TRUE(Near(d.m_InvCosHalfSpotAngle, 1.0352762f));
    EXPECT_TRUE(Near(d.m_AreaRange, 7.0533681f));
    EXPECT_FLOAT_EQ(d.m_LightConstants.attenuation, 0.25f);
    EXPECT_FLOAT_EQ(d.m_LightConstants.spotAngle, 30.0f);
    EXPECT_EQ(d.m_LightConstants.positionOrDirection, Vector4f(1, 2, 3, 1)) << "follows its transform";

    // A light too dim to reach anywhere has no area range, not an undefined one.
    light.SetIntensity(0.001f);
    EXPECT_EQ(light.GetLightData().m_AreaRange, 0.0f);
    light.SetIntensity(-1.0f);
    EXPECT_EQ(light.GetIntensity(), 0.0f);
    EXPECT_EQ(light.GetLightData().m_AreaRange, 0.0f);
}

TEST_F(LightingFixture, FinalColourIgnoresTemperatureWithoutLinearIntensity)
{
    Light& light = MakeLight("Warm");
    light.GetLightData().m_UseColorTemperature = true;
    light.GetLightData().m_ColorTemperature = 1500.0f;
    light.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    light.SetIntensity(2.0f);
    const ColorRGBAf& c = light.GetLightData().m_FinalColor;
    EXPECT_FLOAT_EQ(c.r, 1.0f) << "gamma curve of colour times intensity";
    EXPECT_FLOAT_EQ(c.b, 1.0f);
    EXPECT_FLOAT_EQ(c.a, 2.0f);
}

TEST_F(LightingFixture, BakeTypeAndEffectiveMask)
{
    struct Case
    {
        int32_t type;
        uint32_t mask;
        int32_t bakeType;
        uint32_t effective;
    } cases[] = {
        {kLightArea, 0x1, kLightBaked, 0x20002}, {kLightPoint, 0, kLightRealtime, 0x10001},
        {kLightPoint, 0x2, kLightBaked, 0x2},    {kLightPoint, 0x4, kLightMixed, 0x4},
        {kLightSpot, 0x3, kLightRealtime, 0x3},  {kLightPoint, 0x20002, kLightBaked, 0x20002},
    };
    for (const Case& c : cases)
    {
        Light& light = MakeLight("Baked", c.type);
        light.GetLightData().m_LightmappingMask = c.mask;
        EXPECT_EQ(GetLightmapBakeType(light.GetLightData()), c.bakeType) << c.type << " " << c.mask;
        EXPECT_EQ(GetEffectiveLightmappingMask(light.GetLightData()), c.effective) << c.type << " " << c.mask;
    }
}

TEST_F(LightingFixture, OnlyEnabledActiveLightsAreInTheList)
{
    Light& first = MakeLight("First");
    Light& second = MakeLight("Second");
    EXPECT_EQ(RegisteredLights(), (std::vector<const Light*>{&first, &second}));
    first.SetEnabled(false);
    EXPECT_EQ(RegisteredLights(), (std::vector<const Light*>{&second}));
    first.SetEnabled(true);
    EXPECT_EQ(RegisteredLights(), (std::vector<const Light*>{&second, &first})) << "re-added at the end";
    second.GetGameObject().Deactivate(0);
    EXPECT_EQ(RegisteredLights(), (std::vector<const Light*>{&first}));
}

TEST_F(LightingFixture, CookiesOfTheWrongKindAreRemoved)
{
    struct Case
    {
        const char* what;
        int32_t type;
        int32_t width, height;
        bool kept;
        const char* error;
    } cases[] = {
        {"square spot cookie", kLightSpot, 128, 128, true, ""},
        {"256 x 128 spot cookie", kLightSpot, 256, 128, false,
         "Spotlight cookies must be square (width and height must be equal)"},
        {"2D cookie on a point light", kLightPoint, 64, 64, false, ""},
        {"2D cookie on a directional light", kLightDirectional, 64, 32, true, ""},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            Object::Produce(Texture2D::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
        texture->Reset();
        ASSERT_TRUE(texture->InitTexture(c.width, c.height, kTexFormatRGBA32, 0, 1, -1)) << c.what;
        Light& light = MakeLight(c.what, c.type);
        light.GetLightData().m_Cookie = PPtr<Texture>(texture);
        LogCapture log;
        light.CheckConsistency();
        light.RefreshLightData();
        EXPECT_EQ(light.GetLightData().m_Cookie.GetInstanceID(), c.kept ? texture->GetInstanceID() : 0)
            << c.what;
        EXPECT_EQ(light.GetLightData().m_HasCookie, c.kept) << c.what;
        const std::string logged = log.Take();
        if (*c.error != '\0')
            EXPECT_NE(logged.find(c.error), std::string::npos) << c.what << ": " << logged;
        else
            EXPECT_EQ(logged, "") << c.what;
        DeleteObjectInternal(texture);
    }
}

TEST_F(LightingFixture, HaloFollowsTheLightAndTheRenderSettings)
{
    RenderSettings* settings = static_cast<RenderSettings*>(
        Object::Produce(RenderSettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    settings->Reset(); // halo strength 0.5
    SetManagerInTable(ManagerContext::kRenderSettings, settings);

    Light& light = MakeLight("Halo");
    light.GetGameObject().QueryTransform()->SetPosition(Vector3f(1, 2, 3));
    light.GetLightData().m_DrawHalo = true;
    light.SetColor(ColorRGBAf(1, 1, 1, 1));
    ASSERT_NE(light.GetHaloHandle(), 0);
    const HaloRecord* halo = GetHaloManager().FindHalo(light.GetHaloHandle());
    ASSERT_NE(halo, nullptr);
    EXPECT_FLOAT_EQ(halo->size, 5.0f) << "strength 0.5 times range 10";
    EXPECT_EQ(halo->position, Vector3f(1, 2, 3));
    // White light times the gamma curve of 0.5, packed.
    const uint8_t channel = uint8_t(LinearToGammaSpace(0.5f) * 255.0f + 0.5f);
    EXPECT_EQ(halo->color, ColorRGBA32(channel, channel, channel, channel));

    const int32_t handle = light.GetHaloHandle();
    light.SetEnabled(false);
    EXPECT_EQ(light.GetHaloHandle(), 0);
    EXPECT_EQ(GetHaloManager().FindHalo(handle), nullptr);
    light.SetEnabled(true);
    ASSERT_NE(light.GetHaloHandle(), 0);
    light.GetLightData().m_DrawHalo = false;
    settings->RefreshLightHalosAndFlares(1);
    EXPECT_EQ(light.GetHaloHandle(), 0) << "turning the halo off deletes it";

    SetManagerInTable(ManagerContext::kRenderSettings, nullptr);
    DeleteObjectInternal(settings);
}

namespace
{
// Stands for the animation module: keeps the binding the light registers.
class RecordingAnimation : public IAnimation
{
public:
    void RegisterCustomBinding(const TypeRTTI* type, int32_t kind,
                               IAnimationBinding* binding) noexcept override
    {
        registeredType = type;
        registeredKind = kind;
        registered = binding;
    }
    bool MapNameHashesToSkeletonIndices(Animator&, const uint32_t*, int, int*) noexcept override
    {
        return false;
    }

    const TypeRTTI* registeredType = nullptr;
    int32_t registeredKind = -1;
    IAnimationBinding* registered = nullptr;
};
} // namespace

TEST_F(LightingFixture, AnimationCurvesDriveTheLightThroughItsBinding)
{
    RecordingAnimation animation;
    SetIAnimation(&animation);
    Light::RegisterAnimatedProperties();
    ASSERT_NE(animation.registered, nullptr);
    EXPECT_EQ(animation.registeredType, Light::GetTypeStatic());
    EXPECT_EQ(animation.registeredKind, 25);

    Light& light = MakeLight("Animated", kLightSpot);
    struct Case
    {
        const char* path;
        float written;
        float read; // through the binding afterwards
    } cases[] = {
        {"m_Intensity", -3.0f, 0.0f},    {"m_Range", -5.0f, 0.0f},         {"m_Range", 7.0f, 7.0f},
        {"m_SpotAngle", 200.0f, 179.0f}, {"m_Color.g", 0.25f, 0.25f},      {"m_DrawHalo", 0.5f, 1.0f},
        {"m_DrawHalo", 0.0005f, 0.0f},   {"m_Shadows.m_Bias", 4.0f, 4.0f}, {"m_ColorTemperature", 0.2f, 1.0f},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        ASSERT_TRUE(animation.registered->GenerateBinding(c.path, false, generic)) << c.path;
        BoundCurve bound;
        ASSERT_NE(animation.registered->GetValueType(generic, &bound), nullptr) << c.path;
        bound.targetObject = &light;
        SharedLightData* before = &light.GetLightData();
        before->AddRef(); // a job holding the record
        animation.registered->SetFloatValue(bound, c.written);
        EXPECT_FLOAT_EQ(animation.registered->GetFloatValue(bound), c.read) << c.path;
        EXPECT_NE(&light.GetLightData(), before) << c.path << ": the held record stays as it was";
        before->Release();
    }

    Light::CleanupClass();
    SetIAnimation(nullptr);
}
