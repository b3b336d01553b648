#pragma once
// The queue of input events that the immediate-mode GUI consumes, and the event record itself.
// Main thread only.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Vector2.h"

struct InputEvent
{
    enum Type : int32_t
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kIgnore = 11,
        kUsed = 12,
    };

    explicit InputEvent(int32_t display = 0) noexcept : displayIndex(display) {}
    InputEvent(const InputEvent& other) noexcept;
    InputEvent& operator=(const InputEvent& other) noexcept;
    ~InputEvent() noexcept;

    // Owns a heap copy of the text; null clears it.
    void SetCommandName(const char* name) noexcept;

    int32_t type = kIgnore;              // 4 bytes
    Vector2f mousePosition = {0.f, 0.f}; // 8 bytes, GUI coordinates: y downwards
    Vector2f delta = {0.f, 0.f};         // 8 bytes
    int32_t button = 0;                  // 4 bytes
    int32_t modifiers = 0;               // 4 bytes
    float pressure = 0.f;                // 4 bytes
    int32_t clickCount = 0;              // 4 bytes
    uint16_t character = 0;              // 2 bytes
    uint16_t keyCode = 0;                // 2 bytes
    int32_t displayIndex = 0;            // 4 bytes (+4 padding)
    char* commandName = nullptr;         // 8 bytes, owned
    uint64_t reserved = 0;               // 8 bytes
};
static_assert(sizeof(InputEvent) == 64, "44 bytes of state, padding, command name, one further word");

class GUIEventManager
{
public:
    enum
    {
        kEventsPerBlock = 64,
    };

    GUIEventManager() noexcept;
    ~GUIEventManager() noexcept = default;
    GUIEventManager(const GUIEventManager&) = delete;
    GUIEventManager& operator=(const GUIEventManager&) = delete;

    void QueueEvent(const InputEvent& event) noexcept;
    // Copies the oldest event out and removes it; false when the queue is empty.
    bool GetNextEvent(InputEvent& out) noexcept;
    void ClearEvents() noexcept;

    size_t GetEventCount() const noexcept { return m_Events.size() - m_Head; }
    // Index 0 is the oldest event.
    InputEvent& GetEvent(size_t index) noexcept { return m_Events[m_Head + index]; }
    void RemoveEvent(size_t index) noexcept;
    // The newest event queued for the display, or null.
    InputEvent* GetLastEventForDisplay(int32_t displayIndex) noexcept;

private:
    dynamic_array<InputEvent> m_Events;
    size_t m_Head = 0; // events before it have been taken
};

// The one queue, made at start-up and destroyed at shut-down.
GUIEventManager& GetGUIEventManager() noexcept;
