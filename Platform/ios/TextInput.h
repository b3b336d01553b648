#pragma once
// Text controls and the system keyboard. A text field (one line) or a text view (several lines)
// that becomes the first responder brings the keyboard onto the screen; typed text goes to it,
// through its delegate, which may refuse a change. The keyboard announces where it is with
// notifications whose user information holds its final frame in window coordinates under
// kKeyboardFrameEndUserInfoKey (an array of four reals: x, y, width, height).
//
// Text is kept in UTF-16, as the system keeps it: ranges and selections count UTF-16 units.
//
// Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ios/View.h"

namespace host
{

extern const char* const kKeyboardWillShowNotification;
extern const char* const kKeyboardDidShowNotification;
extern const char* const kKeyboardWillHideNotification;
extern const char* const kKeyboardDidHideNotification;
extern const char* const kKeyboardWillChangeFrameNotification;
extern const char* const kKeyboardDidChangeFrameNotification;
extern const char* const kKeyboardFrameEndUserInfoKey;
// Posted with the text field as the object when it stops being edited.
extern const char* const kTextFieldTextDidEndEditingNotification;

// UTF-8 and UTF-16 of the same text; a malformed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Appends one code point (at most U+10FFFF, not a surrogate) as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Calls `visit` with the start and length of each composed character sequence of the text: a
// character (a surrogate pair counts as one) with the marks, variation selectors, skin-tone
// modifiers and tags that follow it, and the characters joined to it by a zero-width joiner.
void ForEachComposedCharacterSequence(std::u16string_view text,
                                      const std::function<void(size_t start, size_t length)>& visit);

struct TextRange
{
    size_t location = 0;
    size_t length = 0;

    bool operator==(const TextRange& other) const noexcept = default;
};

// How the keyboard behaves for a text control; the numbers are the system's.
struct TextInputTraits
{
    long keyboardType = 0;
    long autocorrectionType = 0;
    long autocapitalizationType = 0;
    long keyboardAppearance = 0;
    long returnKeyType = 0;
    bool secureTextEntry = false;
};

class TextField;
class TextView;

class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldReturn(TextField& field) { return true; }
    virtual bool textFieldShouldChangeCharacters(TextField& field, TextRange range,
                                                 const std::u16string& replacement)
    {
        return true;
    }
};

class TextViewDelegate
{
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView& view) { return true; }
    virtual bool textViewShouldChangeText(TextView& view, TextRange range, const std::u16string& replacement)
    {
        return true;
    }
};

// What the text field and the text view share: the text, the selection and the traits.
class TextInput : public View
{
public:
    using View::View;

    const std::u16string& Text() const noexcept { return m_Text; }
    // Replaces the whole text; the caret goes to the end. Not a typed change: no delegate is asked.
    void SetText(std::u16string text);
    TextRange SelectedRange() const noexcept { return m_Selection; }
    // Cut to the text.
    void SetSelectedRange(TextRange range) noexcept;
    void SelectAll() noexcept { SetSelectedRange(TextRange{0, m_Text.size()}); }
    // Puts the text in place of the selection, the caret after it. No delegate is asked.
    void InsertText(const std::u16string& text);
    // A change typed on the keyboard: asks the delegate, then inserts. False when refused.
    virtual bool TypeText(const std::u16string& text) = 0;

    TextInputTraits& Traits() noexcept { return m_Traits; }
    const TextInputTraits& Traits() const noexcept { return m_Traits; }
    double FontSize() const noexcept { return m_FontSize; }
    void SetFontSize(double size) noexcept { m_FontSize = size; }

    bool CanBecomeFirstResponder() const override { return true; }

    // A text control keeps its touches (they place the caret); they go to no view behind it.
    void TouchesBegan(const TouchSet&, const TouchEvent&) override {}
    void TouchesMoved(const TouchSet&, const TouchEvent&) override {}
    void TouchesEnded(const TouchSet&, const TouchEvent&) override {}
    void TouchesCancelled(const TouchSet&, const TouchEvent&) override {}

protected:
    void DidBecomeFirstResponder() override;
    void DidResignFirstResponder() override;

private:
    std::u16string m_Text;
    TextRange m_Selection;
    TextInputTraits m_Traits;
    double m_FontSize = 17.0;
};

class TextField : public TextInput
{
public:
    using TextInput::TextInput;

    TextFieldDelegate* Delegate() const noexcept { return m_Delegate; }
    void SetDelegate(TextFieldDelegate* delegate) noexcept { m_Delegate = delegate; }
    const std::u16string& Placeholder() const noexcept { return m_Placeholder; }
    void SetPlaceholder(std::u16string placeholder) { m_Placeholder = std::move(placeholder); }
    int BorderStyle() const noexcept { return m_BorderStyle; }
    void SetBorderStyle(int style) noexcept { m_BorderStyle = style; }
    int ClearButtonMode() const noexcept { return m_ClearButtonMode; }
    void SetClearButtonMode(int mode) noexcept { m_ClearButtonMode = mode; }

    bool TypeText(const std::u16string& text) override;
    // The return key: the delegate decides what it does.
    void PressReturn();

protected:
    void DidResignFirstResponder() override;

private:
    TextFieldDelegate* m_Delegate = nullptr;
    std::u16string m_Placeholder;
    int m_BorderStyle = 0;
    int m_ClearButtonMode = 0;
};

class TextView : public TextInput
{
public:
    using TextInput::TextInput;

    TextViewDelegate* Delegate() const noexcept { return m_Delegate; }
    void SetDelegate(TextViewDelegate* delegate) noexcept { m_Delegate = delegate; }
    // Shown on top of the keyboard while the view is edited.
    const std::shared_ptr<View>& InputAccessoryView() const noexcept { return m_Accessory; }
    void SetInputAccessoryView(std::shared_ptr<View> view) noexcept { m_Accessory = std::move(view); }

    bool TypeText(const std::u16string& text) override;

protected:
    bool WillBecomeFirstResponder() override;

private:
    TextViewDelegate* m_Delegate = nullptr;
    std::shared_ptr<View> m_Accessory;
};

// A button of a toolbar: one of the system's items, or a custom view.
struct BarButtonItem
{
    enum : int
    {
        kSystemItemDone = 0,
        kSystemItemCancel = 1,
        kCustomView = -1,
    };
    int systemItem = kCustomView;
    std::shared_ptr<View> customView;
    std::function<void()> action;
};

class Toolbar : public View
{
public:
    using View::View;

    const std::vector<BarButtonItem>& Items() const noexcept { return m_Items; }
    void SetItems(std::vector<BarButtonItem> items);
    // Taps the first item of that system kind; false when there is none.
    bool PressSystemItem(int systemItem);

private:
    std::vector<BarButtonItem> m_Items;
};

// The system keyboard: on screen while a text control is the first responder.
class SystemKeyboard
{
public:
    static SystemKeyboard& Main() noexcept;

    SystemKeyboard(const SystemKeyboard&) = delete;
    SystemKeyboard& operator=(const SystemKeyboard&) = delete;

    bool IsVisible() const noexcept { return m_Visible; }
    // In window coordinates: along the bottom of the screen while visible, just below it while not.
    Rect Frame() const noexcept;

    // What the person does on the keyboard. Each is false when no text control is being edited.
    bool Type(const std::u16string& text);
    bool PressReturn();
    // The done key: the return key of a one-line field, the Done button of a text view's accessory
    // toolbar (the return key of a text view starts a new line).
    bool PressDone();

    // The system's side: the text controls bring the keyboard up and down, and the interface's
    // rotation takes it away and back.
    void Show();
    void Hide();
    void InterfaceWillRotate();
    void InterfaceDidRotate();
    // Gone without notifications (a new application in the same process).
    void Reset() noexcept { m_Visible = false; }

private:
    SystemKeyboard() = default;
    void PostFrameChange(const char* will, const char* did);

    bool m_Visible = false;
};

} // namespace host
