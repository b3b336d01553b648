#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NativePlugins.h"

namespace
{
std::vector<int> gEvents;
void RecordEvent(int32_t event)
{
    gEvents.push_back(event);
}
void RecordEventWithData(const void* data, int32_t event)
{
    gEvents.push_back(*static_cast<const int*>(data) + event);
}

TEST(NativePlugins, DeviceEventsRecordTheTypeAndRunTheEngineCallbacksWithoutAnyPlugin)
{
    static const int kOffset = 100;
    GetGfxDeviceEventCallbacks().Register(&RecordEvent);
    GetGfxDeviceEventCallbacks().Register(nullptr, &RecordEventWithData, &kOffset);
    PluginsSetGraphicsDevice(nullptr, 16, kGfxDeviceEventInitialize);
    EXPECT_EQ(GetCurrentPluginDeviceType(), 16);
    // A shut-down keeps the recorded type.
    PluginsSetGraphicsDevice(nullptr, 8, kGfxDeviceEventShutdown);
    EXPECT_EQ(GetCurrentPluginDeviceType(), 16);
    EXPECT_EQ(gEvents, (std::vector<int>{0, 100, 1, 101}));

    // Creating and releasing the device reports both events.
    gEvents.clear();
    ASSERT_NE(CreateGfxDevice(), nullptr);
    PluginsRenderEvent(7);
    ReleaseGfxDevice();
    PluginsRenderEvent(7);
    EXPECT_EQ(gEvents, (std::vector<int>{0, 100, 1, 101}));
    EXPECT_EQ(GetCurrentPluginDeviceType(), 0);

    EXPECT_EQ(GetPluginCount(), 0u);
    void** definitions = nullptr;
    EXPECT_EQ(GetPluginAudioEffectDefinitions(0, &definitions), 0);
    GetGfxDeviceEventCallbacks().Unregister(&RecordEvent);
    GetGfxDeviceEventCallbacks().Unregister(&RecordEventWithData, &kOffset);
}
} // namespace
