// A node of an archive read through the engine's archive file beside the decoder alone over the
// same blocks: LZ4 chunks (the reader adds a block cache and one copy out of it), and one streamed
// LZMA block (the reader adds 64 KiB windows). Read the results as ratios of the two.
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C"
{
#include <lzma/LzmaDec.h>
}

#include "Runtime/content/ArchiveFileSystem.h"
#include "Runtime/content/MemoryFileSystem.h"
#include "tools/archive/ArchiveBuilder.h"

namespace
{
struct Fixture
{
    archbuild::Archive archive;
    std::vector<std::pair<size_t, uint32_t>> blocks; // stored offset, stored size (LZ4 case)
};

const archbuild::Archive& MakeArchive(archbuild::Kind kind, bool streamed, size_t size)
{
    static archbuild::Archive lz4;
    static archbuild::Archive lzma;
    archbuild::Archive& archive = kind == archbuild::kLz4 ? lz4 : lzma;
    if (archive.bytes.empty())
    {
        archbuild::Layout layout;
        layout.blockKind = kind;
        layout.streamed = streamed;
        layout.chunkSize = 0x20000;
        archive = archbuild::BuildArchive({{"node", archbuild::MakeCompressibleBytes(size, 3), 4}}, layout);
    }
    return archive;
}

// Reads the whole node in 1 MiB pieces through an open archive file.
void ReadThroughArchiveFile(benchmark::State& state, const archbuild::Archive& archive)
{
    ArchiveStorageReader* reader = VEMRO_NEW(ArchiveStorageReader, kMemFile)();
    FileEntry entry =
        CreateMemoryFileEntry(kMemFile, kFilePermissionRead, const_cast<uint8_t*>(archive.bytes.data()),
                              archive.bytes.size(), false);
    if (reader->Initialize(entry, 0, true) != kArchiveReadDone)
    {
        state.SkipWithError("archive did not open");
        reader->Release();
        return;
    }
    const ArchiveNode& node = reader->GetNodes()[0];
    std::vector<uint8_t> out(1 << 20);
    for (auto _ : state)
    {
        reader->AddRef();
        reader->OpenFile();
        ArchiveReadFile file(reader, &node);
        uint64_t total = 0, count = 0;
        while (file.Read(out.size(), out.data(), &count) && count > 0)
            total += count;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * node.size);
    reader->CloseFile();
    reader->Release();
}

// The blocks of the archive as the builder laid them out: after the header and blocks info.
void BM_Lz4BlocksDecodedAlone(benchmark::State& state)
{
    const archbuild::Archive& archive = MakeArchive(archbuild::kLz4, false, 64u << 20);
    std::vector<std::pair<uint32_t, uint32_t>> sizes; // uncompressed, compressed
    size_t dataStart = 0;
    for (const archbuild::Field& field : archive.fields)
    {
        auto value = [&](const archbuild::Field& f)
        {
            uint64_t v = 0;
            for (int i = 0; i < f.width; ++i)
                v = (v << 8) | archive.bytes[f.offset + i];
            return v;
        };
        if (field.name == "compressedBlocksInfoSize")
            dataStart = field.offset + 12 + value(field);
        if (field.name.find(".uncompressedSize") != std::string::npos)
            sizes.push_back({static_cast<uint32_t>(value(field)), 0});
        if (field.name.find(".compressedSize") != std::string::npos)
            sizes.back().second = static_cast<uint32_t>(value(field));
    }
    std::vector<char> out(0x20000);
    for (auto _ : state)
    {
        size_t at = dataStart;
        for (const auto& block : sizes)
        {
            const char* source = reinterpret_cast<const char*>(archive.bytes.data() + at);
            const int n = block.first == block.second
                              ? (std::memcpy(out.data(), source, block.first), int(block.first))
                              : LZ4_decompress_safe(source, out.data(), int(block.second), int(out.size()));
            benchmark::DoNotOptimize(n);
            at += block.second;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (64 << 20));
}

void BM_Lz4NodeThroughArchiveFile(benchmark::State& state)
{
    ReadThroughArchiveFile(state, MakeArchive(archbuild::kLz4, false, 64u << 20));
}

void* BenchLzmaAlloc(void*, size_t size)
{
    return std::malloc(size);
}
void BenchLzmaFree(void*, void* address)
{
    std::free(address);
}

void BM_LzmaStreamDecodedAlone(benchmark::State& state)
{
    const archbuild::Archive& archive = MakeArchive(archbuild::kLzma, true, 16u << 20);
    // The single block's stored bytes are the last thing before nothing: header and blocks info
    // come first, so the LZMA properties start at the data offset.
    size_t dataStart = 0;
    for (const archbuild::Field& field : archive.fields)
    {
        if (field.name == "compressedBlocksInfoSize")
        {
            uint64_t v = 0;
            for (int i = 0; i < 4; ++i)
                v = (v << 8) | archive.bytes[field.offset + i];
            dataStart = field.offset + 12 + v;
        }
    }
    const uint8_t* stream = archive.bytes.data() + dataStart;
    const size_t streamSize = archive.bytes.size() - dataStart;
    ISzAlloc alloc = {BenchLzmaAlloc, BenchLzmaFree};
    std::vector<uint8_t> window(65536);
    for (auto _ : state)
    {
        CLzmaDec decoder;
        LzmaDec_Construct(&decoder);
        LzmaDec_Allocate(&decoder, stream, LZMA_PROPS_SIZE, &alloc);
        LzmaDec_Init(&decoder);
        size_t in = LZMA_PROPS_SIZE;
        uint64_t produced = 0;
        while (produced < (16u << 20))
        {
            SizeT outLength = window.size();
            SizeT inLength = streamSize - in;
            ELzmaStatus status;
            LzmaDec_DecodeToBuf(&decoder, window.data(), &outLength, stream + in, &inLength, LZMA_FINISH_ANY,
                                &status);
            in += inLength;
            produced += outLength;
            if (outLength == 0 && inLength == 0)
                break;
        }
        benchmark::DoNotOptimize(produced);
        LzmaDec_Free(&decoder, &alloc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (16 << 20));
}

void BM_LzmaStreamThroughArchiveFile(benchmark::State& state)
{
    ReadThroughArchiveFile(state, MakeArchive(archbuild::kLzma, true, 16u << 20));
}
} // namespace

BENCHMARK(BM_Lz4BlocksDecodedAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4NodeThroughArchiveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzmaStreamDecodedAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzmaStreamThroughArchiveFile)->Unit(benchmark::kMillisecond);
