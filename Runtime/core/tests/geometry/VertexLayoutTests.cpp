#include <gtest/gtest.h>

#include "Runtime/core/geometry/VertexLayout.h"

namespace
{
// Position, normal and tangent as floats, no colour, two float texture coordinates.
struct Layout
{
    ChannelInfo channels[kShaderChannelCount];
};

Layout FloatLayout()
{
    Layout layout = {};
    layout.channels[0] = {0, 0, 0, 3};
    layout.channels[1] = {0, 12, 0, 3};
    layout.channels[4] = {0, 24, 0, 2};
    layout.channels[7] = {0, 32, 0, 4};
    return layout;
}

TEST(VertexLayout, FormatSizes)
{
    const int expected[] = {4, 2, 1, 1, 4, 0};
    for (int format = 0; format < 6; ++format)
        EXPECT_EQ(GetVertexChannelFormatSize(format), expected[format]) << format;
    EXPECT_EQ(GetVertexChannelFormatSize(-1), 0);
}

TEST(VertexLayout, AlignedFloatNeedsFloatPositionsAndWholeWords)
{
    struct Case
    {
        const char* name;
        int channel;
        ChannelInfo info;
        bool aligned;
    };
    const Case cases[] = {
        {"all floats", 4, {0, 24, 0, 2}, true},
        {"half-float normal", 1, {0, 12, 1, 3}, false},
        {"half-float tangent", 7, {0, 32, 1, 4}, false},
        {"absent half-float normal", 1, {0, 0, 1, 0}, true},
        {"four byte colour", 3, {0, 0, 2, 4}, true},
        {"three byte colour", 3, {0, 0, 2, 3}, false},
        {"two half floats", 5, {0, 0, 1, 2}, true},
        {"one half float", 5, {0, 0, 1, 1}, false},
        {"colour channel 2 is not counted", 2, {0, 0, 2, 3}, true},
    };
    for (const Case& c : cases)
    {
        Layout layout = FloatLayout();
        layout.channels[c.channel] = c.info;
        EXPECT_EQ(IsVertexLayoutAlignedFloat(layout.channels), c.aligned) << c.name;
    }
}

TEST(VertexLayout, ChannelFormatsMatchOnlyTheMaskedChannels)
{
    Layout layout = FloatLayout();
    layout.channels[2] = {0, 0, 2, 4};
    uint8_t wanted[kShaderChannelCount][2] = {};
    wanted[2][0] = 2;
    wanted[2][1] = 4;
    wanted[4][0] = 0;
    wanted[4][1] = 2;
    EXPECT_TRUE(VertexChannelFormatsMatch(layout.channels, (1u << 2) | (1u << 4), wanted));
    EXPECT_TRUE(VertexChannelFormatsMatch(layout.channels, 0, wanted));
    // Channels 0, 1 and 7 are never compared, whatever the mask says.
    EXPECT_TRUE(VertexChannelFormatsMatch(layout.channels, 0x83u | (1u << 2), wanted));
    wanted[4][1] = 3;
    EXPECT_FALSE(VertexChannelFormatsMatch(layout.channels, 1u << 4, wanted));
    EXPECT_TRUE(VertexChannelFormatsMatch(layout.channels, 1u << 2, wanted));
}
} // namespace
