#pragma once
// The engine side of one on-screen keyboard that a script opened (the native object behind a
// managed `TouchScreenKeyboard`). There is one system keyboard: a request remembers what it was
// opened with and otherwise reads and drives the shell's keyboard, so the newest request wins and
// an older one sees the newest keyboard's state.
//
// Main thread only.
#include <cstdint>

#include "Runtime/core/strings/String.h"

class KeyboardRequest
{
public:
    // Opens the keyboard with the text and parameters; it shows at the next frame.
    static KeyboardRequest* Create(const core::string& text, int32_t keyboardType, bool autocorrection,
                                   bool multiline, bool secure, bool alert, const core::string& placeholder);
    // Null does nothing. The keyboard stays as it is: scripts hide it themselves.
    static void Destroy(KeyboardRequest* request) noexcept;

    KeyboardRequest(const KeyboardRequest&) = delete;
    KeyboardRequest& operator=(const KeyboardRequest&) = delete;

    bool IsActive() const noexcept;
    bool IsDone() const noexcept;
    bool WasCanceled() const noexcept;
    // Whether there is a keyboard to ask for its selection.
    static bool CanGetSelection() noexcept;
    static void SetHideInput(bool hide);
    // The selection's start and length, in UTF-16 units of the text.
    static void GetSelection(int32_t* start, int32_t* length) noexcept;

    core::string GetText() const;
    void SetText(const core::string& text);
    void SetActive(bool active);
    void Hide();

    int32_t GetKeyboardType() const noexcept { return m_KeyboardType; }
    const core::string& GetPlaceholder() const noexcept { return m_Placeholder; }
    bool GetAutocorrection() const noexcept { return m_Autocorrection; }
    bool GetMultiline() const noexcept { return m_Multiline; }
    bool GetSecure() const noexcept { return m_Secure; }
    bool GetAlert() const noexcept { return m_Alert; }

    // For VEMRO_NEW and VEMRO_DELETE; use Create and Destroy.
    KeyboardRequest(int32_t keyboardType, const core::string& placeholder, bool autocorrection,
                    bool multiline, bool secure, bool alert) noexcept;
    ~KeyboardRequest() noexcept = default;

private:
    int32_t m_KeyboardType;
    core::string m_Placeholder;
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
};
