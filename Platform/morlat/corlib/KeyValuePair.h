#pragma once
// System.Collections.Generic.KeyValuePair: the key and value a dictionary enumerates, a value
// type. Equal pairs have equal keys and equal values under the default equality.
#include <type_traits>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Box.h"
#include "Platform/morlat/Metadata.h"

namespace morlat::corlib
{
template <class T>
struct DefaultEquality;
}

namespace System::Collections::Generic
{

template <class K, class V>
struct KeyValuePair
{
    K key; // first, as the managed struct lays it out
    V value;

    K get_Key() const { return key; }
    V get_Value() const { return value; }

    bool Equals(const KeyValuePair& other) const
    {
        return morlat::corlib::DefaultEquality<K>::Equal(key, other.key) &&
               morlat::corlib::DefaultEquality<V>::Equal(value, other.value);
    }
    int32_t GetHashCode() const
    {
        return morlat::corlib::DefaultEquality<K>::Hash(key) ^
               morlat::corlib::DefaultEquality<V>::Hash(value);
    }
};

} // namespace System::Collections::Generic

template <class K, class V>
struct morlat::ValueClass<System::Collections::Generic::KeyValuePair<K, V>>
{
    using Pair = System::Collections::Generic::KeyValuePair<K, V>;
    static constexpr bool kPointerFree = ElementClass<K>::kPointerFree && ElementClass<V>::kPointerFree;
    static Class* Get() noexcept
    {
        static Class* const klass = DefineGenericValueClass(
            "mscorlib", "System.Collections.Generic", "KeyValuePair`2", sizeof(Pair), kPointerFree,
            &RawConstructThunk<Box<Pair>>, GenericArgumentClasses<K, V>(), 2);
        return klass;
    }
};
