#pragma once
// The collection interfaces of System.Collections and System.Collections.Generic, and the
// comparison interfaces of System.
//
// C++ cannot give one class two members that differ only in their result, which the managed
// classes do through explicit implementations (the typed `T Current` beside the untyped
// `object IEnumerator.Current`). So the generic interfaces carry the managed names, and the
// untyped interfaces name a member that would collide after what it returns
// (`GetObjectEnumerator`, `GetObjectItem`); by-name calls see the managed names either way, since
// the classes register them. Each interface derives from the ones it extends, so a class lists
// its most derived interfaces as C++ bases and all of them in MORLAT_INTERFACES.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/corlib/KeyValuePair.h"

// Declares, in its body, a class nested in an instance of a generic class (List`1/Enumerator of
// one element type): like MORLAT_NESTED_CLASS, but each instance is a class of its own, found by
// name only through its outer class's open definition.
#define MORLAT_CORLIB_NESTED_GENERIC_CLASS(Self, BaseClass, Outer, className, ...)                           \
public:                                                                                                      \
    using Base = BaseClass;                                                                                  \
    static ::morlat::Class* StaticClass() noexcept                                                           \
    {                                                                                                        \
        static ::morlat::Class* const klass =                                                                \
            ::morlat::DefineClass<Self>(Outer::StaticClass()->image->name, Outer::StaticClass()->namespaze,  \
                                        className, ::morlat::kClassGenericInstance, Outer::StaticClass(),    \
                                        nullptr, ::morlat::GenericArgumentClasses<__VA_ARGS__>(),            \
                                        static_cast<uint32_t>(std::tuple_size_v<std::tuple<__VA_ARGS__>>));  \
        return klass;                                                                                        \
    }                                                                                                        \
    explicit Self(::morlat::RawInit raw) noexcept : BaseClass(raw) {}                                        \
    friend struct ::morlat::MemberAccess;

namespace System
{

class IComparable
{
    MORLAT_INTERFACE(IComparable, "mscorlib", "System", "IComparable")
    // Raises ArgumentException for an object of another type.
    virtual int32_t CompareTo(morlat::Ref<Object> obj) = 0;

protected:
    ~IComparable() = default;
};

template <class T>
class IComparable_1
{
    MORLAT_GENERIC_INTERFACE(IComparable_1, "mscorlib", "System", "IComparable`1", T)
    virtual int32_t CompareTo(T other) = 0;

protected:
    ~IComparable_1() = default;
};

template <class T>
class IEquatable
{
    MORLAT_GENERIC_INTERFACE(IEquatable, "mscorlib", "System", "IEquatable`1", T)
    virtual bool Equals(T other) = 0;

protected:
    ~IEquatable() = default;
};

} // namespace System

namespace System::Collections
{

class IEnumerable
{
    MORLAT_INTERFACE(IEnumerable, "mscorlib", "System.Collections", "IEnumerable")
    // The managed GetEnumerator.
    virtual morlat::Ref<IEnumerator> GetObjectEnumerator() = 0;

protected:
    ~IEnumerable() = default;
};

class ICollection : public IEnumerable
{
    MORLAT_INTERFACE(ICollection, "mscorlib", "System.Collections", "ICollection")
    virtual int32_t get_Count() = 0;

protected:
    ~ICollection() = default;
};

class IList : public ICollection
{
    MORLAT_INTERFACE(IList, "mscorlib", "System.Collections", "IList")
    // The managed get_Item, set_Item and Add; Add returns the new item's index.
    virtual morlat::Ref<Object> GetObjectItem(int32_t index) = 0;
    virtual void SetObjectItem(int32_t index, morlat::Ref<Object> value) = 0;
    virtual int32_t AddObject(morlat::Ref<Object> value) = 0;

protected:
    ~IList() = default;
};

struct DictionaryEntry;

class IDictionaryEnumerator
{
    MORLAT_INTERFACE(IDictionaryEnumerator, "mscorlib", "System.Collections", "IDictionaryEnumerator")
    virtual morlat::Ref<Object> get_Key() = 0;
    virtual morlat::Ref<Object> get_Value() = 0;

protected:
    ~IDictionaryEnumerator() = default;
};

class IDictionary : public ICollection
{
    MORLAT_INTERFACE(IDictionary, "mscorlib", "System.Collections", "IDictionary")
    // The managed get_Item, set_Item, Add and GetEnumerator.
    virtual morlat::Ref<Object> GetObjectItem(morlat::Ref<Object> key) = 0;
    virtual void SetObjectItem(morlat::Ref<Object> key, morlat::Ref<Object> value) = 0;
    virtual void AddObject(morlat::Ref<Object> key, morlat::Ref<Object> value) = 0;
    virtual morlat::Ref<Object> GetDictionaryEnumerator() = 0;

protected:
    ~IDictionary() = default;
};

class IComparer
{
    MORLAT_INTERFACE(IComparer, "mscorlib", "System.Collections", "IComparer")
    virtual int32_t Compare(morlat::Ref<Object> x, morlat::Ref<Object> y) = 0;

protected:
    ~IComparer() = default;
};

class IEqualityComparer
{
    MORLAT_INTERFACE(IEqualityComparer, "mscorlib", "System.Collections", "IEqualityComparer")
    virtual bool Equals(morlat::Ref<Object> x, morlat::Ref<Object> y) = 0;
    virtual int32_t GetHashCode(morlat::Ref<Object> obj) = 0;

protected:
    ~IEqualityComparer() = default;
};

} // namespace System::Collections

namespace System::Collections::Generic
{

// The typed enumerator; its untyped view is ObjectEnumerator (Comparer.h) where one is asked for.
template <class T>
class IEnumerator
{
    MORLAT_GENERIC_INTERFACE(IEnumerator, "mscorlib", "System.Collections.Generic", "IEnumerator`1", T)
    virtual bool MoveNext() = 0;
    virtual T get_Current() = 0;

protected:
    ~IEnumerator() = default;
};

template <class T>
class IEnumerable
{
    MORLAT_GENERIC_INTERFACE(IEnumerable, "mscorlib", "System.Collections.Generic", "IEnumerable`1", T)
    virtual morlat::Ref<IEnumerator<T>> GetEnumerator() = 0;

protected:
    ~IEnumerable() = default;
};

template <class T>
class ICollection : public IEnumerable<T>
{
    MORLAT_GENERIC_INTERFACE(ICollection, "mscorlib", "System.Collections.Generic", "ICollection`1", T)
    virtual int32_t get_Count() = 0;
    virtual void Add(T item) = 0;
    virtual void Clear() = 0;
    virtual bool Contains(T item) = 0;
    virtual bool Remove(T item) = 0;

protected:
    ~ICollection() = default;
};

template <class T>
class IList : public ICollection<T>
{
    MORLAT_GENERIC_INTERFACE(IList, "mscorlib", "System.Collections.Generic", "IList`1", T)
    virtual T get_Item(int32_t index) = 0;
    virtual void set_Item(int32_t index, T value) = 0;
    virtual int32_t IndexOf(T item) = 0;
    virtual void Insert(int32_t index, T item) = 0;
    virtual void RemoveAt(int32_t index) = 0;

protected:
    ~IList() = default;
};

template <class K, class V>
class IDictionary : public ICollection<KeyValuePair<K, V>>
{
    MORLAT_GENERIC_INTERFACE(IDictionary, "mscorlib", "System.Collections.Generic", "IDictionary`2", K, V)
    virtual V get_Item(K key) = 0;
    virtual void set_Item(K key, V value) = 0;
    virtual void Add(K key, V value) = 0;
    virtual bool ContainsKey(K key) = 0;
    virtual bool Remove(K key) = 0;
    virtual bool TryGetValue(K key, V& value) = 0;
    using ICollection<KeyValuePair<K, V>>::Add;
    using ICollection<KeyValuePair<K, V>>::Remove;

protected:
    ~IDictionary() = default;
};

template <class T>
class IComparer
{
    MORLAT_GENERIC_INTERFACE(IComparer, "mscorlib", "System.Collections.Generic", "IComparer`1", T)
    virtual int32_t Compare(T x, T y) = 0;

protected:
    ~IComparer() = default;
};

template <class T>
class IEqualityComparer
{
    MORLAT_GENERIC_INTERFACE(IEqualityComparer, "mscorlib", "System.Collections.Generic",
                             "IEqualityComparer`1", T)
    virtual bool Equals(T x, T y) = 0;
    virtual int32_t GetHashCode(T obj) = 0;

protected:
    ~IEqualityComparer() = default;
};

} // namespace System::Collections::Generic
