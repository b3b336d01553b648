#include "Runtime/platform/KeyboardRequest.h"

#include <string>

#include "Classes/UI/Keyboard.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/platform/PlayerEntryPoints.h"

KeyboardRequest::KeyboardRequest(int32_t keyboardType, const core::string& placeholder, bool autocorrection,
                                 bool multiline, bool secure, bool alert) noexcept
    : m_KeyboardType(keyboardType), m_Placeholder(placeholder), m_Autocorrection(autocorrection),
      m_Multiline(multiline), m_Secure(secure), m_Alert(alert)
{
}

KeyboardRequest* KeyboardRequest::Create(const core::string& text, int32_t keyboardType, bool autocorrection,
                                         bool multiline, bool secure, bool alert,
                                         const core::string& placeholder)
{
    KeyboardRequest* request = VEMRO_NEW(KeyboardRequest, kMemDefault)(
        keyboardType, placeholder, autocorrection, multiline, secure, alert);
    OpenKeyboardWithParams(keyboardType, autocorrection ? 1 : 0, multiline, secure, alert ? 1 : 0,
                           text.c_str(), request->m_Placeholder.c_str());
    SetKeyboardShowPending(true);
    return request;
}

void KeyboardRequest::Destroy(KeyboardRequest* request) noexcept
{
    VEMRO_DELETE(request, kMemDefault);
}

bool KeyboardRequest::IsActive() const noexcept
{
    return IsKeyboardActive();
}

bool KeyboardRequest::IsDone() const noexcept
{
    return IsKeyboardDone();
}

bool KeyboardRequest::WasCanceled() const noexcept
{
    return IsKeyboardCanceled();
}

bool KeyboardRequest::CanGetSelection() noexcept
{
    return KeyboardExists();
}

void KeyboardRequest::SetHideInput(bool hide)
{
    SetKeyboardInputHidden(hide);
}

void KeyboardRequest::GetSelection(int32_t* start, int32_t* length) noexcept
{
    GetKeyboardSelection(start, length);
}

core::string KeyboardRequest::GetText() const
{
    const std::string text = GetKeyboardText();
    return core::string(text.c_str(), text.size());
}

void KeyboardRequest::SetText(const core::string& text)
{
    SetKeyboardText(text.c_str());
}

void KeyboardRequest::SetActive(bool active)
{
    if (active)
        ShowKeyboard();
    else
        HideKeyboard();
}

void KeyboardRequest::Hide()
{
    HideKeyboard();
}
