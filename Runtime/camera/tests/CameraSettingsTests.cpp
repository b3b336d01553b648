#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/objects/Transform.h"
#include "TestSupport/LogCapture.h"
#include "tools/sfbuild/CameraTree.h"

namespace
{
using sfbuild::Value;

// A stored camera as a new one would store it, with the fields a case overrides.
Value StoredCamera(std::vector<std::pair<std::string, Value>> overrides)
{
    std::vector<std::pair<std::string, Value>> fields = {
        {"m_Enabled", Value::Int(1)},
        {"m_ClearFlags", Value::Int(1)},
        {"m_NormalizedViewPortRect", Value::Fields({{"width", Value::Real(1)}, {"height", Value::Real(1)}})},
        {"near clip plane", Value::Real(0.3)},
        {"far clip plane", Value::Real(1000)},
        {"field of view", Value::Real(60)},
        {"orthographic size", Value::Real(5)},
        {"m_CullingMask", Value::Fields({{"m_Bits", Value::Int(0xFFFFFFFF)}})},
        {"m_RenderingPath", Value::Int(-1)},
        {"m_TargetEye", Value::Int(3)},
        {"m_StereoConvergence", Value::Real(10)},
        {"m_StereoSeparation", Value::Real(0.022)},
    };
    for (auto& [name, value] : overrides)
    {
        bool replaced = false;
        for (auto& field : fields)
            if (field.first == name)
            {
                field.second = value;
                replaced = true;
            }
        if (!replaced)
            fields.emplace_back(name, value);
    }
    return Value::Fields(std::move(fields));
}

bool Near(float a, float b, float tolerance = 1e-5f)
{
    return std::fabs(a - b) <= tolerance;
}
} // namespace

TEST_F(CameraFixture, NewCameraHasTheDocumentedSettings)
{
    Camera& camera = MakeCamera("Main");
    struct Case
    {
        const char* what;
        double actual;
        double expected;
    } cases[] = {
        {"field of view", camera.GetFov(), 60},
        {"near", camera.GetNear(), 0.3f},
        {"far", camera.GetFar(), 1000},
        {"depth", camera.GetDepth(), 0},
        {"clear flags", double(camera.GetClearFlags()), 1},
        {"orthographic size", camera.GetOrthographicSize(), 5},
        {"orthographic", double(camera.GetOrthographic()), 0},
        {"stored rendering path", double(camera.GetStoredRenderingPath()), -1},
        {"HDR", double(camera.GetHDR()), 1},
        {"MSAA", double(camera.GetAllowMSAA()), 1},
        {"occlusion culling", double(camera.GetOcclusionCulling()), 1},
        {"target eye", double(camera.GetTargetEye()), 3},
        {"stereo separation", camera.GetStereoSeparation(), 0.022f},
        {"stereo convergence", camera.GetStereoConvergence(), 10},
        {"culling mask", double(camera.GetCullingMask()), double(0xFFFFFFFFu)},
        {"background alpha", camera.GetBackgroundColor().a, 0},
        {"background blue", camera.GetBackgroundColor().b, 121.0f / 255.0f},
        {"camera type", double(camera.GetCameraType()), 1},
        {"rect width", camera.GetNormalizedViewportRect().width, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
    // The implicit aspect follows the 1000 x 500 screen.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    EXPECT_TRUE(GetRenderManagerPtr()->HasCamera(&camera));
}

TEST_F(CameraFixture, HandWrittenTreeMatchesTheClassLayout)
{
    Camera& camera = MakeCamera("Layout");
    EXPECT_EQ(DescribeTree(sfbuild::CameraTree()), DescribeTree(GeneratedTree(camera)));
}

TEST_F(CameraFixture, LoadedSettingsAreBroughtIntoRange)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, Value>> stored;
        bool olderName;
        float nearClip, farClip;
        int32_t path;
        bool orthographic;
    } cases[] = {
        {"near 0 on a perspective camera",
         {{"near clip plane", Value::Real(0)}},
         false,
         0.01f,
         1000,
         -1,
         false},
        {"far below near + 0.01",
         {{"near clip plane", Value::Real(0.01)}, {"far clip plane", Value::Real(0.005)}},
         false,
         0.01f,
         0.02f,
         -1,
         false},
        {"orthographic near 0 stays",
         {{"near clip plane", Value::Real(0)}, {"orthographic", Value::Int(1)}},
         false,
         0.0f,
         1000,
         -1,
         true},
        {"rendering path 7", {{"m_RenderingPath", Value::Int(7)}}, false, 0.3f, 1000, 3, false},
        {"rendering path -5", {{"m_RenderingPath", Value::Int(-5)}}, false, 0.3f, 1000, -1, false},
        {"older orthographic name", {{"is ortho graphic", Value::Int(1)}}, true, 0.3f, 1000, -1, true},
    };
    for (const Case& c : cases)
    {
        for (bool bigEndian : {false, true})
        {
            Camera& camera = MakeCamera(c.what);
            LoadStored(camera, 20, sfbuild::CameraTree(c.olderName), StoredCamera(c.stored), bigEndian);
            EXPECT_TRUE(Near(camera.GetNear(), c.nearClip)) << c.what << " near " << camera.GetNear();
            EXPECT_TRUE(Near(camera.GetFar(), c.farClip)) << c.what << " far " << camera.GetFar();
            EXPECT_EQ(camera.GetStoredRenderingPath(), c.path) << c.what;
            EXPECT_EQ(camera.GetOrthographic(), c.orthographic) << c.what;
        }
    }
}

TEST_F(CameraFixture, StoredFieldsSurviveWriteAndRead)
{
    Camera& camera = MakeCamera("Stored");
    LoadStored(camera, 20, sfbuild::CameraTree(),
               StoredCamera(
                   {{"m_ClearFlags", Value::Int(2)},
                    {"m_BackGroundColor", Value::Fields({{"r", Value::Real(0.25)}, {"a", Value::Real(1)}})},
                    {"m_NormalizedViewPortRect",
                     Value::Fields(
                         {{"x", Value::Real(0.5)}, {"width", Value::Real(0.5)}, {"height", Value::Real(1)}})},
                    {"m_Depth", Value::Real(-2)},
                    {"m_CullingMask", Value::Fields({{"m_Bits", Value::Int(0x50)}})},
                    {"m_TargetDisplay", Value::Int(0)},
                    {"m_TargetEye", Value::Int(1)},
                    {"m_HDR", Value::Int(0)},
                    {"m_AllowMSAA", Value::Int(1)},
                    {"m_ForceIntoRT", Value::Int(1)},
                    {"m_OcclusionCulling", Value::Int(0)},
                    {"m_StereoSeparation", Value::Real(0.5)},
                    {"m_StereoMirrorMode", Value::Int(1)}}),
               true);
    EXPECT_EQ(camera.GetClearFlags(), 2u);
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().r, 0.25f);
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().a, 1.0f);
    EXPECT_FLOAT_EQ(camera.GetNormalizedViewportRect().x, 0.5f);
    EXPECT_FLOAT_EQ(camera.GetDepth(), -2.0f);
    EXPECT_EQ(camera.GetCullingMask(), 0x50u);
    EXPECT_EQ(camera.GetTargetEye(), 1);
    EXPECT_FALSE(camera.GetHDR());
    EXPECT_TRUE(camera.GetForceIntoRT());
    EXPECT_FALSE(camera.GetOcclusionCulling());
    EXPECT_FLOAT_EQ(camera.GetStereoSeparation(), 0.5f);
    EXPECT_TRUE(camera.GetStereoMirrorMode());
}

TEST_F(CameraFixture, ProjectionFollowsTheSettingsUntilAScriptSetsIt)
{
    Camera& camera = MakeCamera("Projection");
    camera.SetFov(90.0f);
    camera.SetAspect(2.0f);
    camera.SetNear(1.0f);
    camera.SetFar(3.0f);
    const Matrix4x4f& p = camera.GetProjectionMatrix();
    EXPECT_FLOAT_EQ(p[0], 0.5f);
    EXPECT_FLOAT_EQ(p[5], 1.0f);
    EXPECT_FLOAT_EQ(p[10], -2.0f);
    EXPECT_FLOAT_EQ(p[14], -3.0f);
    EXPECT_FLOAT_EQ(p[11], -1.0f);
    EXPECT_FLOAT_EQ(p[15], 0.0f);
    EXPECT_FLOAT_EQ(camera.GetProjectionNear(), 1.0f);
    EXPECT_FLOAT_EQ(camera.GetProjectionFar(), 3.0f);

    camera.SetOrthographic(true);
    camera.SetOrthographicSize(2.0f);
    Matrix4x4f ortho;
    ortho.SetOrtho(-4.0f, 4.0f, -2.0f, 2.0f, 1.0f, 3.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(camera.GetProjectionMatrix()[i], ortho[i]) << i;
    camera.SetOrthographic(false);

    // A projection a script sets stays while the transform moves; the view and clip matrices follow.
    Matrix4x4f custom;
    custom.SetPerspective(30.0f, 1.0f, 0.5f, 50.0f);
    camera.SetProjectionMatrix(custom);
    Transform& transform = *camera.GetGameObject().QueryTransform();
    transform.SetPosition(Vector3f(0, 0, 5));
    const Matrix4x4f view = camera.GetWorldToCameraMatrix();
    EXPECT_FLOAT_EQ(view[14], 5.0f) << "the camera looks down -z of its own space";
    const Vector3f inFront = view.MultiplyPoint3(Vector3f(0, 0, 15));
    EXPECT_FLOAT_EQ(inFront.z, -10.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(camera.GetProjectionMatrix()[i], custom[i]) << i;
    const Matrix4x4f expectedClip = custom * view;
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(camera.GetWorldToClipMatrix()[i], expectedClip[i]) << i;
    transform.SetPosition(Vector3f(0, 0, 7));
    EXPECT_FLOAT_EQ(camera.GetWorldToCameraMatrix()[14], 7.0f);
    EXPECT_NE(camera.GetWorldToClipMatrix()[14], expectedClip[14]);
    EXPECT_FLOAT_EQ(camera.GetProjectionMatrix()[0], custom[0]);

    camera.ResetProjectionMatrix();
    EXPECT_FLOAT_EQ(camera.GetProjectionMatrix()[0], 0.5f) << "computed again from fov 90 and aspect 2";
    EXPECT_FLOAT_EQ(camera.GetCullingMatrix()[0], camera.GetWorldToClipMatrix()[0]);
}

TEST_F(CameraFixture, SavedMatrixStateComesBackDirty)
{
    Camera& camera = MakeCamera("Saved");
    const Camera::MatrixState saved = camera.SaveMatrixState();
    Matrix4x4f scripted;
    scripted.SetOrtho(-1, 1, -1, 1, 0, 1);
    camera.SetProjectionMatrix(scripted);
    camera.RestoreMatrixState(saved);
    camera.SetFov(90.0f);
    // Implicit again: the new field of view shows.
    EXPECT_FLOAT_EQ(camera.GetProjectionMatrix()[5], 1.0f);
}

TEST_F(CameraFixture, DepthKeepsTheRenderManagerSorted)
{
    Camera& a = MakeCamera("A");
    Camera& b = MakeCamera("B");
    Camera& c = MakeCamera("C");
    b.SetDepth(-1.0f);
    c.SetDepth(5.0f);
    RenderManager& manager = *GetRenderManagerPtr();
    auto order = [&manager]
    {
        std::string text;
        for (int32_t id : manager.GetOnscreenCameras())
            text += Object::ResolveInstanceID(id)->GetName();
        return text;
    };
    EXPECT_EQ(order(), "BAC");
    a.SetDepth(10.0f);
    EXPECT_EQ(order(), "BCA");
    manager.SetCurrentCamera(&c, nullptr);
    c.SetEnabled(false);
    EXPECT_EQ(order(), "BA");
    EXPECT_EQ(manager.GetCurrentCamera(), &b)
        << "the first on-screen camera follows a current camera that leaves";
    // A disabled camera takes its new depth when it comes back.
    c.SetDepth(0.0f);
    c.SetEnabled(true);
    EXPECT_EQ(order(), "BCA");
}

TEST_F(CameraFixture, DepthTextureModeWithMotionVectorsAddsDepth)
{
    struct Case
    {
        uint32_t requested, stored;
        bool warns;
    } cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {4, 5, true}, {6, 7, true}, {5, 5, false}};
    Camera& camera = MakeCamera("Depth");
    for (const Case& c : cases)
    {
        LogCapture log;
        camera.SetDepthTextureMode(c.requested);
        EXPECT_EQ(camera.GetDepthTextureMode(), c.stored) << c.requested;
        EXPECT_EQ(
            log.Take().find("Motion vectors require depth texture. Adding this flag to depthTexureMode") !=
                std::string::npos,
            c.warns)
            << c.requested;
    }
}

TEST_F(CameraFixture, CopyFromTakesTheOtherCamerasPlaceAndSettings)
{
    Camera& source = MakeCamera("Source");
    Camera& target = MakeCamera("Target");
    Transform& from = *source.GetGameObject().QueryTransform();
    from.SetPosition(Vector3f(1, 2, 3));
    from.SetLocalScale(Vector3f(2, 2, 2));
    source.GetGameObject().SetLayer(5);
    source.SetFov(35.0f);
    source.SetClearFlags(kCameraClearSolidColor);
    source.SetCullingMask(0x8);

    LogCapture log;
    target.CopyFrom(nullptr);
    EXPECT_NE(log.Take().find("Camera to copy from must not be null"), std::string::npos);
    EXPECT_FLOAT_EQ(target.GetFov(), 60.0f);

    target.CopyFrom(&source);
    const Vector3f position = target.GetGameObject().QueryTransform()->GetPosition();
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(position.z, 3.0f);
    EXPECT_FLOAT_EQ(target.GetGameObject().QueryTransform()->GetLocalScale().y, 2.0f);
    EXPECT_EQ(target.GetGameObject().GetLayer(), 5u);
    EXPECT_FLOAT_EQ(target.GetFov(), 35.0f);
    EXPECT_EQ(target.GetClearFlags(), uint32_t(kCameraClearSolidColor));
    EXPECT_EQ(target.GetCullingMask(), 0x8u);
}

TEST_F(CameraFixture, ValidToRenderNeedsAVisibleRectAndAProperFrustum)
{
    struct Case
    {
        const char* what;
        std::function<void(Camera&)> change;
        bool valid;
    } cases[] = {
        {"defaults", [](Camera&) {}, true},
        {"zero width", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0, 0, 0, 1)); }, false},
        {"right of the screen", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(1, 0, 1, 1)); }, false},
        {"left of the screen", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(-1, 0, 1, 1)); }, false},
        {"below the screen", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0, -1, 1, 1)); }, false},
        {"partly on screen", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(-0.5f, 0, 1, 1)); }, true},
        {"far at near", [](Camera& c) { c.SetFar(c.GetNear()); }, false},
        {"perspective near 0", [](Camera& c) { c.SetNear(0); }, false},
        {"orthographic near 0", [](Camera& c) { c.SetNear(0), c.SetOrthographic(true); }, true},
        {"orthographic size 0", [](Camera& c) { c.SetOrthographic(true), c.SetOrthographicSize(0); }, false},
        {"field of view 0", [](Camera& c) { c.SetFov(0); }, false},
    };
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera(c.what);
        c.change(camera);
        EXPECT_EQ(camera.IsValidToRender(), c.valid) << c.what;
    }
}

TEST_F(CameraFixture, DeferredPathsFallBackToForwardWhereTheyCannotRun)
{
    // No device in these tests supports a deferred loop.
    struct Case
    {
        int32_t stored;
        bool orthographic;
        int32_t inEffect;
    } cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 1}, {3, false, 1}, {3, true, 1}};
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera("Path");
        camera.SetRenderingPath(c.stored);
        camera.SetOrthographic(c.orthographic);
        EXPECT_EQ(camera.GetRenderingPath(), c.inEffect) << c.stored;
    }
}

TEST_F(CameraFixture, DestroyedCamerasLeaveTheCameraList)
{
    const size_t before = Camera::GetAllCameras().size();
    {
        Camera loose(kMemBaseObject);
        EXPECT_EQ(Camera::GetAllCameras().size(), before + 1);
    }
    EXPECT_EQ(Camera::GetAllCameras().size(), before) << "a camera deleted unprepared is not left behind";
}
