// Allocation of small managed objects on the collector's heap beside new/delete of a native
// object of the same size. Read the result as the ratio of the two times per object.
#include <benchmark/benchmark.h>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Ref.h"

namespace BenchObjects
{
class Small : public System::Object
{
    MORLAT_CLASS(Small, System::Object, "MorlatBench", "BenchObjects", "Small")
    Small() = default;
    int64_t a;
    morlat::Ref<Small> next;
};
} // namespace BenchObjects

namespace
{

struct NativeSmall
{
    void* vtableSlot;
    void* classSlot;
    int64_t a;
    void* next;
};
static_assert(sizeof(NativeSmall) == sizeof(BenchObjects::Small));

void ManagedAlloc(benchmark::State& state)
{
    // The benchmark's extra threads are new on every run; only attached threads may allocate.
    // Attaching the main thread again is a no-op, and an attached thread detaches as it ends.
    if (morlat_thread_attach(morlat_domain_get()) == nullptr)
    {
        state.SkipWithError("thread could not attach");
        return;
    }
    morlat::Ref<BenchObjects::Small> keep;
    for (auto _ : state)
    {
        morlat::Ref<BenchObjects::Small> s = morlat::New<BenchObjects::Small>();
        s->a = 1;
        // Keep a short chain alive so the collector has something to trace.
        if ((reinterpret_cast<uintptr_t>(s.Get()) & 0xF0) == 0)
            keep = s;
        benchmark::DoNotOptimize(s.Get());
    }
    benchmark::DoNotOptimize(keep.Get());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ManagedAlloc);
// Each thread allocates from free lists of its own; only refilling one takes the collector's lock.
BENCHMARK(ManagedAlloc)->Threads(4)->UseRealTime();

void NewDelete(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto* s = new NativeSmall{};
        s->a = 1;
        benchmark::DoNotOptimize(s);
        delete s;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NewDelete);
BENCHMARK(NewDelete)->Threads(4)->UseRealTime();

} // namespace

#include "bench/ManagedBenchMain.h"
