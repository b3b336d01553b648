#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "Classes/tests/shell/ShellFixture.h"
#include "Platform/ios/Application.h"
#include "Runtime/graphics/VertexFormat.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/platform/BridgeHelpers.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
class StandInVRDevice final : public IVRDevice
{
public:
    StandInVRDevice(bool usesDefault, float refreshRate) noexcept
        : m_UsesDefault(usesDefault), m_Rate(refreshRate)
    {
    }
    bool RequestPause(int) noexcept override { return false; }
    void SetPaused(bool) noexcept override {}
    void BeginFrame() noexcept override {}
    void EarlyUpdate() noexcept override {}
    void FixedUpdate() noexcept override {}
    bool Submit() noexcept override { return false; }
    bool IsStereo() noexcept override { return false; }
    bool TakesOverFirstLoad() noexcept override { return false; }
    void StartFirstLoad() noexcept override {}
    bool UsesDefaultFrameRate() noexcept override { return m_UsesDefault; }
    float GetRefreshRate() noexcept override { return m_Rate; }
    bool IsActive() noexcept override { return active; }
    void OnGfxDeviceEvent(int eventCode, intptr_t value) noexcept override
    {
        events.push_back({eventCode, value});
    }

    bool active = true;
    std::vector<std::pair<int, intptr_t>> events;

private:
    bool m_UsesDefault;
    float m_Rate;
};

using BridgeHelpers = ShellFixture;

TEST_F(BridgeHelpers, TheDisplayLinkRunsAtThePositiveTargetRateUpToSixtyElseThirtyOrTheVRDevicesOwn)
{
    struct Case
    {
        const char* what;
        int32_t target;
        int vr; // an index into `devices`
        int32_t rate;
    };
    const Case cases[] = {
        {"120 is capped", 120, 0, 60},
        {"60", 60, 0, 60},
        {"45 as it is", 45, 0, 45},
        {"1", 1, 0, 1},
        {"unset", 0, 0, 30},
        {"-1", -1, 0, 30},
        {"a VR device that asks for the default", 0, 1, 30},
        {"a VR device's own rate, truncated", 0, 2, 89},
        {"a set target wins over the VR device", 50, 2, 50},
        {"a VR device's rate that is no number", 0, 3, 30},
        {"a VR device's rate below one frame", 0, 4, 30},
    };
    StandInVRDevice asksDefault(true, 75.0f);
    StandInVRDevice ownRate(false, 89.9f);
    StandInVRDevice noRate(false, std::numeric_limits<float>::quiet_NaN());
    StandInVRDevice slowRate(false, 0.5f);
    IVRDevice* const devices[] = {nullptr, &asksDefault, &ownRate, &noRate, &slowRate};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetTargetFrameRateValue(c.target);
        SetIVRDevice(devices[c.vr]);
        EXPECT_EQ(GetDisplayLinkFrameRate(), c.rate);
    }
    SetIVRDevice(nullptr);
}

// The graphics device and the display link must reach the same device: two declarations of the VR
// device once let each see a different one depending on link order.
TEST_F(BridgeHelpers, AVRDeviceInstalledInItsModuleSlotIsSeenByTheGraphicsDeviceAndTheDisplayLink)
{
    StandInVRDevice device(false, 72.0f);
    {
        vemro_test::RecordingGfxDevice gfx;
        SetTargetFrameRateValue(0);
        SetIVRDevice(&device);

        EXPECT_EQ(GetDisplayLinkFrameRate(), 72);
        gfx.SendVRDeviceEvent(3, 44);
        device.active = false;
        gfx.SendVRDeviceEvent(4, 55);
        EXPECT_EQ(device.events, (std::vector<std::pair<int, intptr_t>>{{3, 44}}));

        SetIVRDevice(nullptr);
        gfx.SendVRDeviceEvent(5, 66);
        EXPECT_EQ(device.events.size(), 1u);
        EXPECT_EQ(GetDisplayLinkFrameRate(), 30);
    }
    // The device's immediate-mode format stays cached for the process; this binary runs no
    // clean-ups at exit.
    VertexFormatCache::Clear();
}

TEST_F(BridgeHelpers, ATargetOf120MakesTheNewDisplayLinkFireEveryRefresh)
{
    SetTargetFrameRateValue(120);
    VemroAppController controller;
    controller.createDisplayLink();
    ASSERT_NE(controller.displayLink(), nullptr);
    EXPECT_EQ(controller.displayLink()->FrameInterval(), 1);
    controller.destroyDisplayLink();
}

TEST_F(BridgeHelpers, ThePlayerSettingsAnswerANewProjectsValuesBeforeTheyAreLoaded)
{
    ASSERT_EQ(GetPlayerSettingsPtr(), nullptr);
    EXPECT_FALSE(GetAnimatedAutorotation());
    EXPECT_EQ(GetAccelerometerFrequency(), 0);
    EXPECT_EQ(GetBehaviourInBackground(), 0);
    EXPECT_FALSE(GetDeferSystemGesturesTop());
    EXPECT_FALSE(GetDeferSystemGesturesLeft());
    EXPECT_FALSE(GetDeferSystemGesturesBottom());
    EXPECT_FALSE(GetDeferSystemGesturesRight());
    EXPECT_FALSE(GetHideHomeIndicator());
}

TEST_F(BridgeHelpers, OpeningAURLHandsAnAbsoluteURLToTheSystemAndNothingElse)
{
    OpenURL(core::string("https://example.com/a b")); // no application yet: nothing to ask
    host::Application application;
    const char* const texts[] = {"https://example.com/news?id=3", "vemro://open", "not a url", "",
                                 "/relative/path"};
    for (const char* text : texts)
        OpenURL(core::string(text));
    const std::vector<std::string> expected = {"https://example.com/news?id=3", "vemro://open"};
    EXPECT_EQ(application.OpenedSystemURLs(), expected);
}
} // namespace
