// The object world's two hot paths beside their natural baselines:
// - the update manager's walk over 10,000 registered behaviours beside a plain loop making the same
//   virtual call on the same 10,000 objects (target: at most 1.5 times the loop);
// - cloning a 1,000-object hierarchy (500 game objects with their transforms) beside writing and
//   reading the same objects with the binary transfers alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/ObjectCloning.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/BlockMemoryCacheWriter.h"
#include "Runtime/serialize/MemoryCacherReadBlocks.h"

namespace
{
constexpr int kBehaviourCount = 10000;
constexpr int kGameObjectCount = 500;

class CountingBehaviour : public Behaviour
{
public:
    CountingBehaviour() noexcept : Behaviour(kMemBaseObject), m_Node(this) {}
    void Update() noexcept override { ++m_Calls; }
    void AddToManager() noexcept override {}
    void RemoveFromManager() noexcept override {}
    BehaviourListNode& Node() noexcept { return m_Node; }
    uint64_t Calls() const noexcept { return m_Calls; }

private:
    BehaviourListNode m_Node;
    uint64_t m_Calls = 0;
};

std::vector<std::unique_ptr<CountingBehaviour>> MakeBehaviours()
{
    std::vector<std::unique_ptr<CountingBehaviour>> behaviours;
    for (int i = 0; i < kBehaviourCount; ++i)
        behaviours.push_back(std::make_unique<CountingBehaviour>());
    return behaviours;
}

void BM_BehaviourManagerUpdate(benchmark::State& state)
{
    auto behaviours = MakeBehaviours();
    BehaviourManager manager;
    // A few execution-order buckets, as scripts and engine behaviours give.
    for (int i = 0; i < kBehaviourCount; ++i)
        manager.AddBehaviour(behaviours[size_t(i)]->Node(), (i % 4) - 1);
    for (auto _ : state)
        manager.Update();
    benchmark::DoNotOptimize(behaviours[0]->Calls());
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BM_BehaviourManagerUpdate);

void BM_PlainVirtualLoop(benchmark::State& state)
{
    auto behaviours = MakeBehaviours();
    std::vector<Behaviour*> list;
    for (auto& behaviour : behaviours)
        list.push_back(behaviour.get());
    for (auto _ : state)
        for (Behaviour* behaviour : list)
            behaviour->Update();
    benchmark::DoNotOptimize(behaviours[0]->Calls());
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BM_PlainVirtualLoop);

void StartObjectModel()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    SetCurrentThreadAsMainThread();
    ObjectModelRuntimeInitialize();
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    GetTypeManager().CallInitializeTypes();
    GetTypeManager().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
}

GameObject& MakeNode(GameObject* parent)
{
    auto& gameObject = *static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    gameObject.Reset();
    gameObject.SetName("node");
    AddComponentByType(gameObject, Transform::GetTypeStatic());
    if (parent != nullptr)
        gameObject.QueryTransform()->SetParent(parent->QueryTransform(), kLocalPositionStays);
    gameObject.Activate();
    return gameObject;
}

// 500 game objects in a tree of fan-out three, each with its transform.
std::vector<GameObject*> MakeHierarchy()
{
    std::vector<GameObject*> nodes = {&MakeNode(nullptr)};
    for (int i = 1; i < kGameObjectCount; ++i)
        nodes.push_back(&MakeNode(nodes[size_t((i - 1) / 3)]));
    return nodes;
}

void BM_CloneHierarchy(benchmark::State& state)
{
    StartObjectModel();
    std::vector<GameObject*> nodes = MakeHierarchy();
    for (auto _ : state)
    {
        Object* clone = CloneObject(*nodes[0]);
        state.PauseTiming();
        DestroyGameObjectHierarchy(*static_cast<GameObject*>(clone));
        state.ResumeTiming();
    }
    DestroyGameObjectHierarchy(*nodes[0]);
    state.SetItemsProcessed(state.iterations() * kGameObjectCount * 2);
}
BENCHMARK(BM_CloneHierarchy)->Unit(benchmark::kMicrosecond);

// Every object of the same hierarchy written into one block stream and read back into a scratch
// object of its class, as the clone's data copy does, without building any structure.
void BM_WriteAndReadHierarchyObjects(benchmark::State& state)
{
    StartObjectModel();
    std::vector<GameObject*> nodes = MakeHierarchy();
    std::vector<Object*> sources;
    for (GameObject* node : nodes)
    {
        sources.push_back(node);
        sources.push_back(node->QueryTransform());
    }
    Object* scratchGameObject =
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
    Object* scratchTransform =
        Object::Produce(Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    for (auto _ : state)
    {
        for (Object* source : sources)
        {
            BinaryStreamWriter writer(kSkipOwnerLinks, blocks);
            source->TransferVirtual(writer);
            writer.CompleteWriting();
            const size_t size = blocks.GetFileLength();
            MemoryCacherReadBlocks cacher(blocks.GetBlocks(), int32_t(size), 256);
            BinaryStreamReader reader(kCloneReader | kSkipOwnerLinks | kCloneTransfer, cacher, 0, size);
            Object* target =
                source->GetType() == GameObject::GetTypeStatic() ? scratchGameObject : scratchTransform;
            target->TransferVirtual(reader);
            reader.EndReading();
        }
    }
    DeleteObjectInternal(scratchGameObject);
    DeleteObjectInternal(scratchTransform);
    DestroyGameObjectHierarchy(*nodes[0]);
    state.SetItemsProcessed(state.iterations() * kGameObjectCount * 2);
}
BENCHMARK(BM_WriteAndReadHierarchyObjects)->Unit(benchmark::kMicrosecond);
} // namespace
