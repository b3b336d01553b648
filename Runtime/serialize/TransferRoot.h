#pragma once
// How an object enters a transfer. The generator and the checked reader see the whole object as
// one root node, "Base" of the object's class, so that stored trees and generated ones line up;
// the binary kinds and the remap transfer see only its fields. Classes call this from their
// TransferVirtual overrides with their own transfer function.
#include <type_traits>

#include "Runtime/objects/TransferKinds.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

template <class TObject, class TransferFunction>
void TransferRoot(TObject& object, TransferFunction& transfer) noexcept
{
    static_assert(kDeclaresAllTransferKindsOrNone<TObject>, VEMRO_TRANSFER_KINDS_MESSAGE);
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerator>)
    {
        transfer.BeginTransfer("Base", object.GetType()->className, nullptr, 0);
        object.Transfer(transfer);
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
    {
        if (transfer.BeginTransfer("Base", object.GetType()->className, nullptr, 0) ==
            TypeCheckedReader::kNotStored)
            return;
        object.Transfer(transfer);
        transfer.EndTransfer();
    }
    else
        object.Transfer(transfer);
}
