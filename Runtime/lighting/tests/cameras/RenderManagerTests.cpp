#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderOperations.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/objects/GameObjectUtility.h"

namespace
{
// Records the manager's calls into the camera operations as "cull A", "render A 4", ...
class RenderManagerTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        s_Test = this;
        CameraRenderOperations operations;
        operations.cull = [](Camera& camera, CullResults&) { s_Test->Record("cull", camera); };
        operations.render = [](Camera& camera, CullResults&, int flags)
        {
            s_Test->Record("render", camera, flags);
            if (s_Test->m_DuringRender)
                s_Test->m_DuringRender(camera);
        };
        m_Previous = SetCameraRenderOperations(operations);
    }
    void TearDown() override
    {
        SetCameraRenderOperations(m_Previous);
        s_Test = nullptr;
        CameraFixture::TearDown();
    }
    void Record(const char* what, Camera& camera, int flags = -1)
    {
        m_Calls += std::string(what) + " " + camera.GetName() +
                   (flags >= 0 ? " " + std::to_string(flags) : "") + ";";
    }
    std::string Order() const
    {
        std::string text;
        for (int32_t id : GetRenderManagerPtr()->GetOnscreenCameras())
            text += Object::ResolveInstanceID(id) != nullptr ? Object::ResolveInstanceID(id)->GetName() : "?";
        return text;
    }

    std::string m_Calls;
    std::function<void(Camera&)> m_DuringRender;
    CameraRenderOperations m_Previous;
    static RenderManagerTest* s_Test;
};
RenderManagerTest* RenderManagerTest::s_Test = nullptr;

TEST_F(RenderManagerTest, EqualDepthsKeepTheirOrderOfAddition)
{
    Camera& first = MakeCamera("A");
    Camera& second = MakeCamera("B");
    Camera& third = MakeCamera("C");
    // Depth changes re-add the camera, so set them in the order of addition the case names.
    for (Camera* camera : {&first, &second, &third})
        camera->SetEnabled(false);
    first.SetDepth(1.f);
    second.SetDepth(-1.f);
    third.SetDepth(1.f);
    for (Camera* camera : {&first, &second, &third})
        camera->SetEnabled(true);
    EXPECT_EQ(Order(), "BAC");
}

TEST_F(RenderManagerTest, CamerasRenderInOrderOnDisplayZeroOnly)
{
    MakeCamera("A").SetDepth(2.f);
    MakeCamera("B");
    RenderManager& manager = *GetRenderManagerPtr();
    manager.RenderCameras(1);
    EXPECT_EQ(m_Calls, "");
    manager.RenderCameras(0);
    EXPECT_EQ(m_Calls, "cull B;render B 4;cull A;render A 4;");
    EXPECT_STREQ(manager.GetCurrentCamera()->GetName(), "A") << "the last rendered camera stays current";
    EXPECT_FALSE(manager.IsRendering());
}

// Scripts that run while cameras render change the camera lists only when rendering ends.
TEST_F(RenderManagerTest, ChangesDuringRenderingWaitUntilItEnds)
{
    enum Change
    {
        kDisable,
        kDisableAndEnable,
        kDestroy
    };
    struct Case
    {
        Change change;
        const char* calls;
        const char* orderAfter;
    };
    const Case cases[] = {
        {kDisable, "cull A;render A 4;", "A"},
        {kDisableAndEnable, "cull A;render A 4;cull B;render B 4;", "AB"},
        {kDestroy, "cull A;render A 4;", "A"},
    };
    for (const Case& c : cases)
    {
        Camera& a = MakeCamera("A");
        Camera& b = MakeCamera("B");
        const int32_t bID = b.GetInstanceID();
        m_Calls.clear();
        std::string orderDuring;
        m_DuringRender = [&, bID](Camera& camera)
        {
            if (&camera != &a)
                return;
            Camera& other = *static_cast<Camera*>(Object::ResolveInstanceID(bID));
            if (c.change == kDestroy)
                DestroyGameObjectHierarchy(other.GetGameObject());
            else
                other.SetEnabled(false);
            if (c.change == kDisableAndEnable)
                other.SetEnabled(true);
            orderDuring = Order();
        };
        GetRenderManagerPtr()->RenderCameras(0);
        EXPECT_EQ(m_Calls, c.calls) << c.change;
        EXPECT_EQ(orderDuring, c.change == kDestroy ? "A?" : "AB") << c.change;
        EXPECT_EQ(Order(), c.orderAfter) << c.change;
        m_DuringRender = nullptr;
        CameraFixture::TearDown();
        EXPECT_EQ(Order(), "");
    }
}

TEST_F(RenderManagerTest, OffscreenRenderingAppliesPendingChanges)
{
    Camera& a = MakeCamera("A");
    RenderManager& manager = *GetRenderManagerPtr();
    // No off-screen cameras: nothing is culled, and the manager is not left rendering.
    manager.RenderOffscreenCameras();
    EXPECT_EQ(m_Calls, "");
    EXPECT_FALSE(manager.IsRendering());
    EXPECT_EQ(manager.GetCameraCount(), 1);
    a.SetEnabled(false);
    EXPECT_EQ(manager.GetCameraCount(), 0);
}
} // namespace
