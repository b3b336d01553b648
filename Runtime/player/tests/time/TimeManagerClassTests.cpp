#include <gtest/gtest.h>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/player/TimeManager.h"

namespace
{
TEST(TimeManagerClass, RegisteredManagerIsMadeByItsFactoryAndLeavesTheTableWhenDestroyed)
{
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses([] { RegisterTimeManagerClass(); });
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();

    const TypeRTTI* type = ClassIDToRTTI(5);
    ASSERT_EQ(type, TimeManager::GetTypeStatic());
    EXPECT_STREQ(type->className, "TimeManager");
    EXPECT_FALSE(type->isAbstract);
    EXPECT_TRUE(type->IsDerivedFrom(GlobalGameManager::GetTypeStatic()));

    Object* object = Object::Produce(type, 0, kMemManager, kCreateOnMainThread);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsDerivedFrom(TimeManager::GetTypeStatic()));
    EXPECT_STREQ(object->GetName(), "TimeManager");
    auto* time = static_cast<TimeManager*>(object);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.02f);

    SetManagerInTable(ManagerContext::kTimeManager, time);
    EXPECT_EQ(GetTimeManagerPtr(), time);
    DeleteObjectInternal(object);
    EXPECT_EQ(GetTimeManagerPtr(), nullptr);
}
} // namespace
