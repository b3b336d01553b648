#include <gtest/gtest.h>

#include <string>

#include "Runtime/IMGUI/GUIStyle.h"
#include "TestSupport/JsonRoundTrip.h"

namespace
{
struct StyleField
{
    GUIStyle style;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(style, "style");
    }
};

TEST(GUIStyleTest, NewStyleHasBlackTextRichTextAndStretchedWidth)
{
    const GUIStyle style;
    for (const GUIStyleState& state : style.m_States)
    {
        EXPECT_EQ(state.textColor, ColorRGBAf(0, 0, 0, 1));
        EXPECT_EQ(state.background, 0);
    }
    EXPECT_TRUE(style.m_RichText);
    EXPECT_TRUE(style.m_StretchWidth);
    EXPECT_FALSE(style.m_StretchHeight);
    EXPECT_FALSE(style.m_WordWrap);
    EXPECT_EQ(style.m_Border.left, 0);
    EXPECT_EQ(style.m_FontSize, 0);
    EXPECT_EQ(style.m_Name.size(), 0u);
}

TEST(GUIStyleTest, JsonFormListsEveryMemberInOrderWithInstanceIdentifierReferences)
{
    StyleField field;
    field.style.m_Name = "button";
    field.style.m_States[GUIStyle::kHover].background = -6;
    field.style.m_Font = -8;
    const std::string text = WriteJson(field);
    EXPECT_EQ(
        text.rfind("{\"style\":{\"m_Name\":\"button\",\"m_Normal\":{\"m_Background\":{\"instanceID\":0},"
                   "\"m_TextColor\":{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":1.0}},\"m_Hover\":{\"m_Background\":"
                   "{\"instanceID\":-6}",
                   0),
        0u)
        << text;
    const char* order[] = {"\"m_OnFocused\"",
                           "\"m_Border\":{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0}",
                           "\"m_Margin\"",
                           "\"m_Padding\"",
                           "\"m_Overflow\"",
                           "\"m_Font\":{\"instanceID\":-8}",
                           "\"m_FontSize\"",
                           "\"m_FontStyle\"",
                           "\"m_Alignment\"",
                           "\"m_WordWrap\":false",
                           "\"m_RichText\":true",
                           "\"m_TextClipping\"",
                           "\"m_ImagePosition\"",
                           "\"m_ContentOffset\":{\"x\":0.0,\"y\":0.0}",
                           "\"m_FixedWidth\"",
                           "\"m_FixedHeight\"",
                           "\"m_StretchWidth\":true",
                           "\"m_StretchHeight\":false}}"};
    size_t at = 0;
    for (const char* member : order)
    {
        const size_t found = text.find(member, at);
        ASSERT_NE(found, std::string::npos) << member << " after " << at << " in " << text;
        at = found;
    }
}

TEST(GUIStyleTest, StyleReadsBackFromItsTextAndReferencesWithoutIdentifierAreNone)
{
    StyleField written;
    written.style.m_Name = "label";
    written.style.m_States[GUIStyle::kOnActive].textColor = ColorRGBAf(0.5f, 0.25f, 1, 1);
    written.style.m_States[GUIStyle::kFocused].background = -14;
    written.style.m_Padding = RectOffset{1, 2, 3, 4};
    written.style.m_Font = -2;
    written.style.m_FontSize = 18;
    written.style.m_Alignment = 4;
    written.style.m_WordWrap = true;
    written.style.m_RichText = false;
    written.style.m_ContentOffset = Vector2f(3, -1);
    written.style.m_FixedHeight = 20.5f;
    written.style.m_StretchHeight = true;

    StyleField read;
    ASSERT_EQ(ReadJson(WriteJson(written), read), "");
    EXPECT_STREQ(read.style.m_Name.c_str(), "label");
    EXPECT_EQ(read.style.m_States[GUIStyle::kOnActive].textColor, ColorRGBAf(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(read.style.m_States[GUIStyle::kFocused].background, -14);
    EXPECT_EQ(read.style.m_Padding.bottom, 4);
    EXPECT_EQ(read.style.m_Font, -2);
    EXPECT_EQ(read.style.m_FontSize, 18);
    EXPECT_EQ(read.style.m_Alignment, 4);
    EXPECT_TRUE(read.style.m_WordWrap);
    EXPECT_FALSE(read.style.m_RichText);
    EXPECT_EQ(read.style.m_ContentOffset, Vector2f(3, -1));
    EXPECT_EQ(read.style.m_FixedHeight, 20.5f);
    EXPECT_TRUE(read.style.m_StretchHeight);

    ASSERT_EQ(ReadJson("{\"style\":{\"m_Font\":{},\"m_Normal\":{\"m_Background\":{\"other\":3}}}}", read),
              "");
    EXPECT_EQ(read.style.m_Font, 0);
    EXPECT_EQ(read.style.m_States[GUIStyle::kNormal].background, 0);
}
} // namespace
