#include <gtest/gtest.h>
#include <string>

#include "Classes/UI/Keyboard.h"
#include "Classes/tests/app/RunningApp.h"
#include "Platform/ios/NotificationCenter.h"
#include "Platform/ios/TextInput.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenManager.h"

using namespace app_test;

namespace
{
struct Keyboard : ::testing::Test
{
    void SetUp() override
    {
        GetScreenManager().RequestOrientation(kLandscapeLeft);
        RunFrames(1, "1 rotate landscape-left\n");
        SetKeyboardInputHidden(false);
    }
    void TearDown() override
    {
        HideKeyboard();
        SetKeyboardInputHidden(false);
        RunFrames(1);
    }
    // What the engine does when a script opens the keyboard: the parameters now, the keyboard at
    // the next frame.
    static void Open(int32_t type, const char* text, bool multiline = false)
    {
        OpenKeyboardWithParams(type, 0, multiline, false, 0, text, "placeholder");
        SetKeyboardShowPending(true);
    }
    static KeyboardDelegate& Delegate() { return KeyboardDelegate::Instance(); }
};

bool Near(const host::Rect& a, const host::Rect& b)
{
    return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6 && std::abs(a.width - b.width) < 1e-6 &&
           std::abs(a.height - b.height) < 1e-6;
}
} // namespace

TEST_F(Keyboard, AScriptTypesIntoTheKeyboardTheEngineOpenedAndPressesDone)
{
    Open(0, "\xEC\x8B\x9C\xEC\x9E\x91"); // the engine's initial text
    EXPECT_FALSE(Delegate().inputView()->IsFirstResponder()) << "shown at the next frame";
    RunFrames(1);
    ASSERT_TRUE(IsKeyboardActive());
    EXPECT_FALSE(IsKeyboardDone());
    // In landscape the keyboard is 162 points high along the bottom of the 667 x 375 view, and the
    // field's toolbar sits on it.
    EXPECT_TRUE(Near(Delegate().queryArea(), host::Rect{0, 375 - 162 - 40, 667, 162 + 40}));
    EXPECT_TRUE(Near(Delegate().fieldToolbar()->Frame(), host::Rect{0, 375 - 162 - 40, 667, 40}));
    EXPECT_EQ(Delegate().textField()->Frame().width, 667 - 154.0);

    RunFrames(2, "1 keyboard text \xEC\x95\x88\xEB\x85\x95 \\u{1F600}\n" // refused: holds an emoji
                 "1 keyboard text \xEC\x95\x88\xEB\x85\x95\n"
                 "2 keyboard done\n");
    EXPECT_EQ(GetKeyboardText(), "\xEC\x8B\x9C\xEC\x9E\x91\xEC\x95\x88\xEB\x85\x95");
    EXPECT_TRUE(IsKeyboardDone());
    EXPECT_FALSE(IsKeyboardActive());
    EXPECT_FALSE(IsKeyboardCanceled());
    EXPECT_EQ(Delegate().queryArea(), host::Rect()) << "the keyboard has gone";
    int32_t location = -1;
    int32_t length = -1;
    GetKeyboardSelection(&location, &length);
    EXPECT_EQ(location, 4);
    EXPECT_EQ(length, 0);
}

TEST_F(Keyboard, CancellingGivesBackTheTextTheKeyboardWasOpenedWith)
{
    Open(0, "first");
    RunFrames(2, "2 keyboard text  and more\n");
    EXPECT_EQ(GetKeyboardText(), "first and more");
    ASSERT_TRUE(Delegate().fieldToolbar()->PressSystemItem(host::BarButtonItem::kSystemItemCancel));
    EXPECT_TRUE(IsKeyboardCanceled());
    EXPECT_TRUE(IsKeyboardDone());
    EXPECT_EQ(GetKeyboardText(), "first");
}

TEST_F(Keyboard, AMultiLineKeyboardTakesNewLinesAndFinishesWithItsToolbar)
{
    Open(0, "", true);
    RunFrames(2, "2 keyboard text one\\ntwo\n");
    EXPECT_EQ(GetKeyboardText(), "one\ntwo");
    EXPECT_EQ(Delegate().textView()->InputAccessoryView(), Delegate().viewToolbar());
    // A screen of more than 300 dots per inch (326): the text view is 75 points high, on the keyboard.
    EXPECT_TRUE(Near(Delegate().textView()->Frame(), host::Rect{0, 375 - 162 - 75, 667, 75}));
    RunFrames(1, "1 keyboard done\n");
    EXPECT_TRUE(IsKeyboardDone());
}

TEST_F(Keyboard, HidingTheInputFieldAppliesOnlyToTheTextKeyboards)
{
    struct Case
    {
        int32_t type;
        bool hidden;
    };
    for (const Case& c : {Case{0, true}, Case{7, true}, Case{4, false}, Case{5, false}})
    {
        SCOPED_TRACE(c.type);
        Open(c.type, "");
        SetKeyboardInputHidden(true);
        RunFrames(1);
        EXPECT_EQ(Delegate().inputHidden(), c.hidden);
        EXPECT_EQ(Delegate().editView()->IsHidden(), c.hidden);
        // With no field to read, the return key says done.
        EXPECT_EQ(Delegate().textField()->Traits().returnKeyType, c.hidden ? 9 : 0);
        HideKeyboard();
    }
}

TEST_F(Keyboard, AddressKeyboardsOpenWithoutCapitals)
{
    for (int32_t type : {3, 7, 0, 4})
    {
        Open(type, "");
        const long expected = type == 3 || type == 7 ? 0 : 2;
        EXPECT_EQ(Delegate().textField()->Traits().autocapitalizationType, expected) << type;
        EXPECT_EQ(Delegate().textField()->Traits().keyboardType, type);
        EXPECT_EQ(Delegate().textField()->Traits().autocorrectionType, 1) << "index 0 is no autocorrection";
    }
}

TEST_F(Keyboard, TheKeyboardLeavingTheScreenHidesTheInputUnlessTheInterfaceTurns)
{
    Open(0, "x");
    RunFrames(1);
    ASSERT_TRUE(IsKeyboardActive());
    const host::Rect before = Delegate().queryArea();

    host::PropertyList info = host::PropertyList::NewDictionary();
    host::PropertyList frame = host::PropertyList::NewArray();
    for (double value : {0.0, 375.0, 667.0, 162.0})
        frame.Append(host::PropertyList::NewReal(value));
    info.Set(host::kKeyboardFrameEndUserInfoKey, std::move(frame));

    KeyboardDelegate::StartReorientation();
    host::NotificationCenter::Default().Post(host::kKeyboardDidChangeFrameNotification, nullptr, info.Root());
    KeyboardDelegate::FinishReorientation();
    EXPECT_EQ(Delegate().queryArea(), before) << "a rotation is under way";
    EXPECT_FALSE(Delegate().editView()->IsHidden());

    host::NotificationCenter::Default().Post(host::kKeyboardDidChangeFrameNotification, nullptr, info.Root());
    EXPECT_EQ(Delegate().queryArea(), host::Rect());
    EXPECT_TRUE(Delegate().editView()->IsHidden());
    // What sits above a one-line keyboard is the toolbar, never the first responder itself.
    EXPECT_FALSE(IsKeyboardActive());
}

TEST_F(Keyboard, TurningTheDeviceWhileTypingKeepsTheKeyboardAndLaysItOutAgain)
{
    GetScreenManager().RequestOrientation(kAutoRotation);
    GetScreenManager().SetIsOrientationEnabled(15, true);
    RunFrames(1);
    Open(0, "");
    RunFrames(1);
    RunFrames(2, "1 rotate portrait\n"
                 "2 keyboard text ok\n");
    EXPECT_TRUE(IsKeyboardActive());
    EXPECT_FALSE(Delegate().rotating());
    const host::Rect area = Delegate().queryArea();
    EXPECT_TRUE(Near(area, host::Rect{0, 667 - 216 - 40, 375, 216 + 40}))
        << area.x << "," << area.y << " " << area.width << "x" << area.height;
    EXPECT_EQ(GetKeyboardText(), "ok");
}
