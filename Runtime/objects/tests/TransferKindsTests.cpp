// The transfer-kind rule is checked by the compiler where classes register; these classes pin down
// what it accepts and what it refuses, so that a weakened check fails to build here.
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/Transform.h"

namespace
{
// Stores nothing of its own: every kind is its base's.
class NoneOfItsOwn : public Vemro::Component
{
public:
    explicit NoneOfItsOwn(MemLabelIdentifier label) noexcept : Vemro::Component(label) {}
};

class AllSix : public Vemro::Component
{
public:
    explicit AllSix(MemLabelIdentifier label) noexcept : Vemro::Component(label) {}
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;
};

// The converting reader forgotten: data with another stored layout would reach only the base.
class WithoutConvertingReader : public Vemro::Component
{
public:
    explicit WithoutConvertingReader(MemLabelIdentifier label) noexcept : Vemro::Component(label) {}
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
};

// Bringing the base's missing kind into scope does not make it the class's own.
class MissingKindBroughtIn : public WithoutConvertingReader
{
public:
    explicit MissingKindBroughtIn(MemLabelIdentifier label) noexcept : WithoutConvertingReader(label) {}
    using Vemro::Component::TransferVirtual;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
};

static_assert(kDeclaresAllTransferKindsOrNone<NoneOfItsOwn>);
static_assert(kDeclaresAllTransferKindsOrNone<AllSix>);
static_assert(kOwnTransferKindCount<WithoutConvertingReader> == 5);
static_assert(!kDeclaresAllTransferKindsOrNone<WithoutConvertingReader>);
static_assert(!kDeclaresAllTransferKindsOrNone<MissingKindBroughtIn>);

// Classes with fields of their own transfer them on every path themselves; a class that lost all six
// overrides would pass the rule above while storing nothing.
static_assert(kOwnTransferKindCount<GameObject> == 6);
static_assert(kOwnTransferKindCount<Vemro::Component> == 6);
static_assert(kOwnTransferKindCount<Transform> == 6);
static_assert(kOwnTransferKindCount<NamedObject> == 6);
} // namespace
