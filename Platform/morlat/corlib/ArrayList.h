#pragma once
// System.Collections.ArrayList: the untyped growing list (0, then 4, then doubling), with the
// same rules as List`1: index checks raise ArgumentOutOfRangeException, a change during a walk
// raises InvalidOperationException at the next step, Sort is the library's stable sort in the
// untyped default order (Comparer.Default). Native code builds and reads it by name (".ctor",
// "Add", "get_Count", "get_Item", "GetEnumerator"). Not thread-safe: one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/CollectionInterfaces.h"
#include "Platform/morlat/corlib/IndexEnumerator.h"

namespace System::Collections
{

class ArrayList final : public Object, public IList
{
    MORLAT_CLASS(ArrayList, Object, "mscorlib", "System.Collections", "ArrayList")
    MORLAT_INTERFACES(ArrayList, IList, ICollection, IEnumerable);
    MORLAT_MEMBERS(ArrayList);
    using ItemArray = morlat::Array<morlat::Ref<Object>>;

    ArrayList();
    explicit ArrayList(int32_t capacity);
    void Ctor();

    int32_t get_Count() noexcept override { return _size; }
    int32_t get_Capacity() const noexcept;
    void set_Capacity(int32_t value);

    morlat::Ref<Object> get_Item(int32_t index);
    void set_Item(int32_t index, morlat::Ref<Object> value);
    // Returns the new item's index.
    int32_t Add(morlat::Ref<Object> value);
    void Insert(int32_t index, morlat::Ref<Object> value);
    void Remove(morlat::Ref<Object> value);
    void RemoveAt(int32_t index);
    void Clear();
    bool Contains(morlat::Ref<Object> value);
    int32_t IndexOf(morlat::Ref<Object> value);
    void Reverse();
    void Sort();
    void Sort(morlat::Ref<IComparer> comparer);
    morlat::Ref<ItemArray> ToArray();
    morlat::Ref<IEnumerator> GetEnumerator();

    morlat::Ref<Object> GetObjectItem(int32_t index) override { return get_Item(index); }
    void SetObjectItem(int32_t index, morlat::Ref<Object> value) override { set_Item(index, value); }
    int32_t AddObject(morlat::Ref<Object> value) override { return Add(value); }
    morlat::Ref<IEnumerator> GetObjectEnumerator() override { return GetEnumerator(); }

    morlat::Ref<Object> WalkItem(int32_t i) const { return _items.Get()->Elements()[i]; }
    using Iterator = morlat::corlib::IndexIterator<ArrayList>;
    Iterator begin() noexcept { return Iterator(this); }
    Iterator::End end() const noexcept { return {}; }

    morlat::Ref<ItemArray> _items;
    int32_t _size = 0;
    int32_t _version = 0;

private:
    void EnsureCapacity(int32_t min);
};

} // namespace System::Collections
