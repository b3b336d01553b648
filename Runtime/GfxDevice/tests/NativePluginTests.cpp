#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NativePlugins.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
std::vector<int> gEvents;
GfxDevice* MakePluginTestDevice(GfxDeviceRenderer renderer)
{
    return VEMRO_NEW(vemro_test::RecordingGfxDevice, kMemGfxDevice)(renderer);
}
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

    // Creating and destroying a device reports both events with its renderer.
    gEvents.clear();
    SetRealGfxDeviceFactoryForTests(&MakePluginTestDevice);
    GfxDevice* device = CreateRealGfxDevice(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(GetCurrentPluginDeviceType(), int32_t(kGfxRendererOpenGLES3x));
    SetGfxDevice(device);
    PluginsRenderEvent(7); // no plug-in: the device is not touched
    EXPECT_TRUE(
        static_cast<vemro_test::RecordingGfxDevice*>(device)->CallsNamed("BeforePluginRender").empty());
    DestroyGfxDevice();
    PluginsRenderEvent(7); // no device: nothing
    SetRealGfxDeviceFactoryForTests(nullptr);
    EXPECT_EQ(gEvents, (std::vector<int>{0, 100, 1, 101}));

    EXPECT_EQ(GetPluginCount(), 0u);
    void** definitions = nullptr;
    EXPECT_EQ(GetPluginAudioEffectDefinitions(0, &definitions), 0);
    GetGfxDeviceEventCallbacks().Unregister(&RecordEvent);
    GetGfxDeviceEventCallbacks().Unregister(&RecordEventWithData, &kOffset);
}
} // namespace
