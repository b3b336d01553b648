#pragma once
// Reads an object from untrusted bytes through the reader the input's flags byte chooses, as a
// load would: bit 0 = other byte order, bit 1 = the converting reader against the class's own
// type tree.
#include <cstddef>
#include <cstdint>

#include "Runtime/objects/Object.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTree.h"

inline void ReadStoredObjectForFuzzing(Object& object, uint8_t flags, MemoryCacheReader& source, size_t size,
                                       const TypeTree& ownTree, MemLabelIdentifier label)
{
    if (flags & 2)
    {
        TypeCheckedReader reader(source);
        reader.SetStoredType(ownTree.Root(), 0, size, (flags & 1) ? uint32_t(kOtherByteOrder) : 0u, label);
        object.TransferVirtual(reader);
    }
    else if (flags & 1)
    {
        SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, size);
        object.TransferVirtual(reader);
    }
    else
    {
        BinaryStreamReader reader(0, source, 0, size);
        object.TransferVirtual(reader);
    }
}
