// Reading 10,000 script objects through their class's command queue, beside the same bytes read
// into a native record by a hand-written transfer function. The ratio is what the queue's generic
// handlers cost over code written for one layout (aim: 3x or less).
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <vector>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/GCHandle.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MathTransfers.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "ScriptApi/ValueTypes.h"
#include "TestSupport/ScriptBaseStandIns.h"
#include "bench/ManagedBenchMain.h"

using morlat::Ref;

namespace BenchScripts
{
class Runner final : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Runner, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "", "Runner")
    MORLAT_MEMBERS(Runner);
    Runner() = default;
    int32_t number;
    float speed;
    bool running;
    VemroEngine::Vector3 position;
    VemroEngine::Quaternion rotation;
    Ref<System::String> name;
    Ref<morlat::Array<int32_t>> bases;
};
} // namespace BenchScripts

using BenchScripts::Runner;
MORLAT_DESCRIBE(Runner, r)
{
    r.field("number", &Runner::number, morlat::kFieldPublic);
    r.field("speed", &Runner::speed, morlat::kFieldPublic);
    r.field("running", &Runner::running, morlat::kFieldPublic);
    r.field("position", &Runner::position, morlat::kFieldPublic);
    r.field("rotation", &Runner::rotation, morlat::kFieldPublic);
    r.field("name", &Runner::name, morlat::kFieldPublic);
    r.field("bases", &Runner::bases, morlat::kFieldPublic);
}

namespace
{
constexpr int kObjectCount = 10000;

// The same layout, written for it by hand.
struct NativeRunner
{
    int32_t number = 0;
    float speed = 0;
    uint8_t running = 0;
    Vector3f position;
    Quaternionf rotation;
    core::string name;
    dynamic_array<int32_t> bases{kMemTempAlloc};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(number, "number");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(running, "running");
        transfer.Align();
        Vector3fField positionField{position};
        QuaternionfField rotationField{rotation};
        positionField.Transfer(transfer);
        rotationField.Transfer(transfer);
        transfer.Transfer(name, "name");
        transfer.Transfer(bases, "bases");
    }
};

bool Quiet(int, const char*, va_list)
{
    return false;
}

struct Fixture
{
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
    std::vector<size_t> starts;
    MonoScriptCache cache;
    std::vector<uint32_t> handles; // keep the instances alive: the collector does not scan vectors
    std::vector<MorlatObject*> instances;

    Fixture()
    {
        // The little engine assembly lacks most of what the core record names.
        SetConsoleLogHook(&Quiet);
        (void)morlat::ValueClass<VemroEngine::Vector3>::Get();
        (void)morlat::ValueClass<VemroEngine::Quaternion>::Get();
        GetCoreScriptingClasses();
        CreateScriptFieldConverterSets();
        SetConsoleLogHook(nullptr);
        cache.klass = Runner::StaticClass();

        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        for (int i = 0; i < kObjectCount; ++i)
        {
            Ref<Runner> runner = morlat::New<Runner>();
            runner->number = i;
            runner->speed = float(i) * 0.5f;
            runner->running = (i & 1) != 0;
            runner->position = {float(i), 1, 2};
            runner->rotation = {0, 0, 0, 1};
            runner->name = System::String::New(u"shortstop");
            runner->bases = morlat::Array<int32_t>::New(4);
            starts.push_back(writer.GetCachedWriter().GetPosition());
            TransferScriptInstance(writer, runner.Get(), Runner::StaticClass(), &cache);
            Ref<Runner> target = morlat::New<Runner>();
            handles.push_back(morlat_gchandle_new(target.Get(), false));
            instances.push_back(target.Get());
        }
        writer.CompleteWriting();
    }
};

Fixture& GetFixture()
{
    static Fixture* fixture = new Fixture();
    return *fixture;
}

void ReadThroughCommandQueues(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        MemoryCacheReader source(fixture.bytes);
        BinaryStreamReader reader(0, source, 0, fixture.bytes.size());
        for (MorlatObject* instance : fixture.instances)
            TransferScriptInstance(reader, instance, Runner::StaticClass(), &fixture.cache);
        benchmark::DoNotOptimize(reader.GetCachedReader().GetPosition());
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(ReadThroughCommandQueues)->Unit(benchmark::kMillisecond);

void ReadByHandWrittenTransfer(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<NativeRunner> records(kObjectCount);
    for (auto _ : state)
    {
        MemoryCacheReader source(fixture.bytes);
        BinaryStreamReader reader(0, source, 0, fixture.bytes.size());
        for (NativeRunner& record : records)
            record.Transfer(reader);
        benchmark::DoNotOptimize(reader.GetCachedReader().GetPosition());
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(ReadByHandWrittenTransfer)->Unit(benchmark::kMillisecond);
} // namespace
