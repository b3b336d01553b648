#pragma once
// Where an object keeps a payload that lives in another file (audio and video clips stream their
// data from the archive instead of the serialized file): the file, the byte offset and the byte
// count. Readers hand these three values to the asynchronous read manager.
#include <cstdint>

#include "Runtime/core/strings/String.h"

struct StreamedResource
{
    core::string m_Source; // path of the file that holds the data
    uint64_t m_Offset;     // byte offset of the data in that file
    uint64_t m_Size;       // byte count

    StreamedResource() noexcept : m_Offset(0), m_Size(0) {}

    static const char* GetTypeString() noexcept { return "StreamedResource"; }

    // One body serves every transfer kind (type-tree generation, plain and byte-swapped reads,
    // writes, the type-checked read and the identifier remap): the transfer object decides what
    // a field visit means. The source is padded to 4 bytes so the 64-bit fields that follow stay
    // aligned in the stream.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source");
        transfer.Align();
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }

    friend bool operator==(const StreamedResource& a, const StreamedResource& b) noexcept
    {
        return a.m_Source == b.m_Source && a.m_Offset == b.m_Offset && a.m_Size == b.m_Size;
    }
    friend bool operator!=(const StreamedResource& a, const StreamedResource& b) noexcept
    {
        return !(a == b);
    }
};
