// A call by name through the invoker thunk (the `void** args` protocol, boxed result) and a call
// through a resolved internal-call slot, each beside the direct C++ call. Read the results as
// ratios to the direct call.
#include <benchmark/benchmark.h>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"

namespace BenchCalls
{
class Adder : public System::Object
{
    MORLAT_CLASS(Adder, System::Object, "MorlatBench", "BenchCalls", "Adder")
    MORLAT_MEMBERS(Adder);
    Adder() = default;
    [[gnu::noinline]] int32_t Add(int32_t a, float b) { return total += a + static_cast<int32_t>(b); }
    [[gnu::noinline]] void Update() { ++total; }
    int32_t total;
};
} // namespace BenchCalls

MORLAT_DESCRIBE(BenchCalls::Adder, r)
{
    r.method("Add", &Adder::Add);
}

namespace
{

using BenchCalls::Adder;

[[gnu::noinline]] int32_t NativeAdd(Adder* self, int32_t a, float b)
{
    return self->Add(a, b);
}

void DirectCall(benchmark::State& state)
{
    morlat::Ref<Adder> adder = morlat::New<Adder>();
    int32_t a = 1;
    float b = 2.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(adder->Add(a, b));
    }
}
BENCHMARK(DirectCall);

void InvokerThunk(benchmark::State& state)
{
    morlat::Ref<Adder> adder = morlat::New<Adder>();
    const morlat::Method* method = morlat::FindMethod(Adder::StaticClass(), "Add", 2);
    int32_t a = 1;
    float b = 2.0f;
    void* args[] = {&a, &b};
    for (auto _ : state)
    {
        System::Exception* e = nullptr;
        // The int result comes back boxed: the allocation is part of the cost.
        benchmark::DoNotOptimize(morlat::RuntimeInvoke(method, adder.Get(), args, &e));
    }
}
BENCHMARK(InvokerThunk);

void InvokerThunkVoid(benchmark::State& state)
{
    morlat::Ref<Adder> adder = morlat::New<Adder>();
    const morlat::Method* method = morlat::FindMethod(Adder::StaticClass(), "Update", 0);
    for (auto _ : state)
    {
        System::Exception* e = nullptr;
        benchmark::DoNotOptimize(morlat::RuntimeInvoke(method, adder.Get(), nullptr, &e));
    }
}
BENCHMARK(InvokerThunkVoid);

void ResolvedInternalCall(benchmark::State& state)
{
    morlat::AddInternalCall("BenchCalls.Adder::Add", reinterpret_cast<const void*>(&NativeAdd));
    static morlat::InternalCallSlot<int32_t (*)(Adder*, int32_t, float)> slot(
        "BenchCalls.Adder::Add(System.Int32,System.Single)");
    morlat::Ref<Adder> adder = morlat::New<Adder>();
    int32_t a = 1;
    float b = 2.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(slot.Get()(adder.Get(), a, b));
    }
}
BENCHMARK(ResolvedInternalCall);

} // namespace

#include "bench/ManagedBenchMain.h"
