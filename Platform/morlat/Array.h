#pragma once
// Managed arrays: {header, bounds, 64-bit length, elements}, the elements 32 bytes into the
// object. Indexing checks bounds and raises IndexOutOfRangeException. Arrays of primitives and
// other pointer-free values are allocated unscanned.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Platform/morlat/Ref.h"
#include "Platform/morlat/ValueClass.h"

namespace morlat
{
struct ArrayAccess;
[[noreturn]] void RaiseIndexOutOfRange();
[[noreturn]] void RaiseOverflow();
} // namespace morlat

namespace System
{

class Array : public Object
{
    MORLAT_CLASS(Array, Object, "mscorlib", "System", "Array")

    static constexpr size_t kBoundsOffset = 16;
    static constexpr size_t kLengthOffset = 24;
    static constexpr size_t kDataOffset = 32;

    int32_t get_Length() const noexcept { return static_cast<int32_t>(length_); }
    int64_t get_LongLength() const noexcept { return length_; }
    int32_t get_Rank() const noexcept { return 1; }

    void* Data() noexcept { return reinterpret_cast<char*>(this) + kDataOffset; }
    const void* Data() const noexcept { return reinterpret_cast<const char*>(this) + kDataOffset; }

protected:
    Array() = default;

private:
    friend struct morlat::ArrayAccess;
    void* bounds_;   // 8 bytes at offset 16; null for the one-dimensional arrays made here
    int64_t length_; // 8 bytes at offset 24
};

} // namespace System

namespace morlat
{

// The class of an element type: Ref<U> elements have U's class, values their value class.
template <class E>
struct ElementClass
{
    static Class* Get() noexcept { return ValueClass<E>::Get(); }
    static constexpr bool kPointerFree = ValueClass<E>::kPointerFree;
};

template <class U>
struct ElementClass<Ref<U>>
{
    static Class* Get() noexcept { return U::StaticClass(); }
    static constexpr bool kPointerFree = false;
};

// Zeroed array of `length` elements of the array class's element size; null when the heap is
// exhausted or the length is negative. `clear` false leaves the elements of a pointer-free array
// as the heap had them (see Array::NewUncleared); arrays that hold references are always zeroed.
System::Array* AllocateArray(Class* arrayClass, int64_t length, bool clear = true) noexcept;

// The array class for element class `elementClass`, with the C++ type whose vtable arrays of it
// get (installed by the first Array<T> that asks).
Class* GetArrayClassFor(Class* elementClass, uint32_t elementSize, void (*rawConstruct)(void*)) noexcept;

template <class T>
class Array final : public System::Array
{
public:
    static_assert(std::is_trivially_destructible_v<T>);
    static_assert(alignof(T) <= 16);
    using Element = T;

    explicit Array(RawInit raw) noexcept : System::Array(raw) {}

    static Class* StaticClass() noexcept
    {
        static Class* const klass = GetArrayClassFor(ElementClass<T>::Get(), static_cast<uint32_t>(sizeof(T)),
                                                     &RawConstructThunk<Array>);
        return klass;
    }

    // Raises OverflowException for a negative length and OutOfMemoryException on exhaustion.
    static Ref<Array> New(int64_t length);
    // As New, but the elements hold whatever the heap held: only for native code that writes
    // every element before anyone else sees the array, where clearing a large array first
    // would cost as much as filling it (a cipher's output).
    static Ref<Array> NewUncleared(int64_t length) requires ElementClass<T>::kPointerFree;

    T& operator[](int64_t index)
    {
        if (static_cast<uint64_t>(index) >= static_cast<uint64_t>(get_LongLength()))
            RaiseIndexOutOfRange();
        return Elements()[index];
    }
    const T& operator[](int64_t index) const { return const_cast<Array&>(*this)[index]; }

    T* Elements() noexcept { return static_cast<T*>(Data()); }
    const T* Elements() const noexcept { return static_cast<const T*>(Data()); }
};

template <class T>
Ref<Array<T>> Array<T>::NewUncleared(int64_t length) requires ElementClass<T>::kPointerFree
{
    if (length < 0)
        RaiseOverflow();
    System::Array* array = AllocateArray(StaticClass(), length, false);
    if (array == nullptr)
        RaiseOutOfMemory();
    return Ref<Array>(static_cast<Array*>(array));
}

template <class T>
Ref<Array<T>> Array<T>::New(int64_t length)
{
    if (length < 0)
        RaiseOverflow();
    System::Array* array = AllocateArray(StaticClass(), length);
    if (array == nullptr)
        RaiseOutOfMemory();
    return Ref<Array>(static_cast<Array*>(array));
}

} // namespace morlat
