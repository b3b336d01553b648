// Reading a 50 MB serialized file of many small objects beside a memcpy of the same bytes: the
// ratio is what the header parse and the per-object reader set-up cost over moving the data. Each
// run also reports its time per object (per_object), the memcpy's as well.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/TransferRoot.h"
#include "bench/FourFieldObject.h"
#include "tools/sfbuild/SerializedFileBuilder.h"

namespace
{
TypeRTTI gTallyType = {nullptr, nullptr, "Tally", "", 1901, 0, kRuntimeTypeIndexUnassigned, 0, false, true};

class Tally : public FourFieldObject
{
public:
    Tally() noexcept : FourFieldObject(kMemBaseObject) {}
    const TypeRTTI* GetType() const noexcept override { return &gTallyType; }
};

size_t ObjectCount()
{
    return 50u * 1024 * 1024 / 36;
}

// Time per object of the file: the counter is the object count of one iteration, as a rate, inverted.
benchmark::Counter PerObject()
{
    return benchmark::Counter(double(ObjectCount()),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const dynamic_array<uint8_t>& FileBytes()
{
    static dynamic_array<uint8_t>* bytes = []
    {
        ObjectModelRuntimeInitialize();
        sfbuild::SerializedFileBuilder b;
        b.hasTypeTrees = false;
        b.types.resize(1);
        b.types[0].classID = 1901;
        // 16 bytes of data plus a 20-byte record: about 50 MB in all.
        const size_t count = ObjectCount();
        b.objects.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            b.objects[i].pathID = int64_t(i + 1);
            b.objects[i].data.assign(16, uint8_t(i));
        }
        const std::vector<uint8_t> built = b.Build();
        auto* out = new dynamic_array<uint8_t>(kMemTempAlloc);
        out->resize_uninitialized(built.size());
        std::memcpy(out->data(), built.data(), built.size());
        return out;
    }();
    return *bytes;
}

SerializedFile* Open(dynamic_array<uint8_t>& bytes)
{
    SerializedFile* file = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    file->InitializeRead(VEMRO_NEW(MemoryCacheReader, kMemFile)(bytes), nullptr, 0);
    return file;
}

void BM_MemcpyOfTheFile(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = FileBytes();
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["per_object"] = PerObject();
}
BENCHMARK(BM_MemcpyOfTheFile)->Unit(benchmark::kMillisecond);

void BM_OpenAndReadEveryObject(benchmark::State& state)
{
    dynamic_array<uint8_t>& bytes = const_cast<dynamic_array<uint8_t>&>(FileBytes());
    int64_t sum = 0;
    for (auto _ : state)
    {
        SerializedFile* file = Open(bytes);
        if (file->GetObjectCount() != ObjectCount())
        {
            file->Release();
            state.SkipWithError("the file did not open");
            break;
        }
        Tally tally;
        for (const SerializedObjectEntry& object : file->GetObjects())
        {
            file->ReadObject(object.pathID, 1, true, nullptr, nullptr, tally);
            sum += tally.d;
        }
        file->Release();
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["per_object"] = PerObject();
}
BENCHMARK(BM_OpenAndReadEveryObject)->Unit(benchmark::kMillisecond);

void BM_OpenOnly(benchmark::State& state)
{
    dynamic_array<uint8_t>& bytes = const_cast<dynamic_array<uint8_t>&>(FileBytes());
    for (auto _ : state)
        Open(bytes)->Release();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["per_object"] = PerObject();
}
BENCHMARK(BM_OpenOnly)->Unit(benchmark::kMillisecond);
} // namespace
