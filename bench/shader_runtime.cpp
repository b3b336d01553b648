// The shader runtime's hot paths beside their natural baselines; read them as ratios: hashing a
// material-sized property sheet beside raw XXH32 over the same bytes, and a cached variant lookup
// beside one XXH32 of its 32-byte key.
#include <benchmark/benchmark.h>

#include <xxhash.h>

#include <cstring>
#include <vector>

#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/shaders/ShaderProgram.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
struct ShaderBenchRuntime
{
    ShaderBenchRuntime() { ExecuteRuntimeInitializers(); }
};

ShaderPropertySheet* MakeBenchSheet()
{
    static ShaderBenchRuntime runtime;
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    for (int32_t i = 0; i < 12; ++i)
        sheet->SetFloat(100 + i, float(i));
    for (int32_t i = 0; i < 8; ++i)
        sheet->SetVector(200 + i, Vector4f(float(i), 1.f, 2.f, 3.f));
    sheet->SetMatrix(300, Matrix4x4f::identity);
    return sheet;
}

void BM_SheetComputeHash(benchmark::State& state)
{
    ShaderPropertySheet* sheet = MakeBenchSheet();
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet->ComputeHash());
    sheet->Release();
}
BENCHMARK(BM_SheetComputeHash);

// The same bytes the sheet hashes (names, descriptors, values) in three raw XXH32 runs.
void BM_RawXXH32OfSheetBytes(benchmark::State& state)
{
    ShaderPropertySheet* sheet = MakeBenchSheet();
    std::vector<int32_t> names(size_t(sheet->GetPropertyCount()));
    std::vector<uint32_t> descs(names.size());
    for (int i = 0; i < sheet->GetPropertyCount(); ++i)
    {
        names[size_t(i)] = sheet->GetNameAt(i);
        descs[size_t(i)] = sheet->GetDescAt(i);
    }
    std::vector<uint8_t> values(sheet->GetValueAt(0), sheet->GetValueAt(0) + sheet->GetValueByteCount());
    sheet->Release();
    for (auto _ : state)
    {
        uint32_t h = XXH32(names.data(), names.size() * 4, 0x8f37154bu);
        h = XXH32(descs.data(), descs.size() * 4, h);
        benchmark::DoNotOptimize(XXH32(values.data(), values.size(), h));
    }
}
BENCHMARK(BM_RawXXH32OfSheetBytes);

void BM_FindSubProgramCacheHit(benchmark::State& state)
{
    Program* program = Program::Create(kMemTempAlloc, 16, 1);
    for (int k = 0; k < 16; ++k)
    {
        ShaderKeywordSet keywords;
        keywords.Enable(k * 3);
        program->AddSubProgram(VEMRO_NEW(SubProgram, kMemShader)("Bench", 4, "x", 1, nullptr, keywords),
                               nullptr);
    }
    ShaderKeywordSet requested;
    requested.Enable(9);
    requested.Enable(200);
    int32_t status = 0;
    program->FindSubProgram(requested, nullptr, status, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(program->FindSubProgram(requested, nullptr, status, nullptr));
    program->Release();
}
BENCHMARK(BM_FindSubProgramCacheHit);

void BM_RawXXH32Of32Bytes(benchmark::State& state)
{
    ShaderKeywordSet requested;
    requested.Enable(9);
    requested.Enable(200);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(requested);
        benchmark::DoNotOptimize(XXH32(requested.words, 32, 0x8f37154bu));
    }
}
BENCHMARK(BM_RawXXH32Of32Bytes);
} // namespace
