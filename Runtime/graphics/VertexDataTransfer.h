#pragma once
// The stored form of VertexData, included by VertexData.h: every transfer kind visits the same
// four fields; readers rebuild the layout themselves and only take bytes the layout can address.
#include <cstdio>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/serialize/TransferOptions.h"

// One stored channel entry ("ChannelInfo": four bytes).
struct StoredChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    static const char* GetTypeString() noexcept { return "ChannelInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(stream, "stream", kInternalField);
        transfer.Transfer(offset, "offset", kInternalField);
        transfer.Transfer(format, "format", kInternalField);
        transfer.Transfer(dimension, "dimension", kInternalField);
    }
};

struct VertexDataStoredRecord
{
    // Takes the stored description; false when it cannot describe any vertex data.
    static bool Rebuild(VertexData& data, uint32_t storedMask, uint32_t vertexCount,
                        const dynamic_array<StoredChannelInfo>& stored) noexcept
    {
        ChannelInfo entries[kShaderChannelCount] = {};
        const size_t count = stored.size();
        for (size_t i = 0; i < count && i < kShaderChannelCount; ++i)
            entries[i] =
                ChannelInfo{stored[i].stream, stored[i].offset, stored[i].format, stored[i].dimension};
        return data.RebuildFromStored(storedMask, vertexCount, entries, count);
    }
    static void Refuse(VertexData& data) noexcept { data.Clear(); }
    static void TakeBlock(VertexData& data, uint8_t* block, uint64_t size) noexcept
    {
        data.FreeBlock();
        data.m_Data = block;
        data.m_DataSize = size;
    }
};

// Reads or writes the record. A read that the stored bytes cannot back (a channel with a format,
// dimension or stream out of range, or fewer bytes than the rebuilt layout addresses) leaves the
// record empty and returns false; the caller reports it with the owner's name.
template <class TransferFunction>
bool TransferVertexDataRecord(VertexData& data, TransferFunction& transfer) noexcept
{
    if constexpr (TransferFunction::IsWriting())
    {
        int32_t mask = int32_t(data.GetChannelMask());
        uint32_t vertexCount = data.GetVertexCount();
        dynamic_array<StoredChannelInfo> channels(kMemTempAlloc);
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const ChannelInfo& info = data.GetChannel(c);
            channels.push_back(StoredChannelInfo{info.stream, info.offset, info.format, info.dimension});
        }
        transfer.Transfer(mask, "m_CurrentChannels", kInternalField);
        transfer.Transfer(vertexCount, "m_VertexCount", kInternalField);
        transfer.Transfer(channels, "m_Channels");
        const uint32_t byteCount = data.GetData() != nullptr ? uint32_t(data.GetDataSize()) : 0u;
        transfer.TransferTypelessData(byteCount, "m_DataSize", kInternalField);
        transfer.TransferTypelessDataBytes(byteCount, data.GetData());
        return true;
    }
    else if constexpr (TransferFunction::IsReading())
    {
        int32_t mask = 0;
        uint32_t vertexCount = 0;
        dynamic_array<StoredChannelInfo> channels(kMemTempAlloc);
        transfer.Transfer(mask, "m_CurrentChannels", kInternalField);
        transfer.Transfer(vertexCount, "m_VertexCount", kInternalField);
        transfer.Transfer(channels, "m_Channels");
        const bool described = VertexDataStoredRecord::Rebuild(data, uint32_t(mask), vertexCount, channels);
        uint32_t byteCount = 0;
        transfer.TransferTypelessData(byteCount, "m_DataSize", kInternalField);
        // A record whose bytes cannot hold its own layout would send every later channel read past
        // the block; it is refused whole rather than half-kept.
        const bool enough = described && byteCount >= data.GetDataSize();
        uint8_t* block = enough && byteCount != 0 ? AllocateVertexDataBlock(byteCount) : nullptr;
        transfer.TransferTypelessDataBytes(byteCount, block);
        if (!enough)
        {
            VertexDataStoredRecord::Refuse(data);
            return false;
        }
        VertexDataStoredRecord::TakeBlock(data, block, block != nullptr ? byteCount : 0u);
        if (block == nullptr && byteCount != 0)
            VertexDataStoredRecord::TakeBlock(data, nullptr, data.GetDataSize());
        return true;
    }
    else
    {
        // Type trees and walks that only look at the fields.
        int32_t mask = 0;
        uint32_t vertexCount = 0;
        dynamic_array<StoredChannelInfo> channels(kMemTempAlloc);
        transfer.Transfer(mask, "m_CurrentChannels", kInternalField);
        transfer.Transfer(vertexCount, "m_VertexCount", kInternalField);
        transfer.Transfer(channels, "m_Channels");
        uint32_t byteCount = 0;
        transfer.TransferTypelessData(byteCount, "m_DataSize", kInternalField);
        transfer.TransferTypelessDataBytes(byteCount, nullptr);
        return true;
    }
}

template <class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer) noexcept
{
    if (!TransferVertexDataRecord(*this, transfer))
        ErrorString("Vertex data with channels its bytes cannot hold was refused");
}
