#include <gtest/gtest.h>

#include <string>

#include "Runtime/shaders/ShaderTags.h"

namespace
{
TEST(ShaderTags, FixedTagsAndPassTypesHaveFixedIdentifiers)
{
    EXPECT_EQ(GetShaderTagID("lightmode"), 1) << "tags ignore letter case";
    EXPECT_EQ(GetShaderTagName(1), "LIGHTMODE") << "the first registered text is kept";
    EXPECT_EQ(GetShaderTagName(0), "");
    EXPECT_EQ(GetShaderTagID(""), 0);
    EXPECT_EQ(GetShaderTagName(1000000), "<unknown tag>");
    EXPECT_EQ(GetShaderTagID("RenderPipeline"), 17);

    const ShaderTagID expectedTags[kPassTypeCount] = {18, 4, 5, 6, 19, 20, 21, 22, 2, 3, 23, 24, 25, 26};
    const int32_t expectedGroups[kPassTypeCount] = {6, 0, 1, 1, 2, 2, 3, 3, 6, 6, 4, 6, 5, 6};
    for (int type = 0; type < kPassTypeCount; ++type)
    {
        EXPECT_EQ(GetPassTypeTagID(ShaderPassType(type)), expectedTags[type]) << type;
        EXPECT_EQ(GetPassTypeRenderPathGroup(ShaderPassType(type)), expectedGroups[type]) << type;
        EXPECT_EQ((kPassTypesWithRenderPathGroup >> type) & 1, expectedGroups[type] != 6 ? 1 : 0) << type;
    }
    const ShaderTagID fresh = GetShaderTagID("SomeNewTagText");
    EXPECT_GE(fresh, 27);
    EXPECT_EQ(GetShaderTagID("SOMENEWTAGTEXT"), fresh);
}

TEST(ShaderTags, PassTypeAndFlagsComeFromTags)
{
    struct Case
    {
        const char* lightMode; // null: no LightMode tag
        ShaderPassType type;
    };
    const Case cases[] = {
        {nullptr, kPassAlways},         {"Meta", kPassMeta},
        {"Custom", kPassNeverExecuted}, {"FORWARDBASE", kPassForwardBase},
        {"Vertex", kPassVertex},        {"shadowcaster", kPassShadowCaster},
    };
    for (const Case& c : cases)
    {
        ShaderTagMap tags;
        if (c.lightMode != nullptr)
            tags[kShaderTagLightMode] = GetShaderTagID(c.lightMode);
        EXPECT_EQ(GetPassTypeFromTags(tags), c.type) << (c.lightMode ? c.lightMode : "(none)");
    }

    ShaderTagMap tags;
    tags[kShaderTagRequireOptions] = GetShaderTagID("softvegetation");
    EXPECT_EQ(GetPassFlagsFromTags(tags), kPassFlagSoftVegetation);
    tags[kShaderTagPassFlags] = GetShaderTagID("OnlyDirectional");
    EXPECT_EQ(GetPassFlagsFromTags(tags), kPassFlagSoftVegetation | kPassFlagOnlyDirectional);
    EXPECT_EQ(GetPassFlagsFromTags(ShaderTagMap()), 0);
}

TEST(ShaderTags, RenderQueueTextsParseToNamePlusOffset)
{
    struct Case
    {
        const char* text;
        bool parses;
        int32_t queue;
    };
    const Case cases[] = {
        {"Geometry+1", true, 2001},
        {"transparent-100", true, 2900},
        {"Overlay", true, 4000},
        {"Geometry5", true, 2005},
        {"AlphaTest  +5", true, 2455},
        {"BACKGROUND+12abc", true, 1012},
        {"Transparent+100", true, 3100},
        {"GeometryX", false, 0},
        {"Geo", false, 0},
        {"", false, 0},
        {"Geometry+99999999999", true, INT32_MAX},
    };
    for (const Case& c : cases)
    {
        int32_t queue = -7;
        EXPECT_EQ(ParseRenderQueue(c.text, queue), c.parses) << c.text;
        EXPECT_EQ(queue, c.parses ? c.queue : -7) << c.text;
    }
}
} // namespace
