#pragma once
// System.Collections.Generic.Stack`1 (image "System"): a managed array that doubles when full
// (4 at first). Pop, Peek and walks start at the top; Pop and Peek of an empty stack raise
// InvalidOperationException. Not thread-safe: one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/ArrayMethods.h"
#include "Platform/morlat/corlib/Comparer.h"
#include "Platform/morlat/corlib/IndexEnumerator.h"

namespace System::Collections::Generic
{

template <class T>
class Stack final : public Object, public Generic::IEnumerable<T>
{
    MORLAT_GENERIC_CLASS(Stack, Object, "System", "System.Collections.Generic", "Stack`1", T)
    MORLAT_INTERFACES(Stack, Generic::IEnumerable<T>);
    using ItemArray = morlat::Array<T>;

    Stack() = default;

    int32_t get_Count() const noexcept { return _size; }

    void Push(T item)
    {
        int32_t capacity = _array.IsNull() ? 0 : _array.Get()->get_Length();
        if (_size == capacity)
        {
            morlat::Ref<ItemArray> array = _array;
            System::Resize(array, capacity == 0 ? 4 : capacity * 2);
            _array = array;
        }
        _array.Get()->Elements()[_size++] = item;
        ++_version;
    }
    T Pop()
    {
        if (_size == 0)
            morlat::corlib::RaiseInvalidOperation(u"Stack empty.");
        T* items = _array.Get()->Elements();
        T item = items[--_size];
        items[_size] = T{};
        ++_version;
        return item;
    }
    T Peek()
    {
        if (_size == 0)
            morlat::corlib::RaiseInvalidOperation(u"Stack empty.");
        return _array.Get()->Elements()[_size - 1];
    }
    void Clear()
    {
        if (_size > 0)
            System::Clear(_array, 0, _size);
        _size = 0;
        ++_version;
    }
    bool Contains(T item)
    {
        for (int32_t i = 0; i < _size; ++i)
            if (morlat::corlib::DefaultEquality<T>::Equal(WalkItem(i), item))
                return true;
        return false;
    }
    // Top first, as the stack is walked.
    morlat::Ref<ItemArray> ToArray()
    {
        morlat::Ref<ItemArray> array = ItemArray::New(_size);
        for (int32_t i = 0; i < _size; ++i)
            array->Elements()[i] = WalkItem(i);
        return array;
    }

    // The item `i` places below the top.
    T WalkItem(int32_t i) const { return _array.Get()->Elements()[_size - 1 - i]; }

    morlat::Ref<Generic::IEnumerator<T>> GetEnumerator() override
    {
        return morlat::New<morlat::corlib::IndexEnumerator<Stack, T>>(morlat::Ref<Stack>(this));
    }
    using Iterator = morlat::corlib::IndexIterator<Stack>;
    Iterator begin() noexcept { return Iterator(this); }
    typename Iterator::End end() const noexcept { return {}; }

    static void MorlatDescribe(morlat::ClassBuilder<Stack>& r)
    {
        r.method("Push", &Stack::Push);
        r.method("Pop", &Stack::Pop);
        r.method("Peek", &Stack::Peek);
        r.method("Clear", &Stack::Clear);
        r.method("GetEnumerator", &Stack::GetEnumerator);
        r.property("Count", &Stack::get_Count);
    }

    morlat::Ref<ItemArray> _array;
    int32_t _size = 0;
    int32_t _version = 0;
};

} // namespace System::Collections::Generic
