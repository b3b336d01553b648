#include "Runtime/serialize/BlobWriter.h"

#include <algorithm>

BlobWriter::BlobWriter(dynamic_array<uint8_t>& output, uint32_t options, int32_t target) noexcept
    : m_Options(options), m_Output(output), m_Target(target), m_StartBlock(true),
      m_Wide(blob_detail::IsWideTarget(target)), m_Swap((options & kOtherByteOrder) != 0),
      m_Blocks(kMemTempAlloc)
{
    m_Blocks.reserve(128);
}

void BlobWriter::PushBlock(uint64_t size, const void* source, uint64_t alignment) noexcept
{
    const uint64_t start = blob_detail::AlignUp(m_Output.size(), alignment);
    m_Blocks.push_back(BlockContext{int64_t(start), 0, source, int64_t(size)});
    m_Output.resize_initialized(size_t(start + size), 0);
    m_StartBlock = false;
}

void BlobWriter::PopBlock() noexcept
{
    m_Blocks.pop_back();
}

void BlobWriter::AlignTop(uint64_t alignment) noexcept
{
    BlockContext& top = m_Blocks.back();
    const uint64_t at = uint64_t(top.offset + top.position);
    top.position += int64_t(blob_detail::AlignUp(at, alignment) - at);
}

void BlobWriter::WriteBytes(const void* value, uint32_t size) noexcept
{
    BlockContext& top = m_Blocks.back();
    const size_t at = size_t(top.offset + top.position);
    // A block's size comes from the size pass; a structure that writes more than it announced
    // still lands in the output rather than past it.
    if (at + size > m_Output.size())
        m_Output.resize_initialized(at + size, 0);
    uint8_t bytes[8];
    std::memcpy(bytes, value, size);
    if (m_Swap)
        std::reverse(bytes, bytes + size);
    std::memcpy(m_Output.data() + at, bytes, size);
    top.position += size;
}

void BlobWriter::TransferPrimitive(const void* value, uint32_t size) noexcept
{
    const bool opened = m_StartBlock;
    if (opened)
        PushBlock(size, value, size);
    AlignTop(size);
    WriteBytes(value, size);
    if (opened)
        PopBlock();
}

void BlobWriter::WriteOffsetPointer(bool isNotNull, uint64_t alignment) noexcept
{
    m_StartBlock = isNotNull;
    const BlockContext& top = m_Blocks.back();
    const int64_t targetOffset = int64_t(blob_detail::AlignUp(m_Output.size(), alignment));
    const int64_t location = top.offset + top.position;
    const int64_t distance = isNotNull ? targetOffset - location : 0;
    if (m_Wide)
        WriteBytes(&distance, 8);
    else
    {
        const int32_t narrow = int32_t(distance);
        WriteBytes(&narrow, 4);
    }
}
