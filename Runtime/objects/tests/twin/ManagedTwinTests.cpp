#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/Ref.h"
#include "Runtime/objects/tests/ObjectTestClasses.h"

namespace
{
// A managed engine object: its first field is the native pointer.
class ManagedTwin : public System::Object
{
public:
    void* nativePointer = nullptr;
};
} // namespace

TEST(ManagedTwin, DeletingAnObjectTellsItsTwinThatTheEngineObjectIsGone)
{
    morlat::Ref<ManagedTwin> twin = morlat::New<ManagedTwin>();
    Object* object = Object::Produce(FirstTestObject::Type(), 0, kMemBaseObject, kCreateOnMainThread);
    twin->nativePointer = object;
    object->SetManagedTwin(twin.Get());
    EXPECT_EQ(object->GetManagedTwinHandle().GetType(), kScriptingGCHandleStrong);
    EXPECT_EQ(object->GetManagedTwinHandle().GetCachedObject(), twin.Get());

    DeleteObjectInternal(object);
    EXPECT_EQ(twin->nativePointer, nullptr);
}

TEST(ManagedTwin, ClearingATwinThatWasNeverSetDoesNothing)
{
    Object* object = Object::Produce(FirstTestObject::Type(), 0, kMemBaseObject, kCreateOnMainThread);
    object->SetManagedTwin(nullptr);
    EXPECT_FALSE(object->GetManagedTwinHandle().HasTarget());
    DeleteObjectInternal(object);
}

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    StartObjectModelForTests();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ObjectModelRuntimeCleanup();
    return result;
}
