#pragma once
// System.Collections.Generic.HashSet`1 (image "System.Core") on the entry table: members come
// out in insertion order until a removal and in a fixed order after it. Add of a member already
// there returns false; since C++ cannot give that Add beside the collection interface's Add
// without a result, the set implements only IEnumerable`1. Not thread-safe: one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/EntryTable.h"
#include "Platform/morlat/corlib/Exceptions.h"

namespace System::Collections::Generic
{

template <class T>
class HashSet final : public Object, public Generic::IEnumerable<T>
{
    MORLAT_GENERIC_CLASS(HashSet, Object, "System.Core", "System.Collections.Generic", "HashSet`1", T)
    MORLAT_INTERFACES(HashSet, Generic::IEnumerable<T>);
    using Table = morlat::corlib::EntryTable<T, morlat::corlib::NoValue>;
    using Project = morlat::corlib::KeyOf<T, morlat::corlib::NoValue>;

    HashSet() = default;
    explicit HashSet(morlat::Ref<Generic::IEqualityComparer<T>> comparer) : _comparer(comparer) {}
    explicit HashSet(morlat::Ref<Generic::IEnumerable<T>> collection,
                     morlat::Ref<Generic::IEqualityComparer<T>> comparer = nullptr)
        : _comparer(comparer)
    {
        if (collection.IsNull())
            morlat::corlib::RaiseArgumentNull(u"collection");
        morlat::Ref<Generic::IEnumerator<T>> e = collection->GetEnumerator();
        while (e->MoveNext())
            Add(e->get_Current());
    }

    int32_t get_Count() const noexcept { return _table.Count(); }

    // False when the item was already there.
    bool Add(T item)
    {
        return WithEquality([&](const auto& eq)
                            { return _table.Insert(item, morlat::corlib::NoValue{}, eq, false, true) >= 0; });
    }
    bool Contains(T item)
    {
        return WithEquality([&](const auto& eq) { return _table.Find(item, eq) >= 0; });
    }
    bool Remove(T item)
    {
        return WithEquality([&](const auto& eq) { return _table.Remove(item, eq); });
    }
    void Clear() { _table.Clear(); }

    void CopyTo(morlat::Ref<morlat::Array<T>> array, int32_t index = 0)
    {
        if (array.IsNull())
            morlat::corlib::RaiseArgumentNull(u"array");
        morlat::corlib::CheckArrayRange(array.Get(), array->get_Length(), index, get_Count(), u"array");
        for (T item : *this)
            array->Elements()[index++] = item;
    }

    morlat::Ref<Generic::IEnumerator<T>> GetEnumerator() override
    {
        return morlat::New<morlat::corlib::SlotEnumerator<T, morlat::corlib::NoValue, Project, T>>(
            morlat::Ref<Object>(this), &_table);
    }

    using Iterator = morlat::corlib::SlotIterator<T, morlat::corlib::NoValue, Project>;
    Iterator begin() const noexcept { return Iterator(&_table); }
    typename Iterator::End end() const noexcept { return {}; }

    static void MorlatDescribe(morlat::ClassBuilder<HashSet>& r)
    {
        r.method("Add", &HashSet::Add);
        r.method("Contains", &HashSet::Contains);
        r.method("Remove", &HashSet::Remove);
        r.method("Clear", &HashSet::Clear);
        r.method("GetEnumerator", &HashSet::GetEnumerator);
        r.property("Count", &HashSet::get_Count);
    }

    Table _table;
    morlat::Ref<Generic::IEqualityComparer<T>> _comparer;

private:
    template <class F>
    decltype(auto) WithEquality(F&& f)
    {
        if (_comparer.IsNull())
            return f(morlat::corlib::DefaultKeyEquality<T>{});
        return f(morlat::corlib::ComparerKeyEquality<T>{_comparer.Get()});
    }
};

} // namespace System::Collections::Generic
