#include <gtest/gtest.h>
#include <string>

#include "Classes/UI/Keyboard.h"
#include "Classes/tests/app/RunningApp.h"
#include "Platform/ios/TextInput.h"
#include "Runtime/platform/KeyboardRequest.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenManager.h"

using namespace app_test;

namespace
{
struct KeyboardBridge : ::testing::Test
{
    void SetUp() override
    {
        GetScreenManager().RequestOrientation(kLandscapeLeft);
        RunFrames(1, "1 rotate landscape-left\n");
    }
    void TearDown() override
    {
        KeyboardRequest::Destroy(request);
        HideKeyboard();
        KeyboardRequest::SetHideInput(false);
        RunFrames(1);
    }
    static KeyboardDelegate& Delegate() { return KeyboardDelegate::Instance(); }

    KeyboardRequest* request = nullptr;
};

TEST_F(KeyboardBridge, ARequestOpensTheKeyboardWithItsParametersAtTheNextFrame)
{
    struct Case
    {
        int32_t type;
        bool autocorrection, multiline, secure, alert;
        long autocorrectionType, appearance;
    };
    const Case cases[] = {
        {4, true, false, true, true, 0, 1},   // a number pad, the system's correction, dark
        {0, false, true, false, false, 1, 0}, // a text view, no correction, default look
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        KeyboardRequest::Destroy(request);
        request = KeyboardRequest::Create(core::string("\xEC\x8B\x9C\xEC\x9E\x91"), c.type, c.autocorrection,
                                          c.multiline, c.secure, c.alert, core::string("name"));
        EXPECT_TRUE(IsKeyboardShowPending());
        ASSERT_NE(Delegate().inputView(), nullptr);
        EXPECT_FALSE(Delegate().inputView()->IsFirstResponder()) << "shown at the next frame";
        EXPECT_EQ(request->GetPlaceholder(), core::string("name"));
        EXPECT_EQ(request->GetKeyboardType(), c.type);
        EXPECT_EQ(request->GetMultiline(), c.multiline);
        EXPECT_EQ(request->GetSecure(), c.secure);
        RunFrames(1);
        EXPECT_FALSE(IsKeyboardShowPending());
        ASSERT_TRUE(request->IsActive());
        host::TextInput* editor = Delegate().inputView();
        EXPECT_TRUE(editor->IsFirstResponder());
        EXPECT_EQ(editor, c.multiline ? static_cast<host::TextInput*>(Delegate().textView().get())
                                      : Delegate().textField().get());
        EXPECT_EQ(editor->Traits().keyboardType, c.type);
        EXPECT_EQ(editor->Traits().autocorrectionType, c.autocorrectionType);
        EXPECT_EQ(editor->Traits().keyboardAppearance, c.appearance);
        EXPECT_EQ(editor->Traits().secureTextEntry, c.secure);
        EXPECT_EQ(request->GetText(), core::string("\xEC\x8B\x9C\xEC\x9E\x91"));
        request->Hide();
        EXPECT_FALSE(request->IsActive());
    }
}

TEST_F(KeyboardBridge, TheRequestReadsAndDrivesTheKeyboardTheScriptTypesInto)
{
    request = KeyboardRequest::Create(core::string(""), 0, true, false, false, false, core::string(""));
    RunFrames(2, "2 keyboard text abc\n");
    EXPECT_EQ(request->GetText(), core::string("abc"));
    EXPECT_TRUE(KeyboardRequest::CanGetSelection());
    int32_t start = -1;
    int32_t length = -1;
    KeyboardRequest::GetSelection(&start, &length);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(length, 0);

    request->SetText(core::string("\xED\x95\x9C\xEA\xB8\x80")); // two Hangul syllables
    EXPECT_EQ(request->GetText(), core::string("\xED\x95\x9C\xEA\xB8\x80"));

    KeyboardRequest::SetHideInput(true);
    RunFrames(1);
    EXPECT_TRUE(Delegate().inputHidden());

    request->SetActive(false);
    EXPECT_FALSE(request->IsActive());
    request->SetActive(true);
    EXPECT_TRUE(request->IsActive());

    RunFrames(1, "1 keyboard done\n");
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(request->WasCanceled());
    EXPECT_FALSE(request->IsActive());

    // Destroying the request leaves the keyboard's last text for whoever reads it next.
    KeyboardRequest::Destroy(request);
    request = nullptr;
    EXPECT_EQ(GetKeyboardText(), "\xED\x95\x9C\xEA\xB8\x80");
}
} // namespace
