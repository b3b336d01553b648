#include "Platform/morlat/corlib/ObjectStack.h"

#include "Platform/morlat/corlib/ArrayMethods.h"

namespace System::Collections
{

using morlat::Ref;

void Stack::Push(Ref<Object> obj)
{
    int32_t capacity = _array.IsNull() ? 0 : _array.Get()->get_Length();
    if (_size == capacity)
    {
        Ref<ItemArray> array = _array;
        System::Resize(array, capacity == 0 ? 4 : capacity * 2);
        _array = array;
    }
    _array.Get()->Elements()[_size++] = obj;
    ++_version;
}

Ref<Object> Stack::Pop()
{
    if (_size == 0)
        morlat::corlib::RaiseInvalidOperation(u"Stack empty.");
    Ref<Object>* items = _array.Get()->Elements();
    Ref<Object> item = items[--_size];
    items[_size] = nullptr;
    ++_version;
    return item;
}

Ref<Object> Stack::Peek()
{
    if (_size == 0)
        morlat::corlib::RaiseInvalidOperation(u"Stack empty.");
    return _array.Get()->Elements()[_size - 1];
}

void Stack::Clear()
{
    if (_size > 0)
        System::Clear(_array, 0, _size);
    _size = 0;
    ++_version;
}

bool Stack::Contains(Ref<Object> obj)
{
    for (int32_t i = 0; i < _size; ++i)
        if (morlat::corlib::ObjectEquals(_array.Get()->Elements()[i].Get(), obj.Get()))
            return true;
    return false;
}

Ref<Stack::ItemArray> Stack::ToArray()
{
    Ref<ItemArray> array = ItemArray::New(_size);
    for (int32_t i = 0; i < _size; ++i)
        array->Elements()[i] = WalkItem(i);
    return array;
}

Ref<IEnumerator> Stack::GetEnumerator()
{
    return morlat::New<morlat::corlib::ObjectIndexEnumerator<Stack>>(Ref<Stack>(this));
}

} // namespace System::Collections

MORLAT_DESCRIBE(System::Collections::Stack, r)
{
    r.method("Push", &Stack::Push);
    r.method("Pop", &Stack::Pop);
    r.method("Peek", &Stack::Peek);
    r.method("Clear", &Stack::Clear);
    r.method("Contains", &Stack::Contains);
    r.method("GetEnumerator", &Stack::GetEnumerator);
    r.property("Count", &Stack::get_Count);
}
