#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Platform/morlat/Collector.h"
#include "Platform/morlat/corlib/List.h"
#include "Platform/morlat/corlib/tests/CollectionTestSupport.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

using namespace morlat;
using corlibtest::ExpectRaises;
using corlibtest::S;
using corlibtest::Utf8;
using System::Collections::Generic::KeyValuePair;
using System::Collections::Generic::List;

namespace ListFixture
{

using Pair = KeyValuePair<int32_t, Ref<System::String>>;

// Static methods the tests bind delegates to.
class Rules : public System::Object
{
    MORLAT_CLASS(Rules, System::Object, "CorlibListTests", "", "Rules")
    MORLAT_MEMBERS(Rules);
    Rules() = default;

    static bool IsOdd(int32_t v) { return (v & 1) != 0; }
    static int32_t ByKey(Pair a, Pair b) { return a.key - b.key; }
    static int32_t calls;
    static int32_t ThrowOnThirdCall(int32_t a, int32_t b)
    {
        if (++calls == 3)
            RaiseNew<System::FormatException>(MORLAT_LITERAL(u"third"));
        return a - b;
    }
    static int32_t Sum(int32_t a, int32_t b) { return a + b; }
    static int32_t recorded;
    static void Record(int32_t v) { recorded = recorded * 10 + v; }
    static Ref<List<int32_t>> growing;
    static void Grow(int32_t v) { growing->Add(v); }
    // Allocates on every call and now and then forces a full collection.
    static int32_t AllocatingCompare(Ref<System::Object> a, Ref<System::Object> b)
    {
        if (++calls % 50000 == 0)
            DefaultCollector().Collect();
        New<System::Object>();
        return Unbox<int32_t>(a) - Unbox<int32_t>(b);
    }
};

int32_t Rules::calls = 0;
int32_t Rules::recorded = 0;
Ref<List<int32_t>> Rules::growing;

} // namespace ListFixture

MORLAT_DESCRIBE(ListFixture::Rules, r)
{
    r.method("Sum", &Rules::Sum);
    r.method("Record", &Rules::Record);
    r.method("Grow", &Rules::Grow);
    r.method("IsOdd", &Rules::IsOdd);
    r.method("ByKey", &Rules::ByKey);
    r.method("ThrowOnThirdCall", &Rules::ThrowOnThirdCall);
    r.method("AllocatingCompare", &Rules::AllocatingCompare);
}

namespace
{

using ListFixture::Pair;
using ListFixture::Rules;

template <class D>
Ref<D> BindRule(const char* name)
{
    return MakeDelegate<D>(nullptr, FindMethod(Rules::StaticClass(), name));
}

template <class T>
std::vector<T> ListItems(Ref<List<T>> list)
{
    std::vector<T> out;
    for (T v : *list)
        out.push_back(v);
    return out;
}

Ref<List<int32_t>> IntListOf(std::initializer_list<int32_t> values)
{
    Ref<List<int32_t>> list = New<List<int32_t>>();
    for (int32_t v : values)
        list->Add(v);
    return list;
}

TEST(List, CapacityStartsEmptyThenFourThenDoubles)
{
    EXPECT_EQ(New<List<int32_t>>(10)->get_Capacity(), 10);
    Ref<List<int32_t>> list = New<List<int32_t>>();
    EXPECT_EQ(list->get_Capacity(), 0);
    EXPECT_FALSE(list->_items.IsNull()); // native fills expect an array, even an empty one
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 9; ++i)
    {
        list->Add(i);
        seen.push_back(list->get_Capacity());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{4, 4, 4, 4, 8, 8, 8, 8, 16}));
    ExpectRaises<System::ArgumentOutOfRangeException>([&] { list->set_Capacity(list->get_Count() - 1); });
    ExpectRaises<System::ArgumentOutOfRangeException>([] { New<List<int32_t>>(-1); });
    list->set_Capacity(9);
    EXPECT_EQ(ListItems(list), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(List, IndexesOutsideTheListRaiseArgumentOutOfRange)
{
    Ref<List<int32_t>> list = IntListOf({1, 2, 3});
    ExpectRaises<System::ArgumentOutOfRangeException>([&] { list->get_Item(list->get_Count()); });
    ExpectRaises<System::ArgumentOutOfRangeException>([&] { list->set_Item(-1, 0); });
    ExpectRaises<System::ArgumentOutOfRangeException>([&] { list->Insert(list->get_Count() + 1, 9); });
    ExpectRaises<System::ArgumentOutOfRangeException>([&] { list->RemoveAt(-1); });
    ExpectRaises<System::ArgumentException>([&] { list->GetRange(2, 2); });
    list->Insert(list->get_Count(), 4);
    list->Insert(0, 0);
    EXPECT_EQ(ListItems(list), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST(List, RemovalKeepsTheOrderOfTheRest)
{
    Ref<List<int32_t>> list = IntListOf({5, 7, 6, 7, 8});
    EXPECT_TRUE(list->Remove(7)); // the first of the two goes
    EXPECT_EQ(ListItems(list), (std::vector<int32_t>{5, 6, 7, 8}));
    EXPECT_FALSE(list->Remove(42));

    Ref<List<int32_t>> numbers = IntListOf({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(numbers->RemoveAll(BindRule<System::Predicate<int32_t>>("IsOdd")), 3);
    EXPECT_EQ(ListItems(numbers), (std::vector<int32_t>{2, 4, 6}));
    EXPECT_EQ(numbers->_items->Elements()[3], 0); // the freed tail holds nothing
    EXPECT_EQ(numbers->Find(BindRule<System::Predicate<int32_t>>("IsOdd")), 0);
    EXPECT_FALSE(numbers->Exists(BindRule<System::Predicate<int32_t>>("IsOdd")));
}

TEST(List, ChangingTheListWhileWalkingItRaisesAtTheNextStep)
{
    Ref<List<int32_t>> list = IntListOf({1, 2, 3});
    int32_t steps = 0;
    auto walkAndAdd = [&]
    {
        for (int32_t v : *list)
        {
            ++steps;
            if (v == 1)
                list->Add(4);
        }
    };
    ExpectRaises<System::InvalidOperationException>(walkAndAdd);
    EXPECT_EQ(steps, 1);

    // A change at the last element is caught too, and an indexer write counts as a change.
    Ref<System::Collections::Generic::IEnumerator<int32_t>> e = list->GetEnumerator();
    for (int32_t i = 0; i < list->get_Count(); ++i)
        ASSERT_TRUE(e->MoveNext());
    list->set_Item(0, 9);
    ExpectRaises<System::InvalidOperationException>([&] { e->MoveNext(); });
}

TEST(List, SortIsStableAndKeepsEveryElementWhenTheComparisonRaises)
{
    Ref<List<Pair>> pairs = New<List<Pair>>();
    const Pair input[] = {{2, S(u"a")}, {1, S(u"b")}, {2, S(u"c")}, {1, S(u"d")}};
    for (const Pair& p : input)
        pairs->Add(p);
    pairs->Sort(BindRule<System::Comparison<Pair>>("ByKey"));
    std::string order;
    for (Pair p : *pairs)
        order += std::to_string(p.key) + Utf8(p.value) + " ";
    EXPECT_EQ(order, "1b 1d 2a 2c ");

    Ref<List<int32_t>> list = IntListOf({9, 3, 7, 1, 8, 2, 6, 4, 5, 0});
    Rules::calls = 0;
    try
    {
        list->Sort(BindRule<System::Comparison<int32_t>>("ThrowOnThirdCall"));
        ADD_FAILURE() << "the sort did not raise";
    }
    catch (const Thrown<System::InvalidOperationException>& thrown)
    {
        EXPECT_TRUE(Is<System::FormatException>(thrown.Get()->get_InnerException()));
    }
    std::vector<int32_t> after = ListItems(list);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(List, AComparisonRaisingInTheMergeStillLeavesEveryElement)
{
    // Long enough that the raise comes while two runs merge, not in the insertion runs.
    for (int32_t raiseAt : {200, 260, 330})
    {
        Ref<List<int32_t>> list = New<List<int32_t>>();
        for (int32_t i = 0; i < 100; ++i)
            list->Add((i * 37) % 100);
        Rules::calls = 3 - raiseAt; // the comparison raises when its count reaches 3
        ExpectRaises<System::InvalidOperationException>(
            [&] { list->Sort(BindRule<System::Comparison<int32_t>>("ThrowOnThirdCall")); });
        std::vector<int32_t> after = ListItems(list);
        std::sort(after.begin(), after.end());
        for (int32_t i = 0; i < 100; ++i)
            ASSERT_EQ(after[i], i) << "raise at call " << raiseAt;
    }
}

TEST(List, DefaultOrderSortsStringsByCultureAndNaNFirst)
{
    Ref<List<Ref<System::String>>> words = New<List<Ref<System::String>>>();
    for (const char16_t* w : {u"c", u"B", u"a"})
        words->Add(S(w));
    words->Sort();
    std::string text;
    for (Ref<System::String> w : *words)
        text += Utf8(w);
    EXPECT_EQ(text, "aBc");

    Ref<List<double>> numbers = New<List<double>>();
    for (double d : {2.0, std::nan(""), 1.0})
        numbers->Add(d);
    numbers->Sort();
    std::vector<double> sorted = ListItems(numbers);
    EXPECT_TRUE(std::isnan(sorted[0]));
    EXPECT_EQ(sorted[1], 1.0);
    EXPECT_EQ(sorted[2], 2.0);
    EXPECT_EQ(numbers->IndexOf(NAN), 0);
    EXPECT_EQ(numbers->BinarySearch(1.5), ~2);
}

TEST(List, RangesCopiesAndReversal)
{
    Ref<List<int32_t>> list = IntListOf({1, 2, 3, 4, 5});
    EXPECT_EQ(ListItems(list->GetRange(1, 3)), (std::vector<int32_t>{2, 3, 4}));
    list->Reverse();
    EXPECT_EQ(ListItems(list), (std::vector<int32_t>{5, 4, 3, 2, 1}));
    Ref<Array<int32_t>> array = list->ToArray();
    EXPECT_EQ(array->get_Length(), 5);
    EXPECT_EQ((*array)[0], 5);
    list->AddRange(list);
    EXPECT_EQ(list->get_Count(), 10);
    EXPECT_EQ(list->get_Item(9), 1);
    Ref<List<int32_t>> copy =
        New<List<int32_t>>(Ref<System::Collections::Generic::IEnumerable<int32_t>>(list));
    EXPECT_EQ(ListItems(copy), ListItems(list));
    list->Clear();
    EXPECT_EQ(list->get_Count(), 0);
    EXPECT_EQ(list->_items->Elements()[0], 0);
}

TEST(List, ForEachRunsTheActionAndRefusesChangesMadeByIt)
{
    Ref<List<int32_t>> list = IntListOf({1, 2, 3});
    Rules::recorded = 0;
    list->ForEach(BindRule<System::ActionT<int32_t>>("Record"));
    EXPECT_EQ(Rules::recorded, 123);
    Rules::growing = list;
    ExpectRaises<System::InvalidOperationException>(
        [&] { list->ForEach(BindRule<System::ActionT<int32_t>>("Grow")); });
    Rules::growing = nullptr;
    EXPECT_EQ(list->get_Count(), 4); // the action ran once, then the change stopped the walk
    using SumFunc = System::Func<int32_t, int32_t, int32_t>;
    EXPECT_EQ(BindRule<SumFunc>("Sum")->Invoke(2, 40), 42);
}

TEST(DefaultComparers, NumbersStringsAndBoxesCompareAsTheLibraryDoes)
{
    using morlat::corlib::DefaultEquality;
    using morlat::corlib::ObjectCompare;
    using morlat::corlib::ObjectEquals;
    // Equal values hash alike, NaN and -0 included.
    EXPECT_TRUE(DefaultEquality<double>::Equal(std::nan(""), std::nan("")));
    EXPECT_TRUE(DefaultEquality<double>::Equal(0.0, -0.0));
    EXPECT_EQ(DefaultEquality<double>::Hash(0.0), DefaultEquality<double>::Hash(-0.0));
    EXPECT_EQ(DefaultEquality<float>::Hash(-0.0f), DefaultEquality<float>::Hash(0.0f));
    EXPECT_TRUE(ObjectEquals(BoxValue<int32_t>(5).Get(), BoxValue<int32_t>(5).Get()));
    EXPECT_FALSE(ObjectEquals(BoxValue<int32_t>(5).Get(), BoxValue<int64_t>(5).Get()));
    EXPECT_EQ(morlat::corlib::ObjectHashCode(BoxValue<int32_t>(5).Get()), DefaultEquality<int32_t>::Hash(5));
    EXPECT_TRUE(ObjectEquals(S(u"ab").Get(), S(u"ab").Get()));

    EXPECT_LT(ObjectCompare(BoxValue(std::nan("")).Get(), BoxValue(-1e300).Get()), 0);
    EXPECT_LT(ObjectCompare(nullptr, BoxValue(1).Get()), 0);
    EXPECT_LT(ObjectCompare(S(u"a").Get(), S(u"B").Get()), 0);
    ExpectRaises<System::ArgumentException>(
        [] { ObjectCompare(BoxValue<int32_t>(1).Get(), BoxValue<int64_t>(2).Get()); });
    ExpectRaises<System::ArgumentException>(
        [] { ObjectCompare(New<System::Object>().Get(), New<System::Object>().Get()); });

    using System::Collections::Generic::Comparer;
    using System::Collections::Generic::EqualityComparer;
    EXPECT_GT(Comparer<Ref<System::String>>::get_Default()->Compare(S(u"b"), S(u"A")), 0);
    EXPECT_EQ(Comparer<int32_t>::get_Default().Get(), Comparer<int32_t>::get_Default().Get());
    EXPECT_TRUE(EqualityComparer<Ref<System::String>>::get_Default()->Equals(S(u"x"), S(u"x")));
    EXPECT_GT(System::Collections::Comparer::get_Default()->Compare(BoxValue(2.0), BoxValue(1.0)), 0);
}

TEST(ArrayMethods, IndexOfResizeCopyClearReverse)
{
    Ref<Array<double>> numbers = Array<double>::New(2);
    (*numbers)[0] = 1.0;
    (*numbers)[1] = NAN;
    EXPECT_EQ(System::IndexOf(numbers, NAN), 1);
    EXPECT_EQ(System::IndexOf(numbers, 3.0), -1);

    Ref<Array<int32_t>> a = Array<int32_t>::New(5);
    for (int32_t i = 0; i < 5; ++i)
        (*a)[i] = i + 1;
    Ref<Array<int32_t>> resized = a;
    System::Resize(resized, 2);
    ASSERT_EQ(resized->get_Length(), 2);
    EXPECT_EQ((*resized)[1], 2);
    Ref<Array<int32_t>> none;
    System::Resize(none, 3);
    EXPECT_EQ(none->get_Length(), 3);
    ExpectRaises<System::ArgumentOutOfRangeException>([&] { System::Resize(resized, -1); });

    // Overlapping copies in both directions give what a copy through a temporary gives.
    System::Copy(a, 0, a, 1, 4);
    EXPECT_EQ(std::vector<int32_t>(a->Elements(), a->Elements() + 5), (std::vector<int32_t>{1, 1, 2, 3, 4}));
    System::Copy(a, 1, a, 0, 4);
    EXPECT_EQ(std::vector<int32_t>(a->Elements(), a->Elements() + 5), (std::vector<int32_t>{1, 2, 3, 4, 4}));
    ExpectRaises<System::ArgumentException>([&] { System::Copy(a, 3, a, 0, 3); });
    ExpectRaises<System::ArgumentNullException>([&] { System::Copy(Ref<Array<int32_t>>(), a, 1); });

    System::Reverse(a, 1, 3);
    EXPECT_EQ(std::vector<int32_t>(a->Elements(), a->Elements() + 5), (std::vector<int32_t>{1, 4, 3, 2, 4}));
    System::Clear(a, 1, 2);
    EXPECT_EQ(std::vector<int32_t>(a->Elements(), a->Elements() + 5), (std::vector<int32_t>{1, 0, 0, 2, 4}));
    ExpectRaises<System::IndexOutOfRangeException>([&] { System::Clear(a, 4, 2); });

    System::Sort(a);
    EXPECT_EQ(std::vector<int32_t>(a->Elements(), a->Elements() + 5), (std::vector<int32_t>{0, 0, 1, 2, 4}));
    EXPECT_EQ(System::BinarySearch(a, 2), 3);
    EXPECT_EQ(System::BinarySearch(a, 3), ~4);
}

TEST(CollectorSafety, SortingBoxedItemsWithAnAllocatingComparisonKeepsEveryItem)
{
    constexpr int32_t kCount = 100000;
    Ref<List<Ref<System::Object>>> list = New<List<Ref<System::Object>>>();
    for (int32_t i = 0; i < kCount; ++i)
        list->Add(BoxValue<int32_t>((i * 7919) % kCount));
    Rules::calls = 0;
    list->Sort(BindRule<System::Comparison<Ref<System::Object>>>("AllocatingCompare"));
    EXPECT_GT(Rules::calls, 100000);
    for (int32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(Unbox<int32_t>(list->get_Item(i)), i);
}

} // namespace
