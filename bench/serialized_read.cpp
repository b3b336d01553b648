// Loading a 50 MB serialized file of many small objects through the persistent manager (open,
// produce, read, integrate into the registry) beside a memcpy of the same bytes: the ratio is what
// the whole load path costs over moving the data. The reader alone is measured by
// serialized_file_read.cpp.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TransferRoot.h"
#include "TestSupport/TempFolder.h"
#include "tools/sfbuild/SerializedFileBuilder.h"

namespace
{
enum : int32_t
{
    kScoreClassID = 1960,
};

// 16 bytes of plain fields, read without a stored tree.
class BoxScore : public Object
{
public:
    explicit BoxScore(MemLabelIdentifier label) noexcept : Object(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    int32_t a = 0, b = 0, c = 0, d = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Transfer(d, "d");
    }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override { TransferRoot(*this, transfer); }
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override { Transfer(transfer); }
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override { TransferRoot(*this, transfer); }
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override { TransferRoot(*this, transfer); }
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override
    {
        TransferRoot(*this, transfer);
    }
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override { TransferRoot(*this, transfer); }
    static TypeRTTI ms_Type;
};
TypeRTTI BoxScore::ms_Type = TYPE_RTTI_UNREGISTERED;

Object* ProduceBoxScore(MemLabelIdentifier label, ObjectCreationMode)
{
    return VEMRO_NEW(BoxScore, label)(label);
}

struct Fixture
{
    std::string path;
    std::vector<uint8_t> bytes;
};

const Fixture& Setup()
{
    static Fixture* fixture = []
    {
        CreateFileSystem();
        CreateAsyncReadManager();
        ObjectModelRuntimeInitialize();
        RegisterAllClasses();
        GetTypeManager().RegisterType(TypeRegistrationDesc{
            {EditorExtension::GetTypeStorage(), &ProduceBoxScore, "BoxScore", "", kScoreClassID,
             int32_t(sizeof(BoxScore)), kRuntimeTypeIndexUnassigned, 0, false, false},
            ClassTypeStorage<BoxScore>(&BoxScore::ms_Type),
            {}});
        GetTypeManager().BuildRuntimeTypeIndices();
        InitPathNamePersistentManager();

        sfbuild::SerializedFileBuilder b;
        b.hasTypeTrees = false;
        b.types.resize(1);
        b.types[0].classID = kScoreClassID;
        // 16 bytes of data plus a 20-byte record: about 50 MB in all.
        const size_t count = 50u * 1024 * 1024 / 36;
        b.objects.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            b.objects[i].pathID = int64_t(i + 1);
            b.objects[i].data.assign(16, uint8_t(i));
        }
        Fixture* made = new Fixture;
        made->bytes = b.Build();
        made->path = vemro_test::TestTempDir() + "bench_serialized_read.bin";
        FILE* file = std::fopen(made->path.c_str(), "wb");
        if (file != nullptr)
        {
            std::fwrite(made->bytes.data(), 1, made->bytes.size(), file);
            std::fclose(file);
        }
        return made;
    }();
    return *fixture;
}

void BM_MemcpyOfTheFile(benchmark::State& state)
{
    const Fixture& fixture = Setup();
    std::vector<uint8_t> copy(fixture.bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), fixture.bytes.data(), fixture.bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(BM_MemcpyOfTheFile)->Unit(benchmark::kMillisecond);

// Whole-file load with a reserved identifier block, then integration into the registry. Deleting
// the objects and closing the file between runs is not timed.
void BM_LoadFileCompletelyAndIntegrate(benchmark::State& state)
{
    const Fixture& fixture = Setup();
    PersistentManager& manager = GetPersistentManager();
    const core::string path(fixture.path.c_str());
    size_t loaded = 0;
    for (auto _ : state)
    {
        LoadProgress progress;
        manager.Lock();
        manager.LoadFileCompletelyThreaded(path, nullptr, nullptr, -1,
                                           PersistentManager::kPreallocateInstanceIDs, progress);
        manager.IntegrateAllThreadedObjects();
        manager.Unlock();

        state.PauseTiming();
        dynamic_array<Object*> objects(kMemTempAlloc);
        FindObjectsOfTypeInMap(&BoxScore::ms_Type, objects, false);
        loaded = objects.size();
        for (Object* object : objects)
            DeleteObjectInternal(object);
        manager.UnloadStream(path, true);
        state.ResumeTiming();
    }
    state.counters["objects"] = double(loaded);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(BM_LoadFileCompletelyAndIntegrate)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
