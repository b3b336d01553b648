// Loading a 50 MB serialized file of many small objects through the persistent manager (open,
// produce, read, integrate into the registry) beside a memcpy of the same bytes: the ratio is what
// the whole load path costs over moving the data. The second load also frees every object and
// closes the file inside the timing. Each run reports its time per object (per_object). The
// reader alone is measured by serialized_file_read.cpp.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TransferRoot.h"
#include "bench/FourFieldObject.h"
#include "tools/sfbuild/SerializedFileBuilder.h"

namespace
{
enum : int32_t
{
    kScoreClassID = 1960,
};

class BoxScore : public FourFieldObject
{
public:
    explicit BoxScore(MemLabelIdentifier label) noexcept : FourFieldObject(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static TypeRTTI ms_Type;
};
TypeRTTI BoxScore::ms_Type = TYPE_RTTI_UNREGISTERED;

Object* ProduceBoxScore(MemLabelIdentifier label, ObjectCreationMode)
{
    return VEMRO_NEW(BoxScore, label)(label);
}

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

// The file lives in a folder of its own, removed with it when the program ends.
struct Fixture
{
    std::string folder;
    std::string path;
    std::vector<uint8_t> bytes;
    ~Fixture()
    {
        if (!path.empty())
            std::remove(path.c_str());
        if (!folder.empty())
            rmdir(folder.c_str());
    }
};

const Fixture& Setup()
{
    static Fixture fixture;
    static const bool made = []
    {
        // The runtime sets the memory manager up first thing on the main thread; so does this
        // program, so objects are made and freed through the allocators the player uses.
        SetCurrentThreadAsMainThread();
        GetMemoryManager().ThreadInitialize();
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
        const size_t count = ObjectCount();
        b.objects.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            b.objects[i].pathID = int64_t(i + 1);
            b.objects[i].data.assign(16, uint8_t(i));
        }
        fixture.bytes = b.Build();
        char folder[] = "/tmp/bench_serialized_read.XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return false;
        fixture.folder = folder;
        fixture.path = fixture.folder + "/objects.bin";
        FILE* file = std::fopen(fixture.path.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written =
            std::fwrite(fixture.bytes.data(), 1, fixture.bytes.size(), file) == fixture.bytes.size();
        return std::fclose(file) == 0 && written;
    }();
    (void)made;
    return fixture;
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
    state.counters["per_object"] = PerObject();
}
BENCHMARK(BM_MemcpyOfTheFile)->Unit(benchmark::kMillisecond);

void LoadAndIntegrate(PersistentManager& manager, const core::string& path)
{
    LoadProgress progress;
    manager.Lock();
    manager.LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, PersistentManager::kPreallocateInstanceIDs,
                                       progress);
    manager.IntegrateAllThreadedObjects();
    manager.Unlock();
}

size_t FreeAndClose(PersistentManager& manager, const core::string& path)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfTypeInMap(&BoxScore::ms_Type, objects, false);
    for (Object* object : objects)
        DeleteObjectInternal(object);
    manager.UnloadStream(path, true);
    return objects.size();
}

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
        LoadAndIntegrate(manager, path);
        state.PauseTiming();
        loaded = FreeAndClose(manager, path);
        state.ResumeTiming();
    }
    if (loaded != ObjectCount())
        state.SkipWithError("not every object was loaded");
    state.counters["objects"] = double(loaded);
    state.counters["per_object"] = PerObject();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(BM_LoadFileCompletelyAndIntegrate)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with the objects freed and the file closed inside the timing: a whole load's life.
void BM_LoadIntegrateAndFree(benchmark::State& state)
{
    const Fixture& fixture = Setup();
    PersistentManager& manager = GetPersistentManager();
    const core::string path(fixture.path.c_str());
    size_t loaded = 0;
    for (auto _ : state)
    {
        LoadAndIntegrate(manager, path);
        loaded = FreeAndClose(manager, path);
    }
    if (loaded != ObjectCount())
        state.SkipWithError("not every object was loaded");
    state.counters["objects"] = double(loaded);
    state.counters["per_object"] = PerObject();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(BM_LoadIntegrateAndFree)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
