#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/morlat/Box.h"
#include "ScriptApi/Handheld.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/iOSDevice.h"
#include "ScriptApi/tests/devices/DeviceStandIns.h"

namespace
{
using VemroEngine::Input;
using VemroEngine::Touch;

TEST(InputGyro, IsMadeOnceFromTheIndexAskedForOnce)
{
    Input::m_MainGyro = nullptr;
    DeviceStandIns::gGyroIndex = 3;
    DeviceStandIns::Take();
    morlat::Ref<VemroEngine::Gyroscope> first = Input::get_gyro();
    morlat::Ref<VemroEngine::Gyroscope> second = Input::get_gyro();
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->m_GyroIndex, 3);
    EXPECT_EQ(DeviceStandIns::Take(), "mainGyroIndex_Internal()");
}

// The eight accessors by name, as reflection and scripts holding the record as an object reach
// them: on the boxed copy they give what the value gives.
TEST(TouchRecord, TheBoxedFormReadsTheSameEightValuesAsTheValue)
{
    Touch native{};
    native.m_FingerId = 7;
    native.m_Position = {10.5f, -3.f};
    native.m_RawPosition = {11.f, 400.25f};
    native.m_PositionDelta = {-1.5f, 2.f};
    native.m_TimeDelta = 0.016f;
    native.m_TapCount = 2;
    native.m_Phase = int32_t(VemroEngine::TouchPhase::Moved);
    native.m_Type = int32_t(VemroEngine::TouchType::Stylus);
    native.m_Pressure = 0.5f;
    native.m_maximumPossiblePressure = 1.f;
    DeviceStandIns::gTouch = native;
    DeviceStandIns::Take();
    const Touch touch = Input::GetTouch(4);
    EXPECT_EQ(DeviceStandIns::Take(), "GetTouch(4,zeroed)");
    EXPECT_EQ(std::memcmp(&touch, &native, sizeof(Touch)), 0);

    const struct
    {
        const char* getter;
        morlat::Ref<System::Object> value;
    } cases[] = {
        {"get_fingerId", morlat::BoxValue(touch.get_fingerId())},
        {"get_position", morlat::BoxValue(touch.get_position())},
        {"get_rawPosition", morlat::BoxValue(touch.get_rawPosition())},
        {"get_deltaPosition", morlat::BoxValue(touch.get_deltaPosition())},
        {"get_deltaTime", morlat::BoxValue(touch.get_deltaTime())},
        {"get_tapCount", morlat::BoxValue(touch.get_tapCount())},
        {"get_phase", morlat::BoxValue(touch.get_phase())},
        {"get_type", morlat::BoxValue(touch.get_type())},
    };
    EXPECT_EQ(touch.get_position().x, 10.5f);
    EXPECT_EQ(touch.get_phase(), VemroEngine::TouchPhase::Moved);
    EXPECT_EQ(touch.get_type(), VemroEngine::TouchType::Stylus);
    morlat::Ref<System::Object> boxed = morlat::BoxValue(touch);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.getter);
        MorlatMethod* getter =
            morlat_class_get_method_from_name(morlat::ValueClass<Touch>::Get(), c.getter, 0);
        ASSERT_NE(getter, nullptr);
        MorlatException* exception = nullptr;
        MorlatObject* read =
            morlat_runtime_invoke(getter, morlat_object_unbox(boxed.Get()), nullptr, &exception);
        ASSERT_EQ(exception, nullptr);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(c.value->Equals(morlat::Ref<System::Object>(static_cast<System::Object*>(read))));
    }
}

TEST(DeviceCalls, VibrationAndTheSystemVersionAreTheirInternalCalls)
{
    DeviceStandIns::Take();
    VemroEngine::Handheld::Vibrate();
    EXPECT_EQ(DeviceStandIns::Take(), "Vibrate()");
    EXPECT_EQ(VemroEngine::iOS::Device::get_systemVersion()->ToUtf8(), "10.3.1");
}

} // namespace
