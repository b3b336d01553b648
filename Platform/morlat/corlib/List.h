#pragma once
// System.Collections.Generic.List`1: a growing array. Its fields are what native code reads and
// fills: `_items` (the element array, the class's second field after the static
// `_defaultCapacity`), `_size` (the count, the 32-bit field right after the array reference) and
// `_version`. The capacity goes 0, then 4, then doubles. Every change, writes through the
// indexer and sorts included, adds 1 to `_version`; an enumerator (or a range-for) that sees
// another version at its next step raises InvalidOperationException. Sorting is the library's
// stable merge sort (ArraySort.h). Not thread-safe: one thread at a time, as managed code uses it.
#include <cstdint>
#include <type_traits>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/corlib/ArrayMethods.h"
#include "Platform/morlat/corlib/CollectionInterfaces.h"
#include "Platform/morlat/corlib/CollectionSupport.h"
#include "Platform/morlat/corlib/Comparer.h"
#include "Platform/morlat/corlib/GenericDelegates.h"

namespace System::Collections::Generic
{

template <class T>
class List final : public Object, public Generic::IList<T>, public System::Collections::IList
{
    MORLAT_GENERIC_CLASS(List, Object, "mscorlib", "System.Collections.Generic", "List`1", T)
    MORLAT_INTERFACES(List, Generic::IList<T>, Generic::ICollection<T>, Generic::IEnumerable<T>,
                      System::Collections::IList, System::Collections::ICollection,
                      System::Collections::IEnumerable);
    using ItemArray = morlat::Array<T>;

    static constexpr int32_t _defaultCapacity = 4;

    List() { Ctor(); }
    explicit List(int32_t capacity)
    {
        if (capacity < 0)
            morlat::corlib::RaiseArgumentOutOfRange(u"capacity", u"Non-negative number required.");
        _items = capacity == 0 ? EmptyItems() : ItemArray::New(capacity);
    }
    explicit List(morlat::Ref<Generic::IEnumerable<T>> collection)
    {
        if (collection.IsNull())
            morlat::corlib::RaiseArgumentNull(u"collection");
        Ctor();
        AddRange(collection);
    }

    // The parameterless constructor's work, also run by name (".ctor").
    void Ctor() { _items = EmptyItems(); }

    int32_t get_Capacity() const noexcept { return _items.IsNull() ? 0 : _items.Get()->get_Length(); }
    void set_Capacity(int32_t value)
    {
        if (value < _size)
            morlat::corlib::RaiseArgumentOutOfRange(u"value", u"capacity was less than the current size.");
        if (value == get_Capacity())
            return;
        morlat::Ref<ItemArray> items = value == 0 ? EmptyItems() : ItemArray::New(value);
        if (_size > 0)
            System::Copy(_items, 0, items, 0, _size);
        _items = items;
    }

    int32_t get_Count() override { return _size; }

    T get_Item(int32_t index) override
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size))
            morlat::corlib::RaiseIndexOutOfCollection(u"index");
        return _items.Get()->Elements()[index];
    }
    void set_Item(int32_t index, T value) override
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size))
            morlat::corlib::RaiseIndexOutOfCollection(u"index");
        _items.Get()->Elements()[index] = value;
        ++_version;
    }

    void Add(T item) override
    {
        if (_size == get_Capacity())
            EnsureCapacity(_size + 1);
        _items.Get()->Elements()[_size++] = item;
        ++_version;
    }

    void AddRange(morlat::Ref<Generic::IEnumerable<T>> collection)
    {
        if (collection.IsNull())
            morlat::corlib::RaiseArgumentNull(u"collection");
        if (morlat::ObjectOfInterface(collection.Get()) == this)
        {
            // Adding a list to itself doubles it; its enumerator would see the change.
            int32_t count = _size;
            EnsureCapacity(_size + count);
            System::Copy(_items, 0, _items, _size, count);
            _size += count;
            ++_version;
            return;
        }
        morlat::Ref<Generic::IEnumerator<T>> e = collection->GetEnumerator();
        while (e->MoveNext())
            Add(e->get_Current());
    }

    void Insert(int32_t index, T item) override
    {
        if (static_cast<uint32_t>(index) > static_cast<uint32_t>(_size))
            morlat::corlib::RaiseArgumentOutOfRange(u"index",
                                                    u"Index must be within the bounds of the List.");
        if (_size == get_Capacity())
            EnsureCapacity(_size + 1);
        if (index < _size)
            System::Copy(_items, index, _items, index + 1, _size - index);
        _items.Get()->Elements()[index] = item;
        ++_size;
        ++_version;
    }

    bool Remove(T item) override
    {
        int32_t index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }

    void RemoveAt(int32_t index) override
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size))
            morlat::corlib::RaiseIndexOutOfCollection(u"index");
        --_size;
        if (index < _size)
            System::Copy(_items, index + 1, _items, index, _size - index);
        _items.Get()->Elements()[_size] = T{};
        ++_version;
    }

    // Removes every element the predicate accepts; returns how many went. Should the predicate
    // raise, the elements it accepted so far are gone and every other one is kept.
    int32_t RemoveAll(morlat::Ref<Predicate<T>> match)
    {
        if (match.IsNull())
            morlat::corlib::RaiseArgumentNull(u"match");
        T* items = _items.Get()->Elements();
        int32_t kept = 0;
        int32_t next = 0;
        try
        {
            for (; next < _size; ++next)
            {
                if (!match->Invoke(items[next]))
                    items[kept++] = items[next];
            }
        }
        catch (...)
        {
            CloseGap(kept, next);
            throw;
        }
        CloseGap(kept, next);
        return next - kept;
    }

    void Clear() override
    {
        if (_size > 0)
            System::Clear(_items, 0, _size);
        _size = 0;
        ++_version;
    }

    bool Contains(T item) override { return IndexOf(item) >= 0; }
    int32_t IndexOf(T item) override
    {
        const T* items = _items.IsNull() ? nullptr : _items.Get()->Elements();
        for (int32_t i = 0; i < _size; ++i)
            if (morlat::corlib::DefaultEquality<T>::Equal(items[i], item))
                return i;
        return -1;
    }

    T Find(morlat::Ref<Predicate<T>> match)
    {
        int32_t index = FindIndex(match);
        return index < 0 ? T{} : _items.Get()->Elements()[index];
    }
    T FindLast(morlat::Ref<Predicate<T>> match)
    {
        if (match.IsNull())
            morlat::corlib::RaiseArgumentNull(u"match");
        for (int32_t i = _size - 1; i >= 0; --i)
        {
            T item = _items.Get()->Elements()[i];
            if (match->Invoke(item))
                return item;
        }
        return T{};
    }
    int32_t FindIndex(morlat::Ref<Predicate<T>> match) { return FindIndex(0, match); }
    int32_t FindIndex(int32_t startIndex, morlat::Ref<Predicate<T>> match)
    {
        if (static_cast<uint32_t>(startIndex) > static_cast<uint32_t>(_size))
            morlat::corlib::RaiseArgumentOutOfRange(u"startIndex", u"Index was out of range.");
        if (match.IsNull())
            morlat::corlib::RaiseArgumentNull(u"match");
        for (int32_t i = startIndex; i < _size; ++i)
            if (match->Invoke(_items.Get()->Elements()[i]))
                return i;
        return -1;
    }
    morlat::Ref<List> FindAll(morlat::Ref<Predicate<T>> match)
    {
        if (match.IsNull())
            morlat::corlib::RaiseArgumentNull(u"match");
        morlat::Ref<List> found = morlat::New<List>();
        for (int32_t i = 0; i < _size; ++i)
        {
            T item = _items.Get()->Elements()[i];
            if (match->Invoke(item))
                found->Add(item);
        }
        return found;
    }
    bool Exists(morlat::Ref<Predicate<T>> match) { return FindIndex(match) >= 0; }

    // Raises InvalidOperationException when the action changes the list.
    void ForEach(morlat::Ref<ActionT<T>> action)
    {
        if (action.IsNull())
            morlat::corlib::RaiseArgumentNull(u"action");
        int32_t version = _version;
        for (int32_t i = 0; i < _size; ++i)
        {
            if (version != _version)
                break;
            action->Invoke(_items.Get()->Elements()[i]);
        }
        if (version != _version)
            morlat::corlib::RaiseCollectionModified();
    }

    morlat::Ref<List> GetRange(int32_t index, int32_t count)
    {
        morlat::corlib::CheckArrayRange(this, _size, index, count, u"list");
        morlat::Ref<List> range = morlat::New<List>(count);
        if (count > 0)
            System::Copy(_items, index, range->_items, 0, count);
        range->_size = count;
        return range;
    }

    void Reverse() { Reverse(0, _size); }
    void Reverse(int32_t index, int32_t count)
    {
        morlat::corlib::CheckArrayRange(this, _size, index, count, u"list");
        if (count > 0)
            System::Reverse(_items, index, count);
        ++_version;
    }

    void Sort() { Sort(0, _size, nullptr); }
    void Sort(morlat::Ref<Generic::IComparer<T>> comparer) { Sort(0, _size, comparer); }
    void Sort(int32_t index, int32_t count, morlat::Ref<Generic::IComparer<T>> comparer)
    {
        morlat::corlib::CheckArrayRange(this, _size, index, count, u"list");
        ++_version;
        morlat::corlib::SortRangeWith(_items.Get(), index, count, comparer.Get());
    }
    void Sort(morlat::Ref<Comparison<T>> comparison)
    {
        if (comparison.IsNull())
            morlat::corlib::RaiseArgumentNull(u"comparison");
        ++_version;
        morlat::corlib::SortRangeWith(_items.Get(), 0, _size, comparison.Get());
    }

    int32_t BinarySearch(T item, morlat::Ref<Generic::IComparer<T>> comparer = nullptr)
    {
        return morlat::corlib::BinarySearchRange(_items.Get(), 0, _size, item, comparer.Get());
    }

    morlat::Ref<ItemArray> ToArray()
    {
        morlat::Ref<ItemArray> array = ItemArray::New(_size);
        if (_size > 0)
            System::Copy(_items, 0, array, 0, _size);
        return array;
    }
    void CopyTo(morlat::Ref<ItemArray> array) { CopyTo(array, 0); }
    void CopyTo(morlat::Ref<ItemArray> array, int32_t arrayIndex)
    {
        System::Copy(_items, 0, array, arrayIndex, _size);
    }

    class Enumerator;
    morlat::Ref<Generic::IEnumerator<T>> GetEnumerator() override;

    // The untyped members of IList; values travel boxed.
    morlat::Ref<System::Collections::IEnumerator> GetObjectEnumerator() override
    {
        return morlat::New<ObjectEnumerator<T>>(GetEnumerator());
    }
    morlat::Ref<Object> GetObjectItem(int32_t index) override
    {
        return morlat::corlib::ToObject(get_Item(index));
    }
    void SetObjectItem(int32_t index, morlat::Ref<Object> value) override
    {
        set_Item(index, morlat::corlib::FromObject<T>(value));
    }
    int32_t AddObject(morlat::Ref<Object> value) override
    {
        Add(morlat::corlib::FromObject<T>(value));
        return _size - 1;
    }

    // Range-for walks the list as foreach does: a change made during the walk raises
    // InvalidOperationException at the next step.
    struct End
    {
    };
    class Iterator
    {
    public:
        Iterator(List* list) noexcept : list_(list), version_(list->_version) {}
        bool operator!=(End)
        {
            if (version_ != list_->_version)
                morlat::corlib::RaiseCollectionModified();
            return index_ < list_->_size;
        }
        T operator*() const { return list_->_items.Get()->Elements()[index_]; }
        Iterator& operator++() noexcept
        {
            ++index_;
            return *this;
        }

    private:
        List* list_;
        int32_t index_ = 0;
        int32_t version_;
    };
    Iterator begin() noexcept { return Iterator(this); }
    End end() const noexcept { return {}; }

    static void MorlatDescribe(morlat::ClassBuilder<List>& r);

    morlat::Ref<ItemArray> _items;
    int32_t _size = 0;
    int32_t _version = 0;

private:
    void EnsureCapacity(int32_t min)
    {
        int32_t capacity = get_Capacity();
        if (capacity >= min)
            return;
        int32_t grown =
            capacity == 0 ? _defaultCapacity : (capacity > 0x3fffffff ? 0x7fffffff : capacity * 2);
        set_Capacity(grown < min ? min : grown);
    }

    // After a removal walk: the unexamined elements [next, size) move down behind the kept ones
    // and the freed tail goes back to zero, so the collector does not keep removed elements.
    void CloseGap(int32_t kept, int32_t next)
    {
        int32_t rest = _size - next;
        if (kept != next)
        {
            if (rest > 0)
                System::Copy(_items, next, _items, kept, rest);
            System::Clear(_items, kept + rest, next - kept);
            ++_version;
        }
        _size = kept + rest;
    }

    static morlat::Ref<ItemArray> EmptyItems()
    {
        // One shared empty array per element type, in the data segments the collector scans.
        static ItemArray* const empty = ItemArray::New(0).Get();
        return morlat::Ref<ItemArray>(empty);
    }
};

template <class T>
class List<T>::Enumerator final : public Object, public Generic::IEnumerator<T>, public System::IDisposable
{
    MORLAT_CORLIB_NESTED_GENERIC_CLASS(Enumerator, Object, List, "Enumerator", T)
    MORLAT_INTERFACES(Enumerator, Generic::IEnumerator<T>, System::IDisposable);
    explicit Enumerator(morlat::Ref<List> list) noexcept : _list(list), _version(list.Get()->_version) {}

    bool MoveNext() override
    {
        List* list = _list.Get();
        if (_version != list->_version)
            morlat::corlib::RaiseCollectionModified();
        if (_index < list->_size)
        {
            _current = list->_items.Get()->Elements()[_index++];
            return true;
        }
        _index = list->_size + 1;
        _current = T{};
        return false;
    }
    T get_Current() override { return _current; }
    morlat::Ref<Object> GetObjectCurrent()
    {
        if (_index == 0 || _index == _list.Get()->_size + 1)
            morlat::corlib::RaiseEnumerationNotRunning();
        return morlat::corlib::ToObject(_current);
    }
    void Dispose() override {}

    static void MorlatDescribe(morlat::ClassBuilder<Enumerator>& r)
    {
        r.method("MoveNext", &Enumerator::MoveNext);
        r.method("get_Current", &Enumerator::get_Current);
        r.method("System.Collections.IEnumerator.get_Current", &Enumerator::GetObjectCurrent);
        r.method("Dispose", &Enumerator::Dispose);
    }

    morlat::Ref<List> _list;
    int32_t _index = 0;
    int32_t _version = 0;
    T _current{};
};

template <class T>
morlat::Ref<Generic::IEnumerator<T>> List<T>::GetEnumerator()
{
    return morlat::New<Enumerator>(morlat::Ref<List>(this));
}

template <class T>
void List<T>::MorlatDescribe(morlat::ClassBuilder<List>& r)
{
    r.staticField("_defaultCapacity", &List::_defaultCapacity);
    r.field("_items", &List::_items);
    r.field("_size", &List::_size);
    r.field("_version", &List::_version);
    r.method(".ctor", &List::Ctor);
    r.method("Add", &List::Add);
    r.method("GetEnumerator", &List::GetEnumerator);
    r.method("System.Collections.Generic.IEnumerable`1.GetEnumerator", &List::GetEnumerator);
    r.method("System.Collections.IEnumerable.GetEnumerator", &List::GetObjectEnumerator);
    r.property("Count", &List::get_Count);
    r.method("System.Collections.Generic.ICollection`1.get_Count", &List::get_Count);
    r.property("Item", &List::get_Item, &List::set_Item);
    r.method("System.Collections.Generic.IList`1.get_Item", &List::get_Item);
    r.property("Capacity", &List::get_Capacity, &List::set_Capacity);
    r.method("Clear", &List::Clear);
    r.method("Contains", &List::Contains);
    r.method("Remove", &List::Remove);
    r.method("RemoveAt", &List::RemoveAt);
    r.method("Insert", &List::Insert);
    r.method("IndexOf", &List::IndexOf);
    r.method("ToArray", &List::ToArray);
}

} // namespace System::Collections::Generic
