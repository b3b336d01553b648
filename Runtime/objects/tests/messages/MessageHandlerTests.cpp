#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "TestSupport/LogCapture.h"

namespace
{
struct ExpectedMessage
{
    const char* name;
    int options;
};

// The engine's messages in their numbered order.
const ExpectedMessage kMessages[] = {
    {"OnAnimatorIK", 13},
    {"OnAnimatorMove", 13},
    {"OnCollisionEnter", 9},
    {"OnCollisionEnter2D", 9},
    {"OnCollisionExit", 9},
    {"OnCollisionExit2D", 9},
    {"OnCollisionStay", 9},
    {"OnCollisionStay2D", 9},
    {"OnDidVelocityChange", 12},
    {"OnTransformChanged", 8},
    {"OnTriggerStay", 9},
    {"OnWillRenderObject", 13},
    {"ForceRecreateCollider", 0},
    {"OnAnimatorMoveBuiltin", 0},
    {"OnApplicationFocus", 1},
    {"OnApplicationPause", 1},
    {"OnApplicationQuit", 1},
    {"OnBecameInvisible", 1},
    {"OnBecameVisible", 1},
    {"OnBeforeTransformParentChanged", 1},
    {"OnCanvasGroupChanged", 1},
    {"OnCanvasHierarchyChanged", 1},
    {"OnCompositeColliderAdded", 0},
    {"OnCompositeColliderRemoved", 0},
    {"OnConnectedToServer", 1},
    {"OnControllerColliderHit", 1},
    {"OnDidAddComponent", 0},
    {"OnDidDeleteMotion", 0},
    {"OnDidModifyAnimatorController", 0},
    {"OnDidModifyAvatar", 0},
    {"OnDidModifyMesh", 0},
    {"OnDidModifyMeshBounds", 0},
    {"OnDidModifyMeshDelete", 0},
    {"OnDidModifyMotion", 0},
    {"OnDidModifyOverrideClip", 0},
    {"OnDidRemoveComponent", 0},
    {"OnDisconnectedFromMasterServer", 1},
    {"OnDisconnectedFromServer", 1},
    {"OnFailedToConnect", 1},
    {"OnFailedToConnectToMasterServer", 1},
    {"OnJointBreak", 1},
    {"OnJointBreak2D", 1},
    {"OnLayersChanged", 0},
    {"OnLevelWasLoaded", 1},
    {"OnMasterServerEvent", 1},
    {"OnMeshFilterChanged", 0},
    {"OnParticleCollision", 1},
    {"OnParticleTrigger", 1},
    {"OnPlayerConnected", 1},
    {"OnPlayerDisconnected", 1},
    {"OnPostRender", 5},
    {"OnPreCull", 5},
    {"OnPreRender", 5},
    {"OnRectTransformDimensionsChange", 1},
    {"OnRectTransformRemoved", 1},
    {"OnServerInitialized", 1},
    {"OnSetPolygon2D", 0},
    {"OnSpriteTilingPropertyChange", 0},
    {"OnTerrainChanged", 1},
    {"OnTransformChildrenChanged", 1},
    {"OnTransformParentChanged", 1},
    {"OnTriggerEnter", 1},
    {"OnTriggerEnter2D", 1},
    {"OnTriggerExit", 1},
    {"OnTriggerExit2D", 1},
    {"OnTriggerStay2D", 1},
};
constexpr size_t kMessageCount = sizeof(kMessages) / sizeof(kMessages[0]);

const MessageIdentifier* FindDefinition(const char* name)
{
    for (const MessageIdentifier* message : MessageIdentifier::GetMessageIdentifiers())
        if (std::strcmp(message->messageName, name) == 0)
            return message;
    return nullptr;
}

int32_t ExpectedIndex(const char* name)
{
    for (size_t i = 0; i < kMessageCount; ++i)
        if (std::strcmp(kMessages[i].name, name) == 0)
            return int32_t(i);
    return -1;
}

// The object model defines its own messages (the game object's and the transform's); the test
// defines the others as the modules do, in an order unrelated to the numbering (reversed here).
// This runs once main has started, when every static definition of the library exists.
class ModuleMessages : public testing::Environment
{
public:
    void SetUp() override
    {
        for (size_t i = kMessageCount; i-- > 0;)
            if (FindDefinition(kMessages[i].name) == nullptr)
                m_Defined.push_back(
                    std::make_unique<MessageIdentifier>(kMessages[i].name, kMessages[i].options));
    }

private:
    std::vector<std::unique_ptr<MessageIdentifier>> m_Defined;
};
const testing::Environment* const gModuleMessages = testing::AddGlobalTestEnvironment(new ModuleMessages);

const MessageIdentifier& Message(const char* name)
{
    if (const MessageIdentifier* message = FindDefinition(name))
        return *message;
    abort();
}

// A private registry: Object { Component { Behaviour { Script }, Collider } }.
class MessageFixture : public testing::Test
{
protected:
    MessageFixture() : m_Array(std::make_unique<RuntimeTypeArray>()), m_Types(*m_Array)
    {
        Register(m_Object, nullptr, "Object", 0);
        Register(m_Component, &m_Object, "Component", 2);
        Register(m_Behaviour, &m_Component, "Behaviour", 8);
        Register(m_Script, &m_Behaviour, "Script", 114);
        Register(m_Collider, &m_Component, "Collider", 56);
        m_Types.BuildRuntimeTypeIndices();
        m_Handler.Initialize(&m_Types, &m_Object);
    }
    ~MessageFixture() override { m_Handler.Cleanup(); }

    void Register(TypeRTTI& storage, TypeRTTI* base, const char* name, int32_t id)
    {
        m_Types.RegisterType(TypeRegistrationDesc{
            {base, nullptr, name, "", id, 48, kRuntimeTypeIndexUnassigned, 0, false, false},
            ClasslessTypeStorage(&storage),
            {}});
    }

    std::unique_ptr<RuntimeTypeArray> m_Array;
    TypeManager m_Types;
    MessageHandler m_Handler;
    TypeRTTI m_Object = TYPE_RTTI_UNREGISTERED;
    TypeRTTI m_Component = TYPE_RTTI_UNREGISTERED;
    TypeRTTI m_Behaviour = TYPE_RTTI_UNREGISTERED;
    TypeRTTI m_Script = TYPE_RTTI_UNREGISTERED;
    TypeRTTI m_Collider = TYPE_RTTI_UNREGISTERED;
};

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
void ComponentHandler(void*, int messageIndex, MessageData*)
{
    Calls().push_back("component:" + std::to_string(messageIndex));
}
void ColliderHandler(void*, int messageIndex, MessageData*)
{
    Calls().push_back("collider:" + std::to_string(messageIndex));
}
void GeneralHandler(void*, int messageIndex, MessageData*)
{
    Calls().push_back("general:" + std::to_string(messageIndex));
}
bool CanHandleEven(void*, int messageIndex, MessageData* data)
{
    return data != nullptr && messageIndex % 2 == 0;
}
} // namespace

TEST(MessageNumbering, AnyDefinitionOrderGivesTheSameIndices)
{
    dynamic_array<MessageIdentifier*>& list = MessageIdentifier::GetMessageIdentifiers();
    std::set<std::string> names;
    for (const MessageIdentifier* message : list)
    {
        EXPECT_GE(ExpectedIndex(message->messageName), 0) << "unknown message " << message->messageName;
        names.insert(message->messageName);
    }
    ASSERT_EQ(names.size(), kMessageCount);

    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round)
    {
        std::shuffle(list.begin(), list.end(), random);
        MessageHandler handler;
        handler.Initialize(nullptr, nullptr);
        for (const MessageIdentifier* message : list)
            EXPECT_EQ(message->messageID, ExpectedIndex(message->messageName)) << message->messageName;
        for (size_t i = 0; i < kMessageCount; ++i)
            EXPECT_STREQ(handler.MessageIDToMessageIdentifier(int(i)).messageName, kMessages[i].name);
        // The object model's own definitions take their places among the modules'.
        EXPECT_EQ(kDidAddComponent.messageID, ExpectedIndex("OnDidAddComponent"));
        EXPECT_EQ(kDidRemoveComponent.messageID, ExpectedIndex("OnDidRemoveComponent"));
        EXPECT_EQ(kTransformChanged.messageID, ExpectedIndex("OnTransformChanged"));
    }
    EXPECT_EQ(MessageIdentifier::GetMaskedMessageCount(), 12);
}

TEST(MessageNumbering, ConflictingDefinitionsAreReportedAndKeepTheirOwnIndices)
{
    dynamic_array<MessageIdentifier*>& list = MessageIdentifier::GetMessageIdentifiers();
    const std::vector<MessageIdentifier*> saved(list.begin(), list.end());
    {
        // Definitions of one name sort as equals, in no set order: look the engine's own up first.
        const MessageIdentifier& pause = Message("OnApplicationPause");
        MessageIdentifier otherParameter("OnApplicationPause", 1, &NonObjectType::Int);
        MessageIdentifier otherOptions("OnApplicationQuit", 5);
        LogCapture log;
        MessageHandler handler;
        handler.Initialize(nullptr, nullptr);
        const std::string text = log.Take();
        EXPECT_NE(
            text.find(
                "There are conflicting definitions of the message: OnApplicationPause. The parameter of "
                "one message has to be the same across all definitions of that message."),
            std::string::npos);
        EXPECT_NE(text.find("There are conflicting options of the message: OnApplicationQuit"),
                  std::string::npos);
        EXPECT_EQ(text.find("OnApplicationFocus"), std::string::npos);
        EXPECT_NE(otherParameter.messageID, pause.messageID);
        EXPECT_GE(otherOptions.messageID, 0);
    }
    list.clear();
    for (MessageIdentifier* message : saved)
        list.push_back(message);
}

TEST_F(MessageFixture, OwnHandlersWinOverInheritedOnesAndSubclassesInheritTheRest)
{
    const MessageIdentifier& quit = Message("OnApplicationQuit");
    const MessageIdentifier& layers = Message("OnLayersChanged");
    m_Handler.RegisterMessageCallback(&m_Component, quit, &ComponentHandler, nullptr);
    m_Handler.RegisterMessageCallback(&m_Component, layers, &ComponentHandler, nullptr);
    m_Handler.RegisterMessageCallback(&m_Collider, quit, &ColliderHandler, nullptr);
    m_Handler.ResolveCallbacks();

    EXPECT_EQ(m_Handler.GetClassCount(), 5);
    EXPECT_EQ(m_Handler.GetMessageCount(), int32_t(kMessageCount));
    EXPECT_FALSE(m_Handler.HasMessageCallback(m_Object.runtimeTypeIndex, quit));
    for (const TypeRTTI* type : {&m_Component, &m_Behaviour, &m_Script, &m_Collider})
    {
        EXPECT_TRUE(m_Handler.HasMessageCallback(type->runtimeTypeIndex, quit)) << type->className;
        EXPECT_TRUE(m_Handler.HasMessageCallback(type->runtimeTypeIndex, layers)) << type->className;
    }
    Calls().clear();
    m_Handler.HandleMessage(nullptr, m_Collider.runtimeTypeIndex, quit, nullptr);
    m_Handler.HandleMessage(nullptr, m_Collider.runtimeTypeIndex, layers, nullptr);
    m_Handler.HandleMessage(nullptr, m_Script.runtimeTypeIndex, quit, nullptr);
    const std::string q = std::to_string(quit.messageID), l = std::to_string(layers.messageID);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"collider:" + q, "component:" + l, "component:" + q}));
}

TEST_F(MessageFixture, GeneralHandlerIsInheritedAndTakesOnlyScriptMessages)
{
    m_Handler.RegisterAllMessagesCallback(&m_Behaviour, &GeneralHandler, &CanHandleEven);
    m_Handler.ResolveCallbacks();
    const MessageIdentifier& pause = Message("OnApplicationPause"); // option 1
    const MessageIdentifier& layers = Message("OnLayersChanged");   // option 0
    EXPECT_TRUE(m_Handler.HasMessageCallback(m_Script.runtimeTypeIndex, pause));
    EXPECT_FALSE(m_Handler.HasMessageCallback(m_Script.runtimeTypeIndex, layers));
    EXPECT_FALSE(m_Handler.HasMessageCallback(m_Component.runtimeTypeIndex, pause));

    EXPECT_EQ(m_Handler.WillHandleMessage(nullptr, m_Script.runtimeTypeIndex, pause),
              pause.messageID % 2 == 0);
    EXPECT_FALSE(m_Handler.WillHandleMessage(nullptr, m_Script.runtimeTypeIndex, layers));
    Calls().clear();
    m_Handler.HandleMessage(nullptr, m_Script.runtimeTypeIndex, pause, nullptr);
    EXPECT_EQ(Calls(), std::vector<std::string>{"general:" + std::to_string(pause.messageID)});
}

TEST_F(MessageFixture, HandlerWithTheWrongParameterTypeIsReportedOnceAndNotBound)
{
    MessageIdentifier& focus = const_cast<MessageIdentifier&>(Message("OnApplicationFocus"));
    const TypeRTTI* saved = focus.parameterType;
    focus.parameterType = &NonObjectType::Bool;
    NonObjectType::Bool.className = "bool";
    NonObjectType::Float.className = "float";
    m_Handler.RegisterMessageCallback(&m_Component, focus, &ComponentHandler, &NonObjectType::Float);
    m_Handler.RegisterMessageCallback(&m_Collider, focus, &ColliderHandler, nullptr);
    LogCapture log;
    m_Handler.ResolveCallbacks();
    const std::string text = log.Take();
    focus.parameterType = saved;

    const std::string expected =
        "The message: OnApplicationFocus in the class with type index: " +
        std::to_string(m_Component.runtimeTypeIndex) +
        " uses a parameter type that is different from the message's parameter type: "
        "float != bool.";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // Component, Behaviour and Script inherit the bad handler; the collider's own null type accepts anything.
    size_t reports = 0;
    for (size_t at = text.find("OnApplicationFocus"); at != std::string::npos;
         at = text.find("OnApplicationFocus", at + 1))
        ++reports;
    EXPECT_EQ(reports, 3u);
    EXPECT_FALSE(m_Handler.HasMessageCallback(m_Component.runtimeTypeIndex, focus));
    EXPECT_TRUE(m_Handler.HasMessageCallback(m_Collider.runtimeTypeIndex, focus));
}

TEST(DynamicBitset, ResizeKeepsOldBitsFillsNewOnesAndClearsTheTail)
{
    DynamicBitset bits(kMemTempAlloc);
    bits.resize(40, false);
    bits.set(3, true);
    bits.set(39, true);
    bits.resize(70, true);
    EXPECT_TRUE(bits.test(3));
    EXPECT_FALSE(bits.test(4));
    EXPECT_TRUE(bits.test(39));
    EXPECT_TRUE(bits.test(40));
    EXPECT_TRUE(bits.test(69));
    bits.resize(35, false);
    EXPECT_TRUE(bits.test(3));
    bits.resize(64, false);
    EXPECT_FALSE(bits.test(39)); // cut off by the shrink, then regrown clear
    bits.resize(0, false);
    EXPECT_EQ(bits.size(), 0u);
}
