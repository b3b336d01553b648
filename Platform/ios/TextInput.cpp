#include "Platform/ios/TextInput.h"

#include "Platform/ios/Device.h"
#include "Platform/ios/NotificationCenter.h"
#include "Platform/ios/PropertyList.h"
#include "Platform/ios/Screen.h"

namespace host
{

const char* const kKeyboardWillShowNotification = "KeyboardWillShowNotification";
const char* const kKeyboardDidShowNotification = "KeyboardDidShowNotification";
const char* const kKeyboardWillHideNotification = "KeyboardWillHideNotification";
const char* const kKeyboardDidHideNotification = "KeyboardDidHideNotification";
const char* const kKeyboardWillChangeFrameNotification = "KeyboardWillChangeFrameNotification";
const char* const kKeyboardDidChangeFrameNotification = "KeyboardDidChangeFrameNotification";
const char* const kKeyboardFrameEndUserInfoKey = "KeyboardFrameEndUserInfoKey";
const char* const kTextFieldTextDidEndEditingNotification = "TextFieldTextDidEndEditingNotification";

namespace
{
constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char16_t unit) noexcept
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) noexcept
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point at `at` and the units it takes.
char32_t CodePointAt(std::u16string_view text, size_t at, size_t& units) noexcept
{
    const char16_t first = text[at];
    if (IsHighSurrogate(first) && at + 1 < text.size() && IsLowSurrogate(text[at + 1]))
    {
        units = 2;
        return 0x10000 + ((char32_t(first) - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00);
    }
    units = 1;
    return first;
}

// Characters that belong to the one before them.
bool ExtendsSequence(char32_t c) noexcept
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1160 && c <= 0x11FF) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

bool IsRegionalIndicator(char32_t c) noexcept
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

constexpr char32_t kZeroWidthJoiner = 0x200D;

void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c >= 0x10000)
    {
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    }
    else
        out.push_back(char16_t(c));
}

double KeyboardHeight() noexcept
{
    const bool pad = Device::Current().UserInterfaceIdiom() == kUserInterfaceIdiomPad;
    const bool landscape = IsLandscapeInterfaceOrientation(Screen::Main().InterfaceOrientation());
    if (pad)
        return landscape ? 352.0 : 264.0;
    return landscape ? 162.0 : 216.0;
}

TextInput* EditedText() noexcept
{
    return dynamic_cast<TextInput*>(View::FirstResponder());
}
} // namespace

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out.push_back(char(c));
    else if (c < 0x800)
    {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 0;
        char32_t c = length == 1   ? lead
                     : length == 2 ? (lead & 0x1F)
                     : length == 3 ? (lead & 0x0F)
                                   : (lead & 0x07);
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Over-long forms, surrogates and values past the last code point are not characters.
        static const char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        if (!valid)
        {
            AppendUtf16(out, kReplacementCharacter);
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += length;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        size_t units = 1;
        char32_t c = CodePointAt(text, i, units);
        if (c >= 0xD800 && c <= 0xDFFF)
            c = kReplacementCharacter;
        AppendUtf8(out, c);
        i += units;
    }
    return out;
}

void ForEachComposedCharacterSequence(std::u16string_view text,
                                      const std::function<void(size_t start, size_t length)>& visit)
{
    size_t start = 0;
    while (start < text.size())
    {
        size_t units = 1;
        const char32_t first = CodePointAt(text, start, units);
        size_t end = start + units;
        bool pairedIndicator = false;
        while (end < text.size())
        {
            size_t nextUnits = 1;
            const char32_t next = CodePointAt(text, end, nextUnits);
            if (ExtendsSequence(next))
                end += nextUnits;
            else if (next == kZeroWidthJoiner)
            {
                end += nextUnits;
                if (end < text.size())
                {
                    CodePointAt(text, end, nextUnits);
                    end += nextUnits;
                }
            }
            else if (IsRegionalIndicator(first) && IsRegionalIndicator(next) && !pairedIndicator)
            {
                pairedIndicator = true;
                end += nextUnits;
            }
            else
                break;
        }
        visit(start, end - start);
        start = end;
    }
}

void TextInput::SetText(std::u16string text)
{
    m_Text = std::move(text);
    m_Selection = TextRange{m_Text.size(), 0};
}

void TextInput::SetSelectedRange(TextRange range) noexcept
{
    if (range.location > m_Text.size())
        range.location = m_Text.size();
    if (range.length > m_Text.size() - range.location)
        range.length = m_Text.size() - range.location;
    m_Selection = range;
}

void TextInput::InsertText(const std::u16string& text)
{
    m_Text.replace(m_Selection.location, m_Selection.length, text);
    m_Selection = TextRange{m_Selection.location + text.size(), 0};
}

void TextInput::DidBecomeFirstResponder()
{
    SystemKeyboard::Main().Show();
}

void TextInput::DidResignFirstResponder()
{
    SystemKeyboard::Main().Hide();
}

bool TextField::TypeText(const std::u16string& text)
{
    if (m_Delegate && !m_Delegate->textFieldShouldChangeCharacters(*this, SelectedRange(), text))
        return false;
    InsertText(text);
    return true;
}

void TextField::PressReturn()
{
    if (m_Delegate)
        m_Delegate->textFieldShouldReturn(*this);
}

void TextField::DidResignFirstResponder()
{
    // Editing ends before the keyboard leaves.
    NotificationCenter::Default().Post(kTextFieldTextDidEndEditingNotification, this);
    TextInput::DidResignFirstResponder();
}

bool TextView::TypeText(const std::u16string& text)
{
    if (m_Delegate && !m_Delegate->textViewShouldChangeText(*this, SelectedRange(), text))
        return false;
    InsertText(text);
    return true;
}

bool TextView::WillBecomeFirstResponder()
{
    return !m_Delegate || m_Delegate->textViewShouldBeginEditing(*this);
}

void Toolbar::SetItems(std::vector<BarButtonItem> items)
{
    m_Items = std::move(items);
}

bool Toolbar::PressSystemItem(int systemItem)
{
    for (const BarButtonItem& item : m_Items)
    {
        if (item.systemItem != systemItem)
            continue;
        // A copy: the action may replace the items.
        const std::function<void()> action = item.action;
        if (action)
            action();
        return true;
    }
    return false;
}

SystemKeyboard& SystemKeyboard::Main() noexcept
{
    static SystemKeyboard keyboard;
    return keyboard;
}

Rect SystemKeyboard::Frame() const noexcept
{
    const Rect screen = Screen::Main().Bounds();
    const double height = KeyboardHeight();
    return Rect{0.0, m_Visible ? screen.height - height : screen.height, screen.width, height};
}

bool SystemKeyboard::Type(const std::u16string& text)
{
    TextInput* input = EditedText();
    if (!input || !m_Visible)
        return false;
    input->TypeText(text);
    return true;
}

bool SystemKeyboard::PressReturn()
{
    TextInput* input = EditedText();
    if (!input || !m_Visible)
        return false;
    if (TextField* field = dynamic_cast<TextField*>(input))
        field->PressReturn();
    else
        input->TypeText(u"\n");
    return true;
}

bool SystemKeyboard::PressDone()
{
    TextView* view = dynamic_cast<TextView*>(EditedText());
    if (!view || !m_Visible)
        return PressReturn();
    if (Toolbar* toolbar = dynamic_cast<Toolbar*>(view->InputAccessoryView().get()))
        return toolbar->PressSystemItem(BarButtonItem::kSystemItemDone);
    return false;
}

void SystemKeyboard::PostFrameChange(const char* will, const char* did)
{
    const Rect frame = Frame();
    PropertyList info = PropertyList::NewDictionary();
    PropertyList rect = PropertyList::NewArray();
    for (double value : {frame.x, frame.y, frame.width, frame.height})
        rect.Append(PropertyList::NewReal(value));
    info.Set(kKeyboardFrameEndUserInfoKey, std::move(rect));
    NotificationCenter& center = NotificationCenter::Default();
    center.Post(will, nullptr, info.Root());
    center.Post(kKeyboardWillChangeFrameNotification, nullptr, info.Root());
    center.Post(kKeyboardDidChangeFrameNotification, nullptr, info.Root());
    center.Post(did, nullptr, info.Root());
}

void SystemKeyboard::Show()
{
    if (m_Visible)
        return;
    m_Visible = true;
    PostFrameChange(kKeyboardWillShowNotification, kKeyboardDidShowNotification);
}

void SystemKeyboard::Hide()
{
    if (!m_Visible)
        return;
    m_Visible = false;
    PostFrameChange(kKeyboardWillHideNotification, kKeyboardDidHideNotification);
}

void SystemKeyboard::InterfaceWillRotate()
{
    if (m_Visible)
        Hide();
}

void SystemKeyboard::InterfaceDidRotate()
{
    if (!m_Visible && EditedText())
        Show();
}

} // namespace host
