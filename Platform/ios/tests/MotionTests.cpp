#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "Platform/ios/GameController.h"
#include "Platform/ios/Motion.h"

using namespace host;

TEST(MotionManager, AccelerometerSamplesReachTheHandlerOnTheQueuesThreadBeforeTheDeliveryReturns)
{
    OperationQueue queue;
    MotionManager manager;
    std::vector<double> seen;
    std::thread::id handlerThread;
    manager.StartAccelerometerUpdatesToQueue(queue,
                                             [&](const AccelerometerData& data)
                                             {
                                                 seen.push_back(data.acceleration.x);
                                                 handlerThread = std::this_thread::get_id();
                                             });
    ASSERT_TRUE(manager.IsAccelerometerActive());
    MotionHardware::Main().DeliverAccelerometerSample(Vector3d{0.5, 0, 0});
    MotionHardware::Main().DeliverAccelerometerSample(Vector3d{-1, 0, 0});
    EXPECT_EQ(seen, (std::vector<double>{0.5, -1}));
    EXPECT_NE(handlerThread, std::this_thread::get_id());

    manager.StopAccelerometerUpdates();
    MotionHardware::Main().DeliverAccelerometerSample(Vector3d{2, 0, 0});
    EXPECT_EQ(seen.size(), 2u);
}

TEST(MotionManager, ReadingsAreThereOnlyWhileTheirUpdatesRunAndTheHardwareHasThem)
{
    MotionHardware& hardware = MotionHardware::Main();
    MotionManager manager;
    hardware.gyroscopeRate = Vector3d{1, 2, 3};
    EXPECT_FALSE(manager.GyroData().has_value());
    manager.StartGyroUpdates();
    ASSERT_TRUE(manager.GyroData().has_value());
    EXPECT_EQ(manager.GyroData()->z, 3.0);
    EXPECT_FALSE(manager.GetDeviceMotion().has_value());

    hardware.Reset();
    hardware.hasGyroscope = false;
    MotionManager withoutGyroscope;
    withoutGyroscope.StartGyroUpdates();
    hardware.gyroscopeRate = Vector3d{1, 2, 3};
    EXPECT_FALSE(withoutGyroscope.IsGyroActive());
    EXPECT_FALSE(withoutGyroscope.GyroData().has_value());
    hardware.Reset();
}

TEST(GameControllers, TheFrameworkAppearsWithTheFirstControllerAndListsThemInOrder)
{
    GameControllerCenter& center = GameControllerCenter::Main();
    center.Reset();
    EXPECT_EQ(Framework::WithPath(kGameControllerFrameworkPath), nullptr);
    auto first = std::make_shared<GameController>();
    auto second = std::make_shared<GameController>();
    center.Connect(first);
    center.Connect(second);
    Framework* framework = Framework::WithPath(kGameControllerFrameworkPath);
    ASSERT_NE(framework, nullptr);
    ASSERT_TRUE(framework->Load());
    const HostClass* cls = ClassFromName(kGameControllerClassName);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->SharedInstance(), &center);
    ASSERT_EQ(center.Controllers().size(), 2u);
    EXPECT_EQ(center.Controllers()[0], first);

    center.Disconnect(first.get());
    ASSERT_EQ(center.Controllers().size(), 1u);
    EXPECT_EQ(center.Controllers()[0], second);
    center.Reset();
    EXPECT_EQ(Framework::WithPath(kGameControllerFrameworkPath), nullptr);
}

TEST(GameControllers, TheDirectionPadsAxesFollowItsButtons)
{
    ControllerDirectionPad pad;
    pad.SetDirection(&ControllerDirectionPad::right, true);
    pad.SetDirection(&ControllerDirectionPad::up, true);
    EXPECT_EQ(pad.x, 1.f);
    EXPECT_EQ(pad.y, 1.f);
    pad.SetDirection(&ControllerDirectionPad::left, true);
    EXPECT_EQ(pad.x, 0.f) << "both ways at once cancel";
    pad.SetDirection(&ControllerDirectionPad::right, false);
    pad.SetDirection(&ControllerDirectionPad::up, false);
    pad.SetDirection(&ControllerDirectionPad::down, true);
    EXPECT_EQ(pad.x, -1.f);
    EXPECT_EQ(pad.y, -1.f);
    EXPECT_TRUE(pad.down.pressed);
    EXPECT_EQ(pad.down.value, 1.f);
}
