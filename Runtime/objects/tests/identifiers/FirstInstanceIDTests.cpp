#include <gtest/gtest.h>

#include "Runtime/objects/tests/ObjectTestClasses.h"

// Runs alone in its process: the identifier counter is process-wide and only ever counts down.
TEST(InstanceIDs, FirstRuntimeObjectGetsMinus12AndTheNextMinus14)
{
    StartObjectModelForTests();
    Object* first = Object::Produce(FirstTestObject::Type(), 0, kMemBaseObject, kCreateOnMainThread);
    Object* second = Object::Produce(SecondTestObject::Type(), 0, kMemBaseObject, kCreateOnMainThread);
    EXPECT_EQ(first->GetInstanceID(), -12);
    EXPECT_EQ(second->GetInstanceID(), -14);
    EXPECT_EQ(ReserveRuntimeInstanceID(), -16);
    DeleteObjectInternal(first);
    DeleteObjectInternal(second);
    ObjectModelRuntimeCleanup();
}
