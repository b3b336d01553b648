#include <gtest/gtest.h>

#include "Runtime/objects/ModuleInterfaces.h"

namespace
{
class FakeParticles : public IParticleSystem
{
public:
    void SyncAll() noexcept override { ++syncs; }
    int syncs = 0;
};

// Four unit query boxes centred at x = 0, 10, 20, 30.
QueryBoxes4 FourUnitBoxes()
{
    QueryBoxes4 query;
    for (int lane = 0; lane < 4; ++lane)
    {
        query.centerX[lane] = 10.0f * float(lane);
        query.centerY[lane] = query.centerZ[lane] = 0.0f;
        query.extentX[lane] = query.extentY[lane] = query.extentZ[lane] = 1.0f;
    }
    return query;
}
} // namespace

TEST(ModuleInterfaces, SlotIsEmptyBeforeTheModuleStartsAndAfterItStops)
{
    EXPECT_EQ(GetIParticleSystem(), nullptr);
    FakeParticles particles;
    SetIParticleSystem(&particles);
    ASSERT_EQ(GetIParticleSystem(), &particles);
    GetIParticleSystem()->SyncAll();
    EXPECT_EQ(particles.syncs, 1);
    EXPECT_EQ(GetIPhysics(), nullptr);
    SetIParticleSystem(nullptr);
    EXPECT_EQ(GetIParticleSystem(), nullptr);
    EXPECT_EQ(GetITextRendering(), nullptr);
}

TEST(ModuleInterfaces, BoxesOverlapWhenEveryAxisOverlapsTouchingIncluded)
{
    const QueryBoxes4 query = FourUnitBoxes();
    struct Case
    {
        const char* what;
        float box[6];
        bool overlaps;
    };
    const Case cases[] = {
        {"touches lane 2 on a face", {22.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}, true},
        {"inside lane 3", {30.5f, 0.5f, -0.5f, 0.1f, 0.1f, 0.1f}, true},
        {"apart on y only", {10.0f, 2.5f, 0.0f, 1.0f, 1.0f, 1.0f}, false},
        {"apart on z only", {0.0f, 0.0f, -2.01f, 1.0f, 1.0f, 1.0f}, false},
        {"between lanes", {5.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestBoxesOverlapAny(query, c.box, 1), c.overlaps) << c.what;

    const float list[12] = {5.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 30.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_TRUE(TestBoxesOverlapAny(query, list, 2));
    EXPECT_FALSE(TestBoxesOverlapAny(query, list, 1));
    EXPECT_FALSE(TestBoxesOverlapAny(query, list, 0));
}
