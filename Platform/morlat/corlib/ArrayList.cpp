#include "Platform/morlat/corlib/ArrayList.h"

#include "Platform/morlat/corlib/ArrayMethods.h"

namespace System::Collections
{

using morlat::Ref;

namespace
{

struct ArrayListDefaultOrder
{
    int32_t operator()(const Ref<Object>& a, const Ref<Object>& b) const
    {
        return morlat::corlib::ObjectCompare(a.Get(), b.Get());
    }
};

struct ArrayListComparerOrder
{
    IComparer* comparer;
    int32_t operator()(const Ref<Object>& a, const Ref<Object>& b) const { return comparer->Compare(a, b); }
};

Ref<ArrayList::ItemArray> EmptyArrayListItems()
{
    static ArrayList::ItemArray* const empty = ArrayList::ItemArray::New(0).Get();
    return Ref<ArrayList::ItemArray>(empty);
}

} // namespace

ArrayList::ArrayList()
{
    Ctor();
}

ArrayList::ArrayList(int32_t capacity)
{
    if (capacity < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"capacity", u"Non-negative number required.");
    _items = capacity == 0 ? EmptyArrayListItems() : ItemArray::New(capacity);
}

void ArrayList::Ctor()
{
    _items = EmptyArrayListItems();
}

int32_t ArrayList::get_Capacity() const noexcept
{
    return _items.IsNull() ? 0 : _items.Get()->get_Length();
}

void ArrayList::set_Capacity(int32_t value)
{
    if (value < _size)
        morlat::corlib::RaiseArgumentOutOfRange(u"value", u"capacity was less than the current size.");
    if (value == get_Capacity())
        return;
    Ref<ItemArray> items = value == 0 ? EmptyArrayListItems() : ItemArray::New(value);
    if (_size > 0)
        System::Copy(_items, 0, items, 0, _size);
    _items = items;
}

void ArrayList::EnsureCapacity(int32_t min)
{
    int32_t capacity = get_Capacity();
    if (capacity >= min)
        return;
    int32_t grown = capacity == 0 ? 4 : (capacity > 0x3fffffff ? 0x7fffffff : capacity * 2);
    set_Capacity(grown < min ? min : grown);
}

Ref<Object> ArrayList::get_Item(int32_t index)
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size))
        morlat::corlib::RaiseIndexOutOfCollection(u"index");
    return _items.Get()->Elements()[index];
}

void ArrayList::set_Item(int32_t index, Ref<Object> value)
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size))
        morlat::corlib::RaiseIndexOutOfCollection(u"index");
    _items.Get()->Elements()[index] = value;
    ++_version;
}

int32_t ArrayList::Add(Ref<Object> value)
{
    if (_size == get_Capacity())
        EnsureCapacity(_size + 1);
    _items.Get()->Elements()[_size] = value;
    ++_version;
    return _size++;
}

void ArrayList::Insert(int32_t index, Ref<Object> value)
{
    if (static_cast<uint32_t>(index) > static_cast<uint32_t>(_size))
        morlat::corlib::RaiseArgumentOutOfRange(u"index",
                                                u"Insertion index was out of range. Must be non-negative "
                                                u"and less than or equal to size.");
    if (_size == get_Capacity())
        EnsureCapacity(_size + 1);
    if (index < _size)
        System::Copy(_items, index, _items, index + 1, _size - index);
    _items.Get()->Elements()[index] = value;
    ++_size;
    ++_version;
}

void ArrayList::Remove(Ref<Object> value)
{
    int32_t index = IndexOf(value);
    if (index >= 0)
        RemoveAt(index);
}

void ArrayList::RemoveAt(int32_t index)
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size))
        morlat::corlib::RaiseIndexOutOfCollection(u"index");
    --_size;
    if (index < _size)
        System::Copy(_items, index + 1, _items, index, _size - index);
    _items.Get()->Elements()[_size] = nullptr;
    ++_version;
}

void ArrayList::Clear()
{
    if (_size > 0)
        System::Clear(_items, 0, _size);
    _size = 0;
    ++_version;
}

bool ArrayList::Contains(Ref<Object> value)
{
    return IndexOf(value) >= 0;
}

int32_t ArrayList::IndexOf(Ref<Object> value)
{
    for (int32_t i = 0; i < _size; ++i)
        if (morlat::corlib::ObjectEquals(_items.Get()->Elements()[i].Get(), value.Get()))
            return i;
    return -1;
}

void ArrayList::Reverse()
{
    if (_size > 0)
        System::Reverse(_items, 0, _size);
    ++_version;
}

void ArrayList::Sort()
{
    ++_version;
    ArrayListDefaultOrder order;
    morlat::corlib::SortRange(_items.Get(), 0, _size, order);
}

void ArrayList::Sort(Ref<IComparer> comparer)
{
    if (comparer.IsNull())
    {
        Sort();
        return;
    }
    ++_version;
    ArrayListComparerOrder order{comparer.Get()};
    morlat::corlib::SortRange(_items.Get(), 0, _size, order);
}

Ref<ArrayList::ItemArray> ArrayList::ToArray()
{
    Ref<ItemArray> array = ItemArray::New(_size);
    if (_size > 0)
        System::Copy(_items, 0, array, 0, _size);
    return array;
}

Ref<IEnumerator> ArrayList::GetEnumerator()
{
    return morlat::New<morlat::corlib::ObjectIndexEnumerator<ArrayList>>(Ref<ArrayList>(this));
}

} // namespace System::Collections

MORLAT_DESCRIBE(System::Collections::ArrayList, r)
{
    r.field("_items", &ArrayList::_items);
    r.field("_size", &ArrayList::_size);
    r.field("_version", &ArrayList::_version);
    r.method(".ctor", &ArrayList::Ctor);
    r.method("Add", &ArrayList::Add);
    r.method("GetEnumerator", &ArrayList::GetEnumerator);
    r.property("Count", &ArrayList::get_Count);
    r.property("Item", &ArrayList::get_Item, &ArrayList::set_Item);
    r.property("Capacity", &ArrayList::get_Capacity, &ArrayList::set_Capacity);
    r.method("Insert", &ArrayList::Insert);
    r.method("Remove", &ArrayList::Remove);
    r.method("RemoveAt", &ArrayList::RemoveAt);
    r.method("Clear", &ArrayList::Clear);
    r.method("Contains", &ArrayList::Contains);
    r.method("IndexOf", &ArrayList::IndexOf);
    r.method("ToArray", &ArrayList::ToArray);
}
