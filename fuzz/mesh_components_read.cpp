// Reads untrusted bytes as a stored mesh filter or mesh renderer through the plain, the
// byte-swapping or the converting reader (against the class's own type tree), then finishes the
// load on a game object holding both, with a mesh in memory, and fills a render node. Corrupt
// counts and pointers must end in kept defaults, no mesh or a short material list, never in a
// crash, a hang or an unbounded allocation.
//
// Input: [flags] [object data]; flags bit 0 = other byte order, bit 1 = converting reader,
// bit 2 = mesh renderer instead of a mesh filter.
#include <cstddef>
#include <cstdint>

#include "Runtime/lighting/RenderNodeQueue.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/MeshFilter.h"
#include "Runtime/graphics/MeshRenderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "TestSupport/StoredObjectModel.h"
#include "fuzz/support/StoredObjectRead.h"

namespace
{
TypeTree* gFilterTree = nullptr;
TypeTree* gRendererTree = nullptr;
GameObject* gHolder = nullptr;

void RegisterFuzzMeshComponentClasses() noexcept
{
    RegisterShaderClass();
    RegisterMaterialClass();
    RegisterMeshClass();
    RegisterMeshFilterClass();
    RegisterRendererClass();
    RegisterMeshRendererClass();
}

bool Initialize()
{
    StartStoredObjectModel(&RegisterFuzzMeshComponentClasses);
    MeshFilter filter(kMemBaseObject);
    gFilterTree = new TypeTree;
    GenerateTypeTree(filter, *gFilterTree, 0);
    MeshRenderer renderer(kMemRenderer);
    gRendererTree = new TypeTree;
    GenerateTypeTree(renderer, *gRendererTree, 0);

    // A holder with both components and a mesh of two sub-meshes that read pointers may name.
    gHolder = static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    gHolder->Reset();
    AddComponentByType(*gHolder, Transform::GetTypeStatic());
    AddComponentByType(*gHolder, MeshFilter::GetTypeStatic());
    AddComponentByType(*gHolder, MeshRenderer::GetTypeStatic());
    gHolder->Activate();
    Mesh* mesh =
        static_cast<Mesh*>(Object::Produce(Mesh::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    mesh->SetVertices(positions, 4);
    mesh->SetSubMeshCount(2, false);
    const uint32_t first[] = {0, 1, 2};
    const uint32_t second[] = {1, 3, 2};
    mesh->SetTriangles(first, 3, 0, kPrimitiveTriangles, 0);
    mesh->SetTriangles(second, 3, 1, kPrimitiveTriangles, 0);
    gHolder->QueryComponent<MeshFilter>()->SetSharedMesh(mesh->GetInstanceID());
    return true;
}

void Exercise(MeshRenderer& renderer)
{
    renderer.UpdateLocalAABB();
    (void)renderer.GetStaticBatchIndex();
    RenderNodeQueue queue;
    RenderNodeBuildContext context;
    context.renderer = &renderer;
    context.index = queue.AddEmpty(1);
    (void)renderer.AddAsRenderNode(queue, context);
    queue.Clear();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = Initialize();
    (void)initialized;
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    MemoryCacheReader source(bytes);
    // Read objects stand alone, as a load makes them; what they read then reaches the holder. The
    // owner the bytes name may be any live game object (the holder too), which a stack object must
    // never join: it is dropped before the load is finished.
    if (flags & 4)
    {
        MeshRenderer renderer(kMemRenderer);
        ReadStoredObjectForFuzzing(renderer, flags & 3, source, bytes.size(), *gRendererTree, kMemRenderer);
        renderer.SetGameObjectInternal(nullptr);
        renderer.CheckConsistency();
        renderer.AfterLoad(0);
        Exercise(renderer);
        renderer.PrepareDestroy();
        return 0;
    }
    MeshFilter read(kMemBaseObject);
    ReadStoredObjectForFuzzing(read, flags & 3, source, bytes.size(), *gFilterTree, kMemBaseObject);
    read.SetGameObjectInternal(nullptr);
    read.CheckConsistency();
    read.AfterLoad(0);
    MeshFilter& filter = *gHolder->QueryComponent<MeshFilter>();
    const int32_t mesh = filter.GetSharedMeshID();
    filter.SetSharedMesh(read.GetSharedMeshID());
    Exercise(*gHolder->QueryComponent<MeshRenderer>());
    filter.SetSharedMesh(mesh);
    return 0;
}
