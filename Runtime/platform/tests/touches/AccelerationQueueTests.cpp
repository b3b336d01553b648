#include <gtest/gtest.h>

#include "Runtime/platform/SensorInput.h"
#include "Runtime/platform/TouchInput.h"

namespace
{
struct AccelerationQueue : ::testing::Test
{
    void SetUp() override
    {
        ResetAccelerationQueue();
        InitTouchInput();
    }
    void TearDown() override { ResetAccelerationQueue(); }

    static AccelerationEvent At(size_t index)
    {
        AccelerationEvent event{};
        EXPECT_TRUE(GetAccelerationEvent(index, event));
        return event;
    }
};
} // namespace

TEST_F(AccelerationQueue, KeepsTheSamplesOfOneTouchFrameWithTheTimeBetweenThem)
{
    QueueAccelerationEvent(1.f, 0.f, 0.f, 10.0);
    EXPECT_EQ(At(0).deltaTime, 0.f) << "the very first sample";
    QueueAccelerationEvent(0.f, 1.f, 0.f, 10.25);
    ASSERT_EQ(GetAccelerationEventCount(), 2u);
    EXPECT_FLOAT_EQ(At(1).deltaTime, 0.25f);
    EXPECT_EQ(GetAcceleration(), Vector3f(0.f, 1.f, 0.f));

    // The first sample of a new frame empties the list but measures from the last one before.
    UpdateTouchesForFrame();
    EXPECT_EQ(GetAccelerationEventCount(), 2u) << "kept until a sample of the new frame arrives";
    QueueAccelerationEvent(0.f, 0.f, 1.f, 10.75);
    ASSERT_EQ(GetAccelerationEventCount(), 1u);
    EXPECT_FLOAT_EQ(At(0).deltaTime, 0.5f);
    EXPECT_EQ(At(0).z, 1.f);
}

TEST_F(AccelerationQueue, OverOneHundredAndTwentySamplesTheListStopsButTheCurrentValueFollows)
{
    for (int i = 0; i < 130; ++i)
        QueueAccelerationEvent(float(i), 0.f, 0.f, 1.0 + i * 0.01);
    EXPECT_EQ(GetAccelerationEventCount(), size_t(kMaxAccelerationEventsPerFrame));
    EXPECT_EQ(At(119).x, 119.f);
    EXPECT_EQ(GetAcceleration().x, 129.f);
    AccelerationEvent past{};
    EXPECT_FALSE(GetAccelerationEvent(120, past));

    ClearAccelerationEvents();
    EXPECT_EQ(GetAccelerationEventCount(), 0u);
    EXPECT_EQ(GetAcceleration(), Vector3f(0.f, 0.f, 0.f));
}
