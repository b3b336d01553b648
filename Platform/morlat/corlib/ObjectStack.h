#pragma once
// System.Collections.Stack: the untyped stack, with the rules of Stack`1: Pop, Peek and walks
// start at the top; Pop and Peek of an empty stack raise InvalidOperationException. Not
// thread-safe: one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/CollectionInterfaces.h"
#include "Platform/morlat/corlib/IndexEnumerator.h"

namespace System::Collections
{

// Not sealed: the engine's managed code names a stack class of its own that adds nothing.
class Stack : public Object, public ICollection
{
    MORLAT_CLASS(Stack, Object, "mscorlib", "System.Collections", "Stack")
    MORLAT_INTERFACES(Stack, ICollection, IEnumerable);
    MORLAT_MEMBERS(Stack);
    using ItemArray = morlat::Array<morlat::Ref<Object>>;

    Stack() = default;

    int32_t get_Count() noexcept override { return _size; }
    void Push(morlat::Ref<Object> obj);
    morlat::Ref<Object> Pop();
    morlat::Ref<Object> Peek();
    void Clear();
    bool Contains(morlat::Ref<Object> obj);
    // Top first.
    morlat::Ref<ItemArray> ToArray();
    morlat::Ref<IEnumerator> GetEnumerator();
    morlat::Ref<IEnumerator> GetObjectEnumerator() override { return GetEnumerator(); }

    // The item `i` places below the top.
    morlat::Ref<Object> WalkItem(int32_t i) const { return _array.Get()->Elements()[_size - 1 - i]; }
    using Iterator = morlat::corlib::IndexIterator<Stack>;
    Iterator begin() noexcept { return Iterator(this); }
    Iterator::End end() const noexcept { return {}; }

    morlat::Ref<ItemArray> _array;
    int32_t _size = 0;
    int32_t _version = 0;
};

} // namespace System::Collections
