#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Object.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"

namespace TwinFixture
{
// A managed engine class: the native pointer is its first field.
class Probe : public System::Object
{
    MORLAT_CLASS(Probe, System::Object, "TwinScripts", "Twins", "Probe")
    Probe() = default;
    void* nativePointer;
};
} // namespace TwinFixture

namespace
{

using TwinFixture::Probe;

Object* MakeNative()
{
    return Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
}

TEST(ManagedTwinBinding, ATwinIsMadeOnceAndLosesItsNativeObjectOnDestruction)
{
    Object* native = MakeNative();
    MorlatObject* twin = CreateManagedWrapperForClass(Probe::StaticClass(), native);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(twin), native);
    EXPECT_EQ(ScriptingObjectGetInstanceID(twin), native->GetInstanceID());
    EXPECT_EQ(GetLiveManagedTwin(native), twin);
    // A second creation finds the first twin and leaves its own object unbound.
    EXPECT_EQ(CreateManagedWrapperForClass(Probe::StaticClass(), native), twin);

    DeleteObjectInternal(native);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(twin), nullptr);
    EXPECT_EQ(ScriptingObjectGetInstanceID(twin), 0);
}

TEST(ManagedTwinBinding, NullInputsGiveNull)
{
    EXPECT_EQ(ScriptingObjectGetCachedPtr(nullptr), nullptr);
    EXPECT_EQ(ScriptingObjectGetInstanceID(nullptr), 0);
    EXPECT_EQ(GetLiveManagedTwin(nullptr), nullptr);
    EXPECT_EQ(CreateManagedWrapperForClass(Probe::StaticClass(), nullptr), nullptr);
    Object* native = MakeNative();
    EXPECT_EQ(CreateManagedWrapperForClass(nullptr, native), nullptr);
    EXPECT_EQ(GetLiveManagedTwin(native), nullptr);
    DeleteObjectInternal(native);
}

TEST(ManagedTwinBinding, ThreadsBindingOneObjectAgreeOnOneTwin)
{
    constexpr int kThreads = 4;
    for (int round = 0; round < 20; ++round)
    {
        Object* native = MakeNative();
        std::atomic<int> ready{0};
        MorlatObject* results[kThreads] = {};
        void* losersBound[kThreads] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back(
                [&, t]
                {
                    MorlatThread* attached = morlat_thread_attach(morlat_domain_get());
                    MorlatObject* fresh = morlat_object_new(Probe::StaticClass());
                    ready.fetch_add(1);
                    while (ready.load() < kThreads)
                    {
                    }
                    results[t] = BindManagedTwin(fresh, native);
                    losersBound[t] = results[t] == fresh ? nullptr : ScriptingObjectGetCachedPtr(fresh);
                    morlat_thread_detach(attached);
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
        {
            EXPECT_EQ(results[t], results[0]);
            EXPECT_EQ(losersBound[t], nullptr);
        }
        EXPECT_EQ(GetLiveManagedTwin(native), results[0]);
        DeleteObjectInternal(native);
    }
}

TEST(HandleWrapper, TheHandlesLiveObjectIsReusedAndADeadOneReplaced)
{
    // Stands for a native item that keeps its handle record first.
    struct Item
    {
        ScriptingGCHandle handle;
    } item;
    MorlatObject* wrapper = GetOrCreateHandleWrapper(item.handle, Probe::StaticClass());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(static_cast<Probe*>(wrapper)->nativePointer, &item);
    EXPECT_EQ(item.handle.GetType(), kScriptingGCHandleStrong);
    EXPECT_EQ(GetOrCreateHandleWrapper(item.handle, Probe::StaticClass()), wrapper);

    // A weak handle whose target is gone: released, then replaced by a strong one.
    item.handle.Release();
    item.handle.AcquireWeak(nullptr);
    MorlatObject* fresh = GetOrCreateHandleWrapper(item.handle, Probe::StaticClass());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, wrapper);
    EXPECT_EQ(item.handle.Resolve(), fresh);
    EXPECT_EQ(item.handle.GetType(), kScriptingGCHandleStrong);
    item.handle.Release();
    EXPECT_EQ(GetOrCreateHandleWrapper(item.handle, nullptr), nullptr);
}

} // namespace

#include "TestSupport/ManagedObjectModelMain.h"
