#pragma once
// The static services of System.Array on one-dimensional arrays. As with String, whose class
// belongs to the runtime, they are free functions in namespace System with the managed names:
// `Array.Copy(a, b, n)` is `System::Copy(a, b, n)`, `a.CopyTo(b, i)` is `System::CopyTo(a, b, i)`.
// Arguments are checked as the class library checks them; a copy between overlapping ranges of
// one array gives what a copy through a temporary would give.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/corlib/ArraySort.h"
#include "Platform/morlat/corlib/Exceptions.h"

namespace morlat::corlib
{

// Raises ArgumentNullException, ArgumentOutOfRangeException or ArgumentException unless
// [index, index + count) lies in an array of `length` elements.
void CheckArrayRange(const void* array, int32_t length, int32_t index, int32_t count,
                     const char16_t* arrayName);

} // namespace morlat::corlib

namespace System
{

template <class T>
void Copy(morlat::Ref<morlat::Array<T>> sourceArray, int32_t sourceIndex,
          morlat::Ref<morlat::Array<T>> destinationArray, int32_t destinationIndex, int32_t length)
{
    if (sourceArray.IsNull())
        morlat::corlib::RaiseArgumentNull(u"sourceArray");
    if (destinationArray.IsNull())
        morlat::corlib::RaiseArgumentNull(u"destinationArray");
    if (length < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"length", u"Value has to be >= 0.");
    if (sourceIndex < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"sourceIndex", u"Value has to be >= 0.");
    if (destinationIndex < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"destinationIndex", u"Value has to be >= 0.");
    if (sourceIndex > sourceArray->get_Length() - length)
        morlat::corlib::RaiseArgument(
            u"Source array was not long enough. Check srcIndex and length, and the array's lower bounds.",
            nullptr);
    if (destinationIndex > destinationArray->get_Length() - length)
        morlat::corlib::RaiseArgument(
            u"Destination array was not long enough. Check destIndex and length, and "
            u"the array's lower bounds.",
            nullptr);
    std::memmove(static_cast<void*>(destinationArray->Elements() + destinationIndex),
                 sourceArray->Elements() + sourceIndex, sizeof(T) * static_cast<size_t>(length));
}

template <class T>
void Copy(morlat::Ref<morlat::Array<T>> sourceArray, morlat::Ref<morlat::Array<T>> destinationArray,
          int32_t length)
{
    Copy(sourceArray, 0, destinationArray, 0, length);
}

// The instance method `array.CopyTo(destination, index)`.
template <class T>
void CopyTo(morlat::Ref<morlat::Array<T>> array, morlat::Ref<morlat::Array<T>> destination, int32_t index)
{
    if (destination.IsNull())
        morlat::corlib::RaiseArgumentNull(u"array");
    if (index < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"index", u"Value has to be >= 0.");
    Copy(array, 0, destination, index, array->get_Length());
}

template <class T>
int32_t IndexOf(morlat::Ref<morlat::Array<T>> array, const std::type_identity_t<T>& value, int32_t startIndex,
                int32_t count)
{
    if (array.IsNull())
        morlat::corlib::RaiseArgumentNull(u"array");
    morlat::corlib::CheckArrayRange(array.Get(), array->get_Length(), startIndex, count, u"array");
    const T* items = array->Elements();
    for (int32_t i = startIndex; i < startIndex + count; ++i)
        if (morlat::corlib::DefaultEquality<T>::Equal(items[i], value))
            return i;
    return -1;
}

template <class T>
int32_t IndexOf(morlat::Ref<morlat::Array<T>> array, const std::type_identity_t<T>& value)
{
    if (array.IsNull())
        morlat::corlib::RaiseArgumentNull(u"array");
    return IndexOf(array, value, 0, array->get_Length());
}

// A new array of the new size holding the old elements that fit; a null array becomes a new one.
template <class T>
void Resize(morlat::Ref<morlat::Array<T>>& array, int32_t newSize)
{
    if (newSize < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"newSize", u"Non-negative number required.");
    morlat::Ref<morlat::Array<T>> resized = morlat::Array<T>::New(newSize);
    if (!array.IsNull())
    {
        int32_t keep = array->get_Length() < newSize ? array->get_Length() : newSize;
        std::memcpy(static_cast<void*>(resized->Elements()), array->Elements(),
                    sizeof(T) * static_cast<size_t>(keep));
    }
    array = resized;
}

// Elements back to zero or null; a range outside the array raises IndexOutOfRangeException.
template <class T>
void Clear(morlat::Ref<morlat::Array<T>> array, int32_t index, int32_t length)
{
    if (array.IsNull())
        morlat::corlib::RaiseArgumentNull(u"array");
    if (index < 0 || length < 0 || index > array->get_Length() - length)
        morlat::RaiseIndexOutOfRange();
    std::memset(static_cast<void*>(array->Elements() + index), 0, sizeof(T) * static_cast<size_t>(length));
}

template <class T>
void Reverse(morlat::Ref<morlat::Array<T>> array, int32_t index, int32_t length)
{
    if (array.IsNull())
        morlat::corlib::RaiseArgumentNull(u"array");
    morlat::corlib::CheckArrayRange(array.Get(), array->get_Length(), index, length, u"array");
    T* items = array->Elements();
    for (int32_t i = index, j = index + length - 1; i < j; ++i, --j)
    {
        T swap = items[i];
        items[i] = items[j];
        items[j] = swap;
    }
}

template <class T>
void Reverse(morlat::Ref<morlat::Array<T>> array)
{
    if (array.IsNull())
        morlat::corlib::RaiseArgumentNull(u"array");
    Reverse(array, 0, array->get_Length());
}

// Stable; see ArraySort.h. A null comparer means the default order.
template <class T>
void Sort(morlat::Ref<morlat::Array<T>> array, int32_t index, int32_t length,
          std::type_identity_t<morlat::Ref<Collections::Generic::IComparer<T>>> comparer)
{
    if (array.IsNull())
        morlat::corlib::RaiseArgumentNull(u"array");
    morlat::corlib::CheckArrayRange(array.Get(), array->get_Length(), index, length, u"array");
    morlat::corlib::SortRangeWith(array.Get(), index, length, comparer.Get());
}

template <class T>
void Sort(morlat::Ref<morlat::Array<T>> array,
          std::type_identity_t<morlat::Ref<Collections::Generic::IComparer<T>>> comparer = nullptr)
{
    if (array.IsNull())
        morlat::corlib::RaiseArgumentNull(u"array");
    Sort(array, 0, array->get_Length(), comparer);
}

template <class T>
void Sort(morlat::Ref<morlat::Array<T>> array, std::type_identity_t<morlat::Ref<Comparison<T>>> comparison)
{
    if (array.IsNull())
        morlat::corlib::RaiseArgumentNull(u"array");
    if (comparison.IsNull())
        morlat::corlib::RaiseArgumentNull(u"comparison");
    morlat::corlib::SortRangeWith(array.Get(), 0, array->get_Length(), comparison.Get());
}

template <class T>
int32_t BinarySearch(morlat::Ref<morlat::Array<T>> array, int32_t index, int32_t length,
                     const std::type_identity_t<T>& value,
                     std::type_identity_t<morlat::Ref<Collections::Generic::IComparer<T>>> comparer)
{
    if (array.IsNull())
        morlat::corlib::RaiseArgumentNull(u"array");
    morlat::corlib::CheckArrayRange(array.Get(), array->get_Length(), index, length, u"array");
    return morlat::corlib::BinarySearchRange(array.Get(), index, length, value, comparer.Get());
}

template <class T>
int32_t BinarySearch(morlat::Ref<morlat::Array<T>> array, const std::type_identity_t<T>& value,
                     std::type_identity_t<morlat::Ref<Collections::Generic::IComparer<T>>> comparer = nullptr)
{
    if (array.IsNull())
        morlat::corlib::RaiseArgumentNull(u"array");
    return BinarySearch(array, 0, array->get_Length(), value, comparer);
}

} // namespace System
