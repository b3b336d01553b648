#include <gtest/gtest.h>

#include "Platform/morlat/GCHandle.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/Ref.h"
#include "Runtime/Mono/ScriptingGCHandle.h"

namespace
{
// A managed engine object: its first field is the native pointer.
class TwinObject : public System::Object
{
public:
    void* nativePointer = nullptr;
};
} // namespace

TEST(ScriptingGCHandle, OnlyTheStrongKindCachesItsObject)
{
    struct Case
    {
        int32_t kind;
        bool caches;
    };
    // Any kind but weak takes a strong handle, so an unknown kind never leaves an object unheld.
    const Case cases[] = {{kScriptingGCHandleWeak, false}, {kScriptingGCHandleStrong, true}, {7, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        morlat::Ref<System::Object> object = morlat::New<System::Object>();
        ScriptingGCHandle handle;
        EXPECT_FALSE(handle.HasTarget());
        EXPECT_EQ(handle.GetType(), kScriptingGCHandleNone);
        handle.Acquire(object.Get(), c.kind);
        ASSERT_TRUE(handle.HasTarget());
        EXPECT_EQ(handle.GetType(), c.kind);
        EXPECT_EQ(handle.GetCachedObject(), c.caches ? object.Get() : nullptr);
        EXPECT_EQ(handle.Resolve(), object.Get());
        EXPECT_EQ(ScriptingGCHandle::ResolveTarget(handle.GetHandle()), object.Get());
        handle.Release();
        EXPECT_EQ(handle.GetHandle(), -1);
        EXPECT_EQ(handle.GetType(), kScriptingGCHandleNone);
        EXPECT_EQ(handle.GetCachedObject(), nullptr);
        EXPECT_EQ(handle.Resolve(), nullptr);
    }
}

TEST(ScriptingGCHandle, NullObjectKeepsTheKindButTakesNoHandle)
{
    ScriptingGCHandle handle;
    handle.AcquireStrong(nullptr);
    EXPECT_EQ(handle.GetType(), kScriptingGCHandleStrong);
    EXPECT_EQ(handle.GetHandle(), -1);
    EXPECT_EQ(handle.Resolve(), nullptr);
}

TEST(ScriptingGCHandle, ReacquiringFreesTheOldHandle)
{
    morlat::Ref<System::Object> first = morlat::New<System::Object>();
    morlat::Ref<System::Object> second = morlat::New<System::Object>();
    const uint32_t strongBefore = morlat::GlobalGCHandles().StrongCount();
    ScriptingGCHandle handle;
    handle.AcquireStrong(first.Get());
    handle.AcquireStrong(second.Get());
    EXPECT_EQ(morlat::GlobalGCHandles().StrongCount(), strongBefore + 1);
    EXPECT_EQ(handle.Resolve(), second.Get());
    handle.Release();
    EXPECT_EQ(morlat::GlobalGCHandles().StrongCount(), strongBefore);
}

TEST(ScriptingGCHandle, TwinNativePointerIsTheFirstFieldAfterTheHeader)
{
    TwinObject twin;
    int native = 0;
    SetTwinNativePointer(&twin, &native);
    EXPECT_EQ(twin.nativePointer, &native);
    EXPECT_EQ(GetTwinNativePointer(&twin), &native);
    SetTwinNativePointer(&twin, nullptr);
    EXPECT_EQ(twin.nativePointer, nullptr);
}

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
