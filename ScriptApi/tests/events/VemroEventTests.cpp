#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/ManagedThread.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Events/VemroEvent.h"
#include "ScriptApi/Object.h"

namespace EventScripts
{
using namespace VemroEngine::Events;

std::string gTrace;

// A script object listening to a score event; "destroyed" clears its native pointer, as the
// engine does when the object goes.
class Scoreboard : public VemroEngine::Object
{
    MORLAT_CLASS(Scoreboard, VemroEngine::Object, "Assembly-CSharp.dll", "EventTests", "Scoreboard")
    MORLAT_MEMBERS(Scoreboard);
    Scoreboard() { m_CachedPtr = this; }

    void Destroy() { m_CachedPtr = nullptr; }

    void OnRun(int32_t runs) { gTrace += Tag() + ":run" + std::to_string(runs) + " "; }
    void OnFloat(float value) { gTrace += Tag() + ":float" + std::to_string(int(value)) + " "; }
    void OnObject(morlat::Ref<VemroEngine::Object> object)
    {
        gTrace += Tag() + (object.IsNull() ? ":object-null " : ":object ");
    }
    void OnBoard(morlat::Ref<Scoreboard> board)
    {
        gTrace += Tag() + (board.IsNull() ? ":board-null " : ":board ");
    }
    void Cheer() { gTrace += Tag() + ":cheer "; }
    void Fail(int32_t)
    {
        gTrace += Tag() + ":fail ";
        morlat::RaiseNew<System::InvalidOperationException>();
    }
    // Adds `late` and removes `gone` while the event runs.
    void Rearrange(int32_t)
    {
        gTrace += Tag() + ":rearrange ";
        s_Event->AddListener(morlat::MakeDelegate<VemroAction<int32_t>>(s_Late, "OnRun"));
        s_Event->RemoveListener(morlat::MakeDelegate<VemroAction<int32_t>>(s_Gone, "OnRun"));
    }

    std::string Tag() const { return std::string(1, m_Name); }

    char m_Name;
    static morlat::Ref<VemroEventT<int32_t>> s_Event;
    static morlat::Ref<Scoreboard> s_Late;
    static morlat::Ref<Scoreboard> s_Gone;
};
morlat::Ref<VemroEventT<int32_t>> Scoreboard::s_Event;
morlat::Ref<Scoreboard> Scoreboard::s_Late;
morlat::Ref<Scoreboard> Scoreboard::s_Gone;

// A plain object: no engine object, so always allowed.
class Announcer final : public System::Object
{
    MORLAT_CLASS(Announcer, System::Object, "Assembly-CSharp.dll", "EventTests", "Announcer")
    MORLAT_MEMBERS(Announcer);
    Announcer() = default;
    void Say(int32_t runs) { gTrace += "announce" + std::to_string(runs) + " "; }
};
// A method search walks from the object's class to its bases: a level whose best method takes a
// reference where a primitive was asked for is passed over.
class Pitcher : public System::Object
{
    MORLAT_CLASS(Pitcher, System::Object, "Assembly-CSharp.dll", "EventTests", "Pitcher")
    MORLAT_MEMBERS(Pitcher);
    Pitcher() = default;
    void Throw(int32_t speed) { gTrace += "pitcher:" + std::to_string(speed) + " "; }
    void Wide(double speed) { gTrace += "wide:" + std::to_string(int(speed)) + " "; }
    void Boxed(morlat::Ref<System::Object>) { gTrace += "boxed "; }
};
class Closer final : public Pitcher
{
    MORLAT_CLASS(Closer, Pitcher, "Assembly-CSharp.dll", "EventTests", "Closer")
    MORLAT_MEMBERS(Closer);
    Closer() = default;
    void Throw(morlat::Ref<System::Object>) { gTrace += "closer "; }
};
} // namespace EventScripts

MORLAT_DESCRIBE(EventScripts::Pitcher, r)
{
    r.method("Throw", &Pitcher::Throw);
    r.method("Wide", &Pitcher::Wide);
    r.method("Boxed", &Pitcher::Boxed);
}
MORLAT_DESCRIBE(EventScripts::Closer, r)
{
    r.method("Throw", &Closer::Throw);
}

MORLAT_DESCRIBE(EventScripts::Scoreboard, r)
{
    r.method("OnRun", &Scoreboard::OnRun);
    r.method("OnFloat", &Scoreboard::OnFloat);
    r.method("OnObject", &Scoreboard::OnObject);
    r.method("OnBoard", &Scoreboard::OnBoard);
    r.method("Cheer", &Scoreboard::Cheer);
    r.method("Fail", &Scoreboard::Fail);
    r.method("Rearrange", &Scoreboard::Rearrange);
}
MORLAT_DESCRIBE(EventScripts::Announcer, r)
{
    r.method("Say", &Announcer::Say);
}

namespace
{
using namespace VemroEngine::Events;
using EventScripts::Announcer;
using EventScripts::Closer;
using EventScripts::gTrace;
using EventScripts::Pitcher;
using EventScripts::Scoreboard;
using IntEvent = VemroEventT<int32_t>;
using IntAction = VemroAction<int32_t>;

template <class Action>
std::string RaisedBy(Action action)
{
    try
    {
        action();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get()));
    }
    return "";
}

morlat::Ref<Scoreboard> Board(char name)
{
    morlat::Ref<Scoreboard> board = morlat::New<Scoreboard>();
    board->m_Name = name;
    return board;
}

morlat::Ref<IntAction> On(morlat::Ref<System::Object> target, const char* method)
{
    return morlat::MakeDelegate<IntAction>(target, method);
}

std::string InvokeTraced(const morlat::Ref<IntEvent>& event, int32_t runs)
{
    gTrace.clear();
    event->Invoke(runs);
    return gTrace;
}

TEST(ScriptEvents, ListenersAddedOrRemovedDuringAnInvocationChangeOnlyTheNextOne)
{
    auto event = morlat::New<IntEvent>();
    EXPECT_EQ(InvokeTraced(event, 1), "") << "no listeners, nothing raised";

    auto a = Board('a');
    Scoreboard::s_Event = event;
    Scoreboard::s_Late = Board('l');
    Scoreboard::s_Gone = Board('g');
    event->AddListener(On(a, "Rearrange"));
    event->AddListener(On(Scoreboard::s_Gone, "OnRun"));
    EXPECT_EQ(InvokeTraced(event, 2), "a:rearrange g:run2 ");
    EXPECT_EQ(InvokeTraced(event, 3), "a:rearrange l:run3 ");
    Scoreboard::s_Event = nullptr;
}

TEST(ScriptEvents, AnExceptionEndsTheInvocationAndTheNextCallsEveryListenerAgain)
{
    auto event = morlat::New<IntEvent>();
    auto a = Board('a');
    auto b = Board('b');
    event->AddListener(On(a, "OnRun"));
    event->AddListener(On(b, "Fail"));
    event->AddListener(On(a, "OnRun"));
    for (int round = 0; round < 2; ++round)
    {
        gTrace.clear();
        EXPECT_EQ(RaisedBy([&] { event->Invoke(4); }), "InvalidOperationException");
        EXPECT_EQ(gTrace, "a:run4 b:fail ") << round;
    }
}

TEST(ScriptEvents, ADestroyedTargetIsSkippedAndKeptWhileOthersRun)
{
    auto event = morlat::New<IntEvent>();
    auto a = Board('a');
    auto b = Board('b');
    event->AddListener(On(a, "OnRun"));
    event->AddListener(On(b, "OnRun"));
    event->AddListener(On(morlat::New<Announcer>(), "Say"));
    a->Destroy();
    EXPECT_EQ(InvokeTraced(event, 5), "b:run5 announce5 ");
    EXPECT_EQ(event->m_Calls->Count(), 3);
}

TEST(ScriptEvents, RemovingMatchesTargetAndMethodAndAChainRunsInCombinedOrder)
{
    auto event = morlat::New<IntEvent>();
    auto a = Board('a');
    auto b = Board('b');
    event->AddListener(morlat::Combine(On(a, "OnRun"), On(b, "OnRun")));
    EXPECT_EQ(InvokeTraced(event, 6), "a:run6 b:run6 ");

    auto single = morlat::New<IntEvent>();
    single->AddListener(On(a, "OnRun"));
    single->RemoveListener(On(b, "OnRun"));
    EXPECT_EQ(InvokeTraced(single, 7), "a:run7 ") << "another target removes nothing";
    single->RemoveListener(On(a, "OnRun"));
    EXPECT_EQ(InvokeTraced(single, 8), "");
}

TEST(ScriptEvents, ADirectInvocationChecksItsArgumentsFirst)
{
    auto call = morlat::New<InvokableCallT<int32_t>>(
        Board('a'), morlat::FindMethod(Scoreboard::StaticClass(), "OnRun", 1));
    auto args = [](std::initializer_list<morlat::Ref<System::Object>> items)
    {
        auto array = ObjectArray::New(int64_t(items.size()));
        int64_t i = 0;
        for (const auto& item : items)
            (*array)[i++] = item;
        return array;
    };
    struct Case
    {
        const char* rule;
        morlat::Ref<ObjectArray> args;
        const char* raised;
    };
    const Case cases[] = {
        {"an int runs", args({morlat::BoxValue(int32_t(9))}), ""},
        {"a string is the wrong type", args({System::String::FromUtf8("9")}), "ArgumentException"},
        {"two arguments are the wrong count",
         args({morlat::BoxValue(int32_t(1)), morlat::BoxValue(int32_t(2))}), "ArgumentException"},
        {"null for a value parameter", args({nullptr}), "NullReferenceException"},
        {"no array", nullptr, "NullReferenceException"},
    };
    for (const Case& c : cases)
    {
        gTrace.clear();
        EXPECT_EQ(RaisedBy([&] { call->Invoke(c.args); }), c.raised) << c.rule;
    }

    EXPECT_EQ(RaisedBy([&] { morlat::New<InvokableCallT<int32_t>>(nullptr, call->m_Delegate->GetMethod()); }),
              "ArgumentNullException");
    EXPECT_EQ(RaisedBy([&] { morlat::New<InvokableCallT<int32_t>>(Board('b'), nullptr); }),
              "ArgumentNullException");
    EXPECT_EQ(RaisedBy(
                  [&]
                  {
                      morlat::New<InvokableCallT<int32_t>>(
                          Board('b'), morlat::FindMethod(Scoreboard::StaticClass(), "Cheer", 0));
                  }),
              "ArgumentException")
        << "a method that does not fit the callback";
}

morlat::Ref<PersistentCall> Stored(morlat::Ref<Scoreboard> target, const char* method, int32_t mode)
{
    auto call = morlat::New<PersistentCall>();
    call->m_Target = target;
    call->m_MethodName = System::String::FromUtf8(method);
    call->m_Mode = mode;
    return call;
}

TEST(ScriptEvents, StoredCallsRunFirstWithTheirOwnArgumentsAndAreResolvedOncePerRead)
{
    auto event = morlat::New<IntEvent>();
    auto a = Board('a');
    auto other = Board('o');
    auto five = Stored(a, "OnRun", kListenerInt);
    five->m_Arguments->m_IntArgument = 5;
    auto half = Stored(a, "OnFloat", kListenerFloat);
    half->m_Arguments->m_FloatArgument = 2.0f;
    auto own = Stored(a, "OnRun", kListenerEventDefined);
    auto cheer = Stored(a, "Cheer", kListenerVoid);
    auto board = Stored(a, "OnBoard", kListenerObject);
    board->m_Arguments->m_ObjectArgument = other;
    board->m_Arguments->m_ObjectArgumentAssemblyTypeName =
        System::String::FromUtf8("EventTests.Scoreboard, Assembly-CSharp");
    auto wrongType = Stored(a, "OnObject", kListenerObject);
    wrongType->m_Arguments->m_ObjectArgument = morlat::New<VemroEngine::Object>();
    wrongType->m_Arguments->m_ObjectArgumentAssemblyTypeName =
        System::String::FromUtf8("EventTests.Scoreboard, Assembly-CSharp");
    auto unnamed = Stored(a, "OnObject", kListenerObject);
    unnamed->m_Arguments->m_ObjectArgument = other;
    unnamed->m_Arguments->m_ObjectArgumentAssemblyTypeName =
        System::String::FromUtf8("EventTests.Missing, Nowhere");
    auto off = Stored(a, "OnRun", kListenerInt);
    off->m_CallState = kCallStateOff;
    auto missing = Stored(a, "NoSuchMethod", kListenerInt);
    auto noTarget = Stored(nullptr, "OnRun", kListenerInt);
    for (const auto& call : {five, half, own, cheer, board, wrongType, unnamed, off, missing, noTarget})
        event->m_PersistentCalls->m_Calls->Add(call);
    event->AddListener(On(morlat::New<Announcer>(), "Say"));

    // A stored object that is not of the named type goes as null; an unknown name means any
    // engine object.
    const std::string expected = "a:run5 a:float2 a:run1 a:cheer a:board a:object-null a:object announce1 ";
    EXPECT_EQ(InvokeTraced(event, 1), expected);
    EXPECT_EQ(InvokeTraced(event, 1), expected) << "the stored calls are resolved once";
    EXPECT_EQ(event->m_Calls->Count(), 8);

    five->m_Arguments->m_IntArgument = 6;
    EXPECT_EQ(InvokeTraced(event, 1), expected) << "resolved calls keep the value they were made with";
    event->OnAfterDeserialize();
    EXPECT_EQ(event->m_Calls->Count(), 1) << "reading again drops the resolved calls";
    EXPECT_EQ(InvokeTraced(event, 2),
              "a:run6 a:float2 a:run2 a:cheer a:board a:object-null a:object announce2 ");
    EXPECT_EQ(std::string(event->m_TypeName->ToUtf8()).rfind("VemroEngine.Events.VemroEvent`1", 0), 0u);
}

TEST(ScriptEvents, TheMethodSearchConvertsArgumentsAndPassesOverALevelThatDiffersInPrimitiveness)
{
    auto closer = morlat::New<Closer>();
    morlat::Class* const intType[] = {morlat::ValueClass<int32_t>::Get()};
    morlat::Class* const stringType[] = {System::String::StaticClass()};
    struct Case
    {
        const char* rule;
        const char* name;
        morlat::Class* const* types;
        morlat::Class* declaring; // null: nothing is found
    };
    const Case cases[] = {
        {"the derived level takes an object for an int: the base's int method", "Throw", intType,
         Pitcher::StaticClass()},
        {"an int widens to a double", "Wide", intType, Pitcher::StaticClass()},
        {"an object parameter for an int is never primitive enough", "Boxed", intType, nullptr},
        {"a string converts to the derived level's object parameter", "Throw", stringType,
         Closer::StaticClass()},
        {"a string does not convert to a double", "Wide", stringType, nullptr},
        {"no such name", "Sprint", intType, nullptr},
    };
    for (const Case& c : cases)
    {
        const morlat::Method* found =
            VemroEventBase::GetValidMethodInfo(closer, System::String::FromUtf8(c.name), c.types, 1);
        EXPECT_EQ(found == nullptr ? nullptr : found->klass, c.declaring) << c.rule;
    }

    // A stored int call finds the float method by widening, but no int callback binds to it: the
    // listener is skipped and the others run.
    auto event = morlat::New<VemroEvent>();
    auto wide = morlat::New<PersistentCall>();
    auto target = Board('w');
    wide->m_Target = target;
    wide->m_MethodName = System::String::FromUtf8("OnFloat");
    wide->m_Mode = kListenerInt;
    wide->m_Arguments->m_IntArgument = 7;
    event->m_PersistentCalls->m_Calls->Add(wide);
    event->m_PersistentCalls->m_Calls->Add(Stored(target, "Cheer", kListenerVoid));
    gTrace.clear();
    event->Invoke();
    EXPECT_EQ(gTrace, "w:cheer ");
}

TEST(ScriptEvents, AStoredObjectOfTheWrongTypeGoesAsNullAliveOrDestroyed)
{
    struct Case
    {
        const char* rule;
        bool wrongType;
        bool destroyed;
        const char* trace;
    };
    const Case cases[] = {
        {"a live board passes", false, false, "a:board "},
        {"a destroyed board passes as the engine's null", false, true, "a:board "},
        {"a live object of another class goes as null", true, false, "a:board-null "},
        {"a destroyed object of another class goes as null", true, true, "a:board-null "},
    };
    for (const Case& c : cases)
    {
        morlat::Ref<VemroEngine::Object> argument;
        if (c.wrongType)
            argument = morlat::New<VemroEngine::Object>();
        else
            argument = Board('o');
        if (c.destroyed)
            argument->m_CachedPtr = nullptr;
        auto arguments = morlat::New<ArgumentCache>();
        arguments->m_ObjectArgument = argument;
        arguments->m_ObjectArgumentAssemblyTypeName =
            System::String::FromUtf8("EventTests.Scoreboard, Assembly-CSharp");
        const morlat::Method* onBoard = morlat::FindMethod(Scoreboard::StaticClass(), "OnBoard", 1);
        auto call = PersistentCall::GetObjectCall(Board('a'), onBoard, arguments);
        gTrace.clear();
        call->Invoke(ObjectArray::New(0));
        EXPECT_EQ(gTrace, c.trace) << c.rule;
    }
}

TEST(ScriptEvents, AStoredTypeNameLosesItsVersionCultureAndKeyAtTheFirstOfThem)
{
    struct Case
    {
        const char* stored;
        const char* tidied;
    };
    const Case cases[] = {
        {"EventTests.Scoreboard, Assembly-CSharp, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null",
         "EventTests.Scoreboard, Assembly-CSharp"},
        {"EventTests.Scoreboard, Assembly-CSharp, PublicKeyToken=null, Version=1.0.0.0",
         "EventTests.Scoreboard, Assembly-CSharp"},
        {"EventTests.Scoreboard, Assembly-CSharp, Culture=neutral", "EventTests.Scoreboard, Assembly-CSharp"},
        {"EventTests.Scoreboard, Assembly-CSharp", "EventTests.Scoreboard, Assembly-CSharp"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        for (bool beforeWriting : {false, true})
        {
            auto cache = morlat::New<ArgumentCache>();
            cache->m_ObjectArgumentAssemblyTypeName = System::String::FromUtf8(c.stored);
            if (beforeWriting)
                cache->OnBeforeSerialize();
            else
                cache->OnAfterDeserialize();
            EXPECT_EQ(cache->get_objectArgumentAssemblyTypeName()->ToUtf8(), c.tidied) << c.stored;
        }
    }
    auto unnamed = morlat::New<ArgumentCache>();
    unnamed->OnAfterDeserialize();
    EXPECT_TRUE(unnamed->get_objectArgumentAssemblyTypeName().IsNull());
}

TEST(ScriptEvents, StoredCallsAreListedByIndexAndRebuiltOnlyWhenDirtied)
{
    auto event = morlat::New<VemroEvent>();
    auto a = Board('a');
    auto cheer = Stored(a, "Cheer", kListenerVoid);
    event->m_PersistentCalls->m_Calls->Add(cheer);
    auto unnamed = Stored(a, "", kListenerVoid);
    unnamed->m_MethodName = nullptr;
    event->m_PersistentCalls->m_Calls->Add(unnamed);

    EXPECT_EQ(event->GetPersistentEventCount(), 2);
    EXPECT_EQ(event->GetPersistentMethodName(0)->ToUtf8(), "Cheer");
    EXPECT_EQ(event->GetPersistentMethodName(1)->ToUtf8(), "");
    for (int32_t index : {-1, 2})
        EXPECT_EQ(RaisedBy([&] { event->GetPersistentMethodName(index); }), "ArgumentOutOfRangeException")
            << index;

    event->RebuildPersistentCallsIfNeeded();
    EXPECT_EQ(event->m_Calls->Count(), 1);
    event->RebuildPersistentCallsIfNeeded();
    EXPECT_EQ(event->m_Calls->Count(), 1) << "a clean event is not rebuilt";
    event->DirtyPersistentCalls();
    EXPECT_EQ(event->m_Calls->Count(), 0);
    gTrace.clear();
    event->Invoke();
    EXPECT_EQ(gTrace, "a:cheer ");

    const std::string text = event->ToString()->ToUtf8();
    EXPECT_EQ(text, "VemroEngine.Events.VemroEvent VemroEngine.Events.VemroEvent");
}

struct AddingThread
{
    InvokableCallT<int32_t>* call;
    morlat::Ref<Scoreboard> board;
    std::atomic<int>* started;
};

void AddListenersConcurrently(void* userData)
{
    auto* adding = static_cast<AddingThread*>(userData);
    // All threads start adding together, so that their swaps overlap.
    adding->started->fetch_add(1);
    while (adding->started->load() < 4)
    {
    }
    for (int i = 0; i < 500; ++i)
        adding->call->add_Delegate(On(adding->board, "OnRun"));
}

TEST(ScriptEvents, CallbacksAddedFromSeveralThreadsAtOnceAreAllKept)
{
    auto call = morlat::New<InvokableCallT<int32_t>>(On(Board('a'), "OnRun"));
    std::atomic<int> started{0};
    AddingThread adding[4];
    pthread_t threads[4];
    for (int t = 0; t < 4; ++t)
    {
        adding[t] = AddingThread{call.Get(), Board(char('b' + t)), &started};
        ASSERT_TRUE(
            morlat::StartManagedThread(&threads[t], "EventAdder", &AddListenersConcurrently, &adding[t]));
    }
    for (pthread_t thread : threads)
        pthread_join(thread, nullptr);
    EXPECT_EQ(call->m_Delegate->GetInvocationCount(), 1 + 4 * 500);
}

} // namespace
