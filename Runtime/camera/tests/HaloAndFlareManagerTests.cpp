#include <gtest/gtest.h>

#include "Runtime/camera/FlareManager.h"
#include "Runtime/camera/HaloManager.h"

TEST(HaloManager, HandlesCountUpAndDeletedRecordsGo)
{
    HaloManager halos;
    const int32_t first = halos.AddHalo();
    const int32_t second = halos.AddHalo();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    halos.UpdateHalo(second, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 8u, 2.5f);
    halos.DeleteHalo(first);
    EXPECT_EQ(halos.FindHalo(first), nullptr);
    ASSERT_NE(halos.FindHalo(second), nullptr);
    EXPECT_FLOAT_EQ(halos.FindHalo(second)->size, 2.5f);
    EXPECT_EQ(halos.AddHalo(), 3) << "handles are not reused";
}

TEST(FlareManager, AddTakesTheFirstFreedSlot)
{
    FlareManager flares;
    const Vector3f up(0, 1, 0);
    const ColorRGBAf white(1, 1, 1, 1);
    for (int32_t expected : {0, 1, 2})
    {
        const int32_t slot = flares.AddFlare();
        EXPECT_EQ(slot, expected);
        flares.UpdateFlare(slot, 40 + slot, up, true, white, 1u, 6u, 1.0f, 3.0f);
    }
    flares.DeleteFlare(1);
    EXPECT_FALSE(flares.GetSlot(1)->used);
    EXPECT_EQ(flares.AddFlare(), 1);
    flares.UpdateFlare(1, 50, up, false, white, 1u, 6u, 0.5f, 3.0f);
    EXPECT_TRUE(flares.GetSlot(1)->used);
    EXPECT_EQ(flares.GetSlot(1)->flareInstanceID, 50);
    EXPECT_EQ(flares.AddFlare(), 3);
}
