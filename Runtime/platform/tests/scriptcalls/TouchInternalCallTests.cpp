#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/String.h"
#include "Runtime/player/TouchFeed.h"

namespace
{
typedef void (*GetTouchCall)(int32_t, Touch*);

// The message of the ArgumentException the call raises, "" when it returns.
std::string ArgumentRaised(GetTouchCall call, int32_t index, Touch& out)
{
    try
    {
        call(index, &out);
    }
    catch (const morlat::Thrown<System::ArgumentException>& thrown)
    {
        return thrown.Get()->get_Message()->ToUtf8();
    }
    return "";
}

TEST(TouchInternalCalls, GetTouchCopiesTheFramesTouchesAndRaisesOutsideTheCount)
{
    const auto getTouch = reinterpret_cast<GetTouchCall>(
        const_cast<void*>(morlat::ResolveInternalCall("VemroEngine.Input::INTERNAL_CALL_GetTouch")));
    const auto touchCount = reinterpret_cast<int32_t (*)()>(
        const_cast<void*>(morlat::ResolveInternalCall("VemroEngine.Input::get_touchCount")));
    ASSERT_NE(getTouch, nullptr);
    ASSERT_NE(touchCount, nullptr);

    Touch frame[2];
    std::memset(frame, 0, sizeof(frame));
    frame[0].fingerId = 3;
    frame[1].fingerId = 7;
    frame[1].phase = kTouchPhaseMoved;
    frame[1].azimuthAngle = 1.5f; // the last of the 68 bytes
    SetFrameTouches(frame, 2);
    ASSERT_EQ(touchCount(), 2);

    struct Case
    {
        int32_t index;
        const char* raised;
        int32_t fingerId; // of the copied touch
    };
    const Case cases[] = {
        {0, "", 3},
        {1, "", 7},
        {2, "Index out of bounds.", -1}, // the touch count itself
        {-1, "Index out of bounds.", -1},
        {INT32_MIN, "Index out of bounds.", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        Touch out;
        std::memset(&out, 0xff, sizeof(out));
        EXPECT_EQ(ArgumentRaised(getTouch, c.index, out), c.raised);
        EXPECT_EQ(out.fingerId, c.fingerId) << "a refused index leaves the caller's value alone";
        if (c.index == 1)
        {
            EXPECT_EQ(std::memcmp(&out, &frame[1], sizeof(Touch)), 0);
        }
    }

    SetFrameTouches(nullptr, 0);
    Touch out;
    EXPECT_EQ(ArgumentRaised(getTouch, 0, out), "Index out of bounds.");
}
} // namespace
