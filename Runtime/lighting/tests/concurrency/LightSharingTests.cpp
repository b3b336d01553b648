// Jobs read light records while the main thread edits the lights: the edits go to copies, so a
// job's record never changes under it. Run under the thread sanitizer.
#include <atomic>
#include <thread>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CullingParameters.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/tests/LightingTestSupport.h"
#include "Runtime/objects/Transform.h"

TEST_F(LightingFixture, EditsLeaveARecordHeldByAJobUnchanged)
{
    Light& light = MakeLight("Shared");
    light.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    SharedLightData* held = &light.GetLightData();
    held->AddRef();

    std::atomic<bool> done{false};
    std::atomic<int> changedReads{0};
    std::thread job(
        [&]
        {
            while (!done.load(std::memory_order_acquire))
                if (held->m_Color.r != 0.25f || held->m_Color.g != 0.5f)
                    changedReads.fetch_add(1);
        });
    for (int i = 0; i < 200; ++i)
        light.SetColor(ColorRGBAf(float(i) / 200.0f, 0.0f, 0.0f, 1.0f));
    done.store(true, std::memory_order_release);
    job.join();

    EXPECT_EQ(changedReads.load(), 0);
    EXPECT_NE(&light.GetLightData(), held) << "the light edits its own copy";
    EXPECT_EQ(light.GetLightData().GetRefCount(), 1);
    EXPECT_FLOAT_EQ(held->m_Color.r, 0.25f);
    EXPECT_FLOAT_EQ(held->m_Color.b, 0.75f);
    EXPECT_EQ(held->GetRefCount(), 1) << "the light let go of the old record";
    held->Release();
}

TEST_F(LightingFixture, CullingJobsKeepTheRecordsOfLightsEditedMeanwhile)
{
    std::vector<Light*> lights;
    for (int i = 0; i < 64; ++i)
    {
        Light& light = MakeLight("culled", i % 2 == 0 ? kLightPoint : kLightSpot);
        light.GetGameObject().QueryTransform()->SetPosition(Vector3f(float(i % 8) - 4.0f, 0.0f, 20.0f + i));
        light.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        lights.push_back(&light);
    }
    Light& sun = MakeLight("sun", kLightDirectional);
    sun.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    Camera& camera = MakeCamera("Eye");
    CullingParameters parameters;
    SetupCullingParameters(camera.GetGameObject().QueryTransform()->GetLocalToWorldMatrixNoScale(),
                           camera.GetWorldToClipMatrix(), camera.GetNear(), camera.GetFar(), 0xFFFFFFFFu,
                           parameters);

    ActiveLights active;
    JobFence fence;
    CullLights(parameters, active, fence);
    for (Light* light : lights)
        light->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    sun.SetIntensity(3.0f);
    SyncFence(fence);

    ASSERT_EQ(active.lights.size(), lights.size() + 1);
    for (const ActiveLight& record : active.lights)
    {
        EXPECT_FLOAT_EQ(record.lightData->m_Color.g, 0.5f);
        EXPECT_FLOAT_EQ(record.lightData->m_Intensity, 1.0f);
    }
    for (Light* light : lights)
        EXPECT_FLOAT_EQ(light->GetColor().g, 0.0f) << "the lights have their edits";
}
