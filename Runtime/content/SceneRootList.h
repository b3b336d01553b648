#pragma once
// The intrusive list that links a scene's root transforms. The node lives inside the object it
// links (a root Transform carries one), so the scene record needs nothing of the object model:
// it sees only nodes and the owner pointer each node holds.
//
// Main thread only, like the scenes and the transforms that use it.
#include <cstddef>

template <class T>
class ListNode
{
public:
    explicit ListNode(T* owner = nullptr) noexcept : m_Previous(nullptr), m_Next(nullptr), m_Owner(owner) {}
    ~ListNode() noexcept { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    // A non-null previous pointer means the node is linked.
    bool IsInList() const noexcept { return m_Previous != nullptr; }
    void RemoveFromList() noexcept
    {
        if (!IsInList())
            return;
        m_Previous->m_Next = m_Next;
        m_Next->m_Previous = m_Previous;
        m_Previous = nullptr;
        m_Next = nullptr;
    }
    // Links this (unlinked) node right after `where`.
    void InsertAfter(ListNode& where) noexcept
    {
        m_Previous = &where;
        m_Next = where.m_Next;
        where.m_Next->m_Previous = this;
        where.m_Next = this;
    }
    // Links this (unlinked) node right before `where`.
    void InsertBefore(ListNode& where) noexcept { InsertAfter(*where.m_Previous); }

    T* GetData() const noexcept { return m_Owner; }
    void SetData(T* owner) noexcept { m_Owner = owner; }
    ListNode* GetPrevious() const noexcept { return m_Previous; }
    ListNode* GetNext() const noexcept { return m_Next; }

private:
    template <class U>
    friend class List;

    ListNode* m_Previous; // 8 bytes
    ListNode* m_Next;     // 8 bytes
    T* m_Owner;           // 8 bytes
};
static_assert(sizeof(ListNode<int>) == 24, "previous, next, owner");

// A circular list with a sentinel head; an empty list's head points at itself.
template <class T>
class List
{
public:
    List() noexcept
    {
        m_Head.m_Previous = &m_Head;
        m_Head.m_Next = &m_Head;
    }
    // Leaves the nodes unlinked rather than pointing at a dead head.
    ~List() noexcept { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const noexcept { return m_Head.m_Next == &m_Head; }
    size_t size() const noexcept
    {
        size_t count = 0;
        for (const ListNode<T>* node = m_Head.m_Next; node != &m_Head; node = node->m_Next)
            ++count;
        return count;
    }
    void push_front(ListNode<T>& node) noexcept { node.InsertAfter(m_Head); }
    void push_back(ListNode<T>& node) noexcept { node.InsertBefore(m_Head); }
    ListNode<T>* front() const noexcept { return empty() ? nullptr : m_Head.m_Next; }
    ListNode<T>* back() const noexcept { return empty() ? nullptr : m_Head.m_Previous; }
    void clear() noexcept
    {
        while (!empty())
            m_Head.m_Next->RemoveFromList();
    }
    // Moves every node of `other` to the end of this list, keeping their order.
    void splice_back(List& other) noexcept
    {
        while (!other.empty())
        {
            ListNode<T>* node = other.m_Head.m_Next;
            node->RemoveFromList();
            push_back(*node);
        }
    }

    // The sentinel: iteration runs from head.GetNext() until it comes back to the head.
    const ListNode<T>& head() const noexcept { return m_Head; }

    class iterator
    {
    public:
        explicit iterator(ListNode<T>* node) noexcept : m_Node(node) {}
        ListNode<T>& operator*() const noexcept { return *m_Node; }
        ListNode<T>* operator->() const noexcept { return m_Node; }
        iterator& operator++() noexcept
        {
            m_Node = m_Node->GetNext();
            return *this;
        }
        bool operator!=(const iterator& other) const noexcept { return m_Node != other.m_Node; }
        bool operator==(const iterator& other) const noexcept { return m_Node == other.m_Node; }

    private:
        ListNode<T>* m_Node;
    };
    iterator begin() noexcept { return iterator(m_Head.m_Next); }
    iterator end() noexcept { return iterator(&m_Head); }

private:
    ListNode<T> m_Head;
};
