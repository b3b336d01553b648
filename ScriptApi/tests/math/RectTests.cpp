#include <limits>
#include <map>

#include "Platform/morlat/Object.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector.h"
#include "ScriptApi/tests/math/MathTestSupport.h"

using VemroEngine::Rect;
using VemroEngine::RectOffset;
using VemroEngine::Vector2;
using VemroEngine::Vector3;
using VemroEngine::Vector4;

namespace
{

TEST(Rects, ContainsTheLeftAndTopEdgesOnly)
{
    const Rect r(0, 0, 10, 10);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {{Vector2(0, 0), true},   {Vector2(9.99f, 9.99f), true}, {Vector2(10, 5), false},
                          {Vector2(5, 10), false}, {Vector2(-0.01f, 5), false},   {Vector2(nan, 5), false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.x << "," << c.point.y;
        EXPECT_EQ(r.Contains(Vector3(c.point.x, c.point.y, 1000.0f)), c.inside);
    }
    EXPECT_FALSE(Rect(10, 10, -5, -5).Contains(Vector2(7, 7)));
}

TEST(Rects, OverlapsIsStrictAndCanOrderInvertedRectangles)
{
    EXPECT_FALSE(Rect(0, 0, 10, 10).Overlaps(Rect(10, 0, 5, 5)));
    EXPECT_TRUE(Rect(0, 0, 10, 10).Overlaps(Rect(9, 9, 5, 5)));
    const Rect inverted(10, 10, -5, -5);
    const Rect small(6, 6, 2, 2);
    EXPECT_FALSE(inverted.Overlaps(small));
    EXPECT_FALSE(inverted.Overlaps(small, false));
    EXPECT_TRUE(inverted.Overlaps(small, true));
    EXPECT_TRUE(small.Overlaps(inverted, true));
    const Rect ordered = Rect::OrderMinMax(inverted);
    EXPECT_TRUE(ordered.Equals(Rect(5, 5, 5, 5)));
}

TEST(Rects, MovingAnEdgeKeepsTheOppositeOne)
{
    Rect r(0, 0, 10, 10);
    r.set_xMin(2);
    EXPECT_TRUE(r.Equals(Rect(2, 0, 8, 10)));
    r.set_xMax(5);
    EXPECT_EQ(r.width, 3.0f);
    r.set_yMin(4);
    EXPECT_TRUE(r.Equals(Rect(2, 4, 3, 6)));
    r.set_yMax(5);
    EXPECT_EQ(r.height, 1.0f);
    EXPECT_TRUE(r.get_center().Equals(Vector2(3.5f, 4.5f)));
    EXPECT_TRUE(r.get_max().Equals(Vector2(5, 5)));
    EXPECT_TRUE(r.get_size().Equals(Vector2(3, 1)));
}

TEST(Rects, OperatorsCompareFloatsWhileEqualsTreatsNaNAsEqual)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Rect a(1, 2, 3, 4);
    EXPECT_TRUE(a == Rect(1, 2, 3, 4));
    EXPECT_TRUE(a != Rect(1, 2, 3, 4.000001f));
    const Rect withNaN(nan, 2, 3, 4);
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(withNaN != withNaN);
    EXPECT_TRUE(withNaN.Equals(morlat::BoxValue(withNaN)));
    EXPECT_FALSE(a.Equals(morlat::BoxValue(Vector4(1, 2, 3, 4))));
    const int32_t h1 = 0x3F800000, h2 = 0x40000000, h3 = 0x40400000, h4 = 0x40800000;
    EXPECT_EQ(a.GetHashCode(), h1 ^ (h3 << 2) ^ (h2 >> 2) ^ (h4 >> 1));
}

// The native offset records: owned ones are made by Init and must be freed by Cleanup.
struct OffsetRecord
{
    int32_t left, right, top, bottom;
};
std::map<void*, int> gOffsetFrees;
int gOffsetInits = 0;
OffsetRecord* OffsetOf(System::Object* self)
{
    return static_cast<OffsetRecord*>(static_cast<RectOffset*>(self)->m_Ptr);
}
void OffsetStandInInit(System::Object* self)
{
    ++gOffsetInits;
    static_cast<RectOffset*>(self)->m_Ptr = new OffsetRecord{};
}
void OffsetStandInCleanup(System::Object* self)
{
    ++gOffsetFrees[OffsetOf(self)];
    delete OffsetOf(self);
    static_cast<RectOffset*>(self)->m_Ptr = nullptr;
}
int32_t OffsetStandInGetLeft(System::Object* self)
{
    return OffsetOf(self)->left;
}
void OffsetStandInSetLeft(System::Object* self, int32_t v)
{
    OffsetOf(self)->left = v;
}
int32_t OffsetStandInGetRight(System::Object* self)
{
    return OffsetOf(self)->right;
}
void OffsetStandInSetRight(System::Object* self, int32_t v)
{
    OffsetOf(self)->right = v;
}
int32_t OffsetStandInGetTop(System::Object* self)
{
    return OffsetOf(self)->top;
}
void OffsetStandInSetTop(System::Object* self, int32_t v)
{
    OffsetOf(self)->top = v;
}
int32_t OffsetStandInGetBottom(System::Object* self)
{
    return OffsetOf(self)->bottom;
}
void OffsetStandInSetBottom(System::Object* self, int32_t v)
{
    OffsetOf(self)->bottom = v;
}
int32_t OffsetStandInHorizontal(System::Object* self)
{
    return OffsetOf(self)->left + OffsetOf(self)->right;
}
int32_t OffsetStandInVertical(System::Object* self)
{
    return OffsetOf(self)->top + OffsetOf(self)->bottom;
}

class RectOffsets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using MathTests::StandIn;
        StandIn("VemroEngine.RectOffset::Init", &OffsetStandInInit);
        StandIn("VemroEngine.RectOffset::Cleanup", &OffsetStandInCleanup);
        StandIn("VemroEngine.RectOffset::get_left", &OffsetStandInGetLeft);
        StandIn("VemroEngine.RectOffset::set_left", &OffsetStandInSetLeft);
        StandIn("VemroEngine.RectOffset::get_right", &OffsetStandInGetRight);
        StandIn("VemroEngine.RectOffset::set_right", &OffsetStandInSetRight);
        StandIn("VemroEngine.RectOffset::get_top", &OffsetStandInGetTop);
        StandIn("VemroEngine.RectOffset::set_top", &OffsetStandInSetTop);
        StandIn("VemroEngine.RectOffset::get_bottom", &OffsetStandInGetBottom);
        StandIn("VemroEngine.RectOffset::set_bottom", &OffsetStandInSetBottom);
        StandIn("VemroEngine.RectOffset::get_horizontal", &OffsetStandInHorizontal);
        StandIn("VemroEngine.RectOffset::get_vertical", &OffsetStandInVertical);
        gOffsetFrees.clear();
        gOffsetInits = 0;
    }
};

TEST_F(RectOffsets, OwnedOffsetsAreMadeSetAndFreedOnce)
{
    morlat::Ref<RectOffset> offset = morlat::New<RectOffset>(1, 2, 3, 4);
    EXPECT_EQ(gOffsetInits, 1);
    EXPECT_EQ(offset->get_left(), 1);
    EXPECT_EQ(offset->get_bottom(), 4);
    EXPECT_EQ(offset->get_horizontal(), 3);
    EXPECT_EQ(offset->get_vertical(), 7);
    EXPECT_EQ(MathTests::Text(offset->ToString()), "RectOffset (l:1 r:2 t:3 b:4)");
    void* record = offset->m_Ptr;
    offset->Finalize();
    EXPECT_EQ(gOffsetFrees[record], 1);
}

TEST_F(RectOffsets, BorrowedOffsetsNeverFreeTheStylesRecord)
{
    OffsetRecord styleRecord{5, 6, 7, 8};
    morlat::Ref<System::Object> style = morlat::New<System::Object>();
    morlat::Ref<RectOffset> borrowed = morlat::New<RectOffset>(style, static_cast<void*>(&styleRecord));
    EXPECT_EQ(gOffsetInits, 0);
    EXPECT_EQ(borrowed->get_top(), 7);
    borrowed->set_top(70);
    EXPECT_EQ(styleRecord.top, 70);
    borrowed->Finalize();
    EXPECT_TRUE(gOffsetFrees.empty());
}

} // namespace
