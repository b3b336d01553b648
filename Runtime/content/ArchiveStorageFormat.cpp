#include "Runtime/content/ArchiveStorageFormat.h"

#include <cstring>

#include "Runtime/content/FileAccessor.h"

ArchiveStorageHeader::ArchiveStorageHeader() noexcept
    : signature(kArchiveSignatureFS), version(kArchiveCurrentVersion), versionText("5.x.x"),
      revisionText(kArchiveEngineRevision), size(0), compressedBlocksInfoSize(0),
      uncompressedBlocksInfoSize(0), flags(0)
{
}

namespace
{
uint64_t ReadFromFileAccessor(void* source, uint64_t position, uint64_t size, void* out)
{
    uint64_t got = 0;
    if (!static_cast<FileAccessor*>(source)->ReadAt(position, size, out, &got))
        return 0;
    return got;
}

uint64_t ArchiveNodeEnd(const ArchiveNode& node) noexcept
{
    return static_cast<uint64_t>(node.offset) + static_cast<uint64_t>(node.size);
}

bool OldDirectoryNameIsSerialized(const core::string& path) noexcept
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == core::string::npos || (slash != core::string::npos && slash > dot))
        return false;
    const char* extension = path.c_str() + dot + 1;
    return std::strcmp(extension, "assets") == 0 || std::strcmp(extension, "sharedAssets") == 0;
}

int RefuseArchive(const char** reason, const char* text) noexcept
{
    if (reason != nullptr)
        *reason = text;
    return kArchiveReadInvalid;
}

int ReadOldWebOrRawHeader(ArchiveByteReader& reader, bool raw, ArchiveStorageHeader& header,
                          ArchiveLayout& layout, const char** reason) noexcept
{
    int result;
    if ((result = reader.ReadU32(header.version)) != 0)
        return result;
    if ((result = reader.ReadString(header.versionText, kArchiveMaxHeaderTextLength)) != 0)
        return result < 0 ? RefuseArchive(reason, "header text over 255 bytes") : result;
    if ((result = reader.ReadString(header.revisionText, kArchiveMaxHeaderTextLength)) != 0)
        return result < 0 ? RefuseArchive(reason, "header text over 255 bytes") : result;
    if (header.version >= 4 && (result = reader.Skip(16 + 4)) != 0)
        return result;
    uint32_t headerSize = 0, levelsWanted = 0, levelCount = 0;
    if ((result = reader.Skip(4)) != 0 || (result = reader.ReadU32(headerSize)) != 0 ||
        (result = reader.ReadU32(levelsWanted)) != 0 || (result = reader.ReadU32(levelCount)) != 0)
        return result;
    if (static_cast<uint64_t>(levelCount) * 8 > headerSize)
        return RefuseArchive(reason, "level count does not fit the header");
    if (levelsWanted > levelCount)
        return kArchiveReadIncomplete;
    uint32_t compressedEnd = 0, uncompressedEnd = 0;
    for (uint32_t i = 0; i < levelCount; ++i)
    {
        if ((result = reader.ReadU32(compressedEnd)) != 0 || (result = reader.ReadU32(uncompressedEnd)) != 0)
            return result;
    }
    uint32_t completeSize = 0;
    if (header.version >= 2 && (result = reader.ReadU32(completeSize)) != 0)
        return result;
    if (header.version >= 3 && (result = reader.Skip(4)) != 0)
        return result;

    StorageBlock block;
    block.uncompressedSize = uncompressedEnd;
    block.compressedSize = compressedEnd;
    block.flags = raw ? kStorageBlockStreamed : (kStorageBlockStreamed | 1);
    layout.blocks.assign(1, block);
    layout.nodes.clear();
    header.size = header.version >= 2 ? completeSize : 0;
    header.compressedBlocksInfoSize = headerSize;
    header.uncompressedBlocksInfoSize = headerSize;
    header.flags = 0;
    layout.format = raw ? kArchiveFormatRaw : kArchiveFormatWebOld;
    layout.directoryRead = false;
    return kArchiveReadDone;
}

int ReadOldArchiveIndex(ArchiveByteReader& reader, uint64_t archiveOffset, ArchiveStorageHeader& header,
                        ArchiveLayout& layout, const char** reason) noexcept
{
    int result;
    uint64_t indexOffset = 0;
    if ((result = reader.ReadU64(indexOffset)) != 0)
        return result;
    if (indexOffset > UINT64_MAX - archiveOffset)
        return RefuseArchive(reason, "index offset outside the file");
    reader.SetPosition(archiveOffset + indexOffset);
    if ((result = reader.ReadU32(header.version)) != 0)
        return result;
    if (header.version != 5)
        return RefuseArchive(reason, "archive index version is not 5");
    if ((result = reader.ReadString(header.versionText, kArchiveMaxHeaderTextLength)) != 0)
        return result < 0 ? RefuseArchive(reason, "header text over 255 bytes") : result;
    if ((result = reader.ReadString(header.revisionText, kArchiveMaxHeaderTextLength)) != 0)
        return result < 0 ? RefuseArchive(reason, "header text over 255 bytes") : result;
    uint32_t bodyOffset = 0;
    if ((result = reader.Skip(16 + 8)) != 0 || (result = reader.ReadU32(bodyOffset)) != 0)
        return result;
    reader.SetPosition(archiveOffset + indexOffset + bodyOffset);
    uint32_t dataOffset = 0, nodeCount = 0;
    if ((result = reader.ReadU32(dataOffset)) != 0 || (result = reader.ReadU32(nodeCount)) != 0)
        return result;
    header.compressedBlocksInfoSize = dataOffset;
    header.uncompressedBlocksInfoSize = dataOffset;
    header.flags = kArchiveBlocksAndDirectoryInfoCombined;
    header.size = 0;

    // Nodes and blocks are appended as they are read, so a count larger than the data present
    // costs nothing before the short read ends it.
    layout.nodes.clear();
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        ArchiveNode node;
        uint64_t offset = 0, size = 0;
        if ((result = reader.ReadU64(offset)) != 0 || (result = reader.ReadU64(size)) != 0 ||
            (result = reader.ReadU32(node.flags)) != 0)
            return result;
        if ((result = reader.ReadString(node.path, kArchiveMaxNodePathLength)) != 0)
            return result < 0 ? RefuseArchive(reason, "node path too long") : result;
        node.offset = static_cast<int64_t>(offset);
        node.size = static_cast<int64_t>(size);
        layout.nodes.push_back(node);
    }
    uint32_t blockCount = 0;
    if ((result = reader.ReadU32(blockCount)) != 0)
        return result;
    layout.blocks.clear();
    if (blockCount != 0)
    {
        uint64_t previous = 0;
        if ((result = reader.ReadU64(previous)) != 0)
            return result;
        for (uint32_t i = 0; i < blockCount; ++i)
        {
            uint64_t end = 0;
            if ((result = reader.ReadU64(end)) != 0)
                return result;
            if (end < previous || end - previous > UINT32_MAX)
                return RefuseArchive(reason, "block end offsets out of order");
            StorageBlock block = {static_cast<uint32_t>(end - previous), 0, 0};
            layout.blocks.push_back(block);
            previous = end;
        }
        uint64_t storedPrevious = 0;
        for (uint32_t i = 0; i <= blockCount; ++i)
        {
            uint64_t stored = 0;
            uint32_t kind = 0, streamed = 0;
            if ((result = reader.ReadU64(stored)) != 0 || (result = reader.ReadU32(kind)) != 0 ||
                (result = reader.ReadU32(streamed)) != 0)
                return result;
            if (i > 0)
            {
                if (stored < storedPrevious || stored - storedPrevious > UINT32_MAX)
                    return RefuseArchive(reason, "block stored offsets out of order");
                layout.blocks[i - 1].compressedSize = static_cast<uint32_t>(stored - storedPrevious);
            }
            if (i < blockCount)
                layout.blocks[i].flags = static_cast<uint16_t>((kind & kStorageBlockCompressionTypeMask) |
                                                               ((streamed & 1) ? kStorageBlockStreamed : 0));
            storedPrevious = stored;
        }
    }
    layout.format = kArchiveFormatArchive;
    layout.directoryRead = true;
    return kArchiveReadDone;
}
} // namespace

ArchiveByteReader::ArchiveByteReader(ReadFunction read, void* source, uint64_t position) noexcept
    : m_Read(read), m_Source(source), m_Memory(nullptr), m_MemorySize(0), m_Position(position),
      m_BufferStart(0), m_BufferLength(0)
{
}

ArchiveByteReader::ArchiveByteReader(FileAccessor& file, uint64_t position) noexcept
    : ArchiveByteReader(&ReadFromFileAccessor, &file, position)
{
}

ArchiveByteReader::ArchiveByteReader(const void* bytes, uint64_t size, uint64_t position) noexcept
    : m_Read(nullptr), m_Source(nullptr), m_Memory(static_cast<const uint8_t*>(bytes)), m_MemorySize(size),
      m_Position(position), m_BufferStart(0), m_BufferLength(0)
{
}

bool ArchiveByteReader::Fill() noexcept
{
    if (m_Position >= m_BufferStart && m_Position < m_BufferStart + m_BufferLength)
        return true;
    m_BufferStart = m_Position;
    m_BufferLength = m_Read(m_Source, m_Position, sizeof(m_Buffer), m_Buffer);
    return m_BufferLength != 0;
}

int ArchiveByteReader::ReadBytes(void* out, uint64_t size) noexcept
{
    uint8_t* destination = static_cast<uint8_t*>(out);
    if (m_Memory != nullptr)
    {
        if (m_Position > m_MemorySize || size > m_MemorySize - m_Position)
            return kArchiveReadIncomplete;
        if (size != 0)
            std::memcpy(destination, m_Memory + m_Position, size);
        m_Position += size;
        return kArchiveReadDone;
    }
    while (size > 0)
    {
        if (!Fill())
            return kArchiveReadIncomplete;
        const uint64_t offset = m_Position - m_BufferStart;
        uint64_t take = m_BufferLength - offset;
        if (take > size)
            take = size;
        if (destination != nullptr)
        {
            std::memcpy(destination, m_Buffer + offset, take);
            destination += take;
        }
        m_Position += take;
        size -= take;
    }
    return kArchiveReadDone;
}

int ArchiveByteReader::Skip(uint64_t size) noexcept
{
    if (m_Memory != nullptr)
        return ReadBytes(nullptr, size);
    // Skipped bytes must still be present: a skip over missing data is as short as a read.
    return ReadBytes(nullptr, size);
}

int ArchiveByteReader::ReadU16(uint16_t& value) noexcept
{
    uint8_t bytes[2];
    const int result = ReadBytes(bytes, 2);
    if (result == 0)
        value = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    return result;
}

int ArchiveByteReader::ReadU32(uint32_t& value) noexcept
{
    uint8_t bytes[4];
    const int result = ReadBytes(bytes, 4);
    if (result == 0)
        value =
            (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    return result;
}

int ArchiveByteReader::ReadU64(uint64_t& value) noexcept
{
    uint32_t high = 0, low = 0;
    int result = ReadU32(high);
    if (result == 0)
        result = ReadU32(low);
    if (result == 0)
        value = (uint64_t(high) << 32) | low;
    return result;
}

int ArchiveByteReader::ReadString(core::string& out, size_t maxLength) noexcept
{
    out.clear();
    for (;;)
    {
        char c;
        const int result = ReadBytes(&c, 1);
        if (result != 0)
            return result;
        if (c == '\0')
            return kArchiveReadDone;
        if (out.size() >= maxLength)
            return kArchiveReadInvalid;
        out.push_back(c);
    }
}

uint64_t GetArchiveHeaderLength(const ArchiveStorageHeader& header) noexcept
{
    const uint64_t texts = header.versionText.size() + header.revisionText.size();
    if (header.flags & kArchiveHeaderLengthIgnoresSignature)
        return texts + 36;
    return header.signature.size() + texts + 27;
}

uint64_t GetArchiveBlocksInfoOffset(const ArchiveStorageHeader& header) noexcept
{
    if (header.flags & kArchiveBlocksInfoAtTheEnd)
        return header.size == 0 ? UINT64_MAX : header.size - header.compressedBlocksInfoSize;
    return GetArchiveHeaderLength(header);
}

uint64_t GetArchiveDataOffset(const ArchiveStorageHeader& header, ArchiveFormat format) noexcept
{
    if (format != kArchiveFormatFS)
        return header.compressedBlocksInfoSize;
    uint64_t offset = GetArchiveHeaderLength(header);
    if (!(header.flags & kArchiveBlocksInfoAtTheEnd))
        offset += header.compressedBlocksInfoSize;
    return offset;
}

uint64_t GetArchiveBytesNeededForBlocksInfo(const ArchiveStorageHeader& header, ArchiveFormat format) noexcept
{
    if (format == kArchiveFormatWebOld || format == kArchiveFormatRaw)
        return header.compressedBlocksInfoSize;
    if ((header.flags & kArchiveBlocksInfoAtTheEnd) && header.size == 0)
        return 0;
    return GetArchiveBlocksInfoOffset(header) + header.compressedBlocksInfoSize;
}

uint64_t GetArchiveUncompressedDataSize(const std::vector<StorageBlock>& blocks) noexcept
{
    uint64_t total = 0;
    for (const StorageBlock& block : blocks)
        total += block.uncompressedSize;
    return total;
}

bool IsValidArchiveNodePath(const char* path, size_t length) noexcept
{
    if (length == 0 || path[0] == '/')
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c < 0x20 || c == 0x7f || c == '\\' || c == ':')
            return false;
        if (c == '.' && i + 1 < length && path[i + 1] == '.')
            return false;
    }
    return true;
}

int ReadArchiveHeader(ArchiveByteReader& reader, uint64_t archiveOffset, ArchiveStorageHeader& header,
                      ArchiveLayout& layout, bool headerOnly, const char** reason) noexcept
{
    int result = reader.ReadString(header.signature, kArchiveMaxHeaderTextLength);
    if (result != 0)
        return result < 0 ? RefuseArchive(reason, "signature over 255 bytes") : result;

    if (header.signature == kArchiveSignatureArchive)
    {
        if (headerOnly)
            return RefuseArchive(reason, "unknown signature");
        return ReadOldArchiveIndex(reader, archiveOffset, header, layout, reason);
    }
    if (header.signature == kArchiveSignatureRaw)
        return ReadOldWebOrRawHeader(reader, true, header, layout, reason);
    if (header.signature == kArchiveSignatureWeb)
    {
        const uint64_t afterSignature = reader.Position();
        uint32_t version = 0;
        if ((result = reader.ReadU32(version)) != 0)
            return result;
        reader.SetPosition(afterSignature);
        if (version != kArchiveCurrentVersion)
            return ReadOldWebOrRawHeader(reader, false, header, layout, reason);
        header.signature = kArchiveSignatureFS;
    }
    if (header.signature != kArchiveSignatureFS)
        return RefuseArchive(reason, "unknown signature");

    if ((result = reader.ReadU32(header.version)) != 0)
        return result;
    if (header.version > kArchiveCurrentVersion)
        return RefuseArchive(reason, "format version above 6");
    if ((result = reader.ReadString(header.versionText, kArchiveMaxHeaderTextLength)) != 0)
        return result < 0 ? RefuseArchive(reason, "header text over 255 bytes") : result;
    if ((result = reader.ReadString(header.revisionText, kArchiveMaxHeaderTextLength)) != 0)
        return result < 0 ? RefuseArchive(reason, "header text over 255 bytes") : result;
    if ((result = reader.ReadU64(header.size)) != 0 ||
        (result = reader.ReadU32(header.compressedBlocksInfoSize)) != 0 ||
        (result = reader.ReadU32(header.uncompressedBlocksInfoSize)) != 0)
        return result;
    if (header.uncompressedBlocksInfoSize < header.compressedBlocksInfoSize)
        return RefuseArchive(reason, "blocks-info sizes in the wrong order");
    if ((result = reader.ReadU32(header.flags)) != 0)
        return result;
    if (header.uncompressedBlocksInfoSize > kArchiveMaxBlocksInfoSize)
        return RefuseArchive(reason, "blocks info over 64 MiB");
    if (header.size != 0)
    {
        const uint64_t front = GetArchiveHeaderLength(header) + header.compressedBlocksInfoSize;
        if (front > header.size)
            return RefuseArchive(reason, "blocks info outside the file");
    }
    layout.format = kArchiveFormatFS;
    layout.blocks.clear();
    layout.nodes.clear();
    layout.directoryRead = false;
    return kArchiveReadDone;
}

int ParseArchiveBlocksInfo(const uint8_t* data, uint64_t size, const ArchiveStorageHeader& header,
                           ArchiveLayout& layout, const char** reason) noexcept
{
    ArchiveByteReader reader(data, size, 0);
    uint32_t blockCount = 0;
    if (reader.ReadBytes(layout.hash, 16) != 0 || reader.ReadU32(blockCount) != 0)
        return RefuseArchive(reason, "blocks info too short");
    if (20 + static_cast<uint64_t>(blockCount) * 10 > size)
        return RefuseArchive(reason, "block count does not fit the blocks info");
    layout.blocks.resize(blockCount);
    for (StorageBlock& block : layout.blocks)
    {
        reader.ReadU32(block.uncompressedSize);
        reader.ReadU32(block.compressedSize);
        reader.ReadU16(block.flags);
    }
    layout.nodes.clear();
    if (header.flags & kArchiveBlocksAndDirectoryInfoCombined)
    {
        uint32_t nodeCount = 0;
        if (reader.ReadU32(nodeCount) != 0)
            return RefuseArchive(reason, "blocks info too short");
        if (static_cast<uint64_t>(nodeCount) * 21 > size - reader.Position())
            return RefuseArchive(reason, "node count does not fit the blocks info");
        layout.nodes.resize(nodeCount);
        for (ArchiveNode& node : layout.nodes)
        {
            uint64_t offset = 0, length = 0;
            if (reader.ReadU64(offset) != 0 || reader.ReadU64(length) != 0 || reader.ReadU32(node.flags) != 0)
                return RefuseArchive(reason, "blocks info too short");
            const int result = reader.ReadString(node.path, kArchiveMaxNodePathLength);
            if (result != 0)
            {
                RefuseArchive(reason, result < 0 ? "node path too long" : "blocks info too short");
                return kArchiveReadInvalid;
            }
            node.offset = static_cast<int64_t>(offset);
            node.size = static_cast<int64_t>(length);
        }
    }
    layout.directoryRead = true;
    return kArchiveReadDone;
}

int ReadOldArchiveDirectory(ArchiveByteReader& reader, std::vector<ArchiveNode>& nodes,
                            const char** reason) noexcept
{
    uint32_t count = 0;
    int result = reader.ReadU32(count);
    if (result != 0)
        return result;
    std::vector<ArchiveNode> read;
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveNode node;
        uint32_t offset = 0, size = 0;
        if ((result = reader.ReadString(node.path, kArchiveMaxNodePathLength)) != 0)
            return result < 0 ? RefuseArchive(reason, "node path too long") : result;
        if ((result = reader.ReadU32(offset)) != 0 || (result = reader.ReadU32(size)) != 0)
            return result;
        node.offset = offset;
        node.size = size;
        node.flags = OldDirectoryNameIsSerialized(node.path) ? uint32_t(kArchiveNodeSerializedFile) : 0u;
        read.push_back(node);
    }
    nodes.swap(read);
    return kArchiveReadDone;
}

int ValidateArchiveNodes(const std::vector<ArchiveNode>& nodes, uint64_t streamSize,
                         const char** reason) noexcept
{
    for (const ArchiveNode& node : nodes)
    {
        if (!IsValidArchiveNodePath(node.path.c_str(), node.path.size()))
            return RefuseArchive(reason, "invalid node path");
        if (node.offset < 0 || node.size < 0 || ArchiveNodeEnd(node) > streamSize)
            return RefuseArchive(reason, "node outside the data");
    }
    return kArchiveReadDone;
}

int ValidateArchiveLayout(const ArchiveStorageHeader& header, const ArchiveLayout& layout,
                          uint64_t dataOffset, uint64_t knownFileSize, const char** reason) noexcept
{
    uint64_t stored = 0;
    for (const StorageBlock& block : layout.blocks)
    {
        const int kind = block.flags & kStorageBlockCompressionTypeMask;
        if (kind != 0 && !(block.flags & kStorageBlockStreamed) &&
            (block.uncompressedSize > kArchiveMaxChunkedBlockSize ||
             block.compressedSize > kArchiveMaxChunkedBlockSize))
            return RefuseArchive(reason, "chunked block over 256 MiB");
        stored += block.compressedSize;
    }
    uint64_t fileSize = header.size;
    if (knownFileSize != 0 && (fileSize == 0 || knownFileSize < fileSize))
        fileSize = knownFileSize;
    if (fileSize != 0 && (dataOffset > fileSize || stored > fileSize - dataOffset))
        return RefuseArchive(reason, "blocks outside the file");
    if (layout.directoryRead)
        return ValidateArchiveNodes(layout.nodes, GetArchiveUncompressedDataSize(layout.blocks), reason);
    return kArchiveReadDone;
}

bool IsArchiveSignature(const void* bytes, uint64_t size) noexcept
{
    const char* text = static_cast<const char*>(bytes);
    char signature[13] = {};
    size_t length = 0;
    while (length < 12 && length < size && text[length] != '\0')
    {
        signature[length] = text[length];
        ++length;
    }
    return std::strcmp(signature, kArchiveSignatureFS) == 0 ||
           std::strcmp(signature, kArchiveSignatureWeb) == 0 ||
           std::strcmp(signature, kArchiveSignatureRaw) == 0 ||
           std::strcmp(signature, kArchiveSignatureArchive) == 0;
}
