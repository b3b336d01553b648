#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/player/GUIEventManager.h"

namespace
{
std::unique_ptr<GUIState> gDisplayStates[GUIState::kDisplayCount];
} // namespace

GUIGlobalSettings& GetGUIGlobalSettings() noexcept
{
    static GUIGlobalSettings settings;
    return settings;
}

void GUIState::SetEvent(InputEvent& event) noexcept
{
    const ColorRGBAf white(1.f, 1.f, 1.f, 1.f);
    m_Color = white;
    m_BackgroundColor = white;
    m_ContentColor = white;
    m_Enabled = 1;
    m_Changed = 0;
    m_CurrentEvent = &event;
}

GUIState::NamedControlList& GUIState::GetOrCreateNamedControls() noexcept
{
    if (m_NamedControls == nullptr)
        m_NamedControls = std::make_unique<NamedControlList>();
    return *m_NamedControls;
}

GUIState& GetGUIState(int32_t displayIndex) noexcept
{
    if (displayIndex < 0 || displayIndex >= GUIState::kDisplayCount)
        displayIndex = 0;
    std::unique_ptr<GUIState>& state = gDisplayStates[displayIndex];
    if (state == nullptr)
        state = std::make_unique<GUIState>(displayIndex);
    return *state;
}
