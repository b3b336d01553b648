#include <gtest/gtest.h>

#include "Runtime/GfxDevice/NativePlugins.h"
#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"
#include "Runtime/graphics/AsyncUploadManager.h"
#include "Runtime/player/TimeSinceStartup.h"

namespace
{
using DeviceBase = gfx_test::RecordingDeviceTest;

TEST_F(DeviceBase, AnswersTheFixedQueriesOfADeviceWithoutThatFeature)
{
    int tileWidth = 0, tileHeight = 0;
    device->CreateSparseTexture(TextureID(12), 256, 256, 0, 1, tileWidth, tileHeight);
    EXPECT_EQ(tileWidth, 1);
    EXPECT_EQ(tileHeight, 1);
    EXPECT_EQ(device->GetDefaultHDRRenderTextureFormat(), 2);
    EXPECT_EQ(device->GetDefaultRenderTextureFormat(), 0);
    EXPECT_EQ(device->GetAsyncCommandBatchLimit(), 128);
    EXPECT_EQ(device->GetAsyncCommandWorkerCount(), 1);
    EXPECT_EQ(device->GetFrameStats().screenMemory, 49152);
    EXPECT_TRUE(device->SkipJobFenceSync());
    EXPECT_FALSE(device->NeedsGeometryJobLock());
    device->DestroyGpuProgram(nullptr);

    void* slot = nullptr;
    int data = 5;
    device->SetSharedDataHandle(&slot, &data, sizeof(data));
    EXPECT_EQ(slot, &data) << "the base keeps the data pointer itself";
    device->DestroySharedDataHandle(&slot);
    EXPECT_EQ(slot, nullptr);
}

TEST(DeviceStatistics, ScreenParametersKeepFiguresThatAreNotGivenAndSaturate)
{
    GfxDeviceStats stats;
    stats.SetScreenParams(100, 50, -1, 2, -1);
    EXPECT_EQ(stats.screenBppA, 4);
    EXPECT_EQ(stats.screenBppB, 2);
    EXPECT_EQ(stats.screenMemory, 100 * 50 * (4 + 2 + 4));
    stats.SetScreenParams(65536, 65536, 4, 4, 4);
    EXPECT_EQ(stats.screenMemory, 2147483647) << "no wrap into a negative estimate";
}

double gStatsClock = 0.0;
double StatsClock()
{
    return gStatsClock;
}

TEST_F(DeviceBase, SavedDrawStatsComeBackButScreenFiguresStay)
{
    SetTimeSinceStartupClock(&StatsClock);
    gStatsClock = 1.0;
    GetTimeSinceStartup();
    gStatsClock = 2.0;
    device->BeginFrameStats();
    EXPECT_TRUE(device->AreFrameStatsRunning());
    gStatsClock = 2.5;
    device->EndFrameStats();
    EXPECT_FALSE(device->AreFrameStatsRunning());
    EXPECT_FLOAT_EQ(device->GetFrameStats().renderTime, 0.5f);

    device->RecordSetPassCall();
    device->RecordSetPassCall();
    device->SaveDrawStats();
    device->ResetFrameStats();
    EXPECT_EQ(device->GetFrameStats().counters.setPassCalls, 0);
    device->GetFrameStats().SetScreenParams(10, 10, 1, 1, 1);
    device->RestoreDrawStats();
    EXPECT_EQ(device->GetFrameStats().counters.setPassCalls, 2);
    EXPECT_EQ(device->GetFrameStats().screenWidth, 10) << "screen figures are not part of the saved stats";
    SetTimeSinceStartupClock(nullptr);
}

std::vector<int> gPluginEvents;
void PluginEventA(int eventId)
{
    gPluginEvents.push_back(eventId);
}
void PluginEventB(int eventId)
{
    gPluginEvents.push_back(100 + eventId);
}

TEST_F(DeviceBase, PluginEventsGoToEachPluginWithCallbacksInsideBeforeAndAfter)
{
    gPluginEvents.clear();
    RegisterNativePlugin(NativePluginEntry{nullptr, &PluginEventA, nullptr});
    RegisterNativePlugin(NativePluginEntry{nullptr, nullptr, nullptr});
    RegisterNativePlugin(NativePluginEntry{nullptr, &PluginEventB, nullptr});
    device->SendEventToAllPlugins(7);
    EXPECT_EQ(gPluginEvents, (std::vector<int>{7, 107}));
    EXPECT_EQ(device->CallNames(), (std::vector<std::string>{"BeforePluginRender", "AfterPluginRender",
                                                             "BeforePluginRender", "AfterPluginRender"}));
    ClearNativePlugins();
}

class CountingArg : public AsyncCommandArg
{
public:
    explicit CountingArg(std::vector<int>& log, int id) : m_Log(log), m_Id(id) {}
    ~CountingArg() noexcept override { m_Log.push_back(-m_Id); }
    std::vector<int>& m_Log;
    int m_Id;
};

TEST_F(DeviceBase, AsyncCommandsRunInOrderOnTheCallerWithTheDeviceStoredAndReleaseTheirArguments)
{
    std::vector<int> log;
    AsyncCommandArg* arguments[2] = {VEMRO_NEW(CountingArg, kMemTempJobAlloc)(log, 1),
                                     VEMRO_NEW(CountingArg, kMemTempJobAlloc)(log, 2)};
    auto run = [](AsyncCommandArg* argument, void* userData)
    {
        CountingArg* counting = static_cast<CountingArg*>(argument);
        EXPECT_EQ(argument->device, static_cast<GfxDevice*>(userData));
        counting->m_Log.push_back(counting->m_Id);
    };
    device->ExecuteAsync(2, run, arguments, device.get(), JobFence());
    EXPECT_EQ(log, (std::vector<int>{1, -1, 2, -2}));
}

TEST_F(DeviceBase, WaitingForAnUploadTheManagerDoesNotHoldReturnsAtOnce)
{
    AsyncUploadRequest request;
    request.id = 42;
    device->SyncAsyncResourceUpload(0, request, 1, 1024);
    SUCCEED();
}

TEST_F(DeviceBase, TheDynamicBufferIsMadeOnceAndTheFrameHookOnlyRunsForDevicesThatAskForIt)
{
    DynamicVBO& first = device->GetDynamicVBO();
    EXPECT_EQ(&device->GetDynamicVBO(), &first);
    EXPECT_EQ(device->CallsNamed("CreateDynamicVBO").size(), 1u);
    const uint32_t frame = first.GetRenderFrame();
    GfxDeviceFrameHook();
    EXPECT_EQ(first.GetRenderFrame(), frame) << "a device that skips the fence sync keeps its frame";
}
} // namespace
