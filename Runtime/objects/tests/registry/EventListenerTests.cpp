#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/objects/tests/ObjectTestClasses.h"

namespace
{
struct Listener
{
    std::string name;
    std::vector<std::string>* log;
    Object* removeOnCall = nullptr; // the object to remove `victim` from
    Listener* victim = nullptr;
};

void OnEvent(void* userData, Object* object, int kind)
{
    Listener* listener = static_cast<Listener*>(userData);
    listener->log->push_back(listener->name + ":" + std::to_string(kind));
    if (listener->removeOnCall != nullptr)
        listener->removeOnCall->RemoveEventListener(&OnEvent, listener->victim);
}

void OnDestroyLogsPrepareState(void* userData, Object* object, int kind)
{
    auto* log = static_cast<std::vector<int>*>(userData);
    log->push_back(kind);
    log->push_back(int(FirstTestObject::Calls().size())); // PrepareDestroy has not run yet
}

class EventListeners : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Object = Object::Produce(FirstTestObject::Type(), 0, kMemBaseObject, kCreateOnMainThread);
    }
    void TearDown() override { DeleteObjectInternal(m_Object); }
    Object* m_Object = nullptr;
    std::vector<std::string> m_Log;
};
} // namespace

TEST_F(EventListeners, SelfRemovingListenerIsCalledOnceAndOneRemovedEarlierInTheWalkIsNotCalled)
{
    // The list is walked from the head, so the last added is called first.
    Listener later{"later", &m_Log};
    Listener self{"self", &m_Log};
    Listener remover{"remover", &m_Log};
    self.removeOnCall = m_Object;
    self.victim = &self;
    remover.removeOnCall = m_Object;
    remover.victim = &later;
    m_Object->AddEventListener(&OnEvent, &later);
    m_Object->AddEventListener(&OnEvent, &self);
    m_Object->AddEventListener(&OnEvent, &remover);

    m_Object->InvokeEvent(1);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"remover:1", "self:1"}));
    EXPECT_FALSE(m_Object->HasEventListener(&OnEvent, &self));
    EXPECT_FALSE(m_Object->HasEventListener(&OnEvent, &later));

    m_Log.clear();
    remover.removeOnCall = nullptr;
    m_Object->InvokeEvent(0);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"remover:0"}));
    m_Object->RemoveEventListener(&OnEvent, &remover);
}

TEST_F(EventListeners, SameListenerTwiceIsTwoNodesRemovedOneAtATime)
{
    Listener listener{"twice", &m_Log};
    EXPECT_FALSE(m_Object->HasEventListener(&OnEvent, &listener));
    m_Object->AddEventListener(&OnEvent, &listener);
    m_Object->AddEventListener(&OnEvent, &listener);
    m_Object->InvokeEvent(3);
    EXPECT_EQ(m_Log.size(), 2u);
    m_Object->RemoveEventListener(&OnEvent, &listener);
    EXPECT_TRUE(m_Object->HasEventListener(&OnEvent, &listener));
    m_Object->RemoveEventListener(&OnEvent, &listener);
    EXPECT_FALSE(m_Object->HasEventListener(&OnEvent, &listener));
    m_Object->RemoveEventListener(&OnEvent, &listener); // nothing left: no effect
}

TEST_F(EventListeners, DestroyingAnObjectSendsKind2BeforePrepareDestroy)
{
    std::vector<int> log;
    m_Object->AddEventListener(&OnDestroyLogsPrepareState, &log);
    FirstTestObject::Calls().clear();
    DeleteObjectInternal(m_Object);
    m_Object = nullptr;
    EXPECT_EQ(log, (std::vector<int>{kEventObjectDestroying, 0}));
    EXPECT_EQ(FirstTestObject::Calls().front(), FirstTestObject::kPrepareDestroy);
}
