#include <gtest/gtest.h>
#include <string>

#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/String.h"

using namespace morlat;

namespace DelegateFixture
{

// Each handler appends its letter to a shared trace.
class Recorder : public System::Object
{
    MORLAT_CLASS(Recorder, System::Object, "DelegateTests", "", "Recorder")
    MORLAT_MEMBERS(Recorder);
    Recorder() = default;

    void A() { trace += "A"; }
    void B() { trace += "B"; }
    void Boom()
    {
        trace += "!";
        RaiseNew<System::InvalidOperationException>();
    }
    void Add(int32_t v) { sum += v; }

    static std::string trace;
    int32_t sum;
};

std::string Recorder::trace;

class IntHandler final : public System::MulticastDelegate
{
    MORLAT_CLASS(IntHandler, System::MulticastDelegate, "DelegateTests", "", "IntHandler")
    IntHandler() = default;
};

} // namespace DelegateFixture

MORLAT_DESCRIBE(DelegateFixture::Recorder, r)
{
    r.method("A", &Recorder::A);
    r.method("B", &Recorder::B);
    r.method("Boom", &Recorder::Boom);
    r.method("Add", &Recorder::Add);
}

namespace
{

using DelegateFixture::Recorder;
using System::Action;

struct Delegates : testing::Test
{
    void SetUp() override { Recorder::trace.clear(); }
    Ref<Recorder> target = New<Recorder>();
    Ref<Action> Bind(const char* name) { return MakeDelegate<Action>(target, name); }
    std::string Run(Ref<Action> d)
    {
        Recorder::trace.clear();
        Invoke(d);
        return Recorder::trace;
    }
};

TEST_F(Delegates, CombineAppendsAndInvocationRunsInOrder)
{
    Ref<Action> chain = Combine(Combine(Bind("A"), Bind("B")), Bind("A"));
    EXPECT_EQ(chain->GetInvocationCount(), 3);
    EXPECT_EQ(Run(chain), "ABA");
    EXPECT_TRUE(Combine(Ref<Action>(), Ref<Action>()).IsNull());
}

TEST_F(Delegates, RemoveTakesOutTheLastOccurrence)
{
    Ref<Action> aba = Combine(Combine(Bind("A"), Bind("B")), Bind("A"));
    Ref<Action> ab = Remove(aba, Bind("A"));
    EXPECT_EQ(Run(ab), "AB");
    EXPECT_TRUE(ab->Equals(Combine(Bind("A"), Bind("B"))));
    // A sub-list is removed as a whole, from the end.
    Ref<Action> abab = Combine(ab, ab);
    EXPECT_EQ(Run(Remove(abab, ab)), "AB");
    // Removing what is not there changes nothing; removing everything leaves null.
    EXPECT_EQ(Remove(ab, Bind("Boom")).Get(), ab.Get());
    EXPECT_TRUE(Remove(Remove(ab, Bind("B")), Bind("A")).IsNull());
    // The original chain is unchanged.
    EXPECT_EQ(Run(aba), "ABA");
}

TEST_F(Delegates, AnExceptionStopsTheChain)
{
    Ref<Action> chain = Combine(Combine(Bind("A"), Bind("Boom")), Bind("B"));
    Recorder::trace.clear();
    EXPECT_THROW(Invoke(chain), Thrown<System::InvalidOperationException>);
    EXPECT_EQ(Recorder::trace, "A!");
}

TEST_F(Delegates, SameTargetAndMethodCompareEqual)
{
    EXPECT_TRUE(Bind("A")->Equals(Bind("A")));
    EXPECT_EQ(Bind("A")->GetHashCode(), Bind("A")->GetHashCode());
    EXPECT_FALSE(Bind("A")->Equals(Bind("B")));
    EXPECT_FALSE(Bind("A")->Equals(MakeDelegate<Action>(New<Recorder>(), "A")));
    // Another delegate class never equals, and cannot be combined.
    Ref<DelegateFixture::IntHandler> other = MakeDelegate<DelegateFixture::IntHandler>(target, "A");
    EXPECT_FALSE(Bind("A")->Equals(other));
    EXPECT_THROW(System::Delegate::Combine(Bind("A"), other), Thrown<System::ArgumentException>);
}

TEST_F(Delegates, ArgumentsReachEveryEntryAndEventsAddAndRemove)
{
    using DelegateFixture::IntHandler;
    Ref<IntHandler> event;
    Ref<IntHandler> add = MakeDelegate<IntHandler>(target, "Add");
    EventAdd(event, add);
    EventAdd(event, add);
    Invoke(event, int32_t{5});
    EXPECT_EQ(target->sum, 10);
    EventRemove(event, add);
    Invoke(event, int32_t{1});
    EXPECT_EQ(target->sum, 11);
    EventRemove(event, add);
    EXPECT_TRUE(event.IsNull());
    EXPECT_THROW(MakeDelegate<Action>(target, "Missing"), Thrown<System::ArgumentException>);
}

} // namespace
