// Update sent to 1,000 scripted behaviours by the update manager, beside a plain loop that makes
// the same C++ calls on the same managed objects. Read the result as a ratio: the bridge aims at
// ten times the plain loop or less.
#include <benchmark/benchmark.h>

#include <vector>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "TestSupport/ScriptBaseStandIns.h"
#include "TestSupport/ScriptingObjectModel.h"

namespace UpdateBench
{
class Ticker final : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Ticker, VemroEngine::MonoBehaviour, "UpdateBench.dll", "Bench", "Ticker")
    MORLAT_MEMBERS(Ticker);
    Ticker() = default;
    [[gnu::noinline]] void Update() { ++ticks; }
    int32_t ticks;
};
} // namespace UpdateBench

MORLAT_DESCRIBE(UpdateBench::Ticker, r)
{
    r.method("Update", &UpdateBench::Ticker::Update);
}

namespace
{
using UpdateBench::Ticker;

constexpr int kBehaviourCount = 1000;

void StartWorld()
{
    StartScriptingObjectModel(
        []() noexcept
        {
            RegisterTextAssetClass();
            RegisterMonoScriptClass();
            RegisterMonoManagerClass();
            RegisterMonoBehaviourClass();
        });
    CreateRuntimeSceneManager();
    GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
}

// Active game objects, each with one bound, enabled Ticker behaviour; the roots, to destroy them.
std::vector<int32_t> MakeTickers(std::vector<Ticker*>& scripts)
{
    std::vector<int32_t> roots;
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        auto& gameObject = *static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.Reset();
        AddComponentByType(gameObject, Transform::GetTypeStatic());
        auto* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(MonoBehaviour::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.AddComponentInternal(behaviour);
        behaviour->SetClass(Ticker::StaticClass());
        gameObject.Activate();
        scripts.push_back(static_cast<Ticker*>(behaviour->GetInstance()));
        roots.push_back(gameObject.GetInstanceID());
    }
    return roots;
}

void DestroyTickers(const std::vector<int32_t>& roots)
{
    for (int32_t id : roots)
        if (Object* object = Object::ResolveInstanceID(id))
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
}

void PlainLoopOfTheSameCalls(benchmark::State& state)
{
    std::vector<Ticker*> scripts;
    const std::vector<int32_t> roots = MakeTickers(scripts);
    for (auto _ : state)
        for (Ticker* script : scripts)
        {
            benchmark::DoNotOptimize(script);
            script->Update();
        }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
    DestroyTickers(roots);
}
BENCHMARK(PlainLoopOfTheSameCalls);

void UpdateManagerToScriptedBehaviours(benchmark::State& state)
{
    std::vector<Ticker*> scripts;
    const std::vector<int32_t> roots = MakeTickers(scripts);
    BehaviourManager& manager = *GetBehaviourManager();
    manager.Update(); // the first pass joins the new behaviours and starts them
    for (auto _ : state)
        manager.Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
    DestroyTickers(roots);
}
BENCHMARK(UpdateManagerToScriptedBehaviours);
} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    StartWorld();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
