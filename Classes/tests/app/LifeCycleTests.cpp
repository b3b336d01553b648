#include <gtest/gtest.h>

#include "Classes/tests/app/RunningApp.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/player/PlayerSettings.h"

using namespace app_test;

TEST(SnapshotWhileInactive, ResigningCoversTheGameAndActivationUncoversIt)
{
    GetPlayerSettingsPtr()->SetIosAppInBackgroundBehavior(0);
    RunFrames(2, "1 resign\n");
    EXPECT_TRUE(VemroIsPaused());
    host::View* snapshot = Controller().snapshotView();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->Superview(), Controller().rootView());
    EXPECT_EQ(snapshot->Frame(), Controller().rootView()->Bounds());

    RunFrames(2, "1 background\n2 foreground\n");
    EXPECT_NE(Controller().snapshotView(), nullptr) << "still covered in the background";

    const std::weak_ptr<host::View> taken = snapshot->weak_from_this();
    RunFrames(2, "1 active\n");
    EXPECT_FALSE(VemroIsPaused());
    EXPECT_EQ(Controller().snapshotView(), nullptr);
    EXPECT_TRUE(taken.expired()) << "removed from the root view and released";
}

TEST(SnapshotWhileInactive, ABackgroundBehaviourThatKeepsRunningTakesNoSnapshot)
{
    GetPlayerSettingsPtr()->SetIosAppInBackgroundBehavior(2);
    RunFrames(2, "1 resign\n");
    EXPECT_FALSE(VemroIsPaused());
    EXPECT_EQ(Controller().snapshotView(), nullptr);
    RunFrames(1, "1 active\n");
    GetPlayerSettingsPtr()->SetIosAppInBackgroundBehavior(0);
}

TEST(SnapshotWhileInactive, AnActivationBeforeThePictureIsTakenLeavesNone)
{
    GetPlayerSettingsPtr()->SetIosAppInBackgroundBehavior(0);
    // Both in one frame: the snapshot's turn comes after the application is active again.
    RunFrames(2, "1 resign\n1 active\n");
    EXPECT_EQ(Controller().snapshotView(), nullptr);
    EXPECT_FALSE(VemroIsPaused());
}
