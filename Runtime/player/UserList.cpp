#include "Runtime/player/UserList.h"

#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"

namespace
{
void DeliverThroughMessageHandler(Object* receiver, const MessageIdentifier& message, MessageData& data)
{
    MessageHandler::Get().HandleMessage(receiver, receiver->GetRuntimeTypeIndex(), message, &data);
}

UserList::DeliverFunction gDeliver = &DeliverThroughMessageHandler;
} // namespace

void UserListNode::Clear() noexcept
{
    if (m_List == nullptr)
        return;
    m_List->RemoveIndex(size_t(m_Index));
    m_List = nullptr;
    m_Index = -1;
}

void UserList::AddUser(UserListNode& node) noexcept
{
    node.Clear();
    node.m_List = this;
    node.m_Index = int32_t(m_Entries.size());
    m_Entries.push_back(Entry{&node, -1});
}

void UserList::AddMutual(UserList& other) noexcept
{
    // Both entries would sit in one array and each would name the wrong twin.
    if (&other == this)
        return;
    const int32_t thisCount = int32_t(m_Entries.size());
    m_Entries.push_back(Entry{&other, int32_t(other.m_Entries.size())});
    other.m_Entries.push_back(Entry{this, thisCount});
}

void UserList::Clear() noexcept
{
    // Removing a twin may move one of this list's own twins in the peer; the peer then writes the
    // new position into our entry before we reach it, so the walk stays correct.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry& entry = m_Entries[i];
        if (entry.index == -1)
        {
            UserListNode* node = static_cast<UserListNode*>(entry.peer);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
        {
            static_cast<UserList*>(entry.peer)->RemoveIndex(size_t(entry.index));
        }
    }
    m_Entries.clear_dealloc();
}

void UserList::RemoveIndex(size_t index) noexcept
{
    const size_t last = m_Entries.size() - 1;
    if (index != last)
    {
        m_Entries[index] = m_Entries[last];
        const Entry& moved = m_Entries[index];
        if (moved.index == -1)
            static_cast<UserListNode*>(moved.peer)->m_Index = int32_t(index);
        else
            static_cast<UserList*>(moved.peer)->m_Entries[size_t(moved.index)].index = int32_t(index);
    }
    m_Entries.pop_back();
}

Object* UserList::GetPeerTarget(size_t index) const noexcept
{
    const Entry& entry = m_Entries[index];
    if (entry.index == -1)
        return static_cast<UserListNode*>(entry.peer)->GetTarget();
    return static_cast<UserList*>(entry.peer)->GetTarget();
}

void UserList::SendMessage(const MessageIdentifier& message, MessageData& data) noexcept
{
    int64_t position = int64_t(m_Entries.size()) - 1;
    while (position >= 0)
    {
        Object* receiver = GetPeerTarget(size_t(position));
        if (receiver != nullptr)
            gDeliver(receiver, message, data);
        const int64_t next = position - 1;
        const int64_t count = int64_t(m_Entries.size());
        position = next < count ? next : count - 1;
    }
}

void UserList::SetDeliverFunction(DeliverFunction deliver) noexcept
{
    gDeliver = deliver != nullptr ? deliver : &DeliverThroughMessageHandler;
}
