#pragma once
// The immediate-mode GUI's state: one record of global settings, and one state per display with
// its clip stack, the event its GUI code is working on and its table of named controls. Only the
// parts that behaviours' GUI calls need exist so far. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/strings/String.h"

struct InputEvent;

struct GUIGlobalSettings
{
    // Set, behaviours' GUI methods are not called at all.
    bool disableGUI = false;
};

// Made on first use and kept for the process.
GUIGlobalSettings& GetGUIGlobalSettings() noexcept;

// A GUI window as control naming sees it.
struct GUIWindow
{
    int32_t m_ID = 0;
};

class GUIState
{
public:
    enum
    {
        kDisplayCount = 8,
    };

    // Control name -> (control identifier, owning window identifier or -1), in name order.
    typedef std::map<core::string, std::pair<int32_t, int32_t>> NamedControlList;

    explicit GUIState(int32_t displayIndex) noexcept : m_DisplayIndex(displayIndex) {}
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Makes `event` the one GUI code works on, from white colours, enabled and unchanged.
    void SetEvent(InputEvent& event) noexcept;
    // Puts back the event that was current before SetEvent (null for none), touching nothing else.
    void RestoreEvent(InputEvent* previous) noexcept { m_CurrentEvent = previous; }

    // Null until a control is named on this display.
    NamedControlList* GetNamedControls() noexcept { return m_NamedControls.get(); }
    NamedControlList& GetOrCreateNamedControls() noexcept;

    ColorRGBAf m_Color{1.f, 1.f, 1.f, 1.f};
    ColorRGBAf m_BackgroundColor{1.f, 1.f, 1.f, 1.f};
    ColorRGBAf m_ContentColor{1.f, 1.f, 1.f, 1.f};
    int32_t m_Enabled = 1;
    int32_t m_Changed = 0;
    GUIClipState m_ClipState;
    InputEvent* m_CurrentEvent = nullptr;
    int32_t m_DisplayIndex;

private:
    std::unique_ptr<NamedControlList> m_NamedControls;
};

// The state of display 0 to 7, made on first use; an index outside that range gets display 0's.
GUIState& GetGUIState(int32_t displayIndex) noexcept;
