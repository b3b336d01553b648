#pragma once
// The archive container: one file carrying several named files (nodes) of an asset bundle or of the
// player data archive. All nodes lie in one logical uncompressed stream that is cut into blocks,
// each stored as it is or compressed; an index (the blocks info) lists the blocks and, in the
// current format, the nodes. Every integer is big-endian; strings are bytes ended by one NUL.
//
// Archives arrive from the network and the disk, so every reader here checks counts, sizes and
// offsets against what is present before it allocates anything, and names what it refused.
#include <cstdint>
#include <vector>

#include "Runtime/core/strings/String.h"

class FileAccessor;

// The engine release string written into every archive this engine makes.
inline constexpr char kArchiveEngineRevision[] = "1.0.0f1";
inline constexpr char kArchiveSignatureFS[] = "VemroFS";
inline constexpr char kArchiveSignatureWeb[] = "VemroWeb";
inline constexpr char kArchiveSignatureRaw[] = "VemroRaw";
inline constexpr char kArchiveSignatureArchive[] = "VemroArchive";
inline constexpr uint32_t kArchiveCurrentVersion = 6;

enum ArchiveHeaderFlags : uint32_t
{
    kArchiveCompressionTypeMask = 0x3F,
    kArchiveBlocksAndDirectoryInfoCombined = 0x40,
    kArchiveBlocksInfoAtTheEnd = 0x80,
    kArchiveHeaderLengthIgnoresSignature = 0x100,
};

enum StorageBlockFlags : uint16_t
{
    kStorageBlockCompressionTypeMask = 0x3F,
    kStorageBlockStreamed = 0x40,
};

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 1,
    kArchiveNodeSerializedFile = 4,
};

// 0 read, 1 the data ended early (a download still arriving), -1 invalid.
enum ArchiveReadResult : int
{
    kArchiveReadInvalid = -1,
    kArchiveReadDone = 0,
    kArchiveReadIncomplete = 1,
};

// Limits on what outside data may make us allocate; anything above them is refused as invalid.
inline constexpr size_t kArchiveMaxHeaderTextLength = 255;
inline constexpr uint64_t kArchiveMaxBlocksInfoSize = 64ull << 20;
inline constexpr uint64_t kArchiveMaxChunkedBlockSize = 256ull << 20;
inline constexpr size_t kArchiveMaxNodePathLength = 1039; // a FileEntry path without its NUL

struct ArchiveStorageHeader
{
    ArchiveStorageHeader() noexcept;

    core::string signature;
    uint32_t version;
    core::string versionText;
    core::string revisionText;
    uint64_t size; // 0 when unknown
    uint32_t compressedBlocksInfoSize;
    uint32_t uncompressedBlocksInfoSize;
    uint32_t flags;
};

struct StorageBlock
{
    uint32_t uncompressedSize; // 32-bit
    uint32_t compressedSize;   // 32-bit
    uint16_t flags;            // 16-bit: kind in the low 6 bits, kStorageBlockStreamed
};

struct ArchiveNode
{
    int64_t offset; // in the uncompressed stream
    int64_t size;
    uint32_t flags;
    core::string path;
};

// Which of the four formats a header was read as. A "VemroWeb" file of version 6 reads as the
// current format.
enum ArchiveFormat : int
{
    kArchiveFormatFS = 0,
    kArchiveFormatWebOld = 1,
    kArchiveFormatRaw = 2,
    kArchiveFormatArchive = 3,
};

// Everything a header read can produce: the old formats carry their blocks (and, except the old
// web format, their directory) in the header itself.
struct ArchiveLayout
{
    ArchiveFormat format = kArchiveFormatFS;
    uint8_t hash[16] = {};
    std::vector<StorageBlock> blocks;
    std::vector<ArchiveNode> nodes;
    bool directoryRead = false;
};

// Reads bytes of an archive at increasing positions, through a small buffer, from whatever holds
// them. A read past the end of the data present is short (incomplete), never invalid.
class ArchiveByteReader
{
public:
    // Reads at absolute positions of the source; answers the bytes copied (0 at the end).
    typedef uint64_t (*ReadFunction)(void* source, uint64_t position, uint64_t size, void* out);

    ArchiveByteReader(ReadFunction read, void* source, uint64_t position) noexcept;
    // Over a file accessor (ReadAt).
    ArchiveByteReader(FileAccessor& file, uint64_t position) noexcept;
    // Over bytes in memory; positions count from the start of the bytes.
    ArchiveByteReader(const void* bytes, uint64_t size, uint64_t position) noexcept;
    ArchiveByteReader(const ArchiveByteReader&) = delete;
    ArchiveByteReader& operator=(const ArchiveByteReader&) = delete;

    int ReadBytes(void* out, uint64_t size) noexcept;
    int Skip(uint64_t size) noexcept;
    int ReadU16(uint16_t& value) noexcept;
    int ReadU32(uint32_t& value) noexcept;
    int ReadU64(uint64_t& value) noexcept;
    // Up to the NUL; incomplete when the data ends first, invalid beyond maxLength characters.
    int ReadString(core::string& out, size_t maxLength) noexcept;
    uint64_t Position() const noexcept { return m_Position; }
    void SetPosition(uint64_t position) noexcept { m_Position = position; }

private:
    bool Fill() noexcept;
    ReadFunction m_Read;
    void* m_Source;
    const uint8_t* m_Memory;
    uint64_t m_MemorySize;
    uint64_t m_Position;
    uint64_t m_BufferStart;
    uint64_t m_BufferLength;
    uint8_t m_Buffer[4096];
};

// The header length on disk (36 plus the two texts with flag 0x100).
uint64_t GetArchiveHeaderLength(const ArchiveStorageHeader& header) noexcept;
// All ones when the blocks info lies at the end of a file of unknown size.
uint64_t GetArchiveBlocksInfoOffset(const ArchiveStorageHeader& header) noexcept;
uint64_t GetArchiveDataOffset(const ArchiveStorageHeader& header, ArchiveFormat format) noexcept;
// 0 when it cannot be known yet.
uint64_t GetArchiveBytesNeededForBlocksInfo(const ArchiveStorageHeader& header,
                                            ArchiveFormat format) noexcept;
uint64_t GetArchiveUncompressedDataSize(const std::vector<StorageBlock>& blocks) noexcept;

// Whether a stored node path may become a file path: not empty, not absolute, and without "..",
// '\\', ':' or a control byte (such a path could name something outside the archive's folders).
bool IsValidArchiveNodePath(const char* path, size_t length) noexcept;

// Recognises the signature and reads the header at the reader's position (the start of the
// archive, archiveOffset in the source). The current format stops after its header; the old
// formats also read their blocks and, where they hold one, their directory. headerOnly refuses
// "VemroArchive", whose header is not at the front. On -1 *reason names the fault.
int ReadArchiveHeader(ArchiveByteReader& reader, uint64_t archiveOffset, ArchiveStorageHeader& header,
                      ArchiveLayout& layout, bool headerOnly, const char** reason) noexcept;
// Parses a whole blocks info held in memory (already decoded).
int ParseArchiveBlocksInfo(const uint8_t* data, uint64_t size, const ArchiveStorageHeader& header,
                           ArchiveLayout& layout, const char** reason) noexcept;
// The old directory format at the start of an old web or raw archive's uncompressed stream.
int ReadOldArchiveDirectory(ArchiveByteReader& reader, std::vector<ArchiveNode>& nodes,
                            const char** reason) noexcept;
// Checks block sizes and node ranges once the blocks and nodes are known; knownFileSize is 0
// when the size of the whole archive cannot be known yet.
int ValidateArchiveLayout(const ArchiveStorageHeader& header, const ArchiveLayout& layout,
                          uint64_t dataOffset, uint64_t knownFileSize, const char** reason) noexcept;
int ValidateArchiveNodes(const std::vector<ArchiveNode>& nodes, uint64_t streamSize,
                         const char** reason) noexcept;

// Reads up to 12 characters or the first NUL and accepts one of the four signatures.
bool IsArchiveSignature(const void* bytes, uint64_t size) noexcept;
