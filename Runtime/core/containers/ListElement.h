#pragma once
// A link of an intrusive circular list. The head is a ListElement of its own; an element whose
// links are null is in no list. Not thread-safe: the owner of the list guards it.

class ListElement
{
public:
    ListElement() noexcept = default;
    ~ListElement() noexcept { RemoveFromList(); }
    ListElement(const ListElement&) = delete;
    ListElement& operator=(const ListElement&) = delete;

    bool IsInList() const noexcept { return m_Next != nullptr; }
    ListElement* GetPrev() const noexcept { return m_Prev; }
    ListElement* GetNext() const noexcept { return m_Next; }

    // Makes this element an empty list head.
    void InitializeAsHead() noexcept { m_Prev = m_Next = this; }

    // Inserts this element before `position` (before the head = at the end).
    void InsertBefore(ListElement& position) noexcept
    {
        RemoveFromList();
        m_Next = &position;
        m_Prev = position.m_Prev;
        m_Prev->m_Next = this;
        position.m_Prev = this;
    }

    void RemoveFromList() noexcept
    {
        if (m_Next == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }

private:
    ListElement* m_Prev = nullptr;
    ListElement* m_Next = nullptr;
};
