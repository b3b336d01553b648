#pragma once
// System.Collections.Generic.SortedDictionary`2 (image "System"): pairs kept in key order, in
// two managed arrays searched by halving (lookups in log time; an insertion or removal moves the
// pairs after it, which suits the few small sorted maps managed code keeps). Keys order by the
// comparer, else the default order of K. A second Add of a key raises ArgumentException, a
// missing key KeyNotFoundException, a null key ArgumentNullException. Not thread-safe.
#include <cstdint>

#include "Platform/morlat/corlib/ArrayMethods.h"
#include "Platform/morlat/corlib/CollectionInterfaces.h"
#include "Platform/morlat/corlib/CollectionSupport.h"
#include "Platform/morlat/corlib/Comparer.h"
#include "Platform/morlat/corlib/IndexEnumerator.h"

namespace System::Collections::Generic
{

template <class K, class V>
class SortedDictionary final : public Object, public Generic::IEnumerable<KeyValuePair<K, V>>
{
    MORLAT_GENERIC_CLASS(SortedDictionary, Object, "System", "System.Collections.Generic",
                         "SortedDictionary`2", K, V)
    MORLAT_INTERFACES(SortedDictionary, Generic::IEnumerable<KeyValuePair<K, V>>);
    using Pair = KeyValuePair<K, V>;

    SortedDictionary() = default;
    explicit SortedDictionary(morlat::Ref<Generic::IComparer<K>> comparer) noexcept : _comparer(comparer) {}

    int32_t get_Count() const noexcept { return _size; }

    V get_Item(K key)
    {
        int32_t index = Search(key);
        if (index < 0)
            morlat::corlib::RaiseKeyNotFound();
        return _values.Get()->Elements()[index];
    }
    void set_Item(K key, V value)
    {
        int32_t index = Search(key);
        if (index >= 0)
        {
            _values.Get()->Elements()[index] = value;
            ++_version;
            return;
        }
        InsertAt(~index, key, value);
    }
    void Add(K key, V value)
    {
        int32_t index = Search(key);
        if (index >= 0)
            morlat::corlib::RaiseDuplicateKey();
        InsertAt(~index, key, value);
    }
    bool ContainsKey(K key) { return Search(key) >= 0; }
    bool TryGetValue(K key, V& value)
    {
        int32_t index = Search(key);
        value = index < 0 ? V{} : _values.Get()->Elements()[index];
        return index >= 0;
    }
    bool Remove(K key)
    {
        int32_t index = Search(key);
        if (index < 0)
            return false;
        --_size;
        if (index < _size)
        {
            System::Copy(_keys, index + 1, _keys, index, _size - index);
            System::Copy(_values, index + 1, _values, index, _size - index);
        }
        _keys.Get()->Elements()[_size] = K{};
        _values.Get()->Elements()[_size] = V{};
        ++_version;
        return true;
    }
    void Clear()
    {
        if (_size > 0)
        {
            System::Clear(_keys, 0, _size);
            System::Clear(_values, 0, _size);
        }
        _size = 0;
        ++_version;
    }

    // The pair at a walk position, in key order.
    Pair WalkItem(int32_t i) const { return Pair{_keys.Get()->Elements()[i], _values.Get()->Elements()[i]}; }

    morlat::Ref<Generic::IEnumerator<Pair>> GetEnumerator() override
    {
        return morlat::New<morlat::corlib::IndexEnumerator<SortedDictionary, Pair>>(
            morlat::Ref<SortedDictionary>(this));
    }
    using Iterator = morlat::corlib::IndexIterator<SortedDictionary>;
    Iterator begin() noexcept { return Iterator(this); }
    typename Iterator::End end() const noexcept { return {}; }

    static void MorlatDescribe(morlat::ClassBuilder<SortedDictionary>& r)
    {
        r.method("Add", &SortedDictionary::Add);
        r.method("ContainsKey", &SortedDictionary::ContainsKey);
        r.method("Remove", &SortedDictionary::Remove);
        r.method("TryGetValue", &SortedDictionary::TryGetValue);
        r.method("Clear", &SortedDictionary::Clear);
        r.method("GetEnumerator", &SortedDictionary::GetEnumerator);
        r.property("Count", &SortedDictionary::get_Count);
        r.property("Item", &SortedDictionary::get_Item, &SortedDictionary::set_Item);
    }

    morlat::Ref<morlat::Array<K>> _keys;
    morlat::Ref<morlat::Array<V>> _values;
    int32_t _size = 0;
    int32_t _version = 0;
    morlat::Ref<Generic::IComparer<K>> _comparer;

private:
    // The index of the key, or the complement of where it belongs.
    int32_t Search(const K& key)
    {
        if constexpr (morlat::detail::IsRef<K>::value)
            if (key.IsNull())
                morlat::corlib::RaiseArgumentNull(u"key");
        if (_size == 0)
            return ~0;
        return morlat::corlib::BinarySearchRange(_keys.Get(), 0, _size, key, _comparer.Get());
    }

    void InsertAt(int32_t index, const K& key, const V& value)
    {
        int32_t capacity = _keys.IsNull() ? 0 : _keys.Get()->get_Length();
        if (_size == capacity)
        {
            int32_t grown = capacity == 0 ? 4 : capacity * 2;
            morlat::Ref<morlat::Array<K>> keys = _keys;
            morlat::Ref<morlat::Array<V>> values = _values;
            System::Resize(keys, grown);
            System::Resize(values, grown);
            _keys = keys;
            _values = values;
        }
        if (index < _size)
        {
            System::Copy(_keys, index, _keys, index + 1, _size - index);
            System::Copy(_values, index, _values, index + 1, _size - index);
        }
        _keys.Get()->Elements()[index] = key;
        _values.Get()->Elements()[index] = value;
        ++_size;
        ++_version;
    }
};

} // namespace System::Collections::Generic
