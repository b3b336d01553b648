#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/MorlatApi.h"
#include "ScriptApi/AtomicEvent.h"

namespace EventFixture
{
// Counts how often each of its handlers ran.
class Listener final : public System::Object
{
    MORLAT_CLASS(Listener, System::Object, "EventTests.dll", "", "Listener")
    MORLAT_MEMBERS(Listener);
    Listener() = default;
    void Heard() { ++heard; }
    int32_t heard = 0;
};
class OtherHandler final : public System::MulticastDelegate
{
    MORLAT_CLASS(OtherHandler, System::MulticastDelegate, "EventTests.dll", "", "OtherHandler")
    OtherHandler() = default;
};
} // namespace EventFixture

MORLAT_DESCRIBE(EventFixture::Listener, r)
{
    r.method("Heard", &Listener::Heard);
}

namespace
{
using EventFixture::Listener;
using morlat::Ref;

TEST(AtomicEvent, HandlersAddedFromFourThreadsAtOnceAreAllKeptAndRemovedAgain)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50;
    static Ref<System::Action> event; // in the program's data, which the collector scans
    event = nullptr;
    Ref<Listener> listener = morlat::New<Listener>();
    Listener* shared = listener.Get();
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [shared, &ready]
            {
                MorlatThread* attached = morlat_thread_attach(morlat_domain_get());
                ++ready;
                while (ready.load() < kThreads)
                {
                }
                for (int i = 0; i < kPerThread; ++i)
                    VemroEngine::AtomicEventAdd(
                        event, morlat::MakeDelegate<System::Action>(Ref<System::Object>(shared), "Heard"));
                morlat_thread_detach(attached);
            });
    for (std::thread& thread : threads)
        thread.join();
    morlat::Invoke(VemroEngine::ReadEventField(event));
    EXPECT_EQ(listener->heard, kThreads * kPerThread);

    Ref<System::Action> one = morlat::MakeDelegate<System::Action>(listener, "Heard");
    for (int i = 0; i < kThreads * kPerThread; ++i)
        VemroEngine::AtomicEventRemove(event, one);
    EXPECT_TRUE(event.IsNull());
}

TEST(AtomicEvent, AHandlerOfAnotherClassLeavesTheEventAsItWas)
{
    Ref<System::Delegate> event = morlat::MakeDelegate<System::Action>(morlat::New<Listener>(), "Heard");
    System::Delegate* before = event.Get();
    Ref<EventFixture::OtherHandler> other =
        morlat::MakeDelegate<EventFixture::OtherHandler>(morlat::New<Listener>(), "Heard");
    EXPECT_THROW(VemroEngine::AtomicEventAdd(event, Ref<System::Delegate>(other)),
                 morlat::Thrown<System::ArgumentException>);
    EXPECT_EQ(event.Get(), before);
    // A handler that claims the field's class but is not: the cast of the combination refuses it.
    Ref<System::Action> typed;
    const Ref<System::Action> impostor(reinterpret_cast<System::Action*>(other.Get()));
    EXPECT_THROW(VemroEngine::AtomicEventAdd(typed, impostor), morlat::Thrown<System::InvalidCastException>);
    EXPECT_TRUE(typed.IsNull());
}

} // namespace
