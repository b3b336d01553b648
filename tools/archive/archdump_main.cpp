// vemro-archdump ARCHIVE: prints an archive's header, blocks and nodes as the engine's reader sees
// them, then checks that every node reads whole.
#include <cstdio>
#include <vector>

#include "Runtime/content/ArchiveStorageReader.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
const char* FormatName(ArchiveFormat format)
{
    switch (format)
    {
    case kArchiveFormatWebOld:
        return "old web";
    case kArchiveFormatRaw:
        return "old raw";
    case kArchiveFormatArchive:
        return "old archive";
    default:
        return "current";
    }
}

int Dump(ArchiveStorageReader& reader)
{
    const ArchiveStorageHeader& header = reader.GetHeader();
    std::printf(
        "Header: %s (%s format), version %u, \"%s\", \"%s\", size %llu, blocks info %u/%u, flags 0x%x\n",
        header.signature.c_str(), FormatName(reader.GetFormat()), header.version, header.versionText.c_str(),
        header.revisionText.c_str(), static_cast<unsigned long long>(header.size),
        header.compressedBlocksInfoSize, header.uncompressedBlocksInfoSize, header.flags);
    std::printf("Blocks: %zu\n", reader.GetBlocks().size());
    for (const StorageBlock& block : reader.GetBlocks())
        std::printf("  uncompressed %u, compressed %u, kind %d%s\n", block.uncompressedSize,
                    block.compressedSize, block.flags & kStorageBlockCompressionTypeMask,
                    (block.flags & kStorageBlockStreamed) ? ", streamed" : "");
    // An old web archive's directory sits at the start of its compressed stream.
    if (!reader.IsDirectoryRead() && reader.GetUncompressedSize() > 0)
    {
        std::vector<uint8_t> start(reader.GetUncompressedSize() < 65536 ? reader.GetUncompressedSize()
                                                                        : 65536);
        uint64_t count = 0;
        reader.Read(0, start.size(), start.data(), &count);
    }
    std::printf("Nodes: %zu\n", reader.GetNodes().size());
    int status = 0;
    std::vector<uint8_t> buffer;
    for (const ArchiveNode& node : reader.GetNodes())
    {
        buffer.resize(static_cast<size_t>(node.size));
        uint64_t count = 0;
        const bool whole = node.size == 0 || (reader.Read(node.offset, node.size, buffer.data(), &count) &&
                                              count == uint64_t(node.size));
        std::printf("  offset %lld, size %lld, flags %u, path %s%s\n", static_cast<long long>(node.offset),
                    static_cast<long long>(node.size), node.flags, node.path.c_str(),
                    whole ? "" : " (unreadable)");
        if (!whole)
            status = 1;
    }
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-archdump ARCHIVE\n");
        return 2;
    }
    CreateFileSystem();
    ArchiveStorageReader* reader = VEMRO_NEW(ArchiveStorageReader, kMemFile)();
    int status = 1;
    if (reader->Initialize(argv[1], 0) == kArchiveReadDone)
    {
        status = Dump(*reader);
        reader->CloseFile();
    }
    else
    {
        std::fprintf(stderr, "vemro-archdump: %s is not a readable archive\n", argv[1]);
    }
    reader->Release();
    DestroyFileSystem();
    return status;
}
