// Level-of-detail selection of the LOD group manager, the per-node fade and a group's claim on its
// renderers' scene nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/graphics/LODGroup.h"
#include "Runtime/graphics/LODGroupManager.h"
#include "Runtime/graphics/Renderer.h"
#include "Runtime/lighting/RendererScene.h"
#include "TestSupport/LogCapture.h"

namespace
{
const Camera& FakeCamera(int which)
{
    // Per-camera data is keyed by address only; the manager never touches the camera.
    static char storage[4][sizeof(void*)];
    return *reinterpret_cast<const Camera*>(storage[which]);
}

LODParameters PerspectiveAt(float distance)
{
    LODParameters p;
    p.fieldOfView = 60.f;
    p.cameraPosition = Vector3f(0.f, 0.f, -distance);
    return p;
}

class LODGroupManagerTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(GetLODGroupManagerPtr(), nullptr); }
    void TearDown() override
    {
        for (LODGroup* group : m_Groups)
            delete group;
        for (int i = 0; i < 4; ++i)
            Manager().RemoveCamera(FakeCamera(i));
        Manager().SetMaximumLODLevel(0);
    }
    static LODGroupManager& Manager() { return *GetLODGroupManagerPtr(); }
    LODGroup& MakeGroup(std::vector<float> heights, int32_t fadeMode = kLODFadeModeNone, float width0 = 0.f)
    {
        LODGroup* group = new LODGroup();
        group->SetName("Group");
        group->SetLODCount(int(heights.size()));
        for (size_t i = 0; i < heights.size(); ++i)
            group->GetLOD(int(i)).screenRelativeHeight = heights[i];
        if (!heights.empty())
            group->GetLOD(0).fadeTransitionWidth = width0;
        group->SetFadeMode(fadeMode);
        group->Register(Vector3f(0.f, 0.f, 0.f), 1.f);
        m_Groups.push_back(group);
        return *group;
    }
    std::pair<uint8_t, float> Select(LODGroup& group, float cameraDistance, int camera = 0, double time = 1.0)
    {
        const LODDataArray data =
            Manager().CalculateLODs(PerspectiveAt(cameraDistance), FakeCamera(camera), time, 0.f);
        const int32_t index = group.GetManagerIndex();
        EXPECT_LT(uint32_t(index), data.count);
        return {data.masks[index], data.fades[index]};
    }
    std::vector<LODGroup*> m_Groups;
};

TEST_F(LODGroupManagerTest, RecordsHoldTheDistancesAtWhichLevelsGiveWay)
{
    LODGroup& group = MakeGroup({0.6f, 0.3f, 0.1f});
    const LODGroupRecord& record = Manager().GetRecord(group.GetManagerIndex());
    EXPECT_EQ(record.lodCount, 3u);
    EXPECT_NEAR(record.distances[0], 1.6667f, 1e-4f);
    EXPECT_NEAR(record.distances[1], 3.3333f, 1e-4f);
    EXPECT_NEAR(record.distances[2], 10.f, 1e-4f);
    EXPECT_NEAR(record.farthestDistance, 10.f, 1e-4f);
}

struct SelectionCase
{
    const char* rule;
    float cameraDistance;
    int32_t maximumLevel;
    uint8_t mask;
};

TEST_F(LODGroupManagerTest, APerspectiveCameraSelectsTheLevelOfItsRelativeDistance)
{
    // k = 2 tan 30 deg: at 2 m the relative distance is 2.31, past level 0's 1.667.
    const SelectionCase cases[] = {
        {"near shows level 0", 1.f, 0, 1},
        {"2 m shows level 1 only", 2.f, 0, 2},
        {"just inside 8.66 m shows the last level", 8.6f, 0, 4},
        {"beyond 8.66 m shows nothing", 8.7f, 0, 0},
        {"maximum level 2 never shows levels 0 and 1", 1.f, 2, 4},
        {"maximum level at the level count culls the group", 1.f, 3, 0},
    };
    LODGroup& group = MakeGroup({0.6f, 0.3f, 0.1f});
    double time = 1.0;
    for (const SelectionCase& c : cases)
    {
        Manager().SetMaximumLODLevel(c.maximumLevel);
        time += 1.0;
        const auto [mask, fade] = Select(group, c.cameraDistance, 0, time);
        EXPECT_EQ(mask, c.mask) << c.rule;
        EXPECT_EQ(fade, 0.f) << c.rule;
    }
}

TEST_F(LODGroupManagerTest, ACrossFadeBandShowsBothLevelsWithTheFinerLevelsWeight)
{
    LODGroup& group = MakeGroup({0.6f, 0.3f}, kLODFadeModeCrossFade, 0.5f);
    LODGroupRecord record = Manager().GetRecord(group.GetManagerIndex());
    uint8_t mask = 0;
    float fade = 0.f;
    LODGroupManager::SelectLOD(record, 0, 1, mask, fade, 1.5f, 0.f);
    EXPECT_EQ(mask, 3);
    EXPECT_NEAR(fade, 0.4f, 1e-4f);
    LODGroupManager::SelectLOD(record, 0, 1, mask, fade, 1.2f, 0.f);
    EXPECT_EQ(mask, 1) << "before the band only level 0 shows";
    EXPECT_EQ(fade, 0.f);
}

TEST_F(LODGroupManagerTest, PositionModeLevelsReportWhereTheyAreInTheirRange)
{
    LODGroup& group = MakeGroup({0.6f, 0.3f, 0.1f}, kLODFadeModePosition);
    const LODGroupRecord& record = Manager().GetRecord(group.GetManagerIndex());
    EXPECT_EQ(record.fadeParameters[0], kLODFadePosition);
    EXPECT_EQ(record.fadeParameters[1], kLODFadePosition);
    EXPECT_NE(record.fadeParameters[2], kLODFadePosition) << "the last level cross-fades";
    uint8_t mask = 0;
    float fade = -1.f;
    LODGroupManager::SelectLOD(record, 0, 1, mask, fade, 1.f, 0.f);
    EXPECT_EQ(mask, 1);
    EXPECT_EQ(fade, 0.f) << "the near end of level 0's range is the world size";
    LODGroupManager::SelectLOD(record, 0, 1, mask, fade, 2.5f, 0.f);
    EXPECT_EQ(mask, 2);
    EXPECT_NEAR(fade, 0.5f, 1e-4f) << "half way from 1.667 to 3.333";
}

TEST_F(LODGroupManagerTest, APositionBandOfNoWidthGivesFadeZero)
{
    // Height 1 puts level 0's switch distance on the world size: its range has no width.
    LODGroup& group = MakeGroup({1.f, 0.5f, 0.1f}, kLODFadeModePosition);
    const auto [mask, fade] = Select(group, 0.4f);
    EXPECT_EQ(mask, 1);
    EXPECT_EQ(fade, 0.f);
}

TEST_F(LODGroupManagerTest, RecordsKeepAtMostEightLevels)
{
    LODGroup& group = MakeGroup({0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.05f});
    const LODGroupRecord& record = Manager().GetRecord(group.GetManagerIndex());
    EXPECT_EQ(record.lodCount, 8u);
    EXPECT_NEAR(record.farthestDistance, 1.f / 0.2f, 1e-4f);
}

TEST_F(LODGroupManagerTest, AnimatedCrossFadingOnEightLevelsWarnsAndFadesByBand)
{
    LogCapture log;
    LODGroup* group = new LODGroup();
    m_Groups.push_back(group);
    group->SetLODCount(8);
    for (int i = 0; i < 8; ++i)
        group->GetLOD(i).screenRelativeHeight = 0.8f - 0.1f * float(i);
    group->SetFadeMode(kLODFadeModeCrossFade);
    group->SetAnimateCrossFading(true);
    group->Register(Vector3f(0.f, 0.f, 0.f), 1.f);
    EXPECT_NE(log.Take().find("Animated Cross-fading is disabled for LODGroups with 8 LODs."),
              std::string::npos);
    const LODGroupRecord& record = Manager().GetRecord(group->GetManagerIndex());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(record.fadeParameters[i], 0u) << "no tag and no band on level " << i;
}

TEST_F(LODGroupManagerTest, AnimatedFadesAdvanceOncePerUpdateAndNotTwiceWithinAMillisecond)
{
    LODGroup& group = MakeGroup({0.6f, 0.3f}, kLODFadeModeCrossFade);
    group.SetAnimateCrossFading(true);
    group.Register(Vector3f(0.f, 0.f, 0.f), 1.f);
    const int32_t index = group.GetManagerIndex();
    EXPECT_EQ(Manager().GetRecord(index).fadeParameters[0], kLODFadeAnimate);
    EXPECT_EQ(Manager().GetRecord(index).fadeParameters[1], kLODFadeAnimateBeyond);
    auto select = [&](float distance, double time, float delta)
    {
        const LODDataArray data =
            Manager().CalculateLODs(PerspectiveAt(distance), FakeCamera(1), time, delta);
        return std::pair<uint8_t, float>(data.masks[index], data.fades[index]);
    };
    EXPECT_EQ(select(1.f, 1.0, 0.1f).first, 1) << "first selection snaps to level 0";
    auto [mask, fade] = select(2.f, 2.0, 0.1f);
    EXPECT_EQ(mask, 3) << "moving out starts a fade from level 0 towards level 1";
    EXPECT_EQ(fade, 1.f);
    std::tie(mask, fade) = select(2.f, 3.0, 0.1f);
    EXPECT_NEAR(fade, 0.8f, 1e-5f) << "a step is delta time over the half-second duration";
    std::tie(mask, fade) = select(2.f, 3.0005, 0.1f);
    EXPECT_NEAR(fade, 0.8f, 1e-5f) << "the same camera again within a millisecond reuses its state";
    for (double t = 4.0; t < 10.0; t += 1.0)
        std::tie(mask, fade) = select(2.f, t, 0.1f);
    EXPECT_EQ(mask, 2);
    EXPECT_EQ(fade, 0.f);
}

TEST_F(LODGroupManagerTest, StaleCameraDataIsDroppedAfterTheCrossFadeDuration)
{
    LODGroup& group = MakeGroup({0.5f});
    Select(group, 1.f, 2, 10.0);
    Select(group, 1.f, 3, 10.4);
    const uint32_t before = Manager().GetCameraDataCount();
    Manager().GarbageCollectCameraData(10.6);
    EXPECT_EQ(Manager().GetCameraDataCount(), before - 1) << "only the camera 0.6 s old goes";
}

TEST_F(LODGroupManagerTest, RemovingAGroupMovesTheLastRecordAndItsCameraEntries)
{
    LODGroup& first = MakeGroup({0.5f});
    LODGroup& last = MakeGroup({0.6f, 0.3f});
    const int32_t firstIndex = first.GetManagerIndex();
    Select(last, 2.f, 0, 20.0);
    const uint8_t lastMask = Select(last, 2.f, 0, 21.0).first;
    const uint32_t count = Manager().GetRecordCount();
    first.Unregister();
    EXPECT_EQ(first.GetManagerIndex(), -1);
    EXPECT_EQ(Manager().GetRecordCount(), count - 1);
    if (uint32_t(firstIndex) < Manager().GetRecordCount())
    {
        EXPECT_EQ(last.GetManagerIndex(), firstIndex);
        EXPECT_EQ(Manager().GetRecord(firstIndex).owner, &last);
        const LODDataArray data = Manager().CalculateLODs(PerspectiveAt(2.f), FakeCamera(0), 21.0005, 0.f);
        EXPECT_EQ(data.masks[firstIndex], lastMask) << "the camera's entry moved with the record";
    }
}

TEST_F(LODGroupManagerTest, MovingAGroupMovesItsRecordAndScalingRecomputesItsDistances)
{
    LODGroup& group = MakeGroup({0.5f});
    const int32_t index = group.GetManagerIndex();
    group.OnTransformChanged(1, Vector3f(3.f, 0.f, 0.f), 4.f);
    EXPECT_EQ(Manager().GetRecord(index).worldReferencePoint.x, 3.f);
    EXPECT_NEAR(Manager().GetRecord(index).distances[0], 2.f, 1e-5f) << "a move keeps the size";
    group.OnTransformChanged(8, Vector3f(3.f, 0.f, 0.f), 4.f);
    EXPECT_NEAR(Manager().GetRecord(index).distances[0], 8.f, 1e-5f) << "a scale change recomputes";
}

struct FadeCase
{
    const char* rule;
    uint8_t rendererMask;
    uint8_t groupMask;
    float fade;
    float expected;
};

TEST(LODFade, NodesGetTheirLevelsShareOfTheSelection)
{
    const FadeCase cases[] = {
        {"one level: the negated position", 1, 1, 0.25f, -0.25f},
        {"one level at its near end", 2, 2, 0.f, 0.f},
        {"finer level of a pair", 1, 3, 0.4f, 0.4f},
        {"coarser level of a pair", 2, 3, 0.4f, 0.6f},
        {"in both levels: no fade", 3, 3, 0.4f, 0.f},
        {"more than two bits", 1, 7, 0.4f, 0.f},
        {"finer weight clamped below the half", 2, 6, 0.5f, 0.499f},
        {"finer weight clamped above the half", 2, 6, 0.75f, 0.75f},
        {"finer weight never 0", 4, 12, 0.f, 0.001f},
        {"finer weight never 1", 4, 12, 1.f, 0.999f},
        {"nothing selected", 1, 0, 0.f, 0.f},
    };
    for (const FadeCase& c : cases)
        EXPECT_NEAR(CalculateLODFade(c.rendererMask, c.groupMask, c.fade), c.expected, 1e-6f) << c.rule;
}
} // namespace
