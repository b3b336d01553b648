#pragma once
// The default equality, hash and order of every type the collections hold, and the comparer
// objects that carry them (Comparer<T>.Default, EqualityComparer<T>.Default, Comparer.Default).
//
// Default order: numbers by value with NaN before every other number and equal to itself,
// strings by the current culture, references through IComparable`1 or IComparable, null first.
// Default equality: numbers by value (NaN equals NaN, 0 equals -0, with equal hashes), strings
// by text, boxed values by class and value, other references through IEquatable`1 or Equals. The collections
// use DefaultEquality and DefaultOrder directly when they were given no comparer, so that the
// common keys cost no virtual call.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/CollectionInterfaces.h"
#include "Platform/morlat/corlib/StringMethods.h"

namespace morlat::corlib
{

// Untyped equality, hash and order, as object.Equals, GetHashCode and Comparer.Default see them.
// Boxed values compare by class and value. ObjectCompare raises ArgumentException when neither
// object is comparable, or for two boxed numbers of different types.
bool ObjectEquals(System::Object* a, System::Object* b);
int32_t ObjectHashCode(System::Object* a); // 0 for null
// What a boxed value of a type without its own Equals and GetHashCode compares and hashes by:
// class and value (NaN equals NaN, 0 equals -0), a struct's bytes.
bool DefaultBoxedValueEquals(System::Object* box, System::Object* other);
int32_t DefaultBoxedValueHashCode(System::Object* box);
int32_t ObjectCompare(System::Object* a, System::Object* b);

template <class T>
int32_t FoldHash64(T bits) noexcept
{
    uint64_t v = static_cast<uint64_t>(bits);
    return static_cast<int32_t>(static_cast<uint32_t>(v) ^ static_cast<uint32_t>(v >> 32));
}

template <class T>
struct DefaultEquality
{
    static bool Equal(const T& a, const T& b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return a == b || (a != a && b != b);
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>)
            return a == b;
        else if constexpr (detail::IsRef<T>::value)
        {
            using U = typename T::Type;
            if constexpr (std::is_same_v<U, System::String>)
                return System::String::Equals(a.Get(), b.Get());
            else if constexpr (std::is_base_of_v<System::IEquatable<T>, U>)
            {
                if (a.IsNull() || b.IsNull())
                    return a.IsNull() && b.IsNull();
                return static_cast<System::IEquatable<T>*>(a.Get())->Equals(b);
            }
            else
                return ObjectEquals(ObjectOfInterface(a.Get()), ObjectOfInterface(b.Get()));
        }
        else
            return a.Equals(b);
    }

    static int32_t Hash(const T& v)
    {
        if constexpr (std::is_same_v<T, bool>)
            return v ? 1 : 0;
        else if constexpr (std::is_same_v<T, char16_t>)
            return static_cast<int32_t>(v) | (static_cast<int32_t>(v) << 16);
        else if constexpr (std::is_same_v<T, int8_t>)
            return static_cast<int32_t>(v) ^ (static_cast<int32_t>(v) << 8);
        else if constexpr (std::is_same_v<T, int16_t>)
            return static_cast<int32_t>(static_cast<uint16_t>(v)) | (static_cast<int32_t>(v) << 16);
        else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4)
            return static_cast<int32_t>(v);
        else if constexpr (std::is_integral_v<T>)
            return FoldHash64(v);
        else if constexpr (std::is_same_v<T, float>)
        {
            if (v == 0.0f)
                return 0; // -0 equals 0
            if (v != v)
                return 0x7fc00000;
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof(bits));
            return static_cast<int32_t>(bits);
        }
        else if constexpr (std::is_same_v<T, double>)
        {
            if (v == 0.0)
                return 0;
            if (v != v)
                return 0x7ff80000;
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof(bits));
            return FoldHash64(bits);
        }
        else if constexpr (std::is_enum_v<T>)
            return DefaultEquality<std::underlying_type_t<T>>::Hash(
                static_cast<std::underlying_type_t<T>>(v));
        else if constexpr (std::is_pointer_v<T>)
            return FoldHash64(reinterpret_cast<uintptr_t>(v));
        else if constexpr (detail::IsRef<T>::value)
        {
            using U = typename T::Type;
            if constexpr (std::is_same_v<U, System::String>)
                return v.IsNull() ? 0 : v.Get()->GetHashCode();
            else
                return ObjectHashCode(ObjectOfInterface(v.Get()));
        }
        else
            return v.GetHashCode();
    }
};

template <class T>
struct DefaultOrder
{
    static int32_t Compare(const T& a, const T& b)
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            if (a < b)
                return -1;
            if (a > b)
                return 1;
            if (a == b)
                return 0;
            // One of them is NaN, which sorts first.
            if (a != a)
                return b != b ? 0 : -1;
            return 1;
        }
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            return a < b ? -1 : (b < a ? 1 : 0);
        else if constexpr (detail::IsRef<T>::value)
        {
            using U = typename T::Type;
            if constexpr (std::is_same_v<U, System::String>)
                return System::Compare(a, b);
            else if constexpr (std::is_base_of_v<System::IComparable_1<T>, U>)
            {
                if (a.IsNull())
                    return b.IsNull() ? 0 : -1;
                if (b.IsNull())
                    return 1;
                return a->CompareTo(b);
            }
            else
                return ObjectCompare(ObjectOfInterface(a.Get()), ObjectOfInterface(b.Get()));
        }
        else
            return a.CompareTo(b);
    }
};

// An element as an object (values boxed) and back (unboxed, or cast; InvalidCastException for an
// object of another type).
template <class T>
Ref<System::Object> ToObject(const T& value)
{
    if constexpr (detail::IsRef<T>::value)
        return Ref<System::Object>(ObjectOfInterface(value.Get()));
    else
        return BoxValue(value);
}

template <class T>
T FromObject(Ref<System::Object> object)
{
    if constexpr (detail::IsRef<T>::value)
        return T(detail::ReferenceFrom<typename T::Type>(object.Get()));
    else
        return Unbox<T>(object);
}

} // namespace morlat::corlib

namespace System::Collections
{

// Comparer.Default: the untyped default order.
class Comparer final : public Object, public IComparer
{
    MORLAT_CLASS(Comparer, Object, "mscorlib", "System.Collections", "Comparer")
    MORLAT_INTERFACES(Comparer, IComparer);
    MORLAT_MEMBERS(Comparer);
    Comparer() = default;

    static morlat::Ref<Comparer> get_Default();
    int32_t Compare(morlat::Ref<Object> x, morlat::Ref<Object> y) override;
};

} // namespace System::Collections

namespace System::Collections::Generic
{

template <class T>
class Comparer : public Object, public IComparer<T>
{
    MORLAT_GENERIC_CLASS(Comparer, Object, "mscorlib", "System.Collections.Generic", "Comparer`1", T)
    MORLAT_INTERFACES(Comparer, IComparer<T>);
    Comparer() = default;

    // The default order of T, one shared object.
    static morlat::Ref<Comparer> get_Default();
    int32_t Compare(T x, T y) override { return morlat::corlib::DefaultOrder<T>::Compare(x, y); }

    static void MorlatDescribe(morlat::ClassBuilder<Comparer>& r)
    {
        r.method("Compare", &Comparer::Compare);
        r.method("get_Default", &Comparer::get_Default);
    }
};

template <class T>
morlat::Ref<Comparer<T>> Comparer<T>::get_Default()
{
    // Statics lie in the data segments the collector scans.
    static Comparer* const instance = morlat::New<Comparer>().Get();
    return morlat::Ref<Comparer>(instance);
}

template <class T>
class EqualityComparer : public Object, public IEqualityComparer<T>
{
    MORLAT_GENERIC_CLASS(EqualityComparer, Object, "mscorlib", "System.Collections.Generic",
                         "EqualityComparer`1", T)
    MORLAT_INTERFACES(EqualityComparer, IEqualityComparer<T>);
    EqualityComparer() = default;

    static morlat::Ref<EqualityComparer> get_Default();
    bool Equals(T x, T y) override { return morlat::corlib::DefaultEquality<T>::Equal(x, y); }
    int32_t GetHashCode(T obj) override { return morlat::corlib::DefaultEquality<T>::Hash(obj); }
    using Object::Equals;
    using Object::GetHashCode;

    static void MorlatDescribe(morlat::ClassBuilder<EqualityComparer>& r)
    {
        r.method("Equals", static_cast<bool (EqualityComparer::*)(T, T)>(&EqualityComparer::Equals));
        r.method("GetHashCode",
                 static_cast<int32_t (EqualityComparer::*)(T)>(&EqualityComparer::GetHashCode));
        r.method("get_Default", &EqualityComparer::get_Default);
    }
};

template <class T>
morlat::Ref<EqualityComparer<T>> EqualityComparer<T>::get_Default()
{
    static EqualityComparer* const instance = morlat::New<EqualityComparer>().Get();
    return morlat::Ref<EqualityComparer>(instance);
}

// The untyped view of a typed enumerator, for callers of the untyped GetEnumerator: values come
// out boxed.
template <class T>
class ObjectEnumerator final : public Object, public System::Collections::IEnumerator
{
    MORLAT_GENERIC_CLASS(ObjectEnumerator, Object, "mscorlib", "System.Collections.Generic",
                         "ObjectEnumerator`1", T)
    MORLAT_INTERFACES(ObjectEnumerator, System::Collections::IEnumerator);
    MORLAT_MEMBERS(ObjectEnumerator);
    explicit ObjectEnumerator(morlat::Ref<Generic::IEnumerator<T>> inner) noexcept : _inner(inner) {}

    bool MoveNext() override { return _inner->MoveNext(); }
    morlat::Ref<Object> get_Current() override { return morlat::corlib::ToObject(_inner->get_Current()); }
    void Reset() override { morlat::RaiseNew<NotSupportedException>(); }

    morlat::Ref<Generic::IEnumerator<T>> _inner;
};

template <class T>
void ObjectEnumerator<T>::MorlatDescribe(morlat::ClassBuilder<ObjectEnumerator>& r)
{
    r.method("MoveNext", &ObjectEnumerator::MoveNext);
    r.method("get_Current", &ObjectEnumerator::get_Current);
}

} // namespace System::Collections::Generic
