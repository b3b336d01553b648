#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/UI/SplashScreen.h"

namespace
{
const std::vector<std::string> kLandscapeOnly = {"UIInterfaceOrientationLandscapeRight",
                                                 "UIInterfaceOrientationLandscapeLeft"};
const std::vector<std::string> kPortraitOnly = {"UIInterfaceOrientationPortrait"};
const std::vector<std::string> kAll = {
    "UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
    "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"};

TEST(SplashImageName, FollowsTheDeviceItsScreenItsScaleAndTheOrientation)
{
    struct Case
    {
        const char* name;
        int idiom;
        host::Size bounds;
        double scale;
        int32_t orientation;
        const std::vector<std::string>* declared;
        bool atLeast7;
        const char* expected;
    };
    const Case cases[] = {
        {"4-inch phone", 0, {320, 568}, 2.0, 1, &kPortraitOnly, true, "LaunchImage-700-568h@2x"},
        {"4.7-inch phone", 0, {375, 667}, 2.0, 1, &kPortraitOnly, true, "LaunchImage-800-667h@2x"},
        {"4.7-inch phone zoomed to scale 3",
         0,
         {375, 667},
         3.0,
         1,
         &kPortraitOnly,
         true,
         "LaunchImage-800-667h@2x"},
        {"5.5-inch phone in landscape",
         0,
         {736, 414},
         3.0,
         3,
         &kLandscapeOnly,
         true,
         "LaunchImage-800-Landscape-736h@3x"},
        {"iPad in portrait", 1, {768, 1024}, 2.0, 1, &kAll, true, "LaunchImage-700-Portrait@2x~ipad"},
        {"3.5-inch phone", 0, {320, 480}, 2.0, 1, &kPortraitOnly, true, "LaunchImage-700@2x"},
        {"3.5-inch phone before version 7", 0, {320, 480}, 1.0, 1, &kPortraitOnly, false, "LaunchImage"},
        {"iPad of scale 1 held upside down, portrait declared",
         1,
         {768, 1024},
         1.0,
         2,
         &kAll,
         true,
         "LaunchImage-700-Portrait~ipad"},
        {"iPad in landscape with only portrait declared",
         1,
         {1024, 768},
         2.0,
         3,
         &kPortraitOnly,
         true,
         "LaunchImage-700-Portrait@2x~ipad"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SplashSettings settings = ComputeSplashSettings(*c.declared, c.idiom, c.bounds, true, nullptr);
        EXPECT_EQ(LaunchImageFileName(settings, c.orientation, c.bounds, c.scale, c.atLeast7), c.expected);
    }
}

TEST(SplashImageName, TheAssetCatalogueIsAskedByScreenHeightFirst)
{
    EXPECT_STREQ(LaunchImageAssetName(0, {320, 568}), "LaunchImage~568h");
    EXPECT_STREQ(LaunchImageAssetName(0, {667, 375}), "LaunchImage~667h");
    EXPECT_STREQ(LaunchImageAssetName(0, {414, 736}), "LaunchImage~736h");
    EXPECT_STREQ(LaunchImageAssetName(0, {320, 480}), "LaunchImage");
    EXPECT_STREQ(LaunchImageAssetName(1, {768, 1024}), "LaunchImage~iPad");
    EXPECT_STREQ(LaunchImageAssetName(2, {768, 1024}), "LaunchImage");
    EXPECT_STREQ(SplashNibName(0), "LaunchScreen-iPhone");
    EXPECT_STREQ(SplashNibName(1), "LaunchScreen-iPad");
    EXPECT_STREQ(SplashNibName(2), "");
}

TEST(SplashSettings, DeclaredOrientationsDecideTheMaskRotationAndDefaultOrientation)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> declared;
        int idiom;
        host::Size bounds;
        const char* storyboard;
        unsigned mask;
        bool orientable;
        bool storyboardUsed;
        int32_t defaultOrientation;
    };
    const Case cases[] = {
        {"iPad, landscape only", kLandscapeOnly, 1, {1024, 768}, nullptr, 24, true, false, 1},
        {"phone storyboard, landscape only",
         kLandscapeOnly,
         0,
         {375, 667},
         "LaunchScreen-iPhone",
         8,
         false,
         true,
         3},
        {"phone storyboard, landscape left only",
         {"UIInterfaceOrientationLandscapeLeft"},
         0,
         {375, 667},
         "LaunchScreen-iPhone",
         16,
         false,
         true,
         4},
        {"phone, portrait and landscape", kAll, 0, {375, 667}, nullptr, 6, false, false, 1},
        {"5.5-inch phone rotates", kAll, 0, {414, 736}, nullptr, 30, true, false, 1},
        {"another storyboard name", kLandscapeOnly, 0, {375, 667}, "Main", 24, false, false, 1},
        {"iPad needs the iPad storyboard",
         kLandscapeOnly,
         1,
         {1024, 768},
         "LaunchScreen-iPhone",
         24,
         true,
         false,
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SplashSettings settings =
            ComputeSplashSettings(c.declared, c.idiom, c.bounds, true, c.storyboard);
        EXPECT_EQ(SplashSupportedInterfaceOrientations(settings), c.mask);
        EXPECT_EQ(settings.isOrientable, c.orientable);
        EXPECT_EQ(settings.usesLaunchStoryboard, c.storyboardUsed);
        EXPECT_EQ(settings.defaultOrientation, c.defaultOrientation);
    }
    // Before version 8.0 no storyboard is used.
    EXPECT_FALSE(ComputeSplashSettings(kLandscapeOnly, 0, {375, 667}, false, "LaunchScreen-iPhone")
                     .usesLaunchStoryboard);
}

TEST(ActivityIndicatorDisplay, ANegativeStyleShowsNoneAndASecondShowKeepsTheFirst)
{
    auto parent = std::make_shared<host::View>(host::Rect{0, 0, 200, 100});
    ShowActivityIndicator(parent, -1);
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    ShowActivityIndicator(parent, 2);
    ActivityIndicator* first = GetActivityIndicator();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isAnimating());
    EXPECT_EQ(first->Superview(), parent.get());
    first->LayoutSubviews();
    EXPECT_EQ(first->center().x, 100.0);
    EXPECT_EQ(first->center().y, 50.0);
    ShowActivityIndicator(parent, 0);
    EXPECT_EQ(GetActivityIndicator(), first);
    HideActivityIndicator();
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    EXPECT_TRUE(parent->Subviews().empty());
}
} // namespace
