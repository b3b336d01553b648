// The application, system-information, asset-bundle request and asynchronous-operation calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleLoadOperations.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/AsyncOperation.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/EventField.h"
#include "TestSupport/ScriptedWorld.h"

// Stands in for the managed API's receiver of forwarded log messages, which the engine finds by
// name in the engine assembly.
namespace VemroEngine
{
struct ForwardedLog
{
    std::string message;
    int32_t type;
    bool mainThread;
};
std::vector<ForwardedLog> gForwarded;

// A script's log listener: the main-thread handler and the any-thread handler note which of them
// the engine's forwarded message reached.
class LogListener final : public System::Object
{
    MORLAT_CLASS(LogListener, System::Object, "Assembly-CSharp.dll", "BindingScripts", "LogListener")
    MORLAT_MEMBERS(LogListener);
    LogListener() = default;
    explicit LogListener(bool main) noexcept : mainThreadHandler(main) {}

    void Heard(morlat::Ref<System::String> message, morlat::Ref<System::String> stackTrace, LogType type)
    {
        gForwarded.push_back(ForwardedLog{message->ToUtf8(), int32_t(type), mainThreadHandler});
    }
    bool mainThreadHandler = false;
};
} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::LogListener, r)
{
    r.method("Heard", &VemroEngine::LogListener::Heard);
}

void ScriptedWorld::TouchScriptClasses()
{
    VemroEngine::Application::StaticClass();
    VemroEngine::LogListener::StaticClass();
}

namespace
{
using morlat::Ref;
using ScriptedWorld::RaisedBy;

template <class F>
F Call(const char* name)
{
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

// An operation that keeps the priority it is given.
class PriorityOperation final : public AsyncOperation
{
public:
    PriorityOperation() noexcept : AsyncOperation(kMemDefault) {}
    bool IsDone() const noexcept override { return false; }
    float GetProgress() const noexcept override { return 0.25f; }
    int GetPriority() const noexcept override { return priority; }
    void SetPriority(int value) noexcept override { priority = value; }
    int priority = 7;
};

class ApplicationBindings : public ScriptedWorld::ScriptedWorldTest
{
protected:
    void SetUp() override
    {
        ScriptedWorldTest::SetUp();
        RegisterAllInternalCalls();
    }

    // A managed operation holding one reference to `operation`, as the engine hands it out.
    static Ref<VemroEngine::AsyncOperation> Wrap(AsyncOperation* operation)
    {
        Ref<VemroEngine::AsyncOperation> wrapper = morlat::New<VemroEngine::AsyncOperation>();
        wrapper->m_Ptr = reinterpret_cast<intptr_t>(operation);
        if (operation != nullptr)
            operation->AddRef();
        return wrapper;
    }
};

TEST_F(ApplicationBindings, ANegativePriorityIsLoggedAndStoredAsZero)
{
    PriorityOperation* operation = VEMRO_NEW(PriorityOperation, kMemDefault)();
    Ref<VemroEngine::AsyncOperation> wrapper = Wrap(operation);
    wrapper->set_priority(-5);
    EXPECT_NE(m_Log.Take().find("Priority can't be set to negative value"), std::string::npos);
    EXPECT_EQ(wrapper->get_priority(), 0);
    wrapper->set_priority(3);
    EXPECT_EQ(m_Log.Take(), "");
    EXPECT_EQ(operation->priority, 3);
    EXPECT_EQ(wrapper->get_progress(), 0.25f);
    EXPECT_FALSE(wrapper->get_isDone());
    wrapper->Finalize();
    operation->Release();
}

TEST_F(ApplicationBindings, AReleasedOperationRaisesGetRefButStillLogsANegativePriority)
{
    Ref<VemroEngine::AsyncOperation> released = Wrap(nullptr);
    const std::function<void()> calls[] = {
        [&] { released->get_isDone(); },
        [&] { released->get_progress(); },
        [&] { released->get_priority(); },
        [&] { released->set_priority(1); },
        [&] { released->get_allowSceneActivation(); },
        [&] { released->set_allowSceneActivation(true); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(RaisedBy(call), "NullReferenceException: GetRef");
    EXPECT_EQ(RaisedBy([&] { released->set_priority(-5); }), "NullReferenceException: GetRef");
    EXPECT_NE(m_Log.Take().find("Priority can't be set to negative value"), std::string::npos);
    typedef void (*Destroy)(System::Object*);
    EXPECT_EQ(RaisedBy([&] { Call<Destroy>("VemroEngine.AsyncOperation::InternalDestroy")(released.Get()); }),
              "");
    EXPECT_EQ(RaisedBy([&] { Call<Destroy>("VemroEngine.AsyncOperation::InternalDestroy")(nullptr); }), "");
}

TEST_F(ApplicationBindings, AFinalizerReleasesTheOperationOnTheMainThread)
{
    PriorityOperation* operation = VEMRO_NEW(PriorityOperation, kMemDefault)();
    Ref<VemroEngine::AsyncOperation> wrapper = Wrap(operation);
    morlat_run_main_thread_posts();
    std::thread finalizer([&] { wrapper->Finalize(); });
    finalizer.join();
    EXPECT_EQ(operation->GetRefCount(), 2) << "nothing released off the main thread";
    EXPECT_EQ(morlat_run_main_thread_posts(), 1);
    EXPECT_EQ(operation->GetRefCount(), 1);
    wrapper->Finalize();
    EXPECT_EQ(morlat_run_main_thread_posts(), 0) << "a second finalization releases nothing";
    operation->Release();
}

TEST_F(ApplicationBindings, AFinishedBundleRequestAnswersAtOnce)
{
    AssetBundleLoadFromAsyncOperation* operation =
        VEMRO_NEW(AssetBundleLoadFromAsyncOperation, kMemDefault)(core::string("test bundle"));
    operation->SetError(kAssetBundleLoadNotValid, "not a bundle");
    Ref<VemroEngine::AsyncOperation> wrapper = Wrap(operation);
    typedef System::Object* (*GetBundle)(System::Object*);
    typedef void (*Disable)(System::Object*);
    // No preload queue exists here: a request that waited for one would not come back.
    EXPECT_EQ(Call<GetBundle>("VemroEngine.AssetBundleCreateRequest::get_assetBundle")(wrapper.Get()),
              nullptr);
    Call<Disable>("VemroEngine.AssetBundleCreateRequest::DisableCompatibilityChecks")(wrapper.Get());
    EXPECT_EQ(
        RaisedBy([] { Call<GetBundle>("VemroEngine.AssetBundleCreateRequest::get_assetBundle")(nullptr); }),
        "NullReferenceException: GetRef");
    wrapper->Finalize();
    operation->Release();
}

TEST_F(ApplicationBindings, RenderTextureFormatsAreZeroToTwentyFive)
{
    typedef bool (*Supports)(int32_t);
    const Supports supports = Call<Supports>("VemroEngine.SystemInfo::SupportsRenderTextureFormat");
    GraphicsCaps& caps = *GetGraphicsCaps();
    const bool saved[2] = {caps.renderTextureFormatSupport[0], caps.renderTextureFormatSupport[25]};
    caps.renderTextureFormatSupport[0] = false;
    caps.renderTextureFormatSupport[25] = true;
    EXPECT_TRUE(supports(25));
    EXPECT_FALSE(supports(0));
    for (int32_t format : {-1, 26, int32_t(0x80000000)})
        EXPECT_EQ(RaisedBy([&] { supports(format); }),
                  "ArgumentException: Failed SupportsRenderTextureFormat; format is not a valid "
                  "RenderTextureFormat")
            << format;
    caps.renderTextureFormatSupport[0] = saved[0];
    caps.renderTextureFormatSupport[25] = saved[1];
}

TEST_F(ApplicationBindings, ImageEffectsNeedNonPowerOfTwoRenderTextures)
{
    const auto supports = Call<bool (*)()>("VemroEngine.SystemInfo::get_supportsImageEffects");
    GraphicsCaps& caps = *GetGraphicsCaps();
    const int32_t saved = caps.npotRenderTextureSupport;
    for (int32_t level : {0, 1, 2})
    {
        caps.npotRenderTextureSupport = level;
        EXPECT_EQ(supports(), level > 0) << level;
    }
    caps.npotRenderTextureSupport = saved;
}

TEST_F(ApplicationBindings, ThePlayerAnswersAsTheIOSPlayer)
{
    EXPECT_FALSE(Call<bool (*)()>("VemroEngine.Application::get_isEditor")());
    EXPECT_EQ(Call<int32_t (*)()>("VemroEngine.Application::get_platform")(), 8);
    EXPECT_EQ(Call<int32_t (*)()>("VemroEngine.SystemInfo::get_operatingSystemFamily")(), 0);
    EXPECT_TRUE(Call<bool (*)()>("VemroEngine.SystemInfo::get_supportsRenderTextures")());
}

TEST_F(ApplicationBindings, TheLogCallbackForwardsFromThreadsTheRuntimeKnowsUntilRemoved)
{
    typedef void (*Define)(bool);
    const Define define = Call<Define>("VemroEngine.Application::SetLogCallbackDefined");
    LogMessageCallbackArray& listeners = GetGlobalCallbacks().logMessage;
    const uint32_t before = listeners.GetNumRegistered();
    using VemroEngine::Application;
    VemroEngine::gForwarded.clear();
    VemroEngine::StoreEventField(
        Application::s_LogCallbackHandler,
        morlat::MakeDelegate<Application::LogCallback>(morlat::New<VemroEngine::LogListener>(true), "Heard"));
    VemroEngine::StoreEventField(Application::s_LogCallbackHandlerThreaded,
                                 morlat::MakeDelegate<Application::LogCallback>(
                                     morlat::New<VemroEngine::LogListener>(false), "Heard"));
    define(true);
    define(true);
    EXPECT_EQ(listeners.GetNumRegistered(), before + 1);
    WarningString("first base");
    // One forwarding for the one entry: the main thread's message reaches both handlers.
    ASSERT_EQ(VemroEngine::gForwarded.size(), 2u);
    for (const VemroEngine::ForwardedLog& heard : VemroEngine::gForwarded)
    {
        EXPECT_EQ(heard.message, "first base");
        EXPECT_EQ(heard.type, int32_t(LogType_Warning));
    }
    EXPECT_TRUE(VemroEngine::gForwarded[0].mainThread);
    EXPECT_FALSE(VemroEngine::gForwarded[1].mainThread);

    // A thread the runtime does not know cannot call managed code.
    std::thread unattached([] { ErrorString("second base"); });
    unattached.join();
    EXPECT_EQ(VemroEngine::gForwarded.size(), 2u);
    std::thread attached(
        []
        {
            MorlatThread* thread = morlat_thread_attach(morlat_domain_get());
            ErrorString("third base");
            morlat_thread_detach(thread);
        });
    attached.join();
    // A worker's message reaches only the any-thread handler.
    ASSERT_EQ(VemroEngine::gForwarded.size(), 3u);
    EXPECT_EQ(VemroEngine::gForwarded[2].message, "third base");
    EXPECT_EQ(VemroEngine::gForwarded[2].type, int32_t(LogType_Error));
    EXPECT_FALSE(VemroEngine::gForwarded[2].mainThread);

    define(false);
    EXPECT_EQ(listeners.GetNumRegistered(), before);
    WarningString("home");
    EXPECT_EQ(VemroEngine::gForwarded.size(), 3u);
    VemroEngine::StoreEventField(Application::s_LogCallbackHandler, {});
    VemroEngine::StoreEventField(Application::s_LogCallbackHandlerThreaded, {});
    m_Log.Take();
}

TEST_F(ApplicationBindings, AStreamedSceneBundleRefusesAssetLoads)
{
    typedef System::Object* (*LoadAsset)(System::Object*, System::String*, System::Object*);
    typedef System::Array* (*LoadAll)(System::Object*, System::String*, System::Object*);
    const LoadAsset load = Call<LoadAsset>("VemroEngine.AssetBundle::LoadAsset_Internal");
    const LoadAll loadAll = Call<LoadAll>("VemroEngine.AssetBundle::LoadAssetWithSubAssets_Internal");
    AssetBundle* bundle = VEMRO_NEW(AssetBundle, kMemDefault)(kMemDefault);
    System::Object* twin = ScriptingObjectNew(VemroEngine::Object::StaticClass());
    ScriptingObjectSetCachedPtr(twin, static_cast<Object*>(bundle));
    Ref<System::String> name = System::String::FromUtf8("assets/ball.prefab");

    // An empty bundle finds nothing: null, and an empty array.
    EXPECT_EQ(load(twin, name.Get(), nullptr), nullptr);
    System::Array* none = loadAll(twin, name.Get(), nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->get_Length(), 0);

    bundle->SetStreamedSceneAssetBundle(true);
    const std::string refused =
        "InvalidOperationException: This method cannot be used on a streamed scene AssetBundle.";
    EXPECT_EQ(RaisedBy([&] { load(twin, name.Get(), nullptr); }), refused);
    EXPECT_EQ(RaisedBy([&] { loadAll(twin, name.Get(), nullptr); }), refused);
    ScriptingObjectSetCachedPtr(twin, nullptr);
    EXPECT_EQ(RaisedBy([&] { load(twin, name.Get(), nullptr); }), "NullReferenceException: ");
    VEMRO_DELETE(bundle, kMemDefault);
}
} // namespace
