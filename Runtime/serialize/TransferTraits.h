#pragma once
// What kind of value a field is, for the transfer kinds' field visit.
#include <cstdint>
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

// Containers stored like a vector under another type name ("map", "set") say so with a static
// kTransferArrayTypeName and otherwise behave as a dynamic_array of their elements.
template <class T>
concept HasTransferArrayTypeName = requires
{
    T::kTransferArrayTypeName;
};

template <class T>
struct IsDynamicArray : std::bool_constant<HasTransferArrayTypeName<T>>
{
};
template <class T>
struct IsDynamicArray<dynamic_array<T>> : std::true_type
{
};

template <class T>
inline const char* GetArrayTypeString() noexcept
{
    if constexpr (HasTransferArrayTypeName<T>)
        return T::kTransferArrayTypeName;
    else
        return "vector";
}

// One element of a stored map: "first" and "second".
template <class K, class V>
struct TransferPair
{
    K first{};
    V second{};

    static const char* GetTypeString() noexcept { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// A map kept as its pairs in stored order (readers keep the order; callers sort when they need to).
template <class K, class V>
struct TransferMap : dynamic_array<TransferPair<K, V>>
{
    static constexpr const char* kTransferArrayTypeName = "map";
};

// A set kept as its elements in stored order.
template <class T>
struct TransferSet : dynamic_array<T>
{
    static constexpr const char* kTransferArrayTypeName = "set";
};

template <class T>
inline constexpr bool kIsTransferPrimitive = std::is_arithmetic_v<T> || std::is_enum_v<T>;

// The type name a field of type T carries in type trees and in the checked reader's lookups.
// Compound types name themselves with a static GetTypeString().
template <class T>
struct TransferTypeString
{
    static const char* Get() noexcept { return T::GetTypeString(); }
};

#define VEMRO_TRANSFER_TYPE_STRING(type, text)                                                               \
    template <>                                                                                              \
    struct TransferTypeString<type>                                                                          \
    {                                                                                                        \
        static const char* Get() noexcept { return text; }                                                   \
    };
VEMRO_TRANSFER_TYPE_STRING(bool, "bool")
VEMRO_TRANSFER_TYPE_STRING(char, "char")
VEMRO_TRANSFER_TYPE_STRING(signed char, "SInt8")
VEMRO_TRANSFER_TYPE_STRING(unsigned char, "UInt8")
VEMRO_TRANSFER_TYPE_STRING(int16_t, "SInt16")
VEMRO_TRANSFER_TYPE_STRING(uint16_t, "UInt16")
VEMRO_TRANSFER_TYPE_STRING(int32_t, "int")
VEMRO_TRANSFER_TYPE_STRING(uint32_t, "unsigned int")
VEMRO_TRANSFER_TYPE_STRING(int64_t, "SInt64")
VEMRO_TRANSFER_TYPE_STRING(uint64_t, "UInt64")
VEMRO_TRANSFER_TYPE_STRING(float, "float")
VEMRO_TRANSFER_TYPE_STRING(double, "double")
VEMRO_TRANSFER_TYPE_STRING(core::string, "string")
#undef VEMRO_TRANSFER_TYPE_STRING

// Enumerations are stored as their underlying integer.
template <class T>
inline const char* GetTransferTypeString() noexcept
{
    if constexpr (std::is_enum_v<T>)
        return TransferTypeString<std::underlying_type_t<T>>::Get();
    else
        return TransferTypeString<T>::Get();
}

// The type name of a persistent pointer names the class it points to: "PPtr<GameObject>".
template <class T>
inline core::string GetPPtrTypeString() noexcept
{
    core::string text("PPtr<");
    text += T::GetTypeStatic()->className;
    text += ">";
    return text;
}
