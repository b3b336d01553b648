#pragma once
// What the archive tests share: fixtures from the project's archive builder, opened through the
// engine's reader from memory, and a whole-stream read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/content/ArchiveStorageReader.h"
#include "Runtime/content/MemoryFileSystem.h"
#include "tools/archive/ArchiveBuilder.h"

namespace archive_test
{
// A small bundle-like set of nodes: a serialized file spanning several blocks, a folder and two
// small files.
inline std::vector<archbuild::Node> SampleNodes(size_t bigSize = 300000, size_t binSize = 70000)
{
    std::vector<archbuild::Node> nodes;
    nodes.push_back({"CAB-1234", archbuild::MakeCompressibleBytes(bigSize, 1), 4});
    nodes.push_back({"assets", {}, 1});
    nodes.push_back({"assets/a.txt", archbuild::MakeCompressibleBytes(1000, 2), 0});
    nodes.push_back({"assets/b.bin", archbuild::MakeCompressibleBytes(binSize, 3), 0});
    return nodes;
}

// A reader over bytes held by the caller (which must outlive it). The memory entry serves one
// open-close cycle, so the reader keeps its file open until Close.
class MemoryArchive
{
public:
    explicit MemoryArchive(const std::vector<uint8_t>& bytes, bool sizeIsFinal = true)
    {
        m_Reader = VEMRO_NEW(ArchiveStorageReader, kMemFile)();
        FileEntry entry = CreateMemoryFileEntry(kMemFile, kFilePermissionRead,
                                                const_cast<uint8_t*>(bytes.data()), bytes.size(), false);
        m_Result = m_Reader->Initialize(entry, 0, sizeIsFinal);
        m_Open = m_Result == 0;
    }
    ~MemoryArchive()
    {
        if (m_Open)
            m_Reader->CloseFile();
        m_Reader->Release();
    }
    MemoryArchive(const MemoryArchive&) = delete;
    MemoryArchive& operator=(const MemoryArchive&) = delete;

    int Result() const { return m_Result; }
    ArchiveStorageReader& Reader() { return *m_Reader; }

private:
    ArchiveStorageReader* m_Reader;
    int m_Result;
    bool m_Open;
};

// The whole uncompressed stream, read in pieces that cross block edges; stops at a failed read.
inline std::vector<uint8_t> ReadStream(ArchiveStorageReader& reader, uint64_t piece = 7777)
{
    std::vector<uint8_t> out;
    const uint64_t total = reader.GetUncompressedSize();
    std::vector<uint8_t> buffer(piece);
    while (out.size() < total)
    {
        uint64_t count = 0;
        if (!reader.Read(out.size(), piece, buffer.data(), &count) || count == 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + count);
    }
    return out;
}

// The bytes of one node, read through the stream.
inline std::vector<uint8_t> ReadNode(ArchiveStorageReader& reader, const ArchiveNode& node)
{
    std::vector<uint8_t> out(static_cast<size_t>(node.size));
    uint64_t count = 0;
    if (node.size > 0 &&
        (!reader.Read(node.offset, node.size, out.data(), &count) || count != uint64_t(node.size)))
        out.clear();
    return out;
}
} // namespace archive_test
