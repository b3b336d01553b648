#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/Ref.h"
#include "Runtime/Mono/ScriptingGCHandle.h"
#include "Runtime/platform/MessageQueue.h"
#include "Runtime/platform/tests/MessageChannelTestSupport.h"
#include "Runtime/platform/tests/messages/ManagedValueText.h"
#include "TestSupport/LogCapture.h"

namespace ChannelTests
{
// What the script methods saw, in call order: "<tag>:<method>:<value>".
std::vector<std::string> gCalls;

// The managed side of a script behaviour: records its calls; some methods also act.
class Receiver : public System::Object
{
    MORLAT_CLASS(Receiver, System::Object, "ChannelTests", "ChannelTests", "Receiver")
    MORLAT_MEMBERS(Receiver);
    Receiver() = default;

    void OnMessage(morlat::Ref<System::Object> value) { Record("OnMessage", value); }
    void Ping() { gCalls.push_back(std::to_string(tag) + ":Ping"); }
    // Sends a message while the delivery pass runs.
    void Resend(morlat::Ref<System::Object> value)
    {
        Record("Resend", value);
        VemroSendMessage("Target", "OnMessage", "again");
    }
    void DestroySelf(morlat::Ref<System::Object> value)
    {
        Record("DestroySelf", value);
        DestroyGameObjectHierarchy(static_cast<Vemro::Component*>(nativePointer)->GetGameObject());
    }
    void Fail(morlat::Ref<System::Object> value)
    {
        Record("Fail", value);
        morlat::RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"broken on purpose"));
    }
    void TwoValues(morlat::Ref<System::Object> value, int32_t extra) { Record("TwoValues", value); }

    void* nativePointer; // the behaviour's engine object; cleared when that is destroyed
    int32_t tag;

private:
    void Record(const char* method, morlat::Ref<System::Object> value)
    {
        gCalls.push_back(std::to_string(tag) + ":" + method + ":" + DescribeManagedValue(value.Get()));
    }
};
} // namespace ChannelTests

MORLAT_DESCRIBE(ChannelTests::Receiver, r)
{
    r.field("nativePointer", &Receiver::nativePointer);
    r.field("tag", &Receiver::tag);
    r.method("OnMessage", &Receiver::OnMessage);
    r.method("Ping", &Receiver::Ping);
    r.method("Resend", &Receiver::Resend);
    r.method("DestroySelf", &Receiver::DestroySelf);
    r.method("Fail", &Receiver::Fail);
    r.method("TwoValues", &Receiver::TwoValues);
}

namespace
{
using ChannelTests::gCalls;
using ChannelTests::Receiver;

typedef std::vector<std::string> Calls;

class MessageDelivery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogCapture drain;
        DeliverQueuedMessages(GetMessageQueue());
        gCalls.clear();
    }
    void TearDown() override
    {
        for (ScriptingGCHandle* handle : m_Handles)
        {
            handle->Release();
            delete handle;
        }
    }

    // A script behaviour on the game object whose managed instance records under `tag`.
    void AddBehaviour(Transform& transform, int32_t tag)
    {
        Vemro::Component* behaviour =
            AddComponentByType(transform.GetGameObject(), ScriptBehaviourDouble::GetTypeStatic());
        ASSERT_NE(behaviour, nullptr);
        morlat::Ref<Receiver> receiver = morlat::New<Receiver>();
        receiver->nativePointer = behaviour;
        receiver->tag = tag;
        behaviour->SetManagedTwin(receiver.Get());
        // The twin's handle is weak; the test keeps the instance alive.
        m_Handles.push_back(new ScriptingGCHandle());
        m_Handles.back()->Acquire(receiver.Get(), kScriptingGCHandleStrong);
    }

    Transform* Target(int behaviours)
    {
        Transform* target = m_Trees.Root("Target");
        for (int i = 1; i <= behaviours; ++i)
            AddBehaviour(*target, i);
        ActivateTree(*target);
        return target;
    }

    static std::string Deliver()
    {
        LogCapture capture;
        DeliverQueuedMessages(GetMessageQueue());
        return capture.Take();
    }

    ObjectTrees m_Trees;
    std::vector<ScriptingGCHandle*> m_Handles;
};

TEST_F(MessageDelivery, EveryBehaviourWithTheMethodReceivesTheMessagesInQueueOrderAtDelivery)
{
    Target(2);
    VemroSendMessage("Target", "OnMessage", "first");
    VemroSendMessage("Target", "OnMessage", "second");
    EXPECT_EQ(gCalls, Calls{}) << "sending only queues";

    EXPECT_EQ(Deliver(), "");
    EXPECT_EQ(gCalls, (Calls{"1:OnMessage:s:first", "2:OnMessage:s:first", "1:OnMessage:s:second",
                             "2:OnMessage:s:second"}));
    EXPECT_EQ(GetMessageQueue().GetCount(), 0u);
}

TEST_F(MessageDelivery, AMessageQueuedDuringDeliveryIsDeliveredInTheSamePass)
{
    Target(1);
    VemroSendMessage("Target", "Resend", "once");
    Deliver();
    EXPECT_EQ(gCalls, (Calls{"1:Resend:s:once", "1:OnMessage:s:again"}));
    EXPECT_EQ(GetMessageQueue().GetCount(), 0u);
}

TEST_F(MessageDelivery, UnknownAndEmptyObjectNamesPrintTheNotFoundLine)
{
    Target(1);
    VemroSendMessage("Nobody", "OnMessage", "x");
    VemroSendMessage("", "OnMessage", "x");
    VemroSendMessage(nullptr, "OnMessage", "x");
    VemroSendMessage("Target", "OnMessage", "still delivered");
    EXPECT_EQ(Deliver(), "SendMessage: object Nobody not found!\n"
                         "SendMessage: object  not found!\n"
                         "SendMessage: object  not found!\n");
    EXPECT_EQ(gCalls, Calls{"1:OnMessage:s:still delivered"});
}

TEST_F(MessageDelivery, AnObjectWithoutTheMethodPrintsTheNoReceiverLine)
{
    Target(1);
    VemroSendMessage("Target", "NoSuchMethod", "x");
    EXPECT_EQ(Deliver(), "SendMessage: object Target does not have receiver for function NoSuchMethod!\n");
    EXPECT_EQ(gCalls, Calls{});
}

TEST_F(MessageDelivery, AnInactiveTargetIsFoundButHasNoReceiver)
{
    // Below the first level the path considers inactive children too.
    Transform* root = m_Trees.Root("Root");
    Transform* middle = MakeObject("Middle", root);
    Transform* sleeper = MakeObject("Sleeper", middle);
    AddBehaviour(*sleeper, 1);
    ActivateTree(*root);
    sleeper->GetGameObject().SetActive(false);

    VemroSendMessage("Root/Middle/Sleeper", "OnMessage", "x");
    EXPECT_EQ(Deliver(),
              "SendMessage: object Root/Middle/Sleeper does not have receiver for function OnMessage!\n");
    EXPECT_EQ(gCalls, Calls{});
}

TEST_F(MessageDelivery, AMethodThatDestroysItsGameObjectEndsDeliveryToThatObject)
{
    Target(2);
    VemroSendMessage("Target", "DestroySelf", "x");
    VemroSendMessage("Target", "OnMessage", "after");
    EXPECT_EQ(Deliver(), "SendMessage: object Target not found!\n");
    EXPECT_EQ(gCalls, Calls{"1:DestroySelf:s:x"});
}

TEST_F(MessageDelivery, AnEmptyMessageArrivesAsAnEmptyStringAndABareMethodWithoutIt)
{
    Target(1);
    VemroSendMessage("Target", "OnMessage", "");
    VemroSendMessage("Target", "Ping", "ignored");
    EXPECT_EQ(Deliver(), "");
    EXPECT_EQ(gCalls, (Calls{"1:OnMessage:s:", "1:Ping"}));
}

TEST_F(MessageDelivery, AScriptExceptionIsLoggedAndDeliveryGoesOn)
{
    Target(2);
    VemroSendMessage("Target", "Fail", "x");
    VemroSendMessage("Target", "OnMessage", "next");
    const std::string log = Deliver();
    EXPECT_NE(log.find("InvalidOperationException: broken on purpose"), std::string::npos) << log;
    EXPECT_EQ(gCalls, (Calls{"1:Fail:s:x", "2:Fail:s:x", "1:OnMessage:s:next", "2:OnMessage:s:next"}));
}

TEST_F(MessageDelivery, AMethodWantingMoreThanOneValueIsReportedAndNotCalled)
{
    Target(1);
    VemroSendMessage("Target", "TwoValues", "x");
    const std::string log = Deliver();
    EXPECT_NE(
        log.find("Failed to call function TwoValues of class Receiver\nCalling function TwoValues with 1 "
                 "parameter but the function requires 2."),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("does not have receiver"), std::string::npos) << log;
    EXPECT_EQ(gCalls, Calls{});
}

TEST_F(MessageDelivery, SendingWhileImmediateDestructionIsRefusedWarnsAndStillDelivers)
{
    Target(1);
    VemroSendMessage("Target", "OnMessage", "x");
    const uint32_t previous = SetDisableImmediateDestructionFlags(4);
    const std::string log = Deliver();
    SetDisableImmediateDestructionFlags(previous);
    EXPECT_NE(log.find("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate."),
              std::string::npos)
        << log;
    EXPECT_EQ(gCalls, Calls{"1:OnMessage:s:x"});
}
} // namespace
