#pragma once
// Two-sided links between engine objects and the objects that use them, so a change can be sent
// to every user and either side can be destroyed first without leaving a dangling link. Each link
// is stored on both sides with the position of its twin, so every removal is a swap with the last
// entry. Main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

class Object;
class UserList;
class MessageIdentifier;
struct MessageData;

// The single link of an object that uses one other object.
class UserListNode
{
public:
    explicit UserListNode(Object* target) noexcept : m_Target(target) {}
    ~UserListNode() noexcept { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    // Takes the link out of its list; nothing when unlinked.
    void Clear() noexcept;

    bool IsInList() const noexcept { return m_List != nullptr; }
    UserList* GetList() const noexcept { return m_List; }
    int32_t GetIndex() const noexcept { return m_Index; }
    Object* GetTarget() const noexcept { return m_Target; }

private:
    friend class UserList;

    Object* m_Target;
    UserList* m_List = nullptr;
    int32_t m_Index = -1; // position of the twin entry in m_List
};

// The links of an object that has many users, or uses many objects that also list it.
class UserList
{
public:
    // index -1: the peer is a UserListNode; otherwise the peer is a UserList and the index is the
    // position of the twin entry in its array.
    struct Entry
    {
        void* peer;    // 8 bytes
        int32_t index; // 4 bytes (+4 padding)
    };

    explicit UserList(Object* target) noexcept : m_Target(target), m_Entries(kMemDefault) {}
    ~UserList() noexcept { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Moves the node here from any list it is in.
    void AddUser(UserListNode& node) noexcept;
    // Links the two lists to each other. A list is never linked to itself.
    void AddMutual(UserList& other) noexcept;
    void Reserve(size_t count) noexcept { m_Entries.reserve(count); }
    // Unlinks every node and takes the twin entries out of every mutual peer.
    void Clear() noexcept;

    // Delivers the message to each peer's object, last entry first. Users that drop out during
    // delivery end nothing early: the walk goes on with the remaining lower entries.
    void SendMessage(const MessageIdentifier& message, MessageData& data) noexcept;

    size_t GetSize() const noexcept { return m_Entries.size(); }
    const Entry& GetEntry(size_t index) const noexcept { return m_Entries[index]; }
    Object* GetTarget() const noexcept { return m_Target; }
    // The object on the other side of an entry.
    Object* GetPeerTarget(size_t index) const noexcept;

    // How a message reaches an object; the object message system unless replaced.
    typedef void (*DeliverFunction)(Object* receiver, const MessageIdentifier& message, MessageData& data);
    static void SetDeliverFunction(DeliverFunction deliver) noexcept;

private:
    friend class UserListNode;

    void RemoveIndex(size_t index) noexcept;

    Object* m_Target;
    dynamic_array<Entry> m_Entries;
};
static_assert(sizeof(UserList::Entry) == 16, "peer pointer, twin index, padding");
