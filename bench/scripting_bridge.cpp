// The bridge's two hot paths beside their natural baselines: a void managed method through
// ScriptingInvocation beside the direct C++ call, and the twin of a bound engine object through
// its strong caching handle beside a plain pointer load. Read the results as ratios.
#include <benchmark/benchmark.h>

#include "Platform/morlat/Metadata.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"

namespace BridgeBench
{
class Receiver : public System::Object
{
    MORLAT_CLASS(Receiver, System::Object, "BridgeBench.dll", "Bench", "Receiver")
    MORLAT_MEMBERS(Receiver);
    Receiver() = default;
    [[gnu::noinline]] void Tick() { ++ticks; }
    void* nativePointer;
    int32_t ticks;
};
} // namespace BridgeBench

MORLAT_DESCRIBE(BridgeBench::Receiver, r)
{
    r.method("Tick", &Receiver::Tick);
}

namespace
{

using BridgeBench::Receiver;

void VoidMethodDirect(benchmark::State& state)
{
    morlat::Ref<Receiver> receiver = morlat::New<Receiver>();
    Receiver* raw = receiver.Get();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(raw);
        raw->Tick();
    }
}
BENCHMARK(VoidMethodDirect);

void VoidMethodThroughInvocation(benchmark::State& state)
{
    morlat::Ref<Receiver> receiver = morlat::New<Receiver>();
    ScriptingMethodPtr method;
    method.method = FindMethodInClassHierarchy(Receiver::StaticClass(), "Tick", 0, 0);
    for (auto _ : state)
    {
        ScriptingInvocation invocation(receiver.Get(), method);
        benchmark::DoNotOptimize(invocation.Invoke());
    }
}
BENCHMARK(VoidMethodThroughInvocation);

struct BoundObject
{
    Object* native;
    MorlatObject* twin;
};

BoundObject MakeBoundObject()
{
    Object* native = Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
    return {native, CreateManagedWrapperForClass(Receiver::StaticClass(), native)};
}

void TwinPointerLoad(benchmark::State& state)
{
    BoundObject bound = MakeBoundObject();
    MorlatObject* const* slot = &bound.twin;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(slot);
        benchmark::DoNotOptimize(*slot);
    }
    DeleteObjectInternal(bound.native);
}
BENCHMARK(TwinPointerLoad);

void TwinLookupOfABoundObject(benchmark::State& state)
{
    BoundObject bound = MakeBoundObject();
    Object* native = bound.native;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(native);
        benchmark::DoNotOptimize(GetLiveManagedTwin(native));
    }
    DeleteObjectInternal(bound.native);
}
BENCHMARK(TwinLookupOfABoundObject);

} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    ObjectModelRuntimeInitialize();
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ObjectModelRuntimeCleanup();
    return 0;
}
