#pragma once
// Writes archives in every layout the engine reads, on its own (it never uses the engine's writer or
// reader), so that the reader's tests check it against an independent description of the format.
// Each archive comes with a map of its count, size and offset fields, which tests use to corrupt it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace archbuild
{
enum Kind : int
{
    kNone = 0,
    kLzma = 1,
    kLz4 = 2,
    kLz4HC = 3,
};

enum Format : int
{
    kFormatFS = 0,      // "VemroFS"
    kFormatWebV6 = 1,   // "VemroWeb" version 6: the current format under the old signature
    kFormatWebOld = 2,  // "VemroWeb" version 3: one streamed LZMA block with an old directory
    kFormatRaw = 3,     // "VemroRaw" version 3: one streamed stored block with an old directory
    kFormatArchive = 4, // "VemroArchive": index at the end
};

struct Node
{
    std::string path;
    std::vector<uint8_t> data;
    uint32_t flags = 0; // 1 directory, 4 serialized file
};

struct Layout
{
    Format format = kFormatFS;
    Kind blockKind = kLz4;
    bool streamed = false;        // one block for the whole stream
    uint32_t chunkSize = 0x20000; // uncompressed bytes per chunked block
    Kind blocksInfoKind = kNone;
    bool blocksInfoAtEnd = false;
    bool directory = true;         // header flag 0x40
    bool headerLengthFlag = false; // header flag 0x100
    uint32_t version = 6;
    std::string versionText = "5.x.x";
    std::string revisionText = "1.0.0f1";
    bool writeSize = true; // the header's size field; false writes 0
};

// A field of the written archive: its position and width, big-endian.
struct Field
{
    std::string name;
    size_t offset;
    int width; // 2, 4 or 8
};

struct Archive
{
    std::vector<uint8_t> bytes;
    std::vector<Field> fields;   // counts, sizes and offsets, for corruption
    std::vector<uint8_t> stream; // the uncompressed data stream
};

Archive BuildArchive(const std::vector<Node>& nodes, const Layout& layout);

// Overwrites a field with a value, big-endian, cut to the field's width.
void SetField(std::vector<uint8_t>& bytes, const Field& field, uint64_t value);
// The largest value the field holds.
uint64_t FieldMax(const Field& field);

// Raw encoders: LZMA as 5 property bytes and the raw stream (as archive blocks hold it), LZ4 and
// LZ4 high compression as one block. Empty on failure.
std::vector<uint8_t> EncodeLzma(const uint8_t* data, size_t size, uint32_t dictionarySize = 1u << 20);
std::vector<uint8_t> EncodeLz4(const uint8_t* data, size_t size, bool highCompression);
std::vector<uint8_t> Encode(Kind kind, const uint8_t* data, size_t size);

// Bytes that compress: text-like, with repeats, from a seed.
std::vector<uint8_t> MakeCompressibleBytes(size_t size, uint32_t seed);

// Reads a whole file; false when it cannot.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
} // namespace archbuild
