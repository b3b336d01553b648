#pragma once
// System.Collections.Generic.Queue`1 (image "System"): a ring over a managed array that doubles
// when full (4 at first). Items come out, and are walked, in the order they went in; Dequeue and
// Peek of an empty queue raise InvalidOperationException. Not thread-safe: one thread at a time.
#include <cstdint>
#include <cstring>

#include "Platform/morlat/corlib/Comparer.h"
#include "Platform/morlat/corlib/IndexEnumerator.h"

namespace System::Collections::Generic
{

template <class T>
class Queue final : public Object, public Generic::IEnumerable<T>
{
    MORLAT_GENERIC_CLASS(Queue, Object, "System", "System.Collections.Generic", "Queue`1", T)
    MORLAT_INTERFACES(Queue, Generic::IEnumerable<T>);
    using ItemArray = morlat::Array<T>;

    Queue() = default;

    int32_t get_Count() const noexcept { return _size; }

    void Enqueue(T item)
    {
        int32_t capacity = _array.IsNull() ? 0 : _array.Get()->get_Length();
        if (_size == capacity)
            Regrow(capacity == 0 ? 4 : capacity * 2);
        _array.Get()->Elements()[_tail] = item;
        _tail = (_tail + 1) % _array.Get()->get_Length();
        ++_size;
        ++_version;
    }
    T Dequeue()
    {
        if (_size == 0)
            morlat::corlib::RaiseInvalidOperation(u"Queue empty.");
        T* items = _array.Get()->Elements();
        T item = items[_head];
        items[_head] = T{};
        _head = (_head + 1) % _array.Get()->get_Length();
        --_size;
        ++_version;
        return item;
    }
    T Peek()
    {
        if (_size == 0)
            morlat::corlib::RaiseInvalidOperation(u"Queue empty.");
        return _array.Get()->Elements()[_head];
    }
    void Clear()
    {
        if (!_array.IsNull())
            std::memset(static_cast<void*>(_array.Get()->Elements()), 0,
                        sizeof(T) * static_cast<size_t>(_array.Get()->get_Length()));
        _head = 0;
        _tail = 0;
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
    morlat::Ref<ItemArray> ToArray()
    {
        morlat::Ref<ItemArray> array = ItemArray::New(_size);
        for (int32_t i = 0; i < _size; ++i)
            array->Elements()[i] = WalkItem(i);
        return array;
    }

    // The item `i` places behind the head.
    T WalkItem(int32_t i) const { return _array.Get()->Elements()[(_head + i) % _array.Get()->get_Length()]; }

    morlat::Ref<Generic::IEnumerator<T>> GetEnumerator() override
    {
        return morlat::New<morlat::corlib::IndexEnumerator<Queue, T>>(morlat::Ref<Queue>(this));
    }
    using Iterator = morlat::corlib::IndexIterator<Queue>;
    Iterator begin() noexcept { return Iterator(this); }
    typename Iterator::End end() const noexcept { return {}; }

    static void MorlatDescribe(morlat::ClassBuilder<Queue>& r)
    {
        r.method("Enqueue", &Queue::Enqueue);
        r.method("Dequeue", &Queue::Dequeue);
        r.method("Peek", &Queue::Peek);
        r.method("Clear", &Queue::Clear);
        r.method("GetEnumerator", &Queue::GetEnumerator);
        r.property("Count", &Queue::get_Count);
    }

    morlat::Ref<ItemArray> _array;
    int32_t _head = 0;
    int32_t _tail = 0;
    int32_t _size = 0;
    int32_t _version = 0;

private:
    void Regrow(int32_t capacity)
    {
        morlat::Ref<ItemArray> array = ItemArray::New(capacity);
        for (int32_t i = 0; i < _size; ++i)
            array->Elements()[i] = WalkItem(i);
        _array = array;
        _head = 0;
        _tail = _size % capacity;
    }
};

} // namespace System::Collections::Generic
