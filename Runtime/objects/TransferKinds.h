#pragma once
// The six transfer kinds an object is read, written, described and remapped through, and the rule
// that a class takes them all or none.
//
// Object has one virtual TransferVirtual per kind. A class that overrides some kinds and inherits
// the others is read or written only down to its base on the inherited paths, and nothing reports
// it: data read through such a path comes back as defaults. A class therefore declares its own
// override of every kind, or of none (it then stores nothing of its own). The rule is checked at
// compile time where a class registers with the type registry (ClassTypeStorage) and where its
// transfers enter an object (TransferRoot).
#include <type_traits>

#include "Runtime/objects/TypeManager.h"

class BinaryStreamWriter;
template <bool kSwap>
class BinaryStreamReaderT;
class PPtrRemapTransfer;
class TypeTreeGenerator;
class TypeCheckedReader;

namespace transfer_kinds_detail
{
// Deduces the class whose TransferVirtual for Kind `&T::TransferVirtual` names: T's own when T
// declares that overload, else the nearest base that does. Only ever named, never called.
template <class Kind, class C>
C* DeclaringClass(void (C::*)(Kind&) noexcept) noexcept;

// void when no TransferVirtual for Kind can be named through T (T hides it behind others).
template <class T, class Kind, class = void>
struct DeclaringClassOf
{
    typedef void Type;
};
template <class T, class Kind>
struct DeclaringClassOf<T, Kind, std::void_t<decltype(DeclaringClass<Kind>(&T::TransferVirtual))>>
{
    typedef std::remove_pointer_t<decltype(DeclaringClass<Kind>(&T::TransferVirtual))> Type;
};
} // namespace transfer_kinds_detail

// T itself declares TransferVirtual for Kind, rather than inheriting it. The overrides are public,
// as everywhere in the engine: not every compiler sees a private one from here.
template <class T, class Kind>
inline constexpr bool kDeclaresOwnTransferKind =
    std::is_same_v<typename transfer_kinds_detail::DeclaringClassOf<T, Kind>::Type, T>;

template <class T>
inline constexpr int kOwnTransferKindCount = int(kDeclaresOwnTransferKind<T, BinaryStreamWriter>) +
                                             int(kDeclaresOwnTransferKind<T, BinaryStreamReaderT<false>>) +
                                             int(kDeclaresOwnTransferKind<T, PPtrRemapTransfer>) +
                                             int(kDeclaresOwnTransferKind<T, TypeTreeGenerator>) +
                                             int(kDeclaresOwnTransferKind<T, BinaryStreamReaderT<true>>) +
                                             int(kDeclaresOwnTransferKind<T, TypeCheckedReader>);

template <class T>
inline constexpr bool kDeclaresAllTransferKindsOrNone =
    kOwnTransferKindCount<T> == 0 || kOwnTransferKindCount<T> == 6;

#define VEMRO_TRANSFER_KINDS_MESSAGE                                                                         \
    "this class overrides some TransferVirtual kinds and inherits the others: declare all six "              \
    "(BinaryStreamWriter, BinaryStreamReader, PPtrRemapTransfer, TypeTreeGenerator, "                        \
    "SwappedBinaryStreamReader, TypeCheckedReader) publicly, or none"

// The type storage of class T for its registration, once T has passed the transfer-kind rule.
template <class T>
TypeStorage ClassTypeStorage(TypeRTTI* storage) noexcept
{
    static_assert(kDeclaresAllTransferKindsOrNone<T>, VEMRO_TRANSFER_KINDS_MESSAGE);
    return TypeStorage(storage);
}
template <class T>
TypeStorage ClassTypeStorage() noexcept
{
    return ClassTypeStorage<T>(T::GetTypeStorage());
}
