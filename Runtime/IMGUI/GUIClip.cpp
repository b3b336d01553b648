#include "Runtime/IMGUI/GUIClip.h"

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/player/GUIEventManager.h"

void GUIClipState::BeginOnGUI(const InputEvent&) noexcept
{
    m_Count = 1;
}

void GUIClipState::EndOnGUI(const InputEvent& event) noexcept
{
    if (event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (m_Count == 0)
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are "
                        "balanced)");
        else if (m_Count > 1)
            ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are "
                        "balanced)");
    }
    EndThroughException();
}

void GUIClipState::EndThroughException() noexcept
{
    m_Count = 0;
}
