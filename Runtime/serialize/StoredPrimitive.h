#pragma once
// How the stored bytes of a primitive field become its value. Every reader of the transfer layer
// (the plain and the swapped reader through the block reader, the converting reader and its
// conversions) takes a primitive this way, so the rule lives here once.
//
// Most types take their bytes as they are. A bool object may hold only 0 or 1, while the byte
// stored for it comes from data that may be damaged or written elsewhere and can hold anything:
// copied straight into the bool, every later use of the field is undefined. A stored bool is
// therefore read as its byte and normalised, any non-zero byte being true. Enumerations follow
// their underlying type.
#include <cstdint>
#include <type_traits>

template <class T, class = void>
struct StoredPrimitive
{
    typedef T Raw; // what the stored bytes are copied into; as wide as T
    static T Decode(Raw raw) noexcept { return raw; }
};

template <>
struct StoredPrimitive<bool>
{
    typedef uint8_t Raw;
    static bool Decode(Raw raw) noexcept { return raw != 0; }
};

template <class T>
struct StoredPrimitive<T, std::enable_if_t<std::is_enum_v<T>>>
{
    typedef StoredPrimitive<std::underlying_type_t<T>> Underlying;
    typedef typename Underlying::Raw Raw;
    static T Decode(Raw raw) noexcept { return T(Underlying::Decode(raw)); }
};

static_assert(sizeof(StoredPrimitive<bool>::Raw) == sizeof(bool), "a stored bool is one byte");
