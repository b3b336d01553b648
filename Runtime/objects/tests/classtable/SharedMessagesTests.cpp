#include <gtest/gtest.h>

#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/objects/Object.h"
#include "TestSupport/LogCapture.h"

namespace
{
enum : int32_t
{
    kColliderClassID = 56,
};

struct SharedMessage
{
    const MessageIdentifier* message;
    const char* name;
    int options;
    const TypeRTTI* parameterType;
    int32_t parameterClassID;
};
} // namespace

// Parameter types are compared by address: a message naming another storage than the one its
// class registered would make every handler of that message look mistyped.
TEST(SharedMessages, NameTheRegisteredTypesOfTheirParameters)
{
    ObjectModelRuntimeInitialize();
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();

    const TypeRTTI* collider = GetEngineClassTypeStorage(kColliderClassID); // no code yet
    const SharedMessage cases[] = {
        {&kAnimatorMove, "OnAnimatorMove", 13, nullptr, -1},
        {&kAnimatorMoveBuiltin, "OnAnimatorMoveBuiltin", 0, &NonObjectType::RootMotionData, 100006},
        {&kAnimatorIK, "OnAnimatorIK", 13, &NonObjectType::Int, 100000},
        {&kParticleCollision, "OnParticleCollision", 1, GameObject::GetTypeStatic(), 1},
        {&kParticleTrigger, "OnParticleTrigger", 1, nullptr, -1},
        {&kTriggerEnter, "OnTriggerEnter", 1, collider, kColliderClassID},
        {&kTriggerExit, "OnTriggerExit", 1, collider, kColliderClassID},
        {&kTriggerStay, "OnTriggerStay", 9, collider, kColliderClassID},
        {&kCollisionEnter, "OnCollisionEnter", 9, &NonObjectType::Collision, 100004},
        {&kCollisionExit, "OnCollisionExit", 9, &NonObjectType::Collision, 100004},
        {&kCollisionStay, "OnCollisionStay", 9, &NonObjectType::Collision, 100004},
        {&kJointBreak, "OnJointBreak", 1, &NonObjectType::Float, 100002},
        {&kDidVelocityChange, "OnDidVelocityChange", 12, &NonObjectType::Vector3f, 100005},
    };
    for (const SharedMessage& c : cases)
    {
        EXPECT_STREQ(c.message->messageName, c.name);
        EXPECT_EQ(c.message->options, c.options) << c.name;
        EXPECT_EQ(c.message->parameterType, c.parameterType) << c.name;
        EXPECT_EQ(c.message->scriptParamName, nullptr) << c.name;
        if (c.parameterType != nullptr)
        {
            EXPECT_EQ(ClassIDToRTTI(c.parameterClassID), c.parameterType) << c.name;
        }
    }
    EXPECT_FALSE(GetTypeManager().IsProvisionalType(1)) << "the game object is registered with its code";

    // Every message linked into the engine agrees with its other definitions.
    LogCapture log;
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    EXPECT_EQ(log.Take(), "");
    EXPECT_GE(kTriggerEnter.messageID, 0);
    EXPECT_LT(kDidVelocityChange.messageID, MessageIdentifier::GetMaskedMessageCount());
    MessageHandler::Get().Cleanup();

    ObjectModelRuntimeCleanup();
}
