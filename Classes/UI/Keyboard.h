#pragma once
// The on-screen keyboard. The text is edited in a real system text control placed just above the
// system keyboard: a one-line text field inside a toolbar with Done and Cancel buttons, or a
// multi-line text view that carries such a toolbar on top of the keyboard. KeyboardDelegate owns
// both controls, follows the system keyboard's notifications, refuses emoji, and answers the
// engine's queries (text, selection, area, visibility, done and cancelled) through the plain
// functions below.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/ios/Geometry.h"
#include "Platform/ios/NotificationCenter.h"
#include "Platform/ios/TextInput.h"

// What the engine opens the keyboard with. The texts are UTF-8 and may be null.
struct KeyboardParams
{
    const char* text;
    const char* placeholder;
    int64_t keyboardType;
    int64_t autocorrectionType;
    int64_t keyboardAppearance;
    bool multiline;
    bool secure;
};

// Whether one composed character sequence is an emoji, by its first units; and whether a text holds
// one.
bool IsEmojiSequence(std::u16string_view sequence) noexcept;
bool ContainsEmoji(std::u16string_view text);

class KeyboardDelegate : public host::TextFieldDelegate, public host::TextViewDelegate
{
public:
    // Creates the instance at launch; a second call is an assertion failure and makes nothing.
    static void Initialize();
    // The instance, made when missing.
    static KeyboardDelegate& Instance();
    static KeyboardDelegate* InstanceIfExists() noexcept;
    // Forgets the instance (a new application in the same process).
    static void Destroy() noexcept;
    // Around every change of the interface's orientation: while it turns, the system's hiding of
    // the keyboard leaves the keyboard's state alone.
    static void StartReorientation() noexcept;
    static void FinishReorientation() noexcept;

    ~KeyboardDelegate() override;
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    void setKeyboardParams(const KeyboardParams& params);
    void show();
    void hide();
    void showUI();
    void hideUI();
    void systemHideKeyboard();
    // The keyboard's rectangle in the engine view's coordinates and its origin.
    void positionInput(const host::Rect& keyboardRect, double x, double y);
    void updateInputHidden();
    void shouldHideInput(bool hide);
    // The keyboard's area, with the edit view on top of it while that is shown.
    host::Rect queryArea() const;
    host::TextRange querySelection() const;
    // The initial text after a cancel; else the editor's.
    std::u16string getText() const;
    void setText(const std::u16string& text);

    bool active() const noexcept { return m_Active; }
    bool done() const noexcept { return m_Done; }
    bool canceled() const noexcept { return m_Canceled; }
    bool inputHidden() const noexcept { return m_InputHidden; }
    bool rotating() const noexcept { return m_Rotating; }

    void textInputDone();
    void textInputCancel();

    // The two text controls' delegate.
    bool textFieldShouldReturn(host::TextField& field) override;
    bool textFieldShouldChangeCharacters(host::TextField& field, host::TextRange range,
                                         const std::u16string& replacement) override;
    bool textViewShouldBeginEditing(host::TextView& view) override;
    bool textViewShouldChangeText(host::TextView& view, host::TextRange range,
                                  const std::u16string& replacement) override;

    // The system keyboard's notifications.
    void keyboardDidShow(const host::Notification& notification);
    void keyboardWillHide(const host::Notification& notification);
    void keyboardDidChangeFrame(const host::Notification& notification);

    // The controls, for the shell and its tests.
    const std::shared_ptr<host::TextView>& textView() const noexcept { return m_TextView; }
    const std::shared_ptr<host::TextField>& textField() const noexcept { return m_TextField; }
    const std::shared_ptr<host::Toolbar>& viewToolbar() const noexcept { return m_ViewToolbar; }
    const std::shared_ptr<host::Toolbar>& fieldToolbar() const noexcept { return m_FieldToolbar; }
    host::TextInput* inputView() const noexcept { return m_InputView.get(); }
    host::View* editView() const noexcept { return m_EditView.get(); }

private:
    KeyboardDelegate();
    std::shared_ptr<host::Toolbar> createToolbarWithView(const std::shared_ptr<host::View>& view);
    void setTextInputTraits(host::TextInput& editor, const KeyboardParams& params, int64_t capitalization);
    // The keyboard's end frame of a notification in the engine view's coordinates; false without
    // one.
    bool KeyboardFrameInEngineView(const host::Notification& notification, host::Rect& frame) const;

    std::shared_ptr<host::TextView> m_TextView;
    std::shared_ptr<host::Toolbar> m_ViewToolbar;
    std::shared_ptr<host::TextField> m_TextField;
    std::shared_ptr<host::Toolbar> m_FieldToolbar;
    std::shared_ptr<host::TextInput> m_InputView; // the editor in use
    std::shared_ptr<host::View> m_EditView;       // what sits above the keyboard
    host::Rect m_Area;
    std::u16string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
};

// The engine's interface to the keyboard.
// Keyboard type 0..7 as it is; autocorrection 0 gives "no" (1) and 1 "default" (0); appearance 0
// default, 1 alert. The engine asks for the keyboard to be shown at the next frame.
void OpenKeyboardWithParams(int32_t keyboardType, int32_t autocorrection, bool multiline, bool secure,
                            int32_t alertAppearance, const char* text, const char* placeholder);
void ShowKeyboard();
void HideKeyboard();
void SetKeyboardText(const char* text);
// UTF-8; empty without a keyboard.
std::string GetKeyboardText();
bool IsKeyboardActive() noexcept;
bool IsKeyboardDone() noexcept;
bool IsKeyboardCanceled() noexcept;
void SetKeyboardInputHidden(bool hidden);
bool KeyboardExists() noexcept;
void GetKeyboardSelection(int32_t* location, int32_t* length) noexcept;
