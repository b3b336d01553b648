// The accelerometer's handler queues samples on the motion queue's thread while the main thread
// advances the touch frame and reads the queue.
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "Runtime/platform/SensorInput.h"
#include "Runtime/platform/TouchInput.h"

TEST(AccelerationQueueThreads, SamplesFromAnotherThreadMeetFrameChangesSafely)
{
    ResetAccelerationQueue();
    InitTouchInput();
    std::atomic<bool> stop{false};
    std::atomic<int> queued{0};
    std::thread motion(
        [&stop, &queued]
        {
            double time = 1.0;
            while (!stop.load(std::memory_order_relaxed))
            {
                QueueAccelerationEvent(1.f, 2.f, 3.f, time);
                queued.fetch_add(1, std::memory_order_relaxed);
                time += 0.001;
            }
        });
    for (int frame = 0; frame < 2000 || queued.load(std::memory_order_relaxed) < 1000; ++frame)
    {
        UpdateTouchesForFrame();
        const size_t count = GetAccelerationEventCount();
        EXPECT_LE(count, size_t(kMaxAccelerationEventsPerFrame));
        AccelerationEvent event{};
        if (GetAccelerationEvent(0, event))
        {
            EXPECT_EQ(event.y, 2.f);
        }
    }
    stop = true;
    motion.join();
    EXPECT_EQ(GetAcceleration(), Vector3f(1.f, 2.f, 3.f));
    ResetAccelerationQueue();
}
