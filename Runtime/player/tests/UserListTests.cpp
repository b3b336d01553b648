#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"
#include "Runtime/player/UserList.h"

namespace
{
MessageIdentifier kUsersChanged("OnTestUsersChanged", 0);

// Objects only for their addresses: nothing here registers them.
struct Owner
{
    EditorExtension object{kMemDefault};
};

// Every link must exist on both sides, with each side naming the other's position.
void ExpectLinksConsistent(const UserList& list)
{
    for (size_t i = 0; i < list.GetSize(); ++i)
    {
        const UserList::Entry& entry = list.GetEntry(i);
        if (entry.index == -1)
        {
            const UserListNode* node = static_cast<const UserListNode*>(entry.peer);
            EXPECT_EQ(node->GetList(), &list);
            EXPECT_EQ(node->GetIndex(), int32_t(i));
        }
        else
        {
            const UserList* peer = static_cast<const UserList*>(entry.peer);
            ASSERT_LT(size_t(entry.index), peer->GetSize());
            EXPECT_EQ(peer->GetEntry(size_t(entry.index)).peer, &list);
            EXPECT_EQ(peer->GetEntry(size_t(entry.index)).index, int32_t(i));
        }
    }
}

TEST(UserList, AddingALinkedNodeMovesIt)
{
    Owner a, b, user;
    UserList first(&a.object), second(&b.object);
    UserListNode node(&user.object);
    first.AddUser(node);
    EXPECT_EQ(node.GetList(), &first);
    second.AddUser(node);
    EXPECT_EQ(first.GetSize(), 0u);
    EXPECT_EQ(second.GetSize(), 1u);
    EXPECT_EQ(node.GetList(), &second);
    EXPECT_EQ(node.GetIndex(), 0);
}

TEST(UserList, RemovalSwapsTheLastEntryInAndFixesItsTwin)
{
    Owner owner, other0, other1, user0, user1, user2;
    UserList list(&owner.object), peer0(&other0.object), peer1(&other1.object);
    UserListNode node0(&user0.object), node1(&user1.object), nodeOfPeer(&user2.object);
    list.AddUser(node0);
    list.AddUser(node1);
    list.AddMutual(peer0);

    node0.Clear(); // the mutual link moves into position 0; the peer learns the new position
    EXPECT_FALSE(node0.IsInList());
    EXPECT_EQ(node0.GetIndex(), -1);
    EXPECT_EQ(list.GetEntry(0).peer, &peer0);
    ExpectLinksConsistent(list);
    ExpectLinksConsistent(peer0);

    peer1.AddUser(nodeOfPeer);
    peer1.AddMutual(list); // the twin in peer1 sits at position 1
    node1.Clear();         // peer1's link moves into position 1 here
    ExpectLinksConsistent(list);
    ExpectLinksConsistent(peer1);

    peer0.Clear(); // takes its twin out of position 0 here; peer1's link moves again
    ASSERT_EQ(list.GetSize(), 1u);
    ExpectLinksConsistent(list);
    ExpectLinksConsistent(peer1);

    nodeOfPeer.Clear(); // and in peer1 the link to this list moves to position 0
    ExpectLinksConsistent(list);
    ExpectLinksConsistent(peer1);
    EXPECT_EQ(list.GetEntry(0).index, 0);
}

TEST(UserList, ClearingUnlinksEveryNodeAndRemovesTheTwinsFromMutualPeers)
{
    Owner owner, other, user1, user2;
    UserList list(&owner.object), peer(&other.object);
    UserListNode node1(&user1.object), node2(&user2.object);
    list.AddUser(node1);
    list.AddMutual(peer);
    list.AddMutual(peer); // two links to one peer
    list.AddUser(node2);
    ASSERT_EQ(peer.GetSize(), 2u);
    list.Clear();
    EXPECT_EQ(list.GetSize(), 0u);
    EXPECT_EQ(peer.GetSize(), 0u);
    EXPECT_FALSE(node1.IsInList());
    EXPECT_EQ(node2.GetIndex(), -1);
}

TEST(UserList, EitherSideMayBeDestroyedFirst)
{
    Owner owner, user;
    auto node = std::make_unique<UserListNode>(&user.object);
    {
        UserList list(&owner.object);
        list.AddUser(*node);
    }
    EXPECT_FALSE(node->IsInList());

    UserList list(&owner.object);
    list.AddUser(*node);
    node.reset();
    EXPECT_EQ(list.GetSize(), 0u);
}

// Deliveries record their receivers; a handler may drop users while the message is sent.
struct Delivery
{
    static std::vector<Object*>& Receivers()
    {
        static std::vector<Object*> receivers;
        return receivers;
    }
    static std::map<Object*, std::vector<UserListNode*>>& DropOnReceive()
    {
        static std::map<Object*, std::vector<UserListNode*>> drops;
        return drops;
    }
    static void Deliver(Object* receiver, const MessageIdentifier&, MessageData&)
    {
        Receivers().push_back(receiver);
        for (UserListNode* node : DropOnReceive()[receiver])
            node->Clear();
    }
};

TEST(UserList, SendMessageWalksDownAndSurvivesUsersLeavingDuringDelivery)
{
    Owner owner, users[5];
    UserList list(&owner.object);
    std::vector<std::unique_ptr<UserListNode>> nodes;
    for (Owner& user : users)
    {
        nodes.push_back(std::make_unique<UserListNode>(&user.object));
        list.AddUser(*nodes.back());
    }
    UserList::SetDeliverFunction(&Delivery::Deliver);
    Delivery::Receivers().clear();
    // User 4 removes itself and user 3 (two entries at once); user 1 removes itself.
    Delivery::DropOnReceive()[&users[4].object] = {nodes[4].get(), nodes[3].get()};
    Delivery::DropOnReceive()[&users[1].object] = {nodes[1].get()};

    MessageData data;
    list.SendMessage(kUsersChanged, data);
    UserList::SetDeliverFunction(nullptr);
    Delivery::DropOnReceive().clear();

    EXPECT_EQ(Delivery::Receivers(),
              (std::vector<Object*>{&users[4].object, &users[2].object, &users[1].object, &users[0].object}));
    EXPECT_EQ(list.GetSize(), 2u);
    ExpectLinksConsistent(list);
}

TEST(UserList, ListIsNeverLinkedToItself)
{
    Owner owner;
    UserList list(&owner.object);
    list.AddMutual(list);
    EXPECT_EQ(list.GetSize(), 0u);
}
} // namespace
