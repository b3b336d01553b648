#pragma once
// What kind of value a field is, for the transfer kinds' field visit.
#include <type_traits>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Object.h"

template <class T>
struct IsPPtr : std::false_type
{
};
template <class T>
struct IsPPtr<PPtr<T>> : std::true_type
{
};

template <class T>
struct IsDynamicArray : std::false_type
{
};
template <class T>
struct IsDynamicArray<dynamic_array<T>> : std::true_type
{
};

template <class T>
inline constexpr bool kIsTransferPrimitive = std::is_arithmetic_v<T> || std::is_enum_v<T>;
