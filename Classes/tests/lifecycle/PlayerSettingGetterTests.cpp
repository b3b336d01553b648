#include <gtest/gtest.h>

#include "Classes/tests/shell/ShellFixture.h"
#include "Runtime/platform/BridgeHelpers.h"

namespace
{
// The shell reads the loaded settings on every call: no copy of its own goes stale.
TEST(PlayerSettingGetters, TheShellReadsTheLoadedSettingsEachTime)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(GetAccelerometerFrequency(), settings->GetAccelerometerFrequency());

    struct Case
    {
        int32_t gestures;
        bool top, left, bottom, right;
    };
    const Case cases[] = {
        {0, false, false, false, false},  {1, true, false, false, false}, {2, false, true, false, false},
        {4, false, false, true, false},   {8, false, false, false, true}, {15, true, true, true, true},
        {16, false, false, false, false}, // bits past the four edges mean nothing
        {-1, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gestures);
        settings->SetDeferSystemGesturesMode(c.gestures);
        EXPECT_EQ(GetDeferSystemGesturesTop(), c.top);
        EXPECT_EQ(GetDeferSystemGesturesLeft(), c.left);
        EXPECT_EQ(GetDeferSystemGesturesBottom(), c.bottom);
        EXPECT_EQ(GetDeferSystemGesturesRight(), c.right);
    }
    settings->SetDeferSystemGesturesMode(0);

    for (const bool on : {true, false})
    {
        settings->SetUseOSAutorotation(on);
        settings->SetHideHomeButton(on);
        settings->SetIosAppInBackgroundBehavior(on ? 3 : 0);
        EXPECT_EQ(GetAnimatedAutorotation(), on);
        EXPECT_EQ(GetHideHomeIndicator(), on);
        EXPECT_EQ(GetBehaviourInBackground(), on ? 3 : 0);
    }
}
} // namespace
