#pragma once
// The clip stack of one display's GUI. Each GUI call starts from the root entry and must leave
// exactly the root behind; what the script pushed and popped in between only counts here, since
// no clip rectangles are drawn yet. Main thread only.
#include <cstdint>

struct InputEvent;

class GUIClipState
{
public:
    GUIClipState() noexcept = default;
    GUIClipState(const GUIClipState&) = delete;
    GUIClipState& operator=(const GUIClipState&) = delete;

    // Start of a GUI call: the stack holds the root alone.
    void BeginOnGUI(const InputEvent& event) noexcept;
    // End of a GUI call: an unbalanced stack is reported unless the event was ignored or used,
    // whose GUI code may have left early on purpose. The stack is empty afterwards.
    void EndOnGUI(const InputEvent& event) noexcept;
    // End of a GUI call that a managed exception cut short: its stack says nothing, so it is
    // dropped without a report.
    void EndThroughException() noexcept;

    void Push() noexcept { ++m_Count; }
    // Popping the root, or past it, leaves the stack empty; EndOnGUI reports it.
    void Pop() noexcept
    {
        if (m_Count > 0)
            --m_Count;
    }
    int32_t GetCount() const noexcept { return m_Count; }

private:
    int32_t m_Count = 0; // entries on the stack, the root included
};
