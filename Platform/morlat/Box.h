#pragma once
// Boxing, unboxing and the managed casts.
#include <concepts>
#include <type_traits>

#include "Platform/morlat/ClassLibraryHooks.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/ValueClass.h"

namespace morlat
{

// A boxed value: an object whose class is the value type's class, the value at offset 16.
template <class T>
class Box final : public System::Object
{
public:
    static_assert(std::is_trivially_destructible_v<T>);
    static_assert(alignof(T) <= 16);
    static constexpr size_t kValueOffset = 16;

    explicit Box(RawInit raw) noexcept : System::Object(raw) {}
    explicit Box(const T& v) noexcept : value(v) {}

    // Raises OutOfMemoryException on exhaustion.
    static Ref<Box> Make(const T& v)
    {
        Class* klass = ValueClass<T>::Get();
        void* memory = AllocateObjectMemory(klass, sizeof(Box));
        if (memory == nullptr)
            RaiseOutOfMemory();
        ConstructingClassScope scope(klass);
        return Ref<Box>(new (memory) Box(v));
    }

    // A value type's own Equals, GetHashCode and ToString serve its boxed form, on the boxed copy;
    // a type without them compares by class and value and shows its value as the class library
    // writes it.
    bool Equals(Ref<System::Object> other) override
    {
        if constexpr (requires(T & v) {
                          {
                              v.Equals(other)
                              } -> std::convertible_to<bool>;
                      })
            return value.Equals(other);
        else if constexpr (requires(T & a, const T& b) {
                               {
                                   a.Equals(b)
                                   } -> std::convertible_to<bool>;
                           })
        {
            System::Object* o = other.Get();
            return o != nullptr && o->GetClass() == GetClass() && value.Equals(static_cast<Box*>(o)->value);
        }
        else
            return BoxedValueEquals(this, other.Get());
    }
    int32_t GetHashCode() override
    {
        if constexpr (requires(T & v) {
                          {
                              v.GetHashCode()
                              } -> std::convertible_to<int32_t>;
                      })
            return value.GetHashCode();
        else
            return BoxedValueHashCode(this);
    }
    Ref<System::String> ToString() override
    {
        if constexpr (requires(T & v) {
                          {
                              v.ToString()
                              } -> std::convertible_to<Ref<System::String>>;
                      })
            return value.ToString();
        else
            return BoxedValueToString(this);
    }

    T value;
};

template <class T>
Ref<System::Object> BoxValue(const T& value)
{
    return Box<T>::Make(value);
}

// The value in a boxed T: null raises NullReferenceException, a box of another type
// InvalidCastException. An enum and its underlying type unbox as each other.
template <class T>
T Unbox(Ref<System::Object> object)
{
    System::Object* o = object.Get();
    if (o == nullptr)
        RaiseNullReference();
    Class* want = ValueClass<T>::Get();
    Class* have = o->GetClass();
    if (have != want)
    {
        Class* haveBase = (have->flags & kClassEnum) ? have->elementClass : have;
        Class* wantBase = (want->flags & kClassEnum) ? want->elementClass : want;
        if (haveBase != wantBase || !have->IsValueType())
            RaiseInvalidCast();
    }
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(o) + Box<T>::kValueOffset);
}

// `is` / `as`: the reference when the object is of class T (or derives from it), else null.
template <ManagedClass T, class U>
Ref<T> As(Ref<U> object) noexcept
{
    System::Object* o = object.Get();
    if (o != nullptr && ClassIsSubclassOf(o->GetClass(), T::StaticClass()))
        return Ref<T>(static_cast<T*>(o));
    return nullptr;
}

template <ManagedClass T, class U>
bool Is(Ref<U> object) noexcept
{
    System::Object* o = object.Get();
    return o != nullptr && ClassIsSubclassOf(o->GetClass(), T::StaticClass());
}

// A cast: null stays null, an object of another class raises InvalidCastException.
template <ManagedClass T, class U>
Ref<T> Cast(Ref<U> object)
{
    System::Object* o = object.Get();
    if (o == nullptr)
        return nullptr;
    if (!ClassIsSubclassOf(o->GetClass(), T::StaticClass()))
        RaiseInvalidCast();
    return Ref<T>(static_cast<T*>(o));
}

} // namespace morlat
