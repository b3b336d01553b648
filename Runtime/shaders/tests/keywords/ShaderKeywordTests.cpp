// The keyword registry starts over in each test: the table is process-wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/shaders/ShaderKeywords.h"
#include "TestSupport/LogCapture.h"

namespace
{
class FreshKeywordTable : public testing::Test
{
protected:
    void SetUp() override { ShaderKeyword::InitializeTable(); }
    void TearDown() override { ShaderKeyword::CleanupTable(); }
};

TEST_F(FreshKeywordTable, BuiltinNamesHaveFixedIndicesAndNewNamesFollowInOrder)
{
    const struct
    {
        const char* name;
        int32_t index;
    } cases[] = {{"SPOT", 0},       {"SHADOWS_SCREEN", 6}, {"FOG_EXP", 17},
                 {"_EMISSION", 19}, {"VEMRO_HDR_ON", 22},  {"EDITOR_VISUALIZATION", 31},
                 {"FIRST_NEW", 32}, {"spot", 33},          {"FIRST_NEW", 32}};
    for (const auto& c : cases)
        EXPECT_EQ(ShaderKeyword::Create(c.name), c.index) << c.name;
    EXPECT_EQ(ShaderKeyword::GetName(33), "spot");
    EXPECT_EQ(ShaderKeyword::GetName(34), "");
    EXPECT_EQ(ShaderKeyword::GetName(-1), "");
}

TEST_F(FreshKeywordTable, ParsingSkipsRepeatedBlanksAndNamesComeBackSortedByBytes)
{
    ShaderKeywordSet set;
    set.Enable(3);
    ParseShaderKeywords("  FOG_EXP  _EMISSION", set);
    ShaderKeywordSet expected;
    expected.Enable(17);
    expected.Enable(19);
    EXPECT_TRUE(set == expected);

    set.Enable(ShaderKeyword::Create("A_FIRST"));
    std::vector<std::string> names;
    ShaderKeywordSet::GetNames(set, names);
    std::string joined;
    JoinKeywordNames(names, joined);
    EXPECT_EQ(joined, "A_FIRST FOG_EXP _EMISSION");

    ParseShaderKeywords("", set);
    EXPECT_TRUE(set == ShaderKeywordSet());
    const std::string longText = std::string(2500, 'K') + " FOG_EXP";
    ParseShaderKeywords(longText.c_str(), set);
    EXPECT_TRUE(set.IsEnabled(17));
    EXPECT_TRUE(set.IsEnabled(ShaderKeyword::Create(std::string(2500, 'K').c_str())));
}

TEST_F(FreshKeywordTable, TheNameAfterTheLastSlotIsIgnoredAndReportedOnce)
{
    for (int i = kBuiltinShaderKeywordCount; i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(ShaderKeyword::Create(("FILL_" + std::to_string(i)).c_str()), i);
    LogCapture log;
    EXPECT_EQ(ShaderKeyword::Create("ONE_TOO_MANY"), kInvalidShaderKeyword);
    EXPECT_EQ(ShaderKeyword::Create("TWO_TOO_MANY"), kInvalidShaderKeyword);
    const std::string text = log.Take();
    EXPECT_NE(
        text.find("Maximum number (256) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\n"
                  "You will have to delete some shaders or make them use less keywords.\n"
                  "Keywords used in project now:"),
        std::string::npos);
    EXPECT_NE(text.find(" FILL_255"), std::string::npos);
    EXPECT_NE(text.find(" SPOT"), std::string::npos);
    EXPECT_EQ(text.find("TWO_TOO_MANY"), std::string::npos);
    EXPECT_EQ(ShaderKeyword::GetCount(), kMaxShaderKeywords);

    ShaderKeywordSet set;
    ParseShaderKeywords("FOG_EXP THREE_TOO_MANY", set);
    ShaderKeywordSet expected;
    expected.Enable(17);
    EXPECT_TRUE(set == expected);
    // Known names still resolve.
    EXPECT_EQ(ShaderKeyword::Create("FILL_200"), 200);
}
} // namespace
