#pragma once
// System.Collections.Hashtable: the untyped dictionary, on the same entry table as Dictionary`2,
// so it walks its entries in insertion order until a removal and in a fixed order after it.
// Keys compare as object.Equals sees them (boxed values by value, strings by text) unless a key
// comparer is given. A missing key reads as null; a null key raises ArgumentNullException; a
// second Add of a key raises ArgumentException. Native code builds and reads it by name
// (".ctor", "Add", "GetEnumerator", then "MoveNext", "get_Key", "get_Value" on the enumerator).
// Not thread-safe: one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/DictionaryEntry.h"
#include "Platform/morlat/corlib/EntryTable.h"

namespace morlat::corlib
{

struct ObjectKeyEquality
{
    int32_t Hash(const Ref<System::Object>& key) const { return ObjectHashCode(key.Get()); }
    bool Equal(const Ref<System::Object>& a, const Ref<System::Object>& b) const
    {
        return ObjectEquals(a.Get(), b.Get());
    }
};

struct ObjectComparerKeyEquality
{
    System::Collections::IEqualityComparer* comparer;
    int32_t Hash(const Ref<System::Object>& key) const { return comparer->GetHashCode(key); }
    bool Equal(const Ref<System::Object>& a, const Ref<System::Object>& b) const
    {
        return comparer->Equals(a, b);
    }
};

} // namespace morlat::corlib

namespace System::Collections
{

class Hashtable final : public Object, public IDictionary
{
    MORLAT_CLASS(Hashtable, Object, "mscorlib", "System.Collections", "Hashtable")
    MORLAT_INTERFACES(Hashtable, IDictionary, ICollection, IEnumerable);
    MORLAT_MEMBERS(Hashtable);
    using Table = morlat::corlib::EntryTable<morlat::Ref<Object>, morlat::Ref<Object>>;

    Hashtable() = default;
    explicit Hashtable(int32_t capacity);
    explicit Hashtable(morlat::Ref<IEqualityComparer> equalityComparer) noexcept
        : _keycomparer(equalityComparer)
    {
    }
    void Ctor() noexcept {}

    int32_t get_Count() noexcept override { return _table.Count(); }
    morlat::Ref<Object> get_Item(morlat::Ref<Object> key);
    void set_Item(morlat::Ref<Object> key, morlat::Ref<Object> value);
    void Add(morlat::Ref<Object> key, morlat::Ref<Object> value);
    void Remove(morlat::Ref<Object> key);
    bool Contains(morlat::Ref<Object> key);
    bool ContainsKey(morlat::Ref<Object> key) { return Contains(key); }
    void Clear();

    class HashtableEnumerator;
    morlat::Ref<HashtableEnumerator> GetEnumerator();

    morlat::Ref<Object> GetObjectItem(morlat::Ref<Object> key) override { return get_Item(key); }
    void SetObjectItem(morlat::Ref<Object> key, morlat::Ref<Object> value) override { set_Item(key, value); }
    void AddObject(morlat::Ref<Object> key, morlat::Ref<Object> value) override { Add(key, value); }
    morlat::Ref<Object> GetDictionaryEnumerator() override;
    morlat::Ref<IEnumerator> GetObjectEnumerator() override;

    using Iterator =
        morlat::corlib::SlotIterator<morlat::Ref<Object>, morlat::Ref<Object>,
                                     morlat::corlib::PairOf<morlat::Ref<Object>, morlat::Ref<Object>>>;
    Iterator begin() const noexcept { return Iterator(&_table); }
    Iterator::End end() const noexcept { return {}; }

    Table _table;
    morlat::Ref<IEqualityComparer> _keycomparer;

private:
    template <class F>
    decltype(auto) WithEquality(F&& f)
    {
        if (_keycomparer.IsNull())
            return f(morlat::corlib::ObjectKeyEquality{});
        return f(morlat::corlib::ObjectComparerKeyEquality{_keycomparer.Get()});
    }
};

class Hashtable::HashtableEnumerator final : public Object, public IEnumerator, public IDictionaryEnumerator
{
    MORLAT_NESTED_CLASS(HashtableEnumerator, Object, Hashtable, "HashtableEnumerator")
    MORLAT_INTERFACES(HashtableEnumerator, IEnumerator, IDictionaryEnumerator);
    MORLAT_MEMBERS(HashtableEnumerator);
    explicit HashtableEnumerator(morlat::Ref<Hashtable> table) noexcept
        : _hashtable(table), _version(table.Get()->_table.version)
    {
    }

    bool MoveNext() override;
    // A boxed DictionaryEntry.
    morlat::Ref<Object> get_Current() override;
    void Reset() override;
    morlat::Ref<Object> get_Key() override;
    morlat::Ref<Object> get_Value() override;
    DictionaryEntry get_Entry();

    morlat::Ref<Hashtable> _hashtable;
    int32_t _index = 0;
    int32_t _version = 0;
    bool _current = false; // between a successful MoveNext and the end
    morlat::Ref<Object> _currentKey;
    morlat::Ref<Object> _currentValue;
};

} // namespace System::Collections
