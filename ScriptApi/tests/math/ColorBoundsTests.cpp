#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/tests/math/MathTestSupport.h"

using VemroEngine::Bounds;
using VemroEngine::Color;
using VemroEngine::Color32;
using VemroEngine::Vector3;
using VemroEngine::Vector4;

namespace
{

TEST(Colors, ConversionToBytesClampsAndTruncates)
{
    struct Case
    {
        float in;
        uint8_t out;
    };
    const Case cases[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 127}, {1.0f, 255}, {0.999f, 254}, {0.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Color32(Color(c.in, 0, 0, 0)).r, c.out) << c.in;
    const Color32 converted = Color(1.5f, -0.2f, 0.5f, 1.0f);
    EXPECT_EQ(converted.r, 255);
    EXPECT_EQ(converted.g, 0);
    EXPECT_EQ(converted.b, 127);
    EXPECT_EQ(converted.a, 255);
    const Color back = Color32(255, 0, 51, 128);
    EXPECT_TRUE(back.Equals(Color(1.0f, 0.0f, 51 / 255.0f, 128 / 255.0f)));
}

TEST(Colors, ByteLerpTruncatesTheSignedStep)
{
    const Color32 half = Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 255, 255, 255), 0.5f);
    EXPECT_EQ(half.r, 127);
    EXPECT_EQ(half.a, 127);
    const Color32 down = Color32::Lerp(Color32(200, 10, 0, 0), Color32(100, 20, 0, 0), 0.25f);
    EXPECT_EQ(down.r, 175);
    EXPECT_EQ(down.g, 12);
    EXPECT_EQ(Color32::Lerp(Color32(1, 2, 3, 4), Color32(9, 9, 9, 9), 7.0f).r, 9);
    // r sits in the lowest byte of the little-endian word.
    EXPECT_EQ(std::bit_cast<uint32_t>(Color32(0x11, 0x22, 0x33, 0x44)), 0x44332211u);
}

TEST(Colors, EqualityIsApproximateAndEqualsExact)
{
    const Color a(0.2f, 0.4f, 0.6f, 1.0f);
    const Color b(0.2f, 0.4f, 0.6f + 1e-6f, 1.0f);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(morlat::BoxValue(b)));
    EXPECT_TRUE(a.Equals(morlat::BoxValue(a)));
    EXPECT_FALSE(a.Equals(morlat::BoxValue(Vector4(a))));
    EXPECT_EQ(a.GetHashCode(), Vector4(0.2f, 0.4f, 0.6f, 1.0f).GetHashCode());
    EXPECT_TRUE((a * 2.0f).Equals(Color(0.4f, 0.8f, 1.2f, 2.0f)));
    EXPECT_TRUE((a * Color(0.5f, 0.5f, 0.5f, 0.5f)).Equals(Color(0.1f, 0.2f, 0.3f, 0.5f)));
    EXPECT_TRUE(Color(1, 0, 0).Equals(Color::get_red()));
    EXPECT_EQ(Color::get_yellow().g, 0.921568632f);
    EXPECT_TRUE(Color::Lerp(Color::get_black(), Color::get_white(), 3.0f).Equals(Color::get_white()));
}

TEST(BoundsBox, CornersGoThroughSetMinMax)
{
    Bounds box(Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_TRUE(box.get_min().Equals(Vector3(0, 0, 0)));
    EXPECT_TRUE(box.get_max().Equals(Vector3(2, 2, 2)));

    Bounds inside = box;
    inside.Encapsulate(Vector3(0.5f, 1.5f, 1));
    EXPECT_TRUE(inside.Equals(box));
    Bounds grown = box;
    grown.Encapsulate(Vector3(4, -2, 1));
    EXPECT_TRUE(grown.get_min().Equals(Vector3(0, -2, 0)));
    EXPECT_TRUE(grown.get_max().Equals(Vector3(4, 2, 2)));
    Bounds merged = box;
    merged.Encapsulate(Bounds(Vector3(5, 5, 5), Vector3(2, 2, 2)));
    EXPECT_TRUE(merged.get_min().Equals(Vector3(0, 0, 0)));
    EXPECT_TRUE(merged.get_max().Equals(Vector3(6, 6, 6)));

    Bounds sized = box;
    sized.set_size(Vector3(2, 4, 6));
    EXPECT_TRUE(sized.get_extents().Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(sized.get_center().Equals(Vector3(1, 1, 1)));
    // A min beyond the max keeps a negative extent.
    Bounds inverted = box;
    inverted.set_min(Vector3(3, 0, 0));
    EXPECT_EQ(inverted.get_extents().x, -0.5f);
    EXPECT_EQ(inverted.get_center().x, 2.5f);
    Bounds maxed = box;
    maxed.set_max(Vector3(4, 2, 2));
    EXPECT_TRUE(maxed.get_center().Equals(Vector3(2, 1, 1)));
}

TEST(BoundsBox, ComparisonsAndHash)
{
    const Bounds a(Vector3(1, 2, 3), Vector3(2, 2, 2));
    const Bounds b(Vector3(1, 2, 3.000001f), Vector3(2, 2, 2));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(morlat::BoxValue(b)));
    EXPECT_TRUE(morlat::BoxValue(a)->Equals(morlat::BoxValue(a)));
    EXPECT_EQ(a.GetHashCode(), Vector3(1, 2, 3).GetHashCode() ^ (Vector3(1, 1, 1).GetHashCode() << 2));
    EXPECT_EQ(MathTests::Text(a.ToString()), "Center: (1.0, 2.0, 3.0), Extents: (1.0, 1.0, 1.0)");
}

} // namespace
