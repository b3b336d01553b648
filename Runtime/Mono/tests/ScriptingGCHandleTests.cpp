#include <gtest/gtest.h>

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

TEST(ScriptingGCHandle, WeakHandleCachesItsObjectAndReleaseResetsIt)
{
    morlat::Ref<System::Object> object = morlat::New<System::Object>();
    ScriptingGCHandle handle;
    EXPECT_FALSE(handle.HasTarget());
    handle.AcquireWeak(object.Get());
    ASSERT_TRUE(handle.HasTarget());
    EXPECT_EQ(handle.GetType(), kScriptingGCHandleWeak);
    EXPECT_EQ(handle.GetCachedObject(), object.Get());
    EXPECT_EQ(ScriptingGCHandle::ResolveTarget(handle.GetHandle()), object.Get());
    handle.Release();
    EXPECT_EQ(handle.GetHandle(), -1);
    EXPECT_EQ(handle.GetCachedObject(), nullptr);
    EXPECT_EQ(handle.Resolve(), nullptr);
}

TEST(ScriptingGCHandle, StrongHandleResolvesThroughTheTable)
{
    morlat::Ref<System::Object> object = morlat::New<System::Object>();
    ScriptingGCHandle handle;
    handle.Acquire(object.Get(), kScriptingGCHandleStrong);
    EXPECT_EQ(handle.GetCachedObject(), nullptr);
    EXPECT_EQ(handle.Resolve(), object.Get());
    handle.Release();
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
