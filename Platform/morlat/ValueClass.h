#pragma once
// The class records of value types: primitives, enums and value structs. A boxed value and an
// array element of type T carry ValueClass<T>::Get().
#include <cstdint>
#include <type_traits>

#include "Platform/morlat/Class.h"

namespace morlat
{

template <class T>
class Box;
template <class T>
void RawConstructThunk(void* memory);

// Specialised for every value type managed code boxes or stores in arrays. kPointerFree says the
// value holds no managed reference, so boxes and arrays of it are allocated unscanned.
template <class T>
struct ValueClass;

#define MORLAT_PRIMITIVE_CLASS(T)                                                                            \
    template <>                                                                                              \
    struct ValueClass<T>                                                                                     \
    {                                                                                                        \
        static constexpr bool kPointerFree = true;                                                           \
        static Class* Get() noexcept;                                                                        \
    }

MORLAT_PRIMITIVE_CLASS(bool);
MORLAT_PRIMITIVE_CLASS(char16_t);
MORLAT_PRIMITIVE_CLASS(int8_t);
MORLAT_PRIMITIVE_CLASS(uint8_t);
MORLAT_PRIMITIVE_CLASS(int16_t);
MORLAT_PRIMITIVE_CLASS(uint16_t);
MORLAT_PRIMITIVE_CLASS(int32_t);
MORLAT_PRIMITIVE_CLASS(uint32_t);
MORLAT_PRIMITIVE_CLASS(int64_t);
MORLAT_PRIMITIVE_CLASS(uint64_t);
MORLAT_PRIMITIVE_CLASS(float);
MORLAT_PRIMITIVE_CLASS(double);
MORLAT_PRIMITIVE_CLASS(void*); // System.IntPtr
#undef MORLAT_PRIMITIVE_CLASS

// System.ValueType and System.Enum, the managed bases of value types.
Class* ValueTypeClass() noexcept;
Class* EnumClass() noexcept;

// Record of a value type declared outside the core library.
// `rawConstructBox` makes an empty box of the type (the C++ Box<T>); `describe`, when given, is
// the type's registration block (methods called by name).
Class* DefineValueClass(const char* image, const char* namespaze, const char* name, uint32_t size,
                        bool pointerFree, Class* enumUnderlying, void (*rawConstructBox)(void*),
                        void (*describe)(Class*, ClassMetadata*) = nullptr, uint32_t extraFlags = 0) noexcept;

// Flags a value struct adds with `static constexpr uint32_t kMorlatClassFlags` (kClassSerializable).
template <class T>
constexpr uint32_t ValueClassExtraFlags() noexcept
{
    if constexpr (requires { T::kMorlatClassFlags; })
        return T::kMorlatClassFlags;
    else
        return 0;
}
// Record of one instance of a generic value type ("KeyValuePair`2" of Int32 and String); only
// the open definition is found by name.
Class* DefineGenericValueClass(const char* image, const char* namespaze, const char* name, uint32_t size,
                               bool pointerFree, void (*rawConstructBox)(void*), Class* const* arguments,
                               uint32_t argumentCount) noexcept;

} // namespace morlat

// Declares a value struct (at global scope, after the struct, with Platform/morlat/Box.h included):
//   MORLAT_VALUE_TYPE(VemroEngine::Vector3, "VemroEngine", "VemroEngine", "Vector3", true)
#define MORLAT_VALUE_TYPE(T, imageName, namespaceName, className, pointerFree)                               \
    template <>                                                                                              \
    struct morlat::ValueClass<T>                                                                             \
    {                                                                                                        \
        static constexpr bool kPointerFree = pointerFree;                                                    \
        static ::morlat::Class* Get() noexcept                                                               \
        {                                                                                                    \
            static_assert(std::is_trivially_destructible_v<T>);                                              \
            static ::morlat::Class* const klass =                                                            \
                ::morlat::DefineValueClass(imageName, namespaceName, className, sizeof(T), pointerFree,      \
                                           nullptr, &::morlat::RawConstructThunk<::morlat::Box<T>>);         \
            return klass;                                                                                    \
        }                                                                                                    \
    }

// A value struct with a registration block (MORLAT_MEMBERS in the struct, MORLAT_DESCRIBE in its
// .cpp). Its instance methods are called by name with the target pointing at the unboxed value,
// as morlat_object_unbox gives it; a constructor registers as ".ctor" through a member function
// that assigns the new value.
#define MORLAT_VALUE_TYPE_WITH_MEMBERS(T, imageName, namespaceName, className, pointerFree)                  \
    template <>                                                                                              \
    struct morlat::ValueClass<T>                                                                             \
    {                                                                                                        \
        static constexpr bool kPointerFree = pointerFree;                                                    \
        static ::morlat::Class* Get() noexcept                                                               \
        {                                                                                                    \
            static_assert(std::is_trivially_destructible_v<T>);                                              \
            static ::morlat::Class* const klass = ::morlat::DefineValueClass(                                \
                imageName, namespaceName, className, sizeof(T), pointerFree, nullptr,                        \
                &::morlat::RawConstructThunk<::morlat::Box<T>>, &::morlat::DescribeThunk<T>,                 \
                ::morlat::ValueClassExtraFlags<T>());                                                        \
            return klass;                                                                                    \
        }                                                                                                    \
    }

// Declares an enum (at global scope, with Platform/morlat/Box.h included): its class derives
// from System.Enum.
#define MORLAT_ENUM(T, imageName, namespaceName, className)                                                  \
    template <>                                                                                              \
    struct morlat::ValueClass<T>                                                                             \
    {                                                                                                        \
        static constexpr bool kPointerFree = true;                                                           \
        static ::morlat::Class* Get() noexcept                                                               \
        {                                                                                                    \
            static ::morlat::Class* const klass =                                                            \
                ::morlat::DefineValueClass(imageName, namespaceName, className, sizeof(T), true,             \
                                           ::morlat::ValueClass<std::underlying_type_t<T>>::Get(),           \
                                           &::morlat::RawConstructThunk<::morlat::Box<T>>);                  \
            return klass;                                                                                    \
        }                                                                                                    \
    }
