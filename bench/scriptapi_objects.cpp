// What game code pays for the managed API's most frequent operations: the null test of an engine
// object beside a raw pointer test, and a transform's position through its wrapper and internal
// call beside the direct native call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/Object.h"
#include "TestSupport/ScriptingObjectModel.h"

namespace
{
constexpr int32_t kObjectCount = 1024;

// Roughly one in three objects is gone, in no pattern the branch predictor learns quickly.
bool Destroyed(int32_t i)
{
    return ((static_cast<uint32_t>(i) * 2654435761u) >> 16) % 3 == 0;
}

void RawPointerNullTest(benchmark::State& state)
{
    static int natives[kObjectCount];
    std::vector<void*> pointers(kObjectCount);
    for (int32_t i = 0; i < kObjectCount; ++i)
        pointers[i] = Destroyed(i) ? nullptr : &natives[i];
    for (auto _ : state)
    {
        int32_t alive = 0;
        for (void* pointer : pointers)
        {
            benchmark::DoNotOptimize(pointer);
            if (pointer != nullptr)
                ++alive;
        }
        benchmark::DoNotOptimize(alive);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(RawPointerNullTest);

void EngineObjectNullTest(benchmark::State& state)
{
    static int natives[kObjectCount];
    auto twins = morlat::Array<morlat::Ref<VemroEngine::Object>>::New(kObjectCount);
    for (int32_t i = 0; i < kObjectCount; ++i)
    {
        twins[i] = morlat::New<VemroEngine::Object>();
        twins[i]->m_CachedPtr = Destroyed(i) ? nullptr : &natives[i];
    }
    const morlat::Ref<VemroEngine::Object>* elements = twins->Elements();
    for (auto _ : state)
    {
        int32_t alive = 0;
        for (int32_t i = 0; i < kObjectCount; ++i)
        {
            morlat::Ref<VemroEngine::Object> twin = elements[i];
            benchmark::DoNotOptimize(twin);
            if (!(twin == nullptr))
                ++alive;
        }
        benchmark::DoNotOptimize(alive);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(EngineObjectNullTest);

struct PositionWorld
{
    GameObject* gameObject = nullptr;
    ::Transform* native = nullptr;
    morlat::Ref<VemroEngine::Transform> twin;

    PositionWorld()
    {
        gameObject = static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject->Reset();
        AddComponentByType(*gameObject, ::Transform::GetTypeStatic());
        native = gameObject->QueryTransform();
        native->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        twin = morlat::Ref<VemroEngine::Transform>(static_cast<VemroEngine::Transform*>(
            CreateManagedWrapperForClass(VemroEngine::Transform::StaticClass(), native)));
    }
    ~PositionWorld() { DestroyGameObjectHierarchy(*gameObject); }
};

void NativePositionCall(benchmark::State& state)
{
    PositionWorld world;
    ::Transform* transform = world.native;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(transform);
        Vector3f position = transform->GetPosition();
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(NativePositionCall);

void WrapperPositionCall(benchmark::State& state)
{
    PositionWorld world;
    morlat::Ref<VemroEngine::Transform> transform = world.twin;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(transform);
        VemroEngine::Vector3 position = transform->get_position();
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(WrapperPositionCall);
} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    StartScriptingObjectModel([]() noexcept {});
    RegisterAllInternalCalls();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
