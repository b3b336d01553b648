#include "tools/archive/ArchiveBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <lz4.h>
#include <lz4hc.h>

extern "C"
{
#include <lzma/LzmaEnc.h>
}

namespace archbuild
{
namespace
{
void* BuilderLzmaAlloc(void*, size_t size)
{
    return size == 0 ? nullptr : std::malloc(size);
}
void BuilderLzmaFree(void*, void* address)
{
    std::free(address);
}
ISzAlloc g_BuilderAllocator = {BuilderLzmaAlloc, BuilderLzmaFree};

class ByteWriter
{
public:
    explicit ByteWriter(std::vector<uint8_t>& out, std::vector<Field>* fields = nullptr, size_t base = 0)
        : m_Out(out), m_Fields(fields), m_Base(base)
    {
    }
    void U8(uint8_t v) { m_Out.push_back(v); }
    void U16(uint16_t v, const std::string& name = "") { Number(v, 2, name); }
    void U32(uint32_t v, const std::string& name = "") { Number(v, 4, name); }
    void U64(uint64_t v, const std::string& name = "") { Number(v, 8, name); }
    void Str(const std::string& s)
    {
        m_Out.insert(m_Out.end(), s.begin(), s.end());
        m_Out.push_back(0);
    }
    void Bytes(const std::vector<uint8_t>& b) { m_Out.insert(m_Out.end(), b.begin(), b.end()); }
    void Zeros(size_t n) { m_Out.insert(m_Out.end(), n, 0); }
    size_t Size() const { return m_Out.size(); }

private:
    void Number(uint64_t v, int width, const std::string& name)
    {
        if (m_Fields != nullptr && !name.empty())
            m_Fields->push_back(Field{name, m_Base + m_Out.size(), width});
        for (int i = width - 1; i >= 0; --i)
            m_Out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t>& m_Out;
    std::vector<Field>* m_Fields;
    size_t m_Base;
};

struct Block
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;
};

// Lays the nodes out one after the other in the stream; returns their offsets.
std::vector<uint64_t> LayOutNodes(const std::vector<Node>& nodes, size_t start, std::vector<uint8_t>& stream)
{
    std::vector<uint64_t> offsets;
    size_t position = start;
    for (const Node& node : nodes)
    {
        offsets.push_back(position);
        stream.insert(stream.end(), node.data.begin(), node.data.end());
        position += node.data.size();
    }
    return offsets;
}

// Cuts the stream into blocks: one streamed block, or chunks that fall back to stored bytes when
// the encoder cannot make them smaller (a chunk whose stored size equals its size reads as stored).
void MakeBlocks(const std::vector<uint8_t>& stream, const Layout& layout, std::vector<Block>& blocks,
                std::vector<uint8_t>& stored)
{
    if (layout.streamed)
    {
        if (stream.empty())
            return;
        std::vector<uint8_t> encoded =
            layout.blockKind == kNone ? stream : Encode(layout.blockKind, stream.data(), stream.size());
        blocks.push_back(Block{static_cast<uint32_t>(stream.size()), static_cast<uint32_t>(encoded.size()),
                               static_cast<uint16_t>(layout.blockKind | 0x40)});
        stored.insert(stored.end(), encoded.begin(), encoded.end());
        return;
    }
    for (size_t at = 0; at < stream.size(); at += layout.chunkSize)
    {
        const size_t length = std::min<size_t>(layout.chunkSize, stream.size() - at);
        Kind kind = layout.blockKind;
        std::vector<uint8_t> encoded;
        if (kind != kNone)
            encoded = Encode(kind, stream.data() + at, length);
        if (kind == kNone || encoded.empty() || encoded.size() >= length)
        {
            kind = kNone;
            encoded.assign(stream.begin() + at, stream.begin() + at + length);
        }
        blocks.push_back(Block{static_cast<uint32_t>(length), static_cast<uint32_t>(encoded.size()),
                               static_cast<uint16_t>(kind)});
        stored.insert(stored.end(), encoded.begin(), encoded.end());
    }
}

Archive BuildCurrent(const std::vector<Node>& nodes, const Layout& layout)
{
    Archive archive;
    const std::vector<uint64_t> offsets = LayOutNodes(nodes, 0, archive.stream);
    std::vector<Block> blocks;
    std::vector<uint8_t> stored;
    MakeBlocks(archive.stream, layout, blocks, stored);

    std::vector<uint8_t> info;
    std::vector<Field> infoFields;
    {
        ByteWriter w(info, &infoFields);
        w.Zeros(16);
        w.U32(static_cast<uint32_t>(blocks.size()), "blockCount");
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            const std::string name = "block[" + std::to_string(i) + "].";
            w.U32(blocks[i].uncompressedSize, name + "uncompressedSize");
            w.U32(blocks[i].compressedSize, name + "compressedSize");
            w.U16(blocks[i].flags, name + "flags");
        }
        if (layout.directory)
        {
            w.U32(static_cast<uint32_t>(nodes.size()), "nodeCount");
            for (size_t i = 0; i < nodes.size(); ++i)
            {
                const std::string name = "node[" + std::to_string(i) + "].";
                w.U64(offsets[i], name + "offset");
                w.U64(nodes[i].data.size(), name + "size");
                w.U32(nodes[i].flags, name + "flags");
                w.Str(nodes[i].path);
            }
        }
    }
    Kind infoKind = layout.blocksInfoKind;
    std::vector<uint8_t> infoStored = info;
    if (infoKind != kNone)
    {
        std::vector<uint8_t> encoded = Encode(infoKind, info.data(), info.size());
        if (encoded.empty() || encoded.size() > info.size())
            infoKind = kNone; // the reader refuses a blocks info that grew
        else
            infoStored = encoded;
    }

    const bool web = layout.format == kFormatWebV6;
    // The old web signature is one byte longer; flag 0x100 keeps the header length right for it.
    const bool lengthFlag = layout.headerLengthFlag || web;
    uint32_t flags = static_cast<uint32_t>(infoKind);
    if (layout.directory)
        flags |= 0x40;
    if (layout.blocksInfoAtEnd)
        flags |= 0x80;
    if (lengthFlag)
        flags |= 0x100;

    std::vector<uint8_t>& out = archive.bytes;
    ByteWriter w(out, &archive.fields);
    w.Str(web ? "VemroWeb" : "VemroFS");
    w.U32(web ? 6 : layout.version, "version");
    w.Str(layout.versionText);
    w.Str(layout.revisionText);
    const size_t sizeAt = out.size();
    w.U64(0, "size");
    w.U32(static_cast<uint32_t>(infoStored.size()), "compressedBlocksInfoSize");
    w.U32(static_cast<uint32_t>(info.size()), "uncompressedBlocksInfoSize");
    w.U32(flags, "flags");
    if (lengthFlag)
    {
        const size_t wanted = layout.versionText.size() + layout.revisionText.size() + 36;
        while (out.size() < wanted)
            out.push_back(0);
    }
    const size_t infoAt = layout.blocksInfoAtEnd ? out.size() + stored.size() : out.size();
    if (!layout.blocksInfoAtEnd)
        w.Bytes(infoStored);
    w.Bytes(stored);
    if (layout.blocksInfoAtEnd)
        w.Bytes(infoStored);
    if (infoKind == kNone)
    {
        for (Field field : infoFields)
        {
            field.offset += infoAt;
            archive.fields.push_back(field);
        }
    }
    if (layout.writeSize)
    {
        const uint64_t total = out.size();
        for (int i = 0; i < 8; ++i)
            out[sizeAt + i] = static_cast<uint8_t>(total >> (8 * (7 - i)));
    }
    return archive;
}

Archive BuildOldWebOrRaw(const std::vector<Node>& nodes, const Layout& layout, bool raw)
{
    Archive archive;
    size_t directoryLength = 4;
    for (const Node& node : nodes)
        directoryLength += node.path.size() + 1 + 8;
    std::vector<uint8_t> directory;
    {
        ByteWriter w(directory);
        w.U32(static_cast<uint32_t>(nodes.size()));
        size_t position = directoryLength;
        for (const Node& node : nodes)
        {
            w.Str(node.path);
            w.U32(static_cast<uint32_t>(position));
            w.U32(static_cast<uint32_t>(node.data.size()));
            position += node.data.size();
        }
    }
    archive.stream = directory;
    LayOutNodes(nodes, directoryLength, archive.stream);

    std::vector<uint8_t> stored;
    if (raw)
    {
        stored = archive.stream;
    }
    else
    {
        std::vector<uint8_t> encoded = EncodeLzma(archive.stream.data(), archive.stream.size());
        // The stream of an old web file carries the LZMA header's 8-byte size field.
        stored.assign(encoded.begin(), encoded.begin() + 5);
        for (int i = 0; i < 8; ++i)
            stored.push_back(static_cast<uint8_t>(uint64_t(archive.stream.size()) >> (8 * i)));
        stored.insert(stored.end(), encoded.begin() + 5, encoded.end());
    }

    const uint32_t version = layout.version == 6 ? 3 : layout.version;
    std::vector<uint8_t>& out = archive.bytes;
    ByteWriter w(out, &archive.fields);
    w.Str(raw ? "VemroRaw" : "VemroWeb");
    w.U32(version, "version");
    w.Str(layout.versionText);
    w.Str(layout.revisionText);
    if (version >= 4)
        w.Zeros(20);
    w.U32(0);
    const size_t headerSizeAt = out.size();
    w.U32(0, "headerSize");
    w.U32(1, "levelsWanted");
    w.U32(1, "levelCount");
    w.U32(static_cast<uint32_t>(stored.size()), "compressedEnd");
    w.U32(static_cast<uint32_t>(archive.stream.size()), "uncompressedEnd");
    size_t completeAt = 0;
    if (version >= 2)
    {
        completeAt = out.size();
        w.U32(0, "completeSize");
    }
    if (version >= 3)
        w.U32(0);
    const uint32_t headerSize = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[headerSizeAt + i] = static_cast<uint8_t>(headerSize >> (8 * (3 - i)));
    w.Bytes(stored);
    if (version >= 2)
    {
        const uint32_t total = static_cast<uint32_t>(out.size());
        for (int i = 0; i < 4; ++i)
            out[completeAt + i] = static_cast<uint8_t>(total >> (8 * (3 - i)));
    }
    return archive;
}

Archive BuildOldArchive(const std::vector<Node>& nodes, const Layout& layout)
{
    Archive archive;
    const std::vector<uint64_t> offsets = LayOutNodes(nodes, 0, archive.stream);
    std::vector<Block> blocks;
    std::vector<uint8_t> stored;
    MakeBlocks(archive.stream, layout, blocks, stored);

    std::vector<uint8_t>& out = archive.bytes;
    ByteWriter w(out, &archive.fields);
    w.Str("VemroArchive");
    const size_t indexAt = out.size();
    w.U64(0, "indexOffset");
    const uint32_t dataOffset = static_cast<uint32_t>(out.size());
    w.Bytes(stored);
    const uint64_t index = out.size();
    for (int i = 0; i < 8; ++i)
        out[indexAt + i] = static_cast<uint8_t>(index >> (8 * (7 - i)));
    w.U32(5, "indexVersion");
    w.Str(layout.versionText);
    w.Str(layout.revisionText);
    w.Zeros(16 + 8);
    const size_t bodyAt = out.size();
    w.U32(0, "bodyOffset");
    const uint32_t body = static_cast<uint32_t>(out.size() - index);
    for (int i = 0; i < 4; ++i)
        out[bodyAt + i] = static_cast<uint8_t>(body >> (8 * (3 - i)));
    w.U32(dataOffset, "dataOffset");
    w.U32(static_cast<uint32_t>(nodes.size()), "nodeCount");
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const std::string name = "node[" + std::to_string(i) + "].";
        w.U64(offsets[i], name + "offset");
        w.U64(nodes[i].data.size(), name + "size");
        w.U32(nodes[i].flags, name + "flags");
        w.Str(nodes[i].path);
    }
    w.U32(static_cast<uint32_t>(blocks.size()), "blockCount");
    if (!blocks.empty())
    {
        w.U64(0, "blockBase");
        uint64_t end = 0;
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            end += blocks[i].uncompressedSize;
            w.U64(end, "block[" + std::to_string(i) + "].uncompressedEnd");
        }
        uint64_t at = 0;
        for (size_t i = 0; i <= blocks.size(); ++i)
        {
            w.U64(at, "block[" + std::to_string(i) + "].storedOffset");
            const Block* block = i < blocks.size() ? &blocks[i] : nullptr;
            w.U32(block != nullptr ? (block->flags & 0x3F) : 0);
            w.U32(block != nullptr && (block->flags & 0x40) ? 1 : 0);
            if (block != nullptr)
                at += block->compressedSize;
        }
    }
    return archive;
}
} // namespace

Archive BuildArchive(const std::vector<Node>& nodes, const Layout& layout)
{
    switch (layout.format)
    {
    case kFormatWebOld:
        return BuildOldWebOrRaw(nodes, layout, false);
    case kFormatRaw:
        return BuildOldWebOrRaw(nodes, layout, true);
    case kFormatArchive:
        return BuildOldArchive(nodes, layout);
    default:
        return BuildCurrent(nodes, layout);
    }
}

void SetField(std::vector<uint8_t>& bytes, const Field& field, uint64_t value)
{
    for (int i = 0; i < field.width; ++i)
        bytes[field.offset + i] = static_cast<uint8_t>(value >> (8 * (field.width - 1 - i)));
}

uint64_t FieldMax(const Field& field)
{
    return field.width >= 8 ? UINT64_MAX : (uint64_t(1) << (8 * field.width)) - 1;
}

std::vector<uint8_t> EncodeLzma(const uint8_t* data, size_t size, uint32_t dictionarySize)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.dictSize = dictionarySize;
    props.level = 5;
    std::vector<uint8_t> out(size + size / 3 + 256 + 5);
    SizeT propsSize = 5;
    SizeT destLen = out.size() - 5;
    const SRes result = LzmaEncode(out.data() + 5, &destLen, data, size, &props, out.data(), &propsSize, 0,
                                   nullptr, &g_BuilderAllocator, &g_BuilderAllocator);
    if (result != SZ_OK || propsSize != 5)
        return {};
    out.resize(destLen + 5);
    return out;
}

std::vector<uint8_t> EncodeLz4(const uint8_t* data, size_t size, bool highCompression)
{
    std::vector<uint8_t> out(LZ4_compressBound(static_cast<int>(size)) + 1);
    const int n =
        highCompression
            ? LZ4_compress_HC(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(out.data()),
                              static_cast<int>(size), static_cast<int>(out.size()), LZ4HC_CLEVEL_DEFAULT)
            : LZ4_compress_default(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(out.data()),
                                   static_cast<int>(size), static_cast<int>(out.size()));
    if (n <= 0)
        return {};
    out.resize(n);
    return out;
}

std::vector<uint8_t> Encode(Kind kind, const uint8_t* data, size_t size)
{
    switch (kind)
    {
    case kLzma:
        return EncodeLzma(data, size);
    case kLz4:
        return EncodeLz4(data, size, false);
    case kLz4HC:
        return EncodeLz4(data, size, true);
    default:
        return std::vector<uint8_t>(data, data + size);
    }
}

std::vector<uint8_t> MakeCompressibleBytes(size_t size, uint32_t seed)
{
    static const char* const kWords[] = {"pitch ", "batter ", "inning ",  "out ",  "base ",
                                         "run ",   "glove ",  "stadium ", "0123 ", "\x01\x02\x03\x04 ",
                                         "home ",  "strike "};
    std::vector<uint8_t> out;
    out.reserve(size);
    uint32_t state = seed * 2654435761u + 1;
    while (out.size() < size)
    {
        state = state * 1664525u + 1013904223u;
        const char* word = kWords[(state >> 16) % (sizeof(kWords) / sizeof(kWords[0]))];
        for (const char* c = word; *c != '\0' && out.size() < size; ++c)
            out.push_back(static_cast<uint8_t>(*c));
        if ((state & 0xff) < 8 && out.size() < size)
            out.push_back(static_cast<uint8_t>(state >> 24)); // a few bytes that never repeat
    }
    return out;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    out.clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}
} // namespace archbuild
