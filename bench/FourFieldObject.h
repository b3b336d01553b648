#pragma once
// The small object the serialized-file benchmarks fill their files with: 16 bytes of plain fields,
// read without a stored tree, as files without type trees are. Each benchmark gives it a type of
// its own.
#include <cstdint>

#include "Runtime/objects/Object.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

class FourFieldObject : public Object
{
public:
    explicit FourFieldObject(MemLabelIdentifier label) noexcept : Object(label) {}
    int32_t a = 0, b = 0, c = 0, d = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Transfer(d, "d");
    }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override { TransferRoot(*this, transfer); }
    // The plain read skips the root's bookkeeping: it is the path whose cost the benchmarks weigh.
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override { Transfer(transfer); }
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override { TransferRoot(*this, transfer); }
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override { TransferRoot(*this, transfer); }
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override
    {
        TransferRoot(*this, transfer);
    }
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override { TransferRoot(*this, transfer); }
};
