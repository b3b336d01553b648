// The engine's LZ4 compressor and decompressor objects beside raw liblz4 on the same data: the
// wrappers add one virtual call and a size check, which should not show.
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstdint>
#include <vector>

#include "Runtime/core/utilities/Lz4Compression.h"

namespace
{
// Text-like data: repeats enough to compress about as well as serialized engine data.
std::vector<char> SampleData(size_t size)
{
    std::vector<char> data(size);
    uint32_t state = 1;
    static const char kWords[] = "position rotation scale m_Name m_Enabled 0.0 1.0 ";
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        data[i] = (state >> 28) < 12 ? kWords[i % (sizeof(kWords) - 1)] : static_cast<char>(state >> 20);
    }
    return data;
}

void BM_Lz4CompressRaw(benchmark::State& state)
{
    const std::vector<char> source = SampleData(static_cast<size_t>(state.range(0)));
    std::vector<char> packed(LZ4_compressBound(static_cast<int>(source.size())));
    for (auto _ : state)
    {
        const int written = LZ4_compress_default(
            source.data(), packed.data(), static_cast<int>(source.size()), static_cast<int>(packed.size()));
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Lz4CompressWrapper(benchmark::State& state)
{
    const std::vector<char> source = SampleData(static_cast<size_t>(state.range(0)));
    Lz4Compressor compressor;
    ICompressor& wrapper = compressor; // through the interface, as the archive writer calls it
    std::vector<char> packed(wrapper.GetMaxCompressedSize(source.size()));
    for (auto _ : state)
    {
        uint64_t packedSize = packed.size();
        const bool ok = wrapper.CompressMemory(source.data(), source.size(), packed.data(), &packedSize, 0);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Lz4DecompressRaw(benchmark::State& state)
{
    const std::vector<char> source = SampleData(static_cast<size_t>(state.range(0)));
    std::vector<char> packed(LZ4_compressBound(static_cast<int>(source.size())));
    packed.resize(LZ4_compress_default(source.data(), packed.data(), static_cast<int>(source.size()),
                                       static_cast<int>(packed.size())));
    std::vector<char> out(source.size());
    for (auto _ : state)
    {
        const int decoded = LZ4_decompress_safe(packed.data(), out.data(), static_cast<int>(packed.size()),
                                                static_cast<int>(out.size()));
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Lz4DecompressWrapper(benchmark::State& state)
{
    const std::vector<char> source = SampleData(static_cast<size_t>(state.range(0)));
    std::vector<char> packed(LZ4_compressBound(static_cast<int>(source.size())));
    packed.resize(LZ4_compress_default(source.data(), packed.data(), static_cast<int>(source.size()),
                                       static_cast<int>(packed.size())));
    Lz4Decompressor decompressor;
    IDecompressor& wrapper = decompressor;
    std::vector<char> out(source.size());
    for (auto _ : state)
    {
        uint64_t sourceSize = packed.size();
        uint64_t destinationSize = out.size();
        const bool ok = wrapper.DecompressMemory(packed.data(), &sourceSize, out.data(), &destinationSize);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
} // namespace

// 4 KiB (a small serialized object) and 128 KiB (an archive block).
BENCHMARK(BM_Lz4CompressRaw)->Arg(4 << 10)->Arg(128 << 10);
BENCHMARK(BM_Lz4CompressWrapper)->Arg(4 << 10)->Arg(128 << 10);
BENCHMARK(BM_Lz4DecompressRaw)->Arg(4 << 10)->Arg(128 << 10);
BENCHMARK(BM_Lz4DecompressWrapper)->Arg(4 << 10)->Arg(128 << 10);
