#include <gtest/gtest.h>

#include "Classes/RenderPluginDelegate.h"
#include "Classes/tests/app/RunningApp.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/player/QualitySettings.h"

using namespace app_test;

namespace
{
// Asks for surfaces without depth, as a plug-in may.
class DepthlessPlugin : public RenderPluginDelegate
{
public:
    unsigned RespondsTo() const noexcept override
    {
        return kMainDisplayInited | kOnBeforeMainDisplaySurfaceRecreate | kOnAfterMainDisplaySurfaceRecreate;
    }
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        params->noDepthAndStencil = 1;
        ++before;
    }
    void onAfterMainDisplaySurfaceRecreate() override { ++after; }
    int before = 0;
    int after = 0;
};
} // namespace

TEST(Surfaces, TheViewAsksForSurfacesOfItsSizeOnlyWhenWhatItWantsChanged)
{
    GetScreenManager().RequestOrientation(kLandscapeLeft);
    RunFrames(1);
    auto plugin = std::make_shared<DepthlessPlugin>();
    Controller().setRenderDelegate(plugin);
    // The graphics device reports itself ready; the main display gets its first surfaces.
    Controller().callbackGfxInited();
    QualitySettings* quality = GetQualitySettingsPtr();
    ASSERT_NE(quality, nullptr);
    const int32_t samples = quality->GetCurrent().antiAliasing;
    RenderingSurfaceParams params{};
    ASSERT_TRUE(EngineView().lastSurfaceRequest(params));
    EXPECT_EQ(params, (RenderingSurfaceParams{samples, 1334, 750, 0, 1, 0}));
    EXPECT_EQ(plugin->before, 1);
    EXPECT_EQ(plugin->after, 1);
    const uint64_t requests = EngineView().surfaceRequestCount();

    // The plug-in's change is no reason for new surfaces at the next frames, and a new sample count
    // of the quality level does not matter to surfaces that cannot multisample.
    quality->GetLevelsForEdit()[size_t(quality->GetCurrentIndex())].antiAliasing = samples == 4 ? 2 : 4;
    RunFrames(2);
    EXPECT_EQ(EngineView().surfaceRequestCount(), requests);

    // A rendering resolution the game asks for does.
    GetScreenManager().RequestResolution(1136, 640, -1, -1);
    RunFrames(1);
    ASSERT_TRUE(EngineView().lastSurfaceRequest(params));
    EXPECT_EQ(params.renderWidth, 1136);
    EXPECT_EQ(params.renderHeight, 640);
    EXPECT_EQ(EngineView().surfaceRequestCount(), requests + 1);

    quality->GetLevelsForEdit()[size_t(quality->GetCurrentIndex())].antiAliasing = samples;
    GetScreenRecordIPhone().requestedWidth = 0;
    GetScreenRecordIPhone().requestedHeight = 0;
    Controller().setRenderDelegate(nullptr);
    RunFrames(1);
}
