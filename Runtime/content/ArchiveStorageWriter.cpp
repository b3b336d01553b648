#include "Runtime/content/ArchiveStorageWriter.h"

#include <cstring>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{
void PutBigEndian(dynamic_array<uint8_t>& out, uint64_t value, int width) noexcept
{
    for (int i = width - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutText(dynamic_array<uint8_t>& out, const core::string& text) noexcept
{
    for (size_t i = 0; i < text.size(); ++i)
        out.push_back(static_cast<uint8_t>(text[i]));
    out.push_back(0);
}

void LogWriterError(const char* format, const char* path) noexcept
{
    ErrorString(FormatString(format, path).c_str());
}
} // namespace

ArchiveStorageWriter::ArchiveStorageWriter() noexcept
    : m_Hash(), m_StoredTotal(0), m_Level(0), m_ChunkSize(0), m_Compressor(nullptr), m_CompressorKind(0),
      m_Chunk(kMemDynamicArray), m_Compressed(kMemDynamicArray), m_Current(), m_BlockBegun(false),
      m_MaxStreamedBlockSize(kMaxStreamedBlockSize)
{
}

ArchiveStorageWriter::~ArchiveStorageWriter() noexcept
{
    if (m_Compressor != nullptr)
        VEMRO_DELETE(m_Compressor, kMemFile);
    m_File.Close();
}

bool ArchiveStorageWriter::WriteAll(const void* bytes, uint64_t length) noexcept
{
    uint64_t written = 0;
    return length == 0 || (m_File.Write(length, bytes, &written) && written == length);
}

bool ArchiveStorageWriter::Initialize(const char* path, uint64_t maxStreamedBlockSize) noexcept
{
    m_Path = path;
    m_NodeNames.clear();
    std::memset(m_Hash, 0, sizeof(m_Hash));
    m_Blocks.clear();
    m_Nodes.clear();
    m_StoredTotal = 0;
    m_MaxStreamedBlockSize = maxStreamedBlockSize != 0 ? maxStreamedBlockSize : kMaxStreamedBlockSize;
    m_Header.flags |= kArchiveBlocksInfoAtTheEnd;
    if (!m_File.Open(path, kFilePermissionWrite))
    {
        LogWriterError("Unable to open archive file for writing: '%s'", path);
        return false;
    }
    if (!m_File.SetLength(GetArchiveHeaderLength(m_Header)) || !m_File.Seek(0, kFileOriginEnd))
    {
        LogWriterError("Unable to reserve header in the archive file: '%s'", path);
        return false;
    }
    return true;
}

bool ArchiveStorageWriter::BeginBlock(bool streamed, int kind, int level, uint32_t chunkSize) noexcept
{
    if (m_BlockBegun && !EndBlock())
        return false;
    if (m_Compressor != nullptr && m_CompressorKind != kind)
        VEMRO_DELETE(m_Compressor, kMemFile);
    m_ChunkSize = chunkSize;
    m_Level = level;
    if (kind != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = CreateCompressor(kind, kMemFile);
        if (m_Compressor == nullptr)
            return false;
        m_CompressorKind = kind;
    }
    // No compressor of this engine can stream.
    if (streamed && kind != kCompressionNone)
        return false;
    m_Current.uncompressedSize = 0;
    m_Current.compressedSize = 0;
    m_Current.flags = static_cast<uint16_t>((kind & kStorageBlockCompressionTypeMask) |
                                            (streamed ? kStorageBlockStreamed : 0));
    m_BlockBegun = true;
    return true;
}

bool ArchiveStorageWriter::AddData(const void* bytes, uint64_t length) noexcept
{
    if (!m_BlockBegun)
    {
        LogWriterError("BeginBlock must be called before adding any data to the archive '%s'!",
                       m_Path.c_str());
        return false;
    }
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (m_Current.flags & kStorageBlockStreamed)
    {
        if (!m_Chunk.empty())
        {
            ErrorString("Compression buffer must not be used for the streamed block!");
            return false;
        }
        return WriteStream(data, length, false);
    }
    while (length > 0)
    {
        const uint64_t room = m_ChunkSize - m_Chunk.size();
        const uint64_t piece = length < room ? length : room;
        if (m_Chunk.empty() && piece == m_ChunkSize)
        {
            // A whole chunk straight from the caller's bytes, without copying.
            if (!WriteChunk(data, piece))
                return false;
        }
        else
        {
            const size_t at = m_Chunk.size();
            m_Chunk.resize_uninitialized(at + piece);
            std::memcpy(m_Chunk.data() + at, data, piece);
            if (m_Chunk.size() == m_ChunkSize)
            {
                const bool written = WriteChunk(m_Chunk.data(), m_Chunk.size());
                m_Chunk.clear();
                if (!written)
                    return false;
            }
        }
        data += piece;
        length -= piece;
    }
    return true;
}

bool ArchiveStorageWriter::WriteChunk(const uint8_t* bytes, uint64_t length) noexcept
{
    if (length == 0)
        return true;
    const uint8_t* out = bytes;
    uint64_t outLength = length;
    int kind = m_Current.flags & kStorageBlockCompressionTypeMask;
    if (m_Compressor != nullptr)
    {
        m_Compressed.resize_uninitialized(length);
        uint64_t compressedLength = length;
        if (m_Compressor->CompressMemory(bytes, length, m_Compressed.data(), &compressedLength, m_Level) &&
            compressedLength < length)
        {
            out = m_Compressed.data();
            outLength = compressedLength;
        }
        else
        {
            kind = kCompressionNone;
        }
    }
    if (!WriteAll(out, outLength))
    {
        LogWriterError("Failed to write compressed chunk to the archive '%s'!", m_Path.c_str());
        return false;
    }
    StorageBlock block;
    block.uncompressedSize = static_cast<uint32_t>(length);
    block.compressedSize = static_cast<uint32_t>(outLength);
    block.flags = static_cast<uint16_t>((m_Current.flags & ~kStorageBlockCompressionTypeMask) | kind);
    m_Blocks.push_back(block);
    m_StoredTotal += outLength;
    return true;
}

bool ArchiveStorageWriter::WriteStream(const uint8_t* bytes, uint64_t length, bool final) noexcept
{
    while (length > 0)
    {
        // Block sizes are 32-bit: a streamed block about to pass them is closed and another begun.
        const uint64_t room = m_MaxStreamedBlockSize - m_Current.uncompressedSize;
        if (room == 0)
        {
            m_Blocks.push_back(m_Current);
            m_Current.uncompressedSize = 0;
            m_Current.compressedSize = 0;
            continue;
        }
        const uint64_t piece = length < room ? length : room;
        if (!WriteAll(bytes, piece))
        {
            LogWriterError("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
            return false;
        }
        m_Current.uncompressedSize += static_cast<uint32_t>(piece);
        m_Current.compressedSize += static_cast<uint32_t>(piece);
        m_StoredTotal += piece;
        bytes += piece;
        length -= piece;
    }
    if (final && m_Current.uncompressedSize > 0)
    {
        m_Blocks.push_back(m_Current);
        m_Current.uncompressedSize = 0;
        m_Current.compressedSize = 0;
    }
    return true;
}

bool ArchiveStorageWriter::EndBlock() noexcept
{
    if (!m_BlockBegun)
    {
        LogWriterError("BeginBlock must be called before adding any data to the archive '%s'!",
                       m_Path.c_str());
        return false;
    }
    bool ok;
    if (m_Current.flags & kStorageBlockStreamed)
    {
        ok = WriteStream(nullptr, 0, true);
    }
    else
    {
        ok = WriteChunk(m_Chunk.data(), m_Chunk.size());
        m_Chunk.clear();
    }
    m_BlockBegun = false;
    return ok;
}

bool ArchiveStorageWriter::AddNode(const char* path, uint32_t flags, int64_t offset, int64_t size) noexcept
{
    // A node path becomes a folder or file path when the archive is mounted, and unloading deletes
    // what was made for it: one that could name something outside the archive is never written.
    if (!IsValidArchiveNodePath(path, std::strlen(path)) || offset < 0 || size < 0)
    {
        ErrorString(FormatString("Node '%s' is not a valid node of the archive", path).c_str());
        return false;
    }
    const core::string key(path);
    if (m_NodeNames.find(key) != m_NodeNames.end())
    {
        ErrorString(FormatString("Node '%s' already exists in the archive", path).c_str());
        return false;
    }
    for (const ArchiveNode& node : m_Nodes)
    {
        if (size != 0 && node.size != 0 && node.offset < offset + size && offset < node.offset + node.size)
        {
            ErrorString(FormatString("Node '%s' overlaps with existing node '%s' in the archive", path,
                                     node.path.c_str())
                            .c_str());
            return false;
        }
    }
    ArchiveNode node;
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    node.path = key;
    m_NodeNames[key] = m_Nodes.size();
    m_Nodes.push_back(node);
    return true;
}

bool ArchiveStorageWriter::Finalize(uint32_t* checksum) noexcept
{
    if (!EndBlock())
    {
        LogWriterError("Unable to process final block of to archive file: '%s'", m_Path.c_str());
        return false;
    }
    dynamic_array<uint8_t> info(kMemTempAlloc);
    for (uint8_t byte : m_Hash)
        info.push_back(byte);
    PutBigEndian(info, m_Blocks.size(), 4);
    for (const StorageBlock& block : m_Blocks)
    {
        PutBigEndian(info, block.uncompressedSize, 4);
        PutBigEndian(info, block.compressedSize, 4);
        PutBigEndian(info, block.flags, 2);
    }
    PutBigEndian(info, m_Nodes.size(), 4);
    for (const ArchiveNode& node : m_Nodes)
    {
        PutBigEndian(info, static_cast<uint64_t>(node.offset), 8);
        PutBigEndian(info, static_cast<uint64_t>(node.size), 8);
        PutBigEndian(info, node.flags, 4);
        PutText(info, node.path);
    }
    const uint64_t headerLength = GetArchiveHeaderLength(m_Header);
    m_Header.flags = kArchiveBlocksAndDirectoryInfoCombined | kArchiveBlocksInfoAtTheEnd;
    m_Header.compressedBlocksInfoSize = static_cast<uint32_t>(info.size());
    m_Header.uncompressedBlocksInfoSize = static_cast<uint32_t>(info.size());
    m_Header.size = headerLength + info.size() + m_StoredTotal;
    if (!WriteAll(info.data(), info.size()))
    {
        LogWriterError("Unable to write directory to archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (!m_File.Seek(0, kFileOriginBegin))
    {
        LogWriterError("Unable to seek archive file: '%s'", m_Path.c_str());
        return false;
    }
    dynamic_array<uint8_t> header(kMemTempAlloc);
    PutText(header, m_Header.signature);
    PutBigEndian(header, m_Header.version, 4);
    PutText(header, m_Header.versionText);
    PutText(header, m_Header.revisionText);
    PutBigEndian(header, m_Header.size, 8);
    PutBigEndian(header, m_Header.compressedBlocksInfoSize, 4);
    PutBigEndian(header, m_Header.uncompressedBlocksInfoSize, 4);
    PutBigEndian(header, m_Header.flags, 4);
    if (!WriteAll(header.data(), header.size()))
    {
        LogWriterError("Unable to write header to archive file: '%s'", m_Path.c_str());
        return false;
    }
    const uint64_t actual = m_File.Size();
    if (actual != m_Header.size)
    {
        ErrorString(FormatString("Mismatching archive size: '%s'. Expected %llu, got %llu", m_Path.c_str(),
                                 static_cast<unsigned long long>(m_Header.size),
                                 static_cast<unsigned long long>(actual))
                        .c_str());
        return false;
    }
    if (!m_File.Close())
    {
        LogWriterError("Failed to close archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (checksum != nullptr)
        *checksum = 0;
    return true;
}
