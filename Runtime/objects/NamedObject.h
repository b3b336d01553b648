#pragma once
// The abstract base of the asset classes: an object with a name.
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Object.h"

class NamedObject : public EditorExtension
{
public:
    explicit NamedObject(MemLabelIdentifier label) noexcept : EditorExtension(label) {}
    ~NamedObject() noexcept override { m_Name.Release(); }

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    const char* GetName() const noexcept override { return m_Name.c_str(); }
    // An equal text keeps the current string and its sharing.
    void SetName(const char* name) noexcept override;

    const ConstantString& GetNameString() const noexcept { return m_Name; }

    // One field, "m_Name" of type "string", after the (empty) EditorExtension part.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        TransferName(transfer);
    }

    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    void TransferName(BinaryStreamWriter& transfer) noexcept;
    void TransferName(BinaryStreamReaderT<false>& transfer) noexcept;
    void TransferName(BinaryStreamReaderT<true>& transfer) noexcept;
    void TransferName(PPtrRemapTransfer& transfer) noexcept {}
    void TransferName(TypeTreeGenerator& transfer) noexcept;
    void TransferName(TypeCheckedReader& transfer) noexcept;
    // Binary readers: the name read into a temporary string and shared when it is a common one.
    void AssignReadName(const core::string& name) noexcept;

    ConstantString m_Name; // 8 bytes

    static TypeRTTI ms_Type;
};
static_assert(sizeof(NamedObject) == 56, "Object plus the name");

void RegisterNamedObjectClass() noexcept;
