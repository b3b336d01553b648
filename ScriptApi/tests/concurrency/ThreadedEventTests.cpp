#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/ManagedThread.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EventField.h"
#include "ScriptApi/SceneManager.h"
#include "TestSupport/LogCapture.h"

namespace ThreadTests
{
using ManagedLogType = VemroEngine::LogType;
using VemroEngine::SceneManagement::LoadSceneMode;
using VemroEngine::SceneManagement::Scene;

std::mutex gHeardMutex;
std::map<std::string, int> gHeard; // "tag:message" -> times

class Listener final : public System::Object
{
    MORLAT_CLASS(Listener, System::Object, "ThreadTests.dll", "ThreadTests", "Listener")
    MORLAT_MEMBERS(Listener);
    Listener() = default;
    explicit Listener(int32_t t) noexcept : tag(t) {}

    void Heard(morlat::Ref<System::String> message, morlat::Ref<System::String>, ManagedLogType)
    {
        std::lock_guard<std::mutex> lock(gHeardMutex);
        ++gHeard[std::to_string(tag) + ":" + message->ToUtf8()];
    }
    void Loaded(Scene scene, LoadSceneMode)
    {
        std::lock_guard<std::mutex> lock(gHeardMutex);
        ++gHeard[std::to_string(tag) + ":scene " + std::to_string(scene.m_Handle)];
    }

    int32_t tag;
};
} // namespace ThreadTests

MORLAT_DESCRIBE(ThreadTests::Listener, r)
{
    r.field("tag", &Listener::tag);
    r.method("Heard", &Listener::Heard);
    r.method("Loaded", &Listener::Loaded);
}

namespace
{
using namespace ThreadTests;
using VemroEngine::Application;
using VemroEngine::SceneManagement::SceneManager;

// The engine's side of SetLogCallbackDefined as a test stands it in: a log observer that hands
// every message to the managed entry point, with whether it was logged on the main thread.
pthread_t gMainThread;
void ForwardToManaged(const core::string& message, const core::string& trace, LogType type, bool)
{
    MorlatMethod* entry = morlat_class_get_method_from_name(Application::StaticClass(), "CallLogCallback", 4);
    morlat::Ref<System::String> text = System::String::FromUtf8(message.c_str());
    morlat::Ref<System::String> stack = System::String::FromUtf8(trace.c_str());
    ManagedLogType managedType = ManagedLogType(type);
    bool onMain = pthread_equal(pthread_self(), gMainThread) != 0;
    void* args[] = {text.Get(), stack.Get(), &managedType, &onMain};
    MorlatException* exception = nullptr;
    morlat_runtime_invoke(entry, nullptr, args, &exception);
}
void SetLogCallbackDefined(bool defined)
{
    LogMessageCallbackArray& observers = GetGlobalCallbacks().logMessage;
    if (defined && !observers.IsRegistered(&ForwardToManaged))
        observers.Register(&ForwardToManaged);
    else if (!defined)
        observers.Unregister(&ForwardToManaged);
}

morlat::Ref<Application::LogCallback> LogListener(int32_t tag)
{
    return morlat::MakeDelegate<Application::LogCallback>(morlat::New<Listener>(tag), "Heard");
}

struct Worker
{
    int messages;
    std::atomic<bool>* started;
    std::atomic<bool>* finished;
};

void LogFromWorker(void* userData)
{
    Worker& worker = *static_cast<Worker*>(userData);
    worker.started->store(true);
    for (int i = 0; i < worker.messages; ++i)
        LogString("worker");
    worker.finished->store(true);
}

TEST(ThreadedLogEvents, MainThreadHandlersHearOnlyTheMainThreadWhileTheAnyThreadHandlerHearsBoth)
{
    gMainThread = pthread_self();
    morlat_add_internal_call("VemroEngine.Application::SetLogCallbackDefined",
                             reinterpret_cast<const void*>(&SetLogCallbackDefined));
    LogCapture console;
    gHeard.clear();
    Application::add_logMessageReceived(LogListener(1));
    Application::add_logMessageReceived(LogListener(2));
    morlat::Ref<Application::LogCallback> anyThreadA = LogListener(8);
    morlat::Ref<Application::LogCallback> anyThreadB = LogListener(9);
    VemroEngine::StoreEventField(Application::s_LogCallbackHandlerThreaded, anyThreadA);
    LogString("main");

    // The worker reads the any-thread field on every message while the main thread swaps it.
    constexpr int kMessages = 300;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    Worker worker{kMessages, &started, &finished};
    pthread_t thread;
    ASSERT_TRUE(morlat::StartManagedThread(&thread, "LogWorker", &LogFromWorker, &worker));
    while (!started.load())
    {
    }
    for (int i = 0; !finished.load(); ++i)
        VemroEngine::StoreEventField(Application::s_LogCallbackHandlerThreaded,
                                     i % 2 ? anyThreadA : anyThreadB);
    pthread_join(thread, nullptr);

    SetLogCallbackDefined(false);
    VemroEngine::StoreEventField(Application::s_LogCallbackHandler, {});
    VemroEngine::StoreEventField(Application::s_LogCallbackHandlerThreaded, {});
    EXPECT_EQ(gHeard["1:main"], 1);
    EXPECT_EQ(gHeard["2:main"], 1);
    EXPECT_EQ(gHeard["8:main"], 1);
    EXPECT_EQ(gHeard.count("1:worker") + gHeard.count("2:worker"), 0u);
    EXPECT_EQ(gHeard["8:worker"] + gHeard["9:worker"], kMessages);
}

struct Adder
{
    int32_t firstTag;
    int count;
    std::atomic<int>* ready;
    System::Object* logger; // what Debug.logger gave this thread
};

void AddSceneListeners(void* userData)
{
    Adder& adder = *static_cast<Adder*>(userData);
    adder.ready->fetch_add(1);
    while (adder.ready->load() < 4)
    {
    }
    adder.logger = morlat::ObjectOfInterface(VemroEngine::Debug::get_logger().Get());
    for (int i = 0; i < adder.count; ++i)
        SceneManager::add_sceneLoaded(morlat::MakeDelegate<VemroEngine::SceneManagement::SceneLoadedAction>(
            morlat::New<Listener>(adder.firstTag + i), "Loaded"));
}

TEST(ThreadedSceneEvents, ListenersAddedFromFourThreadsAtOnceAreAllCalled)
{
    gHeard.clear();
    constexpr int kThreads = 4;
    constexpr int kEach = 100;
    std::atomic<int> ready{0};
    Adder adders[kThreads];
    pthread_t threads[kThreads];
    for (int t = 0; t < kThreads; ++t)
    {
        adders[t] = Adder{t * 1000, kEach, &ready, nullptr};
        ASSERT_TRUE(
            morlat::StartManagedThread(&threads[t], "SceneListenerAdder", &AddSceneListeners, &adders[t]));
    }
    for (pthread_t thread : threads)
        pthread_join(thread, nullptr);

    SceneManager::Internal_SceneLoaded(Scene{3}, LoadSceneMode::Single);
    VemroEngine::StoreEventField(SceneManager::sceneLoaded, {});
    size_t heard = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i)
            heard += gHeard[std::to_string(t * 1000 + i) + ":scene 3"] == 1 ? 1 : 0;
    EXPECT_EQ(heard, size_t(kThreads * kEach));
    // The process has one debug logger, however many threads asked for it first.
    for (const Adder& adder : adders)
        EXPECT_EQ(adder.logger, adders[0].logger);
}

} // namespace
