#include <cmath>

#include "Runtime/camera/Camera.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/tests/LightingTestSupport.h"
#include "Runtime/objects/Transform.h"

namespace
{
class LightCullingFixture : public LightingFixture
{
protected:
    // A camera at the origin looking along +z with its far plane at 100.
    CullingParameters MakeCameraParameters()
    {
        Camera& camera = MakeCamera("Eye");
        camera.SetFar(100.0f);
        CullingParameters parameters;
        SetupCullingParameters(camera.GetGameObject().QueryTransform()->GetLocalToWorldMatrixNoScale(),
                               camera.GetWorldToClipMatrix(), camera.GetNear(), camera.GetFar(), 0xFFFFFFFFu,
                               parameters);
        return parameters;
    }

    Light& PlaceLight(const char* name, int32_t type, const Vector3f& position, float range = 2.0f)
    {
        Light& light = MakeLight(name, type);
        light.GetGameObject().QueryTransform()->SetPosition(position);
        light.GetLightData().m_Range = range;
        light.RefreshLightData();
        return light;
    }

    void Cull(const CullingParameters& parameters, ActiveLights& active)
    {
        JobFence fence;
        CullLights(parameters, active, fence);
        SyncFence(fence);
    }
};

void AppendCallbackPointLight(const CullingParameters&, dynamic_array<ActiveLight>& records, int32_t& added,
                              int32_t type);
SharedLightData* gCallbackLight = nullptr;

void AppendCallbackPointLight(const CullingParameters&, dynamic_array<ActiveLight>& records, int32_t& added,
                              int32_t type)
{
    if (type != kLightPoint)
        return;
    ActiveLight record{};
    gCallbackLight->AddRef();
    record.lightData = gCallbackLight;
    record.lightType = kLightPoint;
    record.fade = 0.25f;
    records.push_back(record);
    ++added;
}
} // namespace

TEST_F(LightCullingFixture, NoLightsSchedulesNothing)
{
    const CullingParameters parameters = MakeCameraParameters();
    ActiveLights active;
    active.hasMainLight = true;
    active.directionalShadows = true;
    JobFence fence;
    CullLights(parameters, active, fence);
    EXPECT_FALSE(fence.HasGroup());
    EXPECT_TRUE(active.lights.empty());
    EXPECT_FALSE(active.hasMainLight);
    EXPECT_FALSE(active.directionalShadows);
}

TEST_F(LightCullingFixture, MainLightIsTheBrightestDirectionalLight)
{
    struct Lamp
    {
        float intensity;
        int32_t shadows;
        int32_t renderMode;
    };
    struct Case
    {
        const char* what;
        std::vector<Lamp> lamps;
        int main; // index into lamps, -1 for none
        bool directionalShadows;
    } cases[] = {
        {"equal luminance: the first wins", {{1, 0, 0}, {1, 0, 0}}, 0, false},
        {"the brighter one", {{0.5f, 0, 0}, {1, 0, 0}}, 1, false},
        {"render mode 2 is never main", {{0.5f, 0, 0}, {4, 0, 2}}, 0, false},
        {"only render mode 2: no main light", {{4, 0, 2}}, -1, false},
        {"shadows count 16 times", {{1, 0, 0}, {0.1f, 1, 0}}, 1, true},
        {"shadows times 16 just below", {{1, 0, 0}, {0.06f, 2, 0}}, 0, true},
    };
    for (const Case& c : cases)
    {
        std::vector<Light*> lights;
        for (const Lamp& lamp : c.lamps)
        {
            Light& light = MakeLight(c.what, kLightDirectional);
            light.GetLightData().m_Shadows.m_Type = lamp.shadows;
            light.GetLightData().m_RenderMode = lamp.renderMode;
            light.SetIntensity(lamp.intensity);
            lights.push_back(&light);
        }
        ActiveLights active;
        Cull(MakeCameraParameters(), active);
        ASSERT_EQ(active.directionalCount, int32_t(c.lamps.size())) << c.what;
        EXPECT_EQ(active.hasMainLight, c.main >= 0) << c.what;
        EXPECT_EQ(active.directionalShadows, c.directionalShadows) << c.what;
        // Main light first, then the others in list order.
        std::vector<const SharedLightData*> expected;
        if (c.main >= 0)
            expected.push_back(&lights[c.main]->GetLightData());
        for (size_t i = 0; i < lights.size(); ++i)
            if (int(i) != c.main)
                expected.push_back(&lights[i]->GetLightData());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(active.lights[i].lightData, expected[i]) << c.what << " record " << i;
        EXPECT_EQ(FindMainLight(true), c.main >= 0 ? lights[c.main] : nullptr) << c.what;
        TearDown();
        SetUp();
    }
}

TEST_F(LightCullingFixture, LocalLightsAreVisibleFadingOrDropped)
{
    const CullingParameters parameters = MakeCameraParameters();
    // Range 2; the far plane is at z = 100.
    Light& visiblePoint = PlaceLight("visible point", kLightPoint, Vector3f(0, 0, 10));
    Light& visibleSpot = PlaceLight("visible spot", kLightSpot, Vector3f(0, 0, 10));
    Light& fadingPoint = PlaceLight("1.5 radii beyond far", kLightPoint, Vector3f(0, 0, 103));
    PlaceLight("2 radii beyond far", kLightPoint, Vector3f(0, 0, 104));
    Light& fadingSpot =
        PlaceLight("spot beyond far", kLightSpot, Vector3f(0, 0, 100 + 2 * 1.0352762f * 1.25f));

    ActiveLights active;
    Cull(parameters, active);
    ASSERT_EQ(active.lights.size(), 4u);
    EXPECT_EQ(active.visibleSpotCount, 1);
    EXPECT_EQ(active.visiblePointCount, 1);
    EXPECT_EQ(active.fadingSpotCount, 1);
    EXPECT_EQ(active.fadingPointCount, 1);

    const ActiveLight& spot = active.lights[0];
    EXPECT_EQ(spot.lightData, &visibleSpot.GetLightData());
    EXPECT_TRUE(spot.isOnScreen);
    EXPECT_FALSE(spot.isFading);
    EXPECT_FLOAT_EQ(spot.fade, 1.0f);

    const ActiveLight& point = active.lights[1];
    EXPECT_EQ(point.lightData, &visiblePoint.GetLightData());
    EXPECT_FLOAT_EQ(point.boundingSphere.w, 2.0f);
    EXPECT_EQ(point.bounds.m_Extent, Vector3f(2, 2, 2));
    // The cube's near face (z = 8, half size 2) seen with a 60 degree vertical view at aspect 2.
    const float halfHeight = 2.0f / (8.0f * std::tan(3.14159265f / 6.0f));
    EXPECT_NEAR(point.eyeRects[0].width, halfHeight * 0.5f, 1e-4f);
    EXPECT_NEAR(point.eyeRects[0].height, halfHeight, 1e-4f);
    EXPECT_NEAR(point.eyeRects[0].x + point.eyeRects[0].width * 0.5f, 0.5f, 1e-4f);

    EXPECT_EQ(active.lights[2].lightData, &fadingSpot.GetLightData());
    EXPECT_NEAR(active.lights[2].fade, 0.75f, 1e-3f);
    const ActiveLight& fading = active.lights[3];
    EXPECT_EQ(fading.lightData, &fadingPoint.GetLightData());
    EXPECT_TRUE(fading.isFading);
    EXPECT_FALSE(fading.isOnScreen);
    EXPECT_NEAR(fading.fade, 0.5f, 1e-3f);
    EXPECT_EQ(fading.eyeRects[0], Rectf(0, 0, 0, 0));
    EXPECT_EQ(visiblePoint.GetLightData().GetRefCount(), 2) << "the record holds a reference";
    active.Clear();
    EXPECT_EQ(visiblePoint.GetLightData().GetRefCount(), 1);
}

TEST_F(LightCullingFixture, LightsThatCannotLightAnythingAreNotCollected)
{
    struct Case
    {
        const char* what;
        int32_t type;
        uint32_t cullingMask;
        float intensity;
        uint32_t lightmappingMask;
        float spotAngle;
        bool collected;
    } cases[] = {
        {"a plain point light", kLightPoint, 0x1, 1, 0, 30, true},
        {"no layer shared with the camera", kLightPoint, 0x2, 1, 0, 30, false},
        {"intensity 0.0005", kLightPoint, 0x1, 0.0005f, 0, 30, false},
        {"fully baked", kLightPoint, 0x1, 1, 0x2, 30, false},
        {"spot angle below 0.001", kLightSpot, 0x1, 1, 0, 0.0005f, false},
        {"directional", kLightDirectional, 0x1, 1, 0, 30, true},
    };
    for (const Case& c : cases)
    {
        Light& light = PlaceLight(c.what, c.type, Vector3f(0, 0, 10));
        SharedLightData& d = light.GetLightData();
        d.m_CullingMask = c.cullingMask;
        d.m_Intensity = c.intensity;
        d.m_LightmappingMask = c.lightmappingMask;
        d.m_SpotAngle = c.spotAngle;
        CollectedLights collected;
        CollectLights(0x1, collected);
        EXPECT_EQ(collected.local.size() + collected.directional.size(), c.collected ? 1u : 0u) << c.what;
        light.SetEnabled(false);
    }
}

TEST_F(LightCullingFixture, CallbackRecordsFollowTheVisibleLightsOfTheirType)
{
    Light& callbackLight = MakeLight("from a callback");
    callbackLight.SetEnabled(false);
    gCallbackLight = &callbackLight.GetLightData();
    GetGlobalCallbacks().lightCulling.Register(&AppendCallbackPointLight);
    const CullingParameters parameters = MakeCameraParameters();
    Light& visible = PlaceLight("visible point", kLightPoint, Vector3f(0, 0, 10));
    {
        ActiveLights active;
        Cull(parameters, active);
        ASSERT_EQ(active.lights.size(), 2u);
        EXPECT_EQ(active.visiblePointCount, 2);
        EXPECT_EQ(active.lights[0].lightData, &visible.GetLightData());
        EXPECT_EQ(active.lights[1].lightData, gCallbackLight);
        EXPECT_EQ(gCallbackLight->GetRefCount(), 2) << "the copy holds its own reference";
    }
    EXPECT_EQ(gCallbackLight->GetRefCount(), 1);
    GetGlobalCallbacks().lightCulling.Unregister(&AppendCallbackPointLight);
    gCallbackLight = nullptr;
}

TEST_F(LightCullingFixture, RangesOfManyLightsKeepListOrder)
{
    const CullingParameters parameters = MakeCameraParameters();
    std::vector<const SharedLightData*> visible;
    std::vector<const SharedLightData*> fading;
    for (int i = 0; i < 70; ++i)
    {
        // Every third light sits 1.5 radii beyond the far plane.
        const bool fades = i % 3 == 2;
        Light& light =
            PlaceLight("row", kLightPoint, Vector3f(float(i % 5) - 2.0f, 0, fades ? 103.0f : 20.0f + i));
        (fades ? fading : visible).push_back(&light.GetLightData());
    }
    ActiveLights active;
    Cull(parameters, active);
    ASSERT_EQ(active.visiblePointCount, int32_t(visible.size()));
    ASSERT_EQ(active.fadingPointCount, int32_t(fading.size()));
    for (size_t i = 0; i < visible.size(); ++i)
        EXPECT_EQ(active.lights[i].lightData, visible[i]) << i;
    for (size_t i = 0; i < fading.size(); ++i)
        EXPECT_EQ(active.lights[visible.size() + i].lightData, fading[i]) << i;
}
