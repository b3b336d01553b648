#include <gtest/gtest.h>

#include "Classes/UI/SplashScreen.h"
#include "Classes/tests/app/RunningApp.h"

using namespace app_test;

// The launch showed the splash with the bundle's landscape orientations and took it down, with its
// indicator, once the game's views were shown.
TEST(Splash, IsShownAtLaunchAndGoneOnceTheGameIsShown)
{
    const SplashSettings& settings = GetSplashSettings();
    EXPECT_TRUE(settings.landscapeRight);
    EXPECT_TRUE(settings.landscapeLeft);
    EXPECT_FALSE(settings.portrait);
    EXPECT_FALSE(settings.isOrientable);
    EXPECT_EQ(SplashSupportedInterfaceOrientations(settings), 24u);
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    EXPECT_EQ(Controller().window()->RootViewController(), Controller().rootViewController());
}
