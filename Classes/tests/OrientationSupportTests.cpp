#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/VemroViewControllerBaseiOS.h"
#include "Classes/tests/shell/ShellFixture.h"
#include "Platform/ios/PropertyList.h"
#include "Platform/ios/Screen.h"

namespace
{
host::AffineTransform Degrees(double degrees)
{
    return host::AffineTransform::Rotation(degrees * M_PI / 180.0);
}
} // namespace

TEST(OrientationAfterTransform, QuarterAndHalfTurnsMoveTheOrientation)
{
    struct Case
    {
        int64_t from;
        double degrees;
        int64_t to;
    };
    const Case cases[] = {
        {1, 90, 3},  {2, 90, 4},  {3, 90, 2},   {4, 90, 1},  {1, -90, 4}, {2, -90, 3},
        {3, -90, 1}, {4, -90, 2}, {1, 180, 2},  {2, 180, 1}, {3, 180, 4}, {4, -180, 3},
        {3, 0, 3},   {2, 0.4, 2}, {1, 89.6, 3}, {0, 0, 0},   {7, 0, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrientationAfterTransform(c.from, Degrees(c.degrees)), c.to)
            << c.from << " by " << c.degrees;
    // No coordinator gives a zero transform: no rotation.
    EXPECT_EQ(OrientationAfterTransform(4, host::AffineTransform::Zero()), 4);
}

TEST(OrientationAfterTransform, AnUnknownOrientationIsKeptWithAMessageAndABrokenAngleIsAnAssertion)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(OrientationAfterTransform(0, Degrees(90)), 0);
    EXPECT_EQ(OrientationAfterTransform(5, Degrees(-180)), 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "rotation unhandled: 90\nrotation unhandled: -180\n");

    RecordingAssertionHandler assertions;
    host::AssertionHandler::SetCurrent(&assertions);
    EXPECT_EQ(OrientationAfterTransform(1, Degrees(45)), 1);
    host::AssertionHandler::SetCurrent(nullptr);
    EXPECT_EQ(assertions.failures,
              (std::vector<std::string>{
                  "Classes/UI/OrientationSupport: rotDeg == 0 || rotDeg == 90 || rotDeg == -90 "
                  "|| rotDeg == 180 || rotDeg == -180"}));
}

TEST(OrientationTransforms, TheTransformBetweenTwoOrientationsLeadsFromOneToTheOther)
{
    for (int64_t from = 1; from <= 4; ++from)
        for (int64_t to = 1; to <= 4; ++to)
            EXPECT_EQ(OrientationAfterTransform(from, TransformBetweenOrientations(from, to)), to)
                << from << " -> " << to;
    EXPECT_EQ(TransformForOrientation(1), host::AffineTransform::Identity());
    EXPECT_EQ(TransformForOrientation(9), host::AffineTransform::Identity());
    for (int64_t orientation : {5, 6, 100})
    {
        EXPECT_EQ(ConvertToVemroScreenOrientation(orientation), 1);
        EXPECT_EQ(ConvertToIosScreenOrientation(int32_t(orientation)), 1);
    }
    EXPECT_EQ(ConvertToVemroScreenOrientation(0), 0);
    EXPECT_EQ(ConvertToVemroScreenOrientation(4), 4);
    EXPECT_EQ(GetScreenScale(host::Screen::Main()), 2.f);
}

TEST(StatusBar, HiddenUnlessTheBundleSaysOtherwiseAndLightOnlyForTheBlackStyles)
{
    struct Case
    {
        const char* hidden; // null: key absent
        const char* style;  // null: key absent
        bool expectHidden;
        int64_t expectStyle;
    };
    const Case cases[] = {
        {nullptr, nullptr, true, 0},
        {"false", "UIStatusBarStyleBlackOpaque", false, 1},
        {"true", "UIStatusBarStyleBlackTranslucent", true, 1},
        {"false", "UIStatusBarStyleDefault", false, 0},
        {nullptr, "UIStatusBarStyleLightContent", true, 0},
    };
    for (const Case& c : cases)
    {
        host::PropertyList info = host::PropertyList::NewDictionary();
        if (c.hidden)
            info.Set("UIStatusBarHidden", host::PropertyList::NewBoolean(std::string(c.hidden) == "true"));
        if (c.style)
            info.Set("UIStatusBarStyle", host::PropertyList::NewString(c.style));
        EXPECT_EQ(StatusBarHiddenFromInfo(info.Root()), c.expectHidden);
        EXPECT_EQ(StatusBarStyleFromInfo(info.Root()), c.expectStyle) << (c.style ? c.style : "(none)");
    }
}
