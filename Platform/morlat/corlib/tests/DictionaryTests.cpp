#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Platform/morlat/Collector.h"
#include "Platform/morlat/corlib/ArrayList.h"
#include "Platform/morlat/corlib/Dictionary.h"
#include "Platform/morlat/corlib/GC.h"
#include "Platform/morlat/corlib/HashSet.h"
#include "Platform/morlat/corlib/Hashtable.h"
#include "Platform/morlat/corlib/List.h"
#include "Platform/morlat/corlib/ObjectStack.h"
#include "Platform/morlat/corlib/Queue.h"
#include "Platform/morlat/corlib/SortedDictionary.h"
#include "Platform/morlat/corlib/Stack.h"
#include "Platform/morlat/corlib/StringComparer.h"
#include "Platform/morlat/corlib/tests/CollectionTestSupport.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

using namespace morlat;
using namespace System::Collections::Generic;
using corlibtest::ExpectRaises;
using corlibtest::S;
using corlibtest::Utf8;

namespace
{

using KeyList = std::vector<int32_t>;

// One keyed collection behind the operations the ordering rule is about, so one table of steps
// runs against each of them.
struct KeyedCase
{
    const char* name;
    std::function<void(int32_t)> add;
    std::function<void(int32_t)> remove;
    std::function<void()> clear;
    std::function<KeyList()> walk;
};

std::vector<KeyedCase> KeyedCases()
{
    auto d = New<Dictionary<int32_t, int32_t>>();
    auto keys = New<Dictionary<int32_t, int32_t>>();
    auto values = New<Dictionary<int32_t, int32_t>>();
    auto set = New<HashSet<int32_t>>();
    auto table = New<System::Collections::Hashtable>();
    return {
        {"Dictionary", [=](int32_t k) { d->Add(k, k * 10); }, [=](int32_t k) { d->Remove(k); },
         [=] { d->Clear(); },
         [=]
         {
             KeyList out;
             for (KeyValuePair<int32_t, int32_t> p : *d)
                 out.push_back(p.key);
             return out;
         }},
        {"Dictionary.Keys", [=](int32_t k) { keys->Add(k, 0); }, [=](int32_t k) { keys->Remove(k); },
         [=] { keys->Clear(); },
         [=]
         {
             KeyList out;
             Ref<IEnumerator<int32_t>> e = keys->get_Keys()->GetEnumerator();
             while (e->MoveNext())
                 out.push_back(e->get_Current());
             return out;
         }},
        {"Dictionary.Values", [=](int32_t k) { values->Add(-k, k); }, [=](int32_t k) { values->Remove(-k); },
         [=] { values->Clear(); },
         [=]
         {
             Ref<Array<int32_t>> array = values->get_Values()->ToArray();
             return KeyList(array->Elements(), array->Elements() + array->get_Length());
         }},
        {"HashSet", [=](int32_t k) { set->Add(k); }, [=](int32_t k) { set->Remove(k); },
         [=] { set->Clear(); },
         [=]
         {
             KeyList out;
             for (int32_t k : *set)
                 out.push_back(k);
             return out;
         }},
        {"Hashtable", [=](int32_t k) { table->Add(BoxValue(k), S(u"v")); },
         [=](int32_t k) { table->Remove(BoxValue(k)); }, [=] { table->Clear(); },
         [=]
         {
             KeyList out;
             Ref<System::Collections::Hashtable::HashtableEnumerator> e = table->GetEnumerator();
             while (e->MoveNext())
                 out.push_back(Unbox<int32_t>(e->get_Key()));
             return out;
         }},
    };
}

TEST(KeyedCollections, WalkInInsertionOrderWithFreedSlotsReusedLastFreedFirst)
{
    for (KeyedCase& c : KeyedCases())
    {
        SCOPED_TRACE(c.name);
        for (int32_t k : {1, 2, 3, 4})
            c.add(k);
        c.remove(2);
        c.remove(3);
        c.add(5);
        c.add(6);
        EXPECT_EQ(c.walk(), (KeyList{1, 6, 5, 4}));
        c.clear();
        c.add(9);
        c.add(8);
        EXPECT_EQ(c.walk(), (KeyList{9, 8}));
    }
}

TEST(KeyedCollections, GrowingKeepsTheOrder)
{
    Ref<Dictionary<int32_t, int32_t>> d = New<Dictionary<int32_t, int32_t>>();
    KeyList expected;
    for (int32_t i = 0; i < 1000; ++i)
    {
        int32_t key = (i * 7919) % 1000; // keys far from their insertion order
        d->Add(key, i);
        expected.push_back(key);
    }
    KeyList walked;
    for (KeyValuePair<int32_t, int32_t> p : *d)
        walked.push_back(p.key);
    EXPECT_EQ(walked, expected);
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(d->get_Item((i * 7919) % 1000), i);
}

TEST(Dictionary, ReplacingAValueKeepsItsSlot)
{
    Ref<Dictionary<int32_t, Ref<System::String>>> d = New<Dictionary<int32_t, Ref<System::String>>>();
    d->Add(1, S(u"a"));
    d->Add(2, S(u"b"));
    d->set_Item(1, S(u"x"));
    d->set_Item(3, S(u"c"));
    std::string walk;
    for (KeyValuePair<int32_t, Ref<System::String>> p : *d)
        walk += std::to_string(p.key) + Utf8(p.value);
    EXPECT_EQ(walk, "1x2b3c");
}

TEST(Dictionary, KeyErrorsRaiseTheLibrarysExceptions)
{
    Ref<Dictionary<int32_t, int32_t>> d = New<Dictionary<int32_t, int32_t>>();
    d->Add(1, 10);
    ExpectRaises<System::ArgumentException>([&] { d->Add(1, 11); });
    EXPECT_EQ(d->get_Item(1), 10); // the refused add changed nothing
    ExpectRaises<KeyNotFoundException>([&] { d->get_Item(99); });
    int32_t value = 5;
    EXPECT_FALSE(d->TryGetValue(99, value));
    EXPECT_EQ(value, 0);

    Ref<Dictionary<Ref<System::String>, int32_t>> byName = New<Dictionary<Ref<System::String>, int32_t>>();
    ExpectRaises<System::ArgumentNullException>([&] { byName->Add(nullptr, 1); });
    ExpectRaises<System::ArgumentNullException>([&] { byName->ContainsKey(nullptr); });
    Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
    ExpectRaises<System::ArgumentNullException>([&] { table->Add(nullptr, nullptr); });
    table->Add(S(u"k"), nullptr);
    ExpectRaises<System::ArgumentException>([&] { table->Add(S(u"k"), nullptr); });
    EXPECT_TRUE(table->get_Item(S(u"missing")).IsNull());
}

TEST(Dictionary, AComparerDecidesWhichKeysAreEqual)
{
    Ref<Dictionary<Ref<System::String>, int32_t>> d = New<Dictionary<Ref<System::String>, int32_t>>(
        Ref<IEqualityComparer<Ref<System::String>>>(System::StringComparer::get_OrdinalIgnoreCase()));
    d->Add(S(u"ABC"), 1);
    int32_t value = 0;
    EXPECT_TRUE(d->TryGetValue(S(u"abc"), value));
    EXPECT_EQ(value, 1);
    ExpectRaises<System::ArgumentException>([&] { d->Add(S(u"aBc"), 2); });

    // Without one, strings compare by text and boxed keys by value.
    Ref<Dictionary<Ref<System::String>, int32_t>> exact = New<Dictionary<Ref<System::String>, int32_t>>();
    exact->Add(S(u"ABC"), 1);
    EXPECT_FALSE(exact->ContainsKey(S(u"abc")));
    EXPECT_TRUE(exact->ContainsKey(S(u"ABC")));
    Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
    table->Add(BoxValue<int32_t>(7), S(u"seven"));
    EXPECT_EQ(Utf8(Cast<System::String>(table->get_Item(BoxValue<int32_t>(7)))), "seven");
    EXPECT_TRUE(table->get_Item(BoxValue<int64_t>(7)).IsNull());
}

// A record whose equality and order are its number, as game records define them.
class Card final : public System::Object,
                   public System::IEquatable<Ref<Card>>,
                   public System::IComparable_1<Ref<Card>>
{
    MORLAT_CLASS(Card, System::Object, "CorlibDictionaryTests", "", "Card")
    MORLAT_INTERFACES(Card, System::IEquatable<Ref<Card>>, System::IComparable_1<Ref<Card>>);
    explicit Card(int32_t number) noexcept : id(number) {}
    bool Equals(Ref<Card> other) override { return !other.IsNull() && other->id == id; }
    using System::Object::Equals;
    int32_t GetHashCode() override { return id; }
    int32_t CompareTo(Ref<Card> other) override { return other.IsNull() ? 1 : id - other->id; }
    int32_t id;
};

TEST(KeyedCollections, ReferenceKeysUseTheirOwnEqualityAndOrder)
{
    Ref<Dictionary<Ref<Card>, int32_t>> owners = New<Dictionary<Ref<Card>, int32_t>>();
    owners->Add(New<Card>(7), 1);
    EXPECT_TRUE(owners->ContainsKey(New<Card>(7)));
    ExpectRaises<System::ArgumentException>([&] { owners->Add(New<Card>(7), 2); });

    Ref<List<Ref<Card>>> hand = New<List<Ref<Card>>>();
    for (int32_t id : {5, 2, 9})
        hand->Add(New<Card>(id));
    EXPECT_EQ(hand->IndexOf(New<Card>(9)), 2);
    hand->Sort();
    KeyList ids;
    for (Ref<Card> c : *hand)
        ids.push_back(c->id);
    EXPECT_EQ(ids, (KeyList{2, 5, 9}));
}

TEST(KeyedCollections, ChangingACollectionDuringItsWalkRaisesAtTheNextStep)
{
    Ref<Dictionary<int32_t, int32_t>> d = New<Dictionary<int32_t, int32_t>>();
    d->Add(1, 1);
    d->Add(2, 2);
    ExpectRaises<System::InvalidOperationException>(
        [&]
        {
            for (KeyValuePair<int32_t, int32_t> p : *d)
                d->set_Item(p.key + 10, 0);
        });
    Ref<IEnumerator<KeyValuePair<int32_t, int32_t>>> e = d->GetEnumerator();
    ASSERT_TRUE(e->MoveNext());
    d->Remove(2);
    ExpectRaises<System::InvalidOperationException>([&] { e->MoveNext(); });

    Ref<System::Collections::ArrayList> list = New<System::Collections::ArrayList>();
    list->Add(BoxValue<int32_t>(1));
    Ref<System::Collections::IEnumerator> walk = list->GetEnumerator();
    ASSERT_TRUE(walk->MoveNext());
    list->Add(BoxValue<int32_t>(2));
    ExpectRaises<System::InvalidOperationException>([&] { walk->MoveNext(); });
}

TEST(QueueAndStack, OrderAndEmptyErrors)
{
    Ref<Queue<int32_t>> queue = New<Queue<int32_t>>();
    Ref<Stack<int32_t>> stack = New<Stack<int32_t>>();
    Ref<System::Collections::Stack> objects = New<System::Collections::Stack>();
    for (int32_t i = 1; i <= 3; ++i)
    {
        queue->Enqueue(i);
        stack->Push(i);
        objects->Push(BoxValue(i));
    }
    KeyList dequeued;
    while (queue->get_Count() > 0)
        dequeued.push_back(queue->Dequeue());
    EXPECT_EQ(dequeued, (KeyList{1, 2, 3}));
    KeyList walked;
    for (int32_t v : *stack)
        walked.push_back(v);
    EXPECT_EQ(walked, (KeyList{3, 2, 1}));
    KeyList untyped;
    for (Ref<System::Object> v : *objects)
        untyped.push_back(Unbox<int32_t>(v));
    EXPECT_EQ(untyped, (KeyList{3, 2, 1}));

    ExpectRaises<System::InvalidOperationException>([&] { queue->Dequeue(); });
    ExpectRaises<System::InvalidOperationException>([&] { queue->Peek(); });
    stack->Clear();
    ExpectRaises<System::InvalidOperationException>([&] { stack->Pop(); });
    ExpectRaises<System::InvalidOperationException>([&] { stack->Peek(); });
    objects->Clear();
    ExpectRaises<System::InvalidOperationException>([&] { objects->Pop(); });
}

TEST(QueueAndStack, TheQueueWrapsAroundAndGrowsInOrder)
{
    Ref<Queue<int32_t>> queue = New<Queue<int32_t>>();
    int32_t next = 0;
    int32_t expected = 0;
    for (int32_t round = 0; round < 20; ++round)
    {
        for (int32_t i = 0; i < 3; ++i)
            queue->Enqueue(next++);
        for (int32_t i = 0; i < 2; ++i)
            ASSERT_EQ(queue->Dequeue(), expected++);
    }
    KeyList rest;
    for (int32_t v : *queue)
        rest.push_back(v);
    ASSERT_EQ(static_cast<int32_t>(rest.size()), next - expected);
    for (int32_t v : rest)
        ASSERT_EQ(v, expected++);
}

TEST(SortedDictionary, WalksInKeyOrderAndRefusesDuplicates)
{
    Ref<SortedDictionary<int32_t, Ref<System::String>>> d =
        New<SortedDictionary<int32_t, Ref<System::String>>>();
    d->Add(7, S(u"seven"));
    d->Add(1, S(u"one"));
    d->Add(3, S(u"three"));
    KeyList keys;
    for (KeyValuePair<int32_t, Ref<System::String>> p : *d)
        keys.push_back(p.key);
    EXPECT_EQ(keys, (KeyList{1, 3, 7}));
    ExpectRaises<System::ArgumentException>([&] { d->Add(3, S(u"again")); });
    EXPECT_EQ(Utf8(d->get_Item(3)), "three");
    EXPECT_TRUE(d->Remove(1));
    ExpectRaises<KeyNotFoundException>([&] { d->get_Item(1); });
    d->set_Item(5, S(u"five"));
    keys.clear();
    for (KeyValuePair<int32_t, Ref<System::String>> p : *d)
        keys.push_back(p.key);
    EXPECT_EQ(keys, (KeyList{3, 5, 7}));
}

TEST(ArrayList, SortsInTheUntypedDefaultOrder)
{
    Ref<System::Collections::ArrayList> list = New<System::Collections::ArrayList>();
    for (int32_t v : {3, 1, 2})
        list->Add(BoxValue(v));
    list->Sort();
    EXPECT_EQ(Unbox<int32_t>(list->get_Item(0)), 1);
    EXPECT_EQ(Unbox<int32_t>(list->get_Item(2)), 3);
    EXPECT_EQ(list->IndexOf(BoxValue<int32_t>(2)), 1);
    list->Add(New<System::Object>()); // not comparable with the numbers
    ExpectRaises<System::InvalidOperationException>([&] { list->Sort(); });
    EXPECT_EQ(list->get_Count(), 4);
}

// Counts its finalizations in a static the test reads.
class Finalized : public System::Object
{
    MORLAT_CLASS(Finalized, System::Object, "CorlibDictionaryTests", "", "Finalized")
    Finalized() = default;
    void Finalize() override { ++count; }
    static std::atomic<int32_t> count;
};
std::atomic<int32_t> Finalized::count{0};

TEST(GC, SuppressFinalizeWithdrawsTheFinalizer)
{
    Finalized::count = 0;
    // Made in a helper frame so no stale copy stays on this one.
    [] [[gnu::noinline]] ()
    {
        for (int32_t i = 0; i < 200; ++i)
            System::GC::SuppressFinalize(New<Finalized>());
    }();
    System::GC::SuppressFinalize(New<System::Object>()); // nothing registered: no error
    ExpectRaises<System::ArgumentNullException>([] { System::GC::SuppressFinalize(nullptr); });
    for (int32_t i = 0; i < 3; ++i)
    {
        System::GC::Collect();
        System::GC::WaitForPendingFinalizers();
    }
    EXPECT_EQ(Finalized::count.load(), 0);
}

TEST(CollectorSafety, ABigDictionaryHeldByOneLocalKeepsEveryEntry)
{
    constexpr int32_t kCount = 100000;
    Ref<Dictionary<Ref<System::String>, Ref<List<int32_t>>>> d =
        New<Dictionary<Ref<System::String>, Ref<List<int32_t>>>>();
    for (int32_t i = 0; i < kCount; ++i)
    {
        Ref<List<int32_t>> value = New<List<int32_t>>();
        value->Add(i);
        d->Add(System::String::FromUtf8(std::to_string(i)), value);
        if (i % 25000 == 0)
            DefaultCollector().Collect();
    }
    DefaultCollector().Collect();
    for (int32_t i = 0; i < kCount; ++i)
    {
        Ref<List<int32_t>> value;
        ASSERT_TRUE(d->TryGetValue(System::String::FromUtf8(std::to_string(i)), value));
        ASSERT_EQ(value->get_Item(0), i);
    }
}

} // namespace
