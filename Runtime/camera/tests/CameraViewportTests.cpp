#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/objects/Transform.h"

namespace
{
void ExpectRect(const Rectf& actual, const Rectf& expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.width, expected.width) << what;
    EXPECT_FLOAT_EQ(actual.height, expected.height) << what;
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
} // namespace

TEST(CameraPixelRects, RoundingAndClipping)
{
    struct RoundCase
    {
        Rectf rect;
        RectInt expected;
    } rounds[] = {
        {Rectf(0.5f, 0.5f, 10.4f, 10.4f), RectInt{1, 1, 10, 10}},
        {Rectf(0, 0, 1000, 500), RectInt{0, 0, 1000, 500}},
        {Rectf(2.4f, 3.6f, 5.0f, 5.0f), RectInt{2, 4, 5, 5}},
        // Edges left of or below the origin count as 0.
        {Rectf(-5, -5, 2, 2), RectInt{-5, -5, 5, 5}},
    };
    for (const RoundCase& c : rounds)
        EXPECT_EQ(RoundRectToInt(c.rect), c.expected) << c.rect.x << " " << c.rect.y;

    struct ClampCase
    {
        Rectf rect, bounds, expected;
    } clamps[] = {
        {Rectf(500, 0, 750, 500), Rectf(0, 0, 1000, 500), Rectf(500, 0, 500, 500)},
        {Rectf(1500, 0, 500, 500), Rectf(0, 0, 1000, 500), Rectf(1500, 0, 0, 500)},
        {Rectf(-100, -100, 50, 50), Rectf(0, 0, 1000, 500), Rectf(0, 0, 0, 0)},
        {Rectf(10, 20, 30, 40), Rectf(0, 0, 1000, 500), Rectf(10, 20, 30, 40)},
    };
    for (const ClampCase& c : clamps)
        ExpectRect(ClampRectToRect(c.rect, c.bounds), c.expected, "clamp");
}

TEST_F(CameraFixture, NormalizedRectBecomesPixelsOfTheTarget)
{
    struct Case
    {
        const char* what;
        Rectf normalized;
        Rectf pixels;
        float aspect;
    } cases[] = {
        {"whole screen", Rectf(0, 0, 1, 1), Rectf(0, 0, 1000, 500), 2.0f},
        {"cut off beyond the right edge", Rectf(0.5f, 0, 0.75f, 1), Rectf(500, 0, 500, 500), 1.0f},
        {"left half", Rectf(0, 0, 0.5f, 1), Rectf(0, 0, 500, 500), 1.0f},
        {"entirely right of the screen", Rectf(1.5f, 0, 0.5f, 1), Rectf(1500, 0, 0, 500), 0.0f},
        {"entirely below the screen", Rectf(0, -2, 1, 1), Rectf(0, 0, 1000, 0), 1.0f},
    };
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera(c.what);
        camera.SetNormalizedViewportRect(c.normalized);
        ExpectRect(camera.GetScreenViewportRect(false), c.pixels, c.what);
        ExpectRect(camera.GetCurrentTargetRect(), c.pixels, c.what);
        EXPECT_FLOAT_EQ(camera.GetAspect(), c.aspect) << c.what << ": the implicit aspect follows the rect";
    }
}

TEST_F(CameraFixture, ACameraWithATargetMeasuresPixelsOnTheTarget)
{
    Camera& camera = MakeCamera("Offscreen");
    RenderSurfaceBase color{};
    color.width = 256;
    color.height = 128;
    color.colorSurface = true;
    camera.SetTargetBuffers(&color, nullptr);
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    ExpectRect(camera.GetScreenViewportRect(false), Rectf(128, 0, 128, 128), "texture");
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
    const Vector2f size = camera.GetRenderTargetSize(false);
    EXPECT_FLOAT_EQ(size.x, 256.0f);
    EXPECT_FLOAT_EQ(size.y, 128.0f);
}

TEST_F(CameraFixture, PointsMoveBetweenWorldScreenAndViewport)
{
    for (bool orthographic : {false, true})
    {
        Camera& camera = MakeCamera(orthographic ? "Orthographic" : "Perspective");
        camera.SetOrthographic(orthographic);
        camera.GetGameObject().QueryTransform()->SetPosition(Vector3f(1, 2, -10));
        const char* what = orthographic ? "orthographic" : "perspective";

        bool ok = false;
        const Vector3f ahead = camera.WorldToScreenPoint(Vector3f(1, 2, 0), &ok);
        EXPECT_TRUE(ok);
        ExpectNear(ahead, Vector3f(500, 250, 10), 1e-3f, what);
        ExpectNear(camera.WorldToViewportPoint(Vector3f(1, 2, 0)), Vector3f(0.5f, 0.5f, 10), 1e-5f, what);
        ExpectNear(camera.ScreenToViewportPoint(Vector3f(250, 125, 3)), Vector3f(0.25f, 0.25f, 3), 1e-6f,
                   what);

        for (const Vector3f& point : {Vector3f(3, 1, 5), Vector3f(-2, 4, 20), Vector3f(1, 2, 0)})
        {
            const Vector3f screen = camera.WorldToScreenPoint(point);
            ExpectNear(camera.ScreenToWorldPoint(screen), point, 1e-3f, what);
            ExpectNear(camera.ViewportToWorldPoint(camera.WorldToViewportPoint(point)), point, 1e-3f, what);
        }
        ExpectNear(camera.ViewportToWorldPoint(Vector3f(0.5f, 0.5f, 7)), Vector3f(1, 2, -3), 1e-3f, what);
    }
}

TEST_F(CameraFixture, PointBehindAPerspectiveCameraHasNegativeDepth)
{
    Camera& camera = MakeCamera("Behind");
    bool ok = false;
    const Vector3f behind = camera.WorldToScreenPoint(Vector3f(0.5f, 0, -10), &ok);
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(behind.z, -10.0f);
    // On the camera's own plane there is nothing to divide by.
    const Vector3f level = camera.WorldToScreenPoint(Vector3f(1, 0, 0), &ok);
    EXPECT_FALSE(ok);
    ExpectNear(level, Vector3f(0, 0, 0), 0, "on the camera plane");
}

TEST_F(CameraFixture, RaysStartAtTheNearPlane)
{
    Camera& perspective = MakeCamera("Perspective");
    Vector3f origin, direction;
    perspective.ScreenPointToRay(500, 250, origin, direction);
    ExpectNear(origin, Vector3f(0, 0, 0.3f), 1e-4f, "centre origin");
    ExpectNear(direction, Vector3f(0, 0, 1), 1e-5f, "centre direction");
    perspective.ScreenPointToRay(1000, 250, origin, direction);
    // fov 60 and aspect 2: the right edge is at atan(2 tan 30°) from the axis.
    const float edge = std::atan(2.0f * std::tan(30.0f * 3.14159265f / 180.0f));
    ExpectNear(direction, Vector3f(std::sin(edge), 0, std::cos(edge)), 1e-4f, "edge direction");

    Camera& orthographic = MakeCamera("Orthographic");
    orthographic.SetOrthographic(true);
    orthographic.ScreenPointToRay(1000, 500, origin, direction);
    ExpectNear(origin, Vector3f(10, 5, 0.3f), 1e-3f, "orthographic origin");
    ExpectNear(direction, Vector3f(0, 0, 1), 1e-6f, "orthographic direction");
}

TEST_F(CameraFixture, FrustumWidthAndCameraSpacePoints)
{
    Camera& camera = MakeCamera("Frustum");
    camera.SetFov(90.0f);
    // Aspect 2 at far 1000: the far plane is 2000 high and 4000 wide.
    EXPECT_NEAR(camera.GetFrustumWidthAtFar(), 4000.0f, 0.5f);
    ExpectNear(camera.ViewportToCameraPoint(Vector3f(0.5f, 0.5f, 12)), Vector3f(0, 0, 12), 1e-4f, "centre");
    const Vector3f corner = camera.ViewportToCameraPoint(Vector3f(1, 1, camera.GetNear()));
    EXPECT_GT(corner.x, 0.0f);
    EXPECT_GT(corner.y, 0.0f);
    EXPECT_NEAR(corner.x / corner.y, 2.0f, 1e-3f);
}
