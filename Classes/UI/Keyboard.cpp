#include "Classes/UI/Keyboard.h"

#include <algorithm>
#include <iterator>

#include "Classes/UI/VemroView.h"
#include "Classes/UI/VemroViewControllerBaseiOS.h"
#include "Classes/Vemro/DeviceGeneration.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/AssertionHandler.h"
#include "Runtime/platform/TouchInput.h"

namespace
{
const char* const kKeyboardFile = "Classes/UI/Keyboard";

// Made once and kept for the process (no destructor at exit: the notification centre it observes may
// be gone by then); Destroy takes it down for a new application in the same process.
KeyboardDelegate* s_Keyboard = nullptr;
bool s_HideInputRequest = false;
bool s_HideInputPending = false;

// Keyboard types whose input field may be hidden: default, ASCII, numbers and punctuation, URL and
// e-mail address.
bool MayHideInputFor(int64_t keyboardType) noexcept
{
    return keyboardType == 0 || keyboardType == 1 || keyboardType == 2 || keyboardType == 3 ||
           keyboardType == 7;
}

struct UnitRange
{
    char16_t first;
    char16_t last;
};

// First units of sequences that are emoji, in ascending order.
const UnitRange kEmojiUnits[] = {
    {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122},
    {0x2139, 0x2139}, {0x2194, 0x2199}, {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328},
    {0x23CF, 0x23CF}, {0x23E9, 0x23F3}, {0x23F8, 0x23FA}, {0x25AA, 0x25AB}, {0x25B6, 0x25B6},
    {0x25C0, 0x25C0}, {0x25FB, 0x25FE}, {0x2600, 0x2604}, {0x260E, 0x260E}, {0x2611, 0x2611},
    {0x2614, 0x2615}, {0x2618, 0x2618}, {0x261D, 0x261D}, {0x2620, 0x2620}, {0x2622, 0x2623},
    {0x2626, 0x2626}, {0x262A, 0x262A}, {0x262E, 0x262F}, {0x2638, 0x263A}, {0x2648, 0x2653},
    {0x2660, 0x2660}, {0x2663, 0x2663}, {0x2665, 0x2666}, {0x2668, 0x2668}, {0x267B, 0x267B},
    {0x267F, 0x267F}, {0x2692, 0x2694}, {0x2696, 0x2697}, {0x2699, 0x2699}, {0x269B, 0x269C},
    {0x26A0, 0x26A1}, {0x26AA, 0x26AB}, {0x26B0, 0x26B1}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5},
    {0x26C8, 0x26C8}, {0x26CE, 0x26CF}, {0x26D1, 0x26D1}, {0x26D3, 0x26D4}, {0x26E9, 0x26EA},
    {0x26F0, 0x26F5}, {0x26F7, 0x26FA}, {0x26FD, 0x26FD}, {0x2702, 0x2702}, {0x2705, 0x2705},
    {0x2708, 0x270D}, {0x270F, 0x270F}, {0x2712, 0x2712}, {0x2714, 0x2714}, {0x2716, 0x2716},
    {0x271D, 0x271D}, {0x2721, 0x2721}, {0x2728, 0x2728}, {0x2733, 0x2734}, {0x2744, 0x2744},
    {0x2747, 0x2747}, {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757},
    {0x2763, 0x2764}, {0x2795, 0x2797}, {0x27A1, 0x27A1}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
    {0x2934, 0x2935}, {0x2B05, 0x2B07}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299},
};

bool IsEmojiUnit(char16_t unit) noexcept
{
    const UnitRange* end = std::end(kEmojiUnits);
    const UnitRange* found = std::lower_bound(std::begin(kEmojiUnits), end, unit,
                                              [](const UnitRange& r, char16_t u) { return r.last < u; });
    return found != end && found->first <= unit;
}

host::Rect Union(const host::Rect& a, const host::Rect& b) noexcept
{
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    return host::Rect{left, top, right - left, bottom - top};
}

std::u16string FromUtf8(const char* text)
{
    return text != nullptr ? host::Utf8ToUtf16(text) : std::u16string();
}
} // namespace

bool IsEmojiSequence(std::u16string_view s) noexcept
{
    if (s.empty())
        return false;
    const char16_t first = s[0];
    if (first >= 0xD800 && first <= 0xDBFF)
    {
        if (s.size() < 2)
            return false;
        const char32_t c = 0x10000 + ((char32_t(first) - 0xD800) << 10) + (char32_t(s[1]) - 0xDC00);
        return c >= 0x1D000 && c <= 0x1F9FF;
    }
    if (s.size() >= 2 && s[1] == 0x20E3)
        return true;
    return IsEmojiUnit(first);
}

bool ContainsEmoji(std::u16string_view text)
{
    bool found = false;
    host::ForEachComposedCharacterSequence(text, [&](size_t start, size_t length)
                                           { found = found || IsEmojiSequence(text.substr(start, length)); });
    return found;
}

void KeyboardDelegate::Initialize()
{
    if (s_Keyboard)
    {
        host::AssertionHandler::Current().HandleFailure(
            "+[KeyboardDelegate Initialize]", kKeyboardFile, __LINE__,
            "[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    s_Keyboard = new KeyboardDelegate();
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (!s_Keyboard)
        s_Keyboard = new KeyboardDelegate();
    return *s_Keyboard;
}

KeyboardDelegate* KeyboardDelegate::InstanceIfExists() noexcept
{
    return s_Keyboard;
}

void KeyboardDelegate::Destroy() noexcept
{
    delete s_Keyboard;
    s_Keyboard = nullptr;
    s_HideInputRequest = false;
    s_HideInputPending = false;
}

void KeyboardDelegate::StartReorientation() noexcept
{
    if (s_Keyboard && s_Keyboard->m_Active)
        s_Keyboard->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation() noexcept
{
    if (s_Keyboard)
        s_Keyboard->m_Rotating = false;
}

KeyboardDelegate::KeyboardDelegate()
{
    // Only Initialize and Instance make one, and only when none exists.
    if (s_Keyboard)
        host::AssertionHandler::Current().HandleFailure("-[KeyboardDelegate init]", kKeyboardFile, __LINE__,
                                                        "You can have only one instance of KeyboardDelegate");

    m_TextView = std::make_shared<host::TextView>(host::Rect{0.0, 480.0, 480.0, 30.0});
    m_TextView->SetDelegate(this);
    m_TextView->SetFontSize(18.0);
    m_TextView->SetHidden(true);

    m_TextField = std::make_shared<host::TextField>(host::Rect{0.0, 0.0, 120.0, 30.0});
    m_TextField->SetDelegate(this);
    m_TextField->SetBorderStyle(3);
    m_TextField->SetFontSize(20.0);
    m_TextField->SetClearButtonMode(1);

    m_ViewToolbar = createToolbarWithView(nullptr);
    m_FieldToolbar = createToolbarWithView(m_TextField);

    host::NotificationCenter& center = host::NotificationCenter::Default();
    center.AddObserver(this, host::kKeyboardDidShowNotification, nullptr,
                       [this](const host::Notification& n) { keyboardDidShow(n); });
    center.AddObserver(this, host::kKeyboardWillHideNotification, nullptr,
                       [this](const host::Notification& n) { keyboardWillHide(n); });
    center.AddObserver(this, host::kKeyboardDidChangeFrameNotification, nullptr,
                       [this](const host::Notification& n) { keyboardDidChangeFrame(n); });
    center.AddObserver(this, host::kTextFieldTextDidEndEditingNotification, nullptr,
                       [this](const host::Notification&) { textInputDone(); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    host::NotificationCenter::Default().RemoveObserver(this);
    m_TextView->SetDelegate(nullptr);
    m_TextField->SetDelegate(nullptr);
    m_InputView.reset();
    if (m_EditView)
        m_EditView->RemoveFromSuperview();
}

std::shared_ptr<host::Toolbar>
KeyboardDelegate::createToolbarWithView(const std::shared_ptr<host::View>& view)
{
    auto toolbar = std::make_shared<host::Toolbar>(host::Rect{0.0, 160.0, 320.0, 40.0});
    // The toolbar's own touches are for its buttons, never for the game.
    ForwardSetViewTouchMode(toolbar, kViewTouchModeIgnored);
    toolbar->SetHidden(false);
    std::vector<host::BarButtonItem> items;
    if (view)
    {
        host::BarButtonItem custom;
        custom.customView = view;
        items.push_back(std::move(custom));
        toolbar->AddSubview(view);
    }
    items.push_back(
        host::BarButtonItem{host::BarButtonItem::kSystemItemDone, nullptr, [this] { textInputDone(); }});
    items.push_back(
        host::BarButtonItem{host::BarButtonItem::kSystemItemCancel, nullptr, [this] { textInputCancel(); }});
    toolbar->SetItems(std::move(items));
    return toolbar;
}

void KeyboardDelegate::setTextInputTraits(host::TextInput& editor, const KeyboardParams& params,
                                          int64_t capitalization)
{
    host::TextInputTraits& traits = editor.Traits();
    traits.keyboardType = long(params.keyboardType);
    traits.autocorrectionType = long(params.autocorrectionType);
    traits.secureTextEntry = params.secure;
    traits.keyboardAppearance = long(params.keyboardAppearance);
    traits.autocapitalizationType = long(capitalization);
}

void KeyboardDelegate::setKeyboardParams(const KeyboardParams& params)
{
    if (m_Active)
        hide();
    m_InitialText = FromUtf8(params.text);
    m_Multiline = params.multiline;
    m_KeyboardType = params.keyboardType;

    // No capitals at the start of an address.
    const int64_t capitalization = params.keyboardType == 3 || params.keyboardType == 7 ? 0 : 2;
    if (m_Multiline)
    {
        m_TextView->SetText(m_InitialText);
        setTextInputTraits(*m_TextView, params, capitalization);
        m_InputView = m_TextView;
        m_EditView = m_TextView;
    }
    else
    {
        m_TextField->SetText(m_InitialText);
        setTextInputTraits(*m_TextField, params, capitalization);
        m_TextField->SetPlaceholder(FromUtf8(params.placeholder));
        m_InputView = m_TextField;
        m_EditView = m_FieldToolbar;
    }
    shouldHideInput(s_HideInputRequest);
    m_Done = false;
    m_Canceled = false;
    m_Active = true;
}

void KeyboardDelegate::show()
{
    showUI();
}

void KeyboardDelegate::hide()
{
    hideUI();
    m_Done = true;
}

void KeyboardDelegate::showUI()
{
    if (!m_EditView || !m_InputView)
        return;
    m_EditView->SetHidden(true);
    if (VemroView* engineView = GetAppEngineView())
        engineView->AddSubview(m_EditView);
    m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::hideUI()
{
    if (m_InputView)
        m_InputView->ResignFirstResponder();
    if (m_EditView)
    {
        m_EditView->RemoveFromSuperview();
        m_EditView->SetHidden(true);
    }
}

void KeyboardDelegate::systemHideKeyboard()
{
    if (m_Rotating)
        return;
    m_Active = m_EditView && m_EditView->IsFirstResponder();
    if (m_EditView)
        m_EditView->SetHidden(true);
    m_Area = host::Rect();
}

void KeyboardDelegate::positionInput(const host::Rect& keyboardRect, double x, double y)
{
    if (m_Multiline)
    {
        const double height = GetScreenDpi() > 300.f ? 75.0 : 100.0;
        m_TextView->SetFrame(host::Rect{0.0, y - height, keyboardRect.width, height});
    }
    else
    {
        m_FieldToolbar->SetFrame(host::Rect{0.0, y - 40.0, keyboardRect.width, 40.0});
        const host::Rect field = m_TextField->Frame();
        m_TextField->SetFrame(host::Rect{field.x, field.y, keyboardRect.width - 154.0, field.height});
    }
    m_Area = host::Rect{x, y, keyboardRect.width, keyboardRect.height};
    updateInputHidden();
}

void KeyboardDelegate::updateInputHidden()
{
    if (s_HideInputPending)
    {
        shouldHideInput(s_HideInputRequest);
        s_HideInputPending = false;
    }
    // The done key (9) when there is no field to read the text in, else the default key.
    m_TextField->Traits().returnKeyType = m_InputHidden ? 9 : 0;
    if (m_EditView)
        m_EditView->SetHidden(m_InputHidden);
    if (m_InputView)
        m_InputView->SetHidden(m_InputHidden);
}

void KeyboardDelegate::shouldHideInput(bool hide)
{
    m_InputHidden = hide && MayHideInputFor(m_KeyboardType);
}

host::Rect KeyboardDelegate::queryArea() const
{
    if (!m_EditView || m_EditView->IsHidden())
        return m_Area;
    return Union(m_Area, m_EditView->Frame());
}

host::TextRange KeyboardDelegate::querySelection() const
{
    return m_InputView ? m_InputView->SelectedRange() : host::TextRange();
}

std::u16string KeyboardDelegate::getText() const
{
    if (m_Canceled)
        return m_InitialText;
    return m_InputView ? m_InputView->Text() : std::u16string();
}

void KeyboardDelegate::setText(const std::u16string& text)
{
    if (!m_InputView)
        return;
    const OSVersionState& os = GetOSVersionState();
    if (os.atLeast7_0 && !os.atLeast8_0)
    {
        m_InputView->SelectAll();
        m_InputView->InsertText(text);
    }
    m_InputView->SetText(text);
}

void KeyboardDelegate::textInputDone()
{
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    m_Canceled = true;
    hide();
}

bool KeyboardDelegate::textFieldShouldReturn(host::TextField&)
{
    hide();
    return true;
}

bool KeyboardDelegate::textFieldShouldChangeCharacters(host::TextField&, host::TextRange,
                                                       const std::u16string& replacement)
{
    return !ContainsEmoji(replacement);
}

bool KeyboardDelegate::textViewShouldBeginEditing(host::TextView& view)
{
    view.SetInputAccessoryView(m_ViewToolbar);
    return true;
}

bool KeyboardDelegate::textViewShouldChangeText(host::TextView&, host::TextRange,
                                                const std::u16string& replacement)
{
    return !ContainsEmoji(replacement);
}

bool KeyboardDelegate::KeyboardFrameInEngineView(const host::Notification& notification,
                                                 host::Rect& frame) const
{
    const host::PlistNode end = notification.userInfo.Get(host::kKeyboardFrameEndUserInfoKey);
    if (end.Size() != 4)
        return false;
    double values[4] = {};
    for (size_t i = 0; i < 4; ++i)
        if (!end.At(i).GetReal(values[i]))
            return false;
    const host::Rect window{values[0], values[1], values[2], values[3]};
    const VemroView* engineView = GetAppEngineView();
    frame = engineView ? engineView->ConvertRectFromWindow(window) : window;
    return true;
}

void KeyboardDelegate::keyboardDidShow(const host::Notification& notification)
{
    host::Rect frame;
    if (notification.userInfo.IsNull() || !m_InputView || !KeyboardFrameInEngineView(notification, frame))
        return;
    positionInput(frame, frame.x, frame.y);
    m_Active = true;
}

void KeyboardDelegate::keyboardWillHide(const host::Notification&)
{
    systemHideKeyboard();
}

void KeyboardDelegate::keyboardDidChangeFrame(const host::Notification& notification)
{
    m_Active = true;
    host::Rect frame;
    KeyboardFrameInEngineView(notification, frame);
    const VemroView* engineView = GetAppEngineView();
    const double viewHeight = engineView ? engineView->Bounds().height : 0.0;
    if (frame.y >= viewHeight)
        systemHideKeyboard();
    else
        positionInput(frame, frame.x, frame.y);
}

void OpenKeyboardWithParams(int32_t keyboardType, int32_t autocorrection, bool multiline, bool secure,
                            int32_t alertAppearance, const char* text, const char* placeholder)
{
    const KeyboardParams params{
        text,      placeholder, keyboardType, autocorrection == 0 ? 1 : 0, alertAppearance == 1 ? 1 : 0,
        multiline, secure};
    KeyboardDelegate::Instance().setKeyboardParams(params);
}

void ShowKeyboard()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists())
        keyboard->show();
}

void HideKeyboard()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists())
        keyboard->hide();
}

void SetKeyboardText(const char* text)
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists())
        keyboard->setText(FromUtf8(text));
}

std::string GetKeyboardText()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    return keyboard ? host::Utf16ToUtf8(keyboard->getText()) : std::string();
}

bool IsKeyboardActive() noexcept
{
    return s_Keyboard && s_Keyboard->active();
}

bool IsKeyboardDone() noexcept
{
    return s_Keyboard && s_Keyboard->done();
}

bool IsKeyboardCanceled() noexcept
{
    return s_Keyboard && s_Keyboard->canceled();
}

void SetKeyboardInputHidden(bool hidden)
{
    s_HideInputRequest = hidden;
    s_HideInputPending = true;
    if (s_Keyboard && s_Keyboard->active())
        s_Keyboard->updateInputHidden();
}

bool KeyboardExists() noexcept
{
    return s_Keyboard != nullptr;
}

void GetKeyboardSelection(int32_t* location, int32_t* length) noexcept
{
    host::TextRange range;
    if (s_Keyboard)
        range = s_Keyboard->querySelection();
    if (location)
        *location = int32_t(range.location);
    if (length)
        *length = int32_t(range.length);
}
