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

namespace SignatureFixture
{
// A base and a derived listener, so that the search walks up and stops where it is told.
class Listener : public System::Object
{
    MORLAT_CLASS(Listener, System::Object, "DelegateTests", "", "Listener")
    MORLAT_MEMBERS(Listener);
    Listener() = default;
    void OnValue(int32_t) {}
    void OnText(morlat::Ref<System::String>) {}
    void OnObject(morlat::Ref<System::Object>) {}
    int32_t Answer(int32_t value) { return value; }
    static void Shared(int32_t) {}
};
class Fielder final : public Listener
{
    MORLAT_CLASS(Fielder, Listener, "DelegateTests", "", "Fielder")
    MORLAT_MEMBERS(Fielder);
    Fielder() = default;
    void OnValue(float) {}
};
} // namespace SignatureFixture

MORLAT_DESCRIBE(SignatureFixture::Listener, r)
{
    r.method("OnValue", &Listener::OnValue);
    r.method("OnText", &Listener::OnText);
    r.method("OnObject", &Listener::OnObject);
    r.method("Answer", &Listener::Answer);
    r.method("Shared", &Listener::Shared);
}
MORLAT_DESCRIBE(SignatureFixture::Fielder, r)
{
    r.method("OnValue", &Fielder::OnValue);
}

namespace
{
using DelegateFixture::Recorder;
using SignatureFixture::Fielder;
using SignatureFixture::Listener;

TEST(MethodSearchByParameterTypes, WalksUpTheBasesAndMatchesEachParameter)
{
    Class* const int32[] = {ValueClass<int32_t>::Get()};
    Class* const single[] = {ValueClass<float>::Get()};
    Class* const text[] = {System::String::StaticClass()};
    Class* const object[] = {System::Object::StaticClass()};
    Class* const none[] = {nullptr};
    struct Case
    {
        const char* rule;
        Class* klass;
        const char* name;
        Class* const* types;
        uint32_t count;
        Class* stopBefore;
        const char* declaredBy; // null: nothing found
    };
    const Case cases[] = {
        {"the derived overload is found first", Fielder::StaticClass(), "OnValue", single, 1, nullptr,
         "Fielder"},
        {"the base's overload by its own type", Fielder::StaticClass(), "OnValue", int32, 1, nullptr,
         "Listener"},
        {"the stop class ends the walk", Fielder::StaticClass(), "OnValue", int32, 1, Listener::StaticClass(),
         nullptr},
        {"a derived argument type fits", Listener::StaticClass(), "OnObject", text, 1, nullptr, "Listener"},
        {"a base argument type does not", Listener::StaticClass(), "OnText", object, 1, nullptr, nullptr},
        {"a count that differs does not", Listener::StaticClass(), "OnText", text, 0, nullptr, nullptr},
        {"a static method is no listener", Listener::StaticClass(), "Shared", int32, 1, nullptr, nullptr},
        {"a missing type matches nothing", Listener::StaticClass(), "OnText", none, 1, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        const Method* found = FindMethodByParameterTypes(c.klass, c.name, c.types, c.count, c.stopBefore);
        const std::string declaredBy = found != nullptr ? found->klass->name : "";
        EXPECT_EQ(declaredBy, c.declaredBy != nullptr ? c.declaredBy : "") << c.rule;
    }
}

TEST(DelegateForSignature, BindsOnlyAMethodOfExactlyTheSignature)
{
    Ref<Listener> listener = New<Listener>();
    Class* const int32[] = {ValueClass<int32_t>::Get()};
    Class* const object[] = {System::Object::StaticClass()};
    Class* const text[] = {System::String::StaticClass()};
    struct Case
    {
        const char* method;
        Class* const* params;
        bool binds;
    };
    const Case cases[] = {
        {"OnValue", int32, true},  {"OnValue", text, false}, // another parameter class
        {"Answer", int32, false},                            // a result
        {"OnObject", text, true},                            // a reference parameter may take a base class
        {"OnText", object, false},                           // but not a derived one
    };
    for (const Case& c : cases)
    {
        const Method* method = FindMethod(Listener::StaticClass(), c.method, 1);
        ASSERT_NE(method, nullptr) << c.method;
        bool raised = false;
        try
        {
            System::Delegate* d =
                MakeDelegateForSignature(System::Action::StaticClass(), listener, method, c.params, 1);
            EXPECT_EQ(d->GetMethod(), method);
            EXPECT_EQ(d->get_Target().Get(), listener.Get());
        }
        catch (const Thrown<System::ArgumentException>& thrown)
        {
            raised = true;
            EXPECT_EQ(thrown.Get()->get_Message()->ToUtf8(), "Error binding to target method.");
        }
        EXPECT_EQ(raised, !c.binds) << c.method;
    }
    // A target of another class cannot run the method.
    EXPECT_THROW(MakeDelegateForSignature(System::Action::StaticClass(), New<Recorder>(),
                                          FindMethod(Listener::StaticClass(), "OnValue", 1), int32, 1),
                 Thrown<System::ArgumentException>);
}

} // namespace
