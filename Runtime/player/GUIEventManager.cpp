#include "Runtime/player/GUIEventManager.h"

#include <cstring>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/RuntimeStatic.h"

namespace
{
char* CopyText(const char* text) noexcept
{
    if (text == nullptr)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(VEMRO_MALLOC(kMemInput, size));
    std::memcpy(copy, text, size);
    return copy;
}

RuntimeStatic<GUIEventManager> gGUIEventManager(kMemInput, 16, "GUIEventManager", "GUIEventManager",
                                                kRuntimeStaticCreateWithStatics, 0);
} // namespace

InputEvent::InputEvent(const InputEvent& other) noexcept
{
    *this = other;
}

InputEvent& InputEvent::operator=(const InputEvent& other) noexcept
{
    if (this == &other)
        return *this;
    char* name = CopyText(other.commandName);
    if (commandName != nullptr)
        VEMRO_FREE(kMemInput, commandName);
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
    commandName = name;
    reserved = other.reserved;
    return *this;
}

InputEvent::~InputEvent() noexcept
{
    if (commandName != nullptr)
        VEMRO_FREE(kMemInput, commandName);
}

void InputEvent::SetCommandName(const char* name) noexcept
{
    char* copy = CopyText(name);
    if (commandName != nullptr)
        VEMRO_FREE(kMemInput, commandName);
    commandName = copy;
}

GUIEventManager::GUIEventManager() noexcept : m_Events(kMemInput) {}

void GUIEventManager::QueueEvent(const InputEvent& event) noexcept
{
    if (m_Events.size() == m_Events.capacity())
    {
        // Reuse the room of taken events before growing, and grow a block at a time.
        if (m_Head != 0)
        {
            m_Events.erase(m_Events.begin(), m_Events.begin() + m_Head);
            m_Head = 0;
        }
        if (m_Events.size() == m_Events.capacity())
            m_Events.reserve(m_Events.capacity() + kEventsPerBlock);
    }
    m_Events.push_back(event);
}

bool GUIEventManager::GetNextEvent(InputEvent& out) noexcept
{
    if (GetEventCount() == 0)
        return false;
    out = m_Events[m_Head];
    ++m_Head;
    if (m_Head == m_Events.size())
        ClearEvents();
    return true;
}

void GUIEventManager::ClearEvents() noexcept
{
    m_Events.clear();
    m_Head = 0;
}

void GUIEventManager::RemoveEvent(size_t index) noexcept
{
    if (index >= GetEventCount())
        return;
    m_Events.erase(m_Events.begin() + m_Head + index);
}

InputEvent* GUIEventManager::GetLastEventForDisplay(int32_t displayIndex) noexcept
{
    for (size_t i = m_Events.size(); i > m_Head; --i)
    {
        if (m_Events[i - 1].displayIndex == displayIndex)
            return &m_Events[i - 1];
    }
    return nullptr;
}

GUIEventManager& GetGUIEventManager() noexcept
{
    return *gGUIEventManager.Get();
}
