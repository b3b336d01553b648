// The class library's binary writer beside its natural baseline: one million Int32 values
// through BinaryWriter into a growing MemoryStream, and the same values appended with memcpy to
// a growing byte vector. Read the result as the ratio of the two.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/BinaryWriter.h"
#include "Platform/morlat/corlib/MemoryStream.h"

namespace
{

constexpr int32_t kStreamBenchValues = 1000000;

void EnsureRuntime()
{
    static const bool started = morlat_init("Morlat Root Domain") != nullptr;
    (void)started;
}

void BinaryWriterInt32IntoMemoryStream(benchmark::State& state)
{
    EnsureRuntime();
    for (auto _ : state)
    {
        morlat::Ref<System::IO::MemoryStream> stream = morlat::New<System::IO::MemoryStream>();
        morlat::Ref<System::IO::BinaryWriter> writer = morlat::New<System::IO::BinaryWriter>(stream);
        for (int32_t i = 0; i < kStreamBenchValues; ++i)
            writer->Write(i);
        benchmark::DoNotOptimize(stream->get_Length());
    }
    state.SetBytesProcessed(state.iterations() * kStreamBenchValues * 4);
}
BENCHMARK(BinaryWriterInt32IntoMemoryStream)->Unit(benchmark::kMillisecond);

void MemcpyInt32IntoByteVector(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes;
        for (int32_t i = 0; i < kStreamBenchValues; ++i)
        {
            const size_t at = bytes.size();
            bytes.resize(at + 4);
            std::memcpy(bytes.data() + at, &i, 4);
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * kStreamBenchValues * 4);
}
BENCHMARK(MemcpyInt32IntoByteVector)->Unit(benchmark::kMillisecond);

} // namespace
