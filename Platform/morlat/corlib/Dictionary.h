#pragma once
// System.Collections.Generic.Dictionary`2 on the entry table (EntryTable.h): enumeration, Keys,
// Values and CopyTo walk the slots upward, so pairs come out in insertion order until a removal,
// and in a fixed order after it. A second Add of a key raises the duplicate-key
// ArgumentException; reading a missing key raises KeyNotFoundException; a null key raises
// ArgumentNullException. Without a comparer the default equality of K is used directly. Not
// thread-safe: one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/EntryTable.h"
#include "Platform/morlat/corlib/Exceptions.h"

namespace System::Collections::Generic
{

template <class K, class V>
class Dictionary final : public Object,
                         public Generic::IDictionary<K, V>,
                         public System::Collections::IDictionary
{
    MORLAT_GENERIC_CLASS(Dictionary, Object, "mscorlib", "System.Collections.Generic", "Dictionary`2", K, V)
    MORLAT_INTERFACES(Dictionary, Generic::IDictionary<K, V>, Generic::ICollection<KeyValuePair<K, V>>,
                      Generic::IEnumerable<KeyValuePair<K, V>>, System::Collections::IDictionary,
                      System::Collections::ICollection, System::Collections::IEnumerable);
    using Pair = KeyValuePair<K, V>;
    using Table = morlat::corlib::EntryTable<K, V>;

    Dictionary() = default;
    explicit Dictionary(int32_t capacity) : Dictionary(capacity, nullptr) {}
    explicit Dictionary(morlat::Ref<Generic::IEqualityComparer<K>> comparer) : Dictionary(0, comparer) {}
    Dictionary(int32_t capacity, morlat::Ref<Generic::IEqualityComparer<K>> comparer) : _comparer(comparer)
    {
        if (capacity < 0)
            morlat::corlib::RaiseArgumentOutOfRange(u"capacity", u"Non-negative number required.");
        if (capacity > 0)
            _table.Initialize(capacity);
    }

    // The parameterless constructor, run by name (".ctor"): a new table has nothing to set up.
    void Ctor() noexcept {}

    int32_t get_Count() override { return _table.Count(); }
    morlat::Ref<Generic::IEqualityComparer<K>> get_Comparer()
    {
        if (_comparer.IsNull())
            return EqualityComparer<K>::get_Default();
        return _comparer;
    }

    V get_Item(K key) override
    {
        int32_t slot = FindSlot(key);
        if (slot < 0)
            morlat::corlib::RaiseKeyNotFound();
        return _table.At(slot).value;
    }
    void set_Item(K key, V value) override
    {
        CheckKey(key);
        WithEquality([&](const auto& eq) { _table.Insert(key, value, eq, true); });
    }
    void Add(K key, V value) override
    {
        CheckKey(key);
        WithEquality([&](const auto& eq) { _table.Insert(key, value, eq, false); });
    }
    bool ContainsKey(K key) override { return FindSlot(key) >= 0; }
    bool TryGetValue(K key, V& value) override
    {
        int32_t slot = FindSlot(key);
        if (slot < 0)
        {
            value = V{};
            return false;
        }
        value = _table.At(slot).value;
        return true;
    }
    bool Remove(K key) override
    {
        CheckKey(key);
        return WithEquality([&](const auto& eq) { return _table.Remove(key, eq); });
    }
    void Clear() override { _table.Clear(); }

    // The pair members of ICollection`1.
    void Add(Pair item) override { Add(item.key, item.value); }
    bool Contains(Pair item) override
    {
        int32_t slot = FindSlot(item.key);
        return slot >= 0 && morlat::corlib::DefaultEquality<V>::Equal(_table.At(slot).value, item.value);
    }
    bool Remove(Pair item) override
    {
        if (!Contains(item))
            return false;
        return Remove(item.key);
    }

    void CopyTo(morlat::Ref<morlat::Array<Pair>> array, int32_t index)
    {
        if (array.IsNull())
            morlat::corlib::RaiseArgumentNull(u"array");
        morlat::corlib::CheckArrayRange(array.Get(), array->get_Length(), index, get_Count(), u"array");
        for (int32_t slot = _table.NextSlot(0); slot < _table.count; slot = _table.NextSlot(slot + 1))
            array->Elements()[index++] = morlat::corlib::PairOf<K, V>::Get(_table.At(slot));
    }

    class Enumerator;
    template <class Project, class T>
    class SlotCollection;
    class KeyCollection;
    class ValueCollection;

    morlat::Ref<Generic::IEnumerator<Pair>> GetEnumerator() override;
    morlat::Ref<KeyCollection> get_Keys();
    morlat::Ref<ValueCollection> get_Values();

    // The untyped members of IDictionary: a missing key reads as null.
    morlat::Ref<Object> GetObjectItem(morlat::Ref<Object> key) override
    {
        int32_t slot = FindSlot(morlat::corlib::FromObject<K>(key));
        return slot < 0 ? morlat::Ref<Object>() : morlat::corlib::ToObject(_table.At(slot).value);
    }
    void SetObjectItem(morlat::Ref<Object> key, morlat::Ref<Object> value) override
    {
        set_Item(morlat::corlib::FromObject<K>(key), morlat::corlib::FromObject<V>(value));
    }
    void AddObject(morlat::Ref<Object> key, morlat::Ref<Object> value) override
    {
        Add(morlat::corlib::FromObject<K>(key), morlat::corlib::FromObject<V>(value));
    }
    morlat::Ref<Object> GetDictionaryEnumerator() override;
    morlat::Ref<System::Collections::IEnumerator> GetObjectEnumerator() override
    {
        return morlat::New<ObjectEnumerator<Pair>>(GetEnumerator());
    }

    using Iterator = morlat::corlib::SlotIterator<K, V, morlat::corlib::PairOf<K, V>>;
    Iterator begin() const noexcept { return Iterator(&_table); }
    typename Iterator::End end() const noexcept { return {}; }

    static void MorlatDescribe(morlat::ClassBuilder<Dictionary>& r);

    Table _table;
    morlat::Ref<Generic::IEqualityComparer<K>> _comparer;

private:
    static void CheckKey(const K& key)
    {
        if constexpr (morlat::detail::IsRef<K>::value)
            if (key.IsNull())
                morlat::corlib::RaiseArgumentNull(u"key");
    }

    template <class F>
    decltype(auto) WithEquality(F&& f)
    {
        if (_comparer.IsNull())
            return f(morlat::corlib::DefaultKeyEquality<K>{});
        return f(morlat::corlib::ComparerKeyEquality<K>{_comparer.Get()});
    }

    int32_t FindSlot(const K& key)
    {
        CheckKey(key);
        return WithEquality([&](const auto& eq) { return _table.Find(key, eq); });
    }
};

template <class K, class V>
class Dictionary<K, V>::Enumerator final : public Object,
                                           public Generic::IEnumerator<KeyValuePair<K, V>>,
                                           public System::Collections::IDictionaryEnumerator,
                                           public System::IDisposable
{
    MORLAT_CORLIB_NESTED_GENERIC_CLASS(Enumerator, Object, Dictionary, "Enumerator", K, V)
    MORLAT_INTERFACES(Enumerator, Generic::IEnumerator<KeyValuePair<K, V>>,
                      System::Collections::IDictionaryEnumerator, System::IDisposable);
    explicit Enumerator(morlat::Ref<Dictionary> dictionary) noexcept
        : _dictionary(dictionary), _version(dictionary.Get()->_table.version)
    {
    }

    bool MoveNext() override
    {
        const Table& table = _dictionary.Get()->_table;
        if (_version != table.version)
            morlat::corlib::RaiseCollectionModified();
        int32_t slot = table.NextSlot(_index);
        if (slot < table.count)
        {
            _current = morlat::corlib::PairOf<K, V>::Get(table.At(slot));
            _index = slot + 1;
            return true;
        }
        _index = table.count + 1;
        _current = Pair{};
        return false;
    }
    Pair get_Current() override { return _current; }
    morlat::Ref<Object> get_Key() override { return morlat::corlib::ToObject(_current.key); }
    morlat::Ref<Object> get_Value() override { return morlat::corlib::ToObject(_current.value); }
    morlat::Ref<Object> GetObjectCurrent() { return morlat::BoxValue(_current); }
    void Dispose() override {}

    static void MorlatDescribe(morlat::ClassBuilder<Enumerator>& r)
    {
        r.method("MoveNext", &Enumerator::MoveNext);
        r.method("get_Current", &Enumerator::get_Current);
        r.method("System.Collections.IEnumerator.get_Current", &Enumerator::GetObjectCurrent);
        r.method("System.Collections.IDictionaryEnumerator.get_Key", &Enumerator::get_Key);
        r.method("System.Collections.IDictionaryEnumerator.get_Value", &Enumerator::get_Value);
        r.method("Dispose", &Enumerator::Dispose);
    }

    morlat::Ref<Dictionary> _dictionary;
    int32_t _index = 0;
    int32_t _version = 0;
    Pair _current{};
};

// Keys and Values: live views of the dictionary, walked in its slot order. They cannot be
// changed through themselves (NotSupportedException). This base only shares their C++ code; as
// managed classes both derive from System.Object.
template <class K, class V>
template <class Project, class T>
class Dictionary<K, V>::SlotCollection : public Object, public Generic::ICollection<T>
{
public:
    using Base = Object;
    static morlat::Class* StaticClass() noexcept { return Object::StaticClass(); }

    int32_t get_Count() override { return _dictionary.Get()->_table.Count(); }
    void Add(T) override { RaiseReadOnly(); }
    void Clear() override { RaiseReadOnly(); }
    bool Remove(T) override { RaiseReadOnly(); }
    bool Contains(T item) override
    {
        for (T value : *this)
            if (morlat::corlib::DefaultEquality<T>::Equal(value, item))
                return true;
        return false;
    }
    void CopyTo(morlat::Ref<morlat::Array<T>> array, int32_t index)
    {
        if (array.IsNull())
            morlat::corlib::RaiseArgumentNull(u"array");
        morlat::corlib::CheckArrayRange(array.Get(), array->get_Length(), index, get_Count(), u"array");
        for (T value : *this)
            array->Elements()[index++] = value;
    }
    morlat::Ref<morlat::Array<T>> ToArray()
    {
        morlat::Ref<morlat::Array<T>> array = morlat::Array<T>::New(get_Count());
        CopyTo(array, 0);
        return array;
    }

    using Iterator = morlat::corlib::SlotIterator<K, V, Project>;
    Iterator begin() const noexcept { return Iterator(&_dictionary.Get()->_table); }
    typename Iterator::End end() const noexcept { return {}; }

    morlat::Ref<Dictionary> _dictionary;

protected:
    explicit SlotCollection(morlat::RawInit raw) noexcept : Object(raw) {}
    explicit SlotCollection(morlat::Ref<Dictionary> dictionary) noexcept : _dictionary(dictionary) {}

private:
    [[noreturn]] static void RaiseReadOnly()
    {
        morlat::RaiseNew<NotSupportedException>(
            MORLAT_LITERAL(u"Mutating a key collection derived from a dictionary is not allowed."));
    }
};

template <class K, class V>
class Dictionary<K, V>::KeyCollection final : public SlotCollection<morlat::corlib::KeyOf<K, V>, K>
{
    using Walk = SlotCollection<morlat::corlib::KeyOf<K, V>, K>;
    MORLAT_CORLIB_NESTED_GENERIC_CLASS(KeyCollection, Walk, Dictionary, "KeyCollection", K, V)
    MORLAT_INTERFACES(KeyCollection, Generic::ICollection<K>, Generic::IEnumerable<K>);
    explicit KeyCollection(morlat::Ref<Dictionary> dictionary) noexcept : Walk(dictionary) {}
    morlat::Ref<Generic::IEnumerator<K>> GetEnumerator() override;
};

template <class K, class V>
class Dictionary<K, V>::ValueCollection final : public SlotCollection<morlat::corlib::ValueOf<K, V>, V>
{
    using Walk = SlotCollection<morlat::corlib::ValueOf<K, V>, V>;
    MORLAT_CORLIB_NESTED_GENERIC_CLASS(ValueCollection, Walk, Dictionary, "ValueCollection", K, V)
    MORLAT_INTERFACES(ValueCollection, Generic::ICollection<V>, Generic::IEnumerable<V>);
    explicit ValueCollection(morlat::Ref<Dictionary> dictionary) noexcept : Walk(dictionary) {}
    morlat::Ref<Generic::IEnumerator<V>> GetEnumerator() override;
};

} // namespace System::Collections::Generic

namespace System::Collections::Generic
{

template <class K, class V>
morlat::Ref<Generic::IEnumerator<KeyValuePair<K, V>>> Dictionary<K, V>::GetEnumerator()
{
    return morlat::New<Enumerator>(morlat::Ref<Dictionary>(this));
}

template <class K, class V>
morlat::Ref<Object> Dictionary<K, V>::GetDictionaryEnumerator()
{
    return morlat::New<Enumerator>(morlat::Ref<Dictionary>(this));
}

template <class K, class V>
morlat::Ref<typename Dictionary<K, V>::KeyCollection> Dictionary<K, V>::get_Keys()
{
    return morlat::New<KeyCollection>(morlat::Ref<Dictionary>(this));
}

template <class K, class V>
morlat::Ref<typename Dictionary<K, V>::ValueCollection> Dictionary<K, V>::get_Values()
{
    return morlat::New<ValueCollection>(morlat::Ref<Dictionary>(this));
}

template <class K, class V>
morlat::Ref<Generic::IEnumerator<K>> Dictionary<K, V>::KeyCollection::GetEnumerator()
{
    return morlat::New<morlat::corlib::SlotEnumerator<K, V, morlat::corlib::KeyOf<K, V>, K>>(
        morlat::Ref<Object>(this->_dictionary.Get()), &this->_dictionary.Get()->_table);
}

template <class K, class V>
morlat::Ref<Generic::IEnumerator<V>> Dictionary<K, V>::ValueCollection::GetEnumerator()
{
    return morlat::New<morlat::corlib::SlotEnumerator<K, V, morlat::corlib::ValueOf<K, V>, V>>(
        morlat::Ref<Object>(this->_dictionary.Get()), &this->_dictionary.Get()->_table);
}

template <class K, class V>
void Dictionary<K, V>::MorlatDescribe(morlat::ClassBuilder<Dictionary>& r)
{
    r.method(".ctor", &Dictionary::Ctor);
    r.method("Add", static_cast<void (Dictionary::*)(K, V)>(&Dictionary::Add));
    r.method("GetEnumerator", &Dictionary::GetEnumerator);
    r.property("Count", &Dictionary::get_Count);
    r.property("Item", &Dictionary::get_Item, &Dictionary::set_Item);
    r.method("ContainsKey", &Dictionary::ContainsKey);
    r.method("Remove", static_cast<bool (Dictionary::*)(K)>(&Dictionary::Remove));
    r.method("TryGetValue", &Dictionary::TryGetValue);
    r.method("Clear", &Dictionary::Clear);
    r.property("Keys", &Dictionary::get_Keys);
    r.property("Values", &Dictionary::get_Values);
}

} // namespace System::Collections::Generic
