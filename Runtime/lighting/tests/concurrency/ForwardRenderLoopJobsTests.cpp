// The forward loop with graphics jobs on: the entries sort in a job on a worker while the camera's
// thread waits, then run as several ranges, each with its own pass-context copy and reference to
// the render-loop context. The draws and the callback nodes between queues must come out exactly
// as with one range, frame after frame, and so must the lights each draw gets from the per-node
// light lists the scene makes in jobs.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/lighting/ForwardShaderRenderLoop.h"
#include "Runtime/lighting/tests/ForwardLoopScene.h"
#include "Runtime/lighting/tests/LightingTestSupport.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/ShaderPassContext.h"

namespace
{
using forward_test::GetRecorder;

// Counts the commands the loop hands over, then runs them as the base device does.
class RangeCountingDevice : public shader_test::ShaderTestDevice
{
public:
    void ExecuteAsync(int count, AsyncCommandFunc function, AsyncCommandArg** arguments, void* userData,
                      const JobFence& dependsOn) noexcept override
    {
        commands.push_back(count);
        ShaderTestDevice::ExecuteAsync(count, function, arguments, userData, dependsOn);
    }
    std::vector<int> commands;
};

class ForwardRenderLoopJobsTest : public LightingFixture
{
protected:
    void SetUp() override
    {
        LightingFixture::SetUp();
        forward_test::AcceptBuilderPrograms();
        SetGfxDevice(&m_Device);
        ShaderPassContext::CreateDefault();
        GetRecorder().Clear();
        GetRecorder().device = &m_Device;
    }
    void TearDown() override
    {
        GetRecorder().device = nullptr;
        ShaderPassContext::DestroyDefault();
        SetGfxDevice(nullptr);
        LightingFixture::TearDown();
    }

    RangeCountingDevice m_Device;
};

TEST_F(ForwardRenderLoopJobsTest, SeveralRangesDrawWhatOneRangeDrawsFrameAfterFrame)
{
    ASSERT_TRUE(JobQueueExists());
    ASSERT_GE(GetJobQueue().GetWorkerThreadCount(), 2);
    Camera& camera = MakeCamera("Cam");
    camera.SetOpaqueSortMode(1);
    forward_test::Scene scene;
    std::vector<Material*> materials;
    for (const char* name : {"Test/A", "Test/B", "Test/C"})
        materials.push_back(scene.AddMaterial(scene.AddShader(name, {""})));
    std::vector<RenderObjectRecord> objects;
    for (int i = 0; i < 900; ++i)
    {
        const uint32_t node = scene.AddNode({materials[size_t(i % 3)]}, uint64_t(i % 2));
        objects.push_back(
            scene.Object(node, int16_t(1000 + (i * 7) % 5 * 300), -float((i * 37) % 101) - 1.f));
    }
    for (uint32_t queue : {900u, 1450u, 1950u, 2300u, 2450u})
        scene.AddCallbackNode(queue);

    auto frame = [&](bool jobs)
    {
        GetDefaultPassContext()->spreadAsyncCommandsOverWorkers = jobs;
        GetRecorder().Clear();
        scene.Render(camera, objects, true);
        return std::make_pair(GetRecorder().Nodes(), GetRecorder().callbacks);
    };
    const auto single = frame(false);
    ASSERT_EQ(m_Device.commands, std::vector<int>{1});
    EXPECT_EQ(single.first.size(), objects.size() + 5) << "every object and callback node once";
    EXPECT_EQ(single.second, (std::vector<uint32_t>{900, 1450, 1950, 2300, 2450}));
    for (int run = 0; run < 4; ++run)
    {
        m_Device.commands.clear();
        const auto ranged = frame(true);
        ASSERT_EQ(m_Device.commands.size(), 1u);
        EXPECT_GE(m_Device.commands[0], 2) << "one range per worker";
        EXPECT_EQ(ranged.first, single.first)
            << "run " << run << ": draws and callback nodes in the same order";
        EXPECT_EQ(ranged.second, single.second);
    }
    GetDefaultPassContext()->spreadAsyncCommandsOverWorkers = false;
}

TEST_F(ForwardRenderLoopJobsTest, LitObjectsGetTheSameLightsWhetherTheirListsAndDrawsRunOnOneThreadOrMany)
{
    ASSERT_TRUE(JobQueueExists());
    Camera& camera = MakeCamera("Cam");
    camera.SetOpaqueSortMode(1);
    MakeLight("Sun", kLightDirectional);
    // Important point lights in a row ahead of the camera: each reaches a few of the objects.
    for (int i = 0; i < 8; ++i)
    {
        Light& lamp = MakeLight(("Lamp" + std::to_string(i)).c_str(), kLightPoint);
        lamp.GetGameObject().QueryTransform()->SetPosition(
            Vector3f(float(i % 4) * 4.f - 6.f, 0.f, 10.f + float(i)));
        lamp.GetLightData().m_Range = 3.f;
        lamp.GetLightData().m_RenderMode = 1;
        lamp.RefreshLightData();
    }
    forward_test::Scene scene;
    Material* lit = scene.AddMaterial(scene.AddShader("Test/Lit", {"ForwardBase", "ForwardAdd"}));
    std::vector<RenderObjectRecord> objects;
    for (int i = 0; i < 600; ++i)
    {
        const uint32_t node = scene.AddNode({lit});
        scene.PlaceNode(node, Vector3f(float(i % 16) - 8.f, 0.f, 8.f + float(i % 12)), 0.5f, 0);
        objects.push_back(scene.Object(node, 2000, -float(i % 97) - 1.f));
    }

    using Seen = std::vector<std::tuple<uint32_t, std::string, float, float, float>>;
    auto frame = [&](bool jobs)
    {
        CullResults results;
        camera.Cull(results);
        GetDefaultPassContext()->spreadAsyncCommandsOverWorkers = jobs;
        GetRecorder().Clear();
        scene.Render(camera, objects, true, kRenderingPathForward, &results);
        Seen seen;
        for (const forward_test::Draw& d : GetRecorder().draws)
            seen.emplace_back(d.node, d.program, d.lightPosition.x, d.lightPosition.z, d.lightPosition.w);
        return seen;
    };
    const Seen single = frame(false);
    size_t additive = 0, sunlit = 0;
    for (const auto& draw : single)
    {
        additive += std::get<4>(draw) == 1.f ? 1 : 0;
        sunlit += std::get<4>(draw) == 0.f && std::get<3>(draw) == -1.f ? 1 : 0;
    }
    EXPECT_GT(additive, 0u) << "some objects lie inside a lamp's range";
    EXPECT_EQ(sunlit, objects.size()) << "every base pass carries the sun";
    for (int run = 0; run < 4; ++run)
        EXPECT_EQ(frame(true), single) << "run " << run;
    GetDefaultPassContext()->spreadAsyncCommandsOverWorkers = false;
}
} // namespace
