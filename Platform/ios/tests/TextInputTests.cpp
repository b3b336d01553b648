#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ios/NotificationCenter.h"
#include "Platform/ios/Screen.h"
#include "Platform/ios/TextInput.h"

using namespace host;

TEST(ComposedCharacterSequences, KeepMarksJoinersAndPairsWithTheirCharacter)
{
    struct Case
    {
        std::u16string text;
        std::vector<size_t> lengths;
    };
    const Case cases[] = {
        {u"abc", {1, 1, 1}},
        {u"\U0001F600x", {2, 1}},       // a surrogate pair is one character
        {u"1\uFE0F\u20E3!", {3, 1}},    // keycap: digit, variation selector, enclosing mark
        {u"1\u20E3", {2}},              // digit and enclosing mark
        {u"e\u0301\u0302f", {3, 1}},    // combining accents
        {u"\U0001F44D\U0001F3FD", {4}}, // skin-tone modifier
        {u"\U0001F468\u200D\U0001F469\u200D\U0001F467", {8}}, // joined family
        {u"\U0001F1F0\U0001F1F7\U0001F1EF", {4, 2}},          // flags pair two regional indicators
        {u"\u1100\u1161\u11A8\uD55C", {3, 1}},                // conjoining jamo, then a syllable
        {u"\xD800x", {1, 1}},                                 // a lone surrogate stands alone
        {u"", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<size_t> lengths;
        size_t next = 0;
        ForEachComposedCharacterSequence(c.text,
                                         [&](size_t start, size_t length)
                                         {
                                             EXPECT_EQ(start, next);
                                             next = start + length;
                                             lengths.push_back(length);
                                         });
        EXPECT_EQ(lengths, c.lengths) << Utf16ToUtf8(c.text);
        EXPECT_EQ(next, c.text.size());
    }
}

TEST(TextEncodings, RoundTripAndReplaceWhatIsMalformed)
{
    EXPECT_EQ(Utf8ToUtf16("A\xED\x95\x9C\xF0\x9F\x98\x80"), u"A\uD55C\U0001F600");
    EXPECT_EQ(Utf16ToUtf8(u"A\uD55C\U0001F600"), "A\xED\x95\x9C\xF0\x9F\x98\x80");
    // A stray continuation byte, an over-long form, an encoded surrogate and a cut sequence.
    EXPECT_EQ(Utf8ToUtf16("\x80"), u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("ab\xE2\x82"), u"ab\uFFFD\uFFFD");
    EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
}

namespace
{
class RefusingDelegate : public TextFieldDelegate
{
public:
    bool textFieldShouldChangeCharacters(TextField&, TextRange range,
                                         const std::u16string& replacement) override
    {
        ranges.push_back(range);
        return replacement != u"no";
    }
    bool textFieldShouldReturn(TextField&) override
    {
        ++returns;
        return true;
    }
    std::vector<TextRange> ranges;
    int returns = 0;
};

struct KeyboardNotice
{
    std::string name;
    Rect frame;
};

struct SystemKeyboardTest : ::testing::Test
{
    void SetUp() override
    {
        Screen::Main().SetInterfaceOrientation(1);
        for (const char* name :
             {kKeyboardWillShowNotification, kKeyboardDidShowNotification, kKeyboardWillHideNotification,
              kKeyboardDidHideNotification, kKeyboardDidChangeFrameNotification,
              kTextFieldTextDidEndEditingNotification})
        {
            NotificationCenter::Default().AddObserver(this, name, nullptr,
                                                      [this](const Notification& n)
                                                      {
                                                          const PlistNode end =
                                                              n.userInfo.Get(kKeyboardFrameEndUserInfoKey);
                                                          Rect frame;
                                                          if (end.Size() == 4)
                                                          {
                                                              end.At(0).GetReal(frame.x);
                                                              end.At(1).GetReal(frame.y);
                                                              end.At(2).GetReal(frame.width);
                                                              end.At(3).GetReal(frame.height);
                                                          }
                                                          notices.push_back(KeyboardNotice{n.name, frame});
                                                      });
        }
        field = std::make_shared<TextField>();
        field->SetDelegate(&delegate);
    }
    void TearDown() override
    {
        NotificationCenter::Default().RemoveObserver(this);
        if (View* responder = View::FirstResponder())
            responder->ResignFirstResponder();
        SystemKeyboard::Main().Reset();
        Screen::Main().SetInterfaceOrientation(1);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const KeyboardNotice& notice : notices)
            names.push_back(notice.name);
        return names;
    }

    RefusingDelegate delegate;
    std::shared_ptr<TextField> field;
    std::vector<KeyboardNotice> notices;
};
} // namespace

TEST_F(SystemKeyboardTest, EditingBringsTheKeyboardUpAlongTheBottomAndEndingTakesItAway)
{
    ASSERT_TRUE(field->BecomeFirstResponder());
    EXPECT_TRUE(SystemKeyboard::Main().IsVisible());
    EXPECT_EQ(SystemKeyboard::Main().Frame(), (Rect{0, 667 - 216, 375, 216}));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().name, kKeyboardDidShowNotification);
    EXPECT_EQ(notices.back().frame, (Rect{0, 667 - 216, 375, 216}));

    notices.clear();
    ASSERT_TRUE(field->ResignFirstResponder());
    EXPECT_FALSE(field->ResignFirstResponder()) << "only once";
    EXPECT_FALSE(SystemKeyboard::Main().IsVisible());
    EXPECT_EQ(Names(), (std::vector<std::string>{
                           kTextFieldTextDidEndEditingNotification, kKeyboardWillHideNotification,
                           kKeyboardDidChangeFrameNotification, kKeyboardDidHideNotification}));
    // It leaves to just below the screen.
    EXPECT_EQ(notices[2].frame, (Rect{0, 667, 375, 216}));

    Screen::Main().SetInterfaceOrientation(3);
    ASSERT_TRUE(field->BecomeFirstResponder());
    EXPECT_EQ(SystemKeyboard::Main().Frame(), (Rect{0, 375 - 162, 667, 162}))
        << "a landscape keyboard is lower";
}

TEST_F(SystemKeyboardTest, TypedTextGoesThroughTheDelegateInPlaceOfTheSelection)
{
    EXPECT_FALSE(SystemKeyboard::Main().Type(u"lost")) << "nothing is edited";
    field->SetText(u"abcd");
    ASSERT_TRUE(field->BecomeFirstResponder());
    field->SetSelectedRange(TextRange{1, 2});
    ASSERT_TRUE(SystemKeyboard::Main().Type(u"XY"));
    EXPECT_EQ(field->Text(), u"aXYd");
    EXPECT_EQ(field->SelectedRange(), (TextRange{3, 0}));
    ASSERT_TRUE(SystemKeyboard::Main().Type(u"no"));
    EXPECT_EQ(field->Text(), u"aXYd") << "refused by the delegate";
    EXPECT_EQ(delegate.ranges, (std::vector<TextRange>{{1, 2}, {3, 0}}));

    // A one-line field's return key and done key ask the delegate; it stays in the field's hands.
    EXPECT_TRUE(SystemKeyboard::Main().PressReturn());
    EXPECT_TRUE(SystemKeyboard::Main().PressDone());
    EXPECT_EQ(delegate.returns, 2);
    EXPECT_EQ(field->Text(), u"aXYd");

    field->SetSelectedRange(TextRange{9, 9});
    EXPECT_EQ(field->SelectedRange(), (TextRange{4, 0})) << "cut to the text";
}

TEST_F(SystemKeyboardTest, ATextViewTakesNewLinesAndItsToolbarsDoneButton)
{
    auto view = std::make_shared<TextView>();
    auto toolbar = std::make_shared<Toolbar>();
    int done = 0;
    toolbar->SetItems({BarButtonItem{BarButtonItem::kSystemItemCancel, nullptr, nullptr},
                       BarButtonItem{BarButtonItem::kSystemItemDone, nullptr, [&done] { ++done; }}});
    view->SetInputAccessoryView(toolbar);
    ASSERT_TRUE(view->BecomeFirstResponder());
    EXPECT_FALSE(field->IsFirstResponder());
    ASSERT_TRUE(SystemKeyboard::Main().Type(u"one"));
    ASSERT_TRUE(SystemKeyboard::Main().PressReturn());
    EXPECT_EQ(view->Text(), u"one\n");
    ASSERT_TRUE(SystemKeyboard::Main().PressDone());
    EXPECT_EQ(done, 1);

    // Another control taking over ends this one's editing first.
    ASSERT_TRUE(field->BecomeFirstResponder());
    EXPECT_FALSE(view->IsFirstResponder());
    EXPECT_TRUE(SystemKeyboard::Main().IsVisible());
}

TEST_F(SystemKeyboardTest, ARotationTakesTheKeyboardAwayAndBringsItBackInTheNewShape)
{
    ASSERT_TRUE(field->BecomeFirstResponder());
    notices.clear();
    SystemKeyboard::Main().InterfaceWillRotate();
    Screen::Main().SetInterfaceOrientation(4);
    SystemKeyboard::Main().InterfaceDidRotate();
    ASSERT_GE(notices.size(), 2u);
    EXPECT_EQ(notices.front().name, kKeyboardWillHideNotification);
    EXPECT_EQ(notices.back().name, kKeyboardDidShowNotification);
    EXPECT_EQ(notices.back().frame, (Rect{0, 375 - 162, 667, 162}));
    EXPECT_TRUE(field->IsFirstResponder()) << "the field is still being edited";
}
