// The scripts' meshes and mesh filters on real engine objects: the managed Mesh and MeshFilter of
// the engine's API over the registered calls, and the calls themselves where scripts cannot reach
// an edge (counts beyond an array, channels no mesh has).
#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/MeshFilter.h"
#include "Runtime/graphics/MeshRenderer.h"
#include "Runtime/graphics/Renderer.h"
#include "Runtime/player/ComponentRules.h"
#include "ScriptApi/Mesh.h"
#include "TestSupport/ScriptedWorld.h"

void ScriptedWorld::TouchScriptClasses() {}

namespace
{
void RegisterMeshWorldClasses() noexcept
{
    RegisterMeshClass();
    RegisterMeshFilterClass();
    RegisterRendererClass();
    RegisterMeshRendererClass();
}
const bool kMeshClassesAsked = (ScriptedWorld::gScriptedWorldExtraClasses = &RegisterMeshWorldClasses, true);

using ScriptedWorld::RaisedBy;
using System::Collections::Generic::List;
using VemroEngine::Vector2;
using VemroEngine::Vector3;
template <class T>
using ArrayRef = morlat::Ref<morlat::Array<T>>;

template <class F>
F Call(const char* name)
{
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

template <class T>
ArrayRef<T> ArrayOf(std::initializer_list<T> values)
{
    ArrayRef<T> array = morlat::Array<T>::New(int64_t(values.size()));
    int64_t i = 0;
    for (const T& value : values)
        (*array)[i++] = value;
    return array;
}

class MeshBindings : public ScriptedWorld::ScriptedWorldTest
{
protected:
    void SetUp() override
    {
        ScriptedWorldTest::SetUp();
        RegisterAllInternalCalls();
    }
    // A managed mesh with a quad of four vertices in two triangles.
    morlat::Ref<VemroEngine::Mesh> MakeQuad()
    {
        morlat::Ref<VemroEngine::Mesh> mesh = morlat::New<VemroEngine::Mesh>();
        mesh->set_vertices(
            ArrayOf<Vector3>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)}));
        mesh->set_triangles(ArrayOf<int32_t>({0, 1, 2, 0, 2, 3}));
        return mesh;
    }
    static ::Mesh& Native(const morlat::Ref<VemroEngine::Mesh>& mesh)
    {
        return *static_cast<::Mesh*>(mesh->GetCachedPtr());
    }
};

TEST_F(MeshBindings, AScriptMeshTakesChannelsAndTrianglesAndGivesThemBack)
{
    morlat::Ref<VemroEngine::Mesh> mesh = MakeQuad();
    ASSERT_NE(mesh->GetCachedPtr(), nullptr) << "the constructor made the engine's mesh";
    EXPECT_EQ(mesh->get_vertexCount(), 4);
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    ArrayRef<Vector3> vertices = mesh->get_vertices();
    ASSERT_EQ(vertices->get_Length(), 4);
    EXPECT_EQ((*vertices)[2].x, 1.0f);
    EXPECT_EQ((*vertices)[2].y, 1.0f);
    ArrayRef<int32_t> triangles = mesh->GetTriangles(0);
    ASSERT_EQ(triangles->get_Length(), 6);
    EXPECT_EQ((*triangles)[5], 3);
    EXPECT_EQ(mesh->GetIndices(0)->get_Length(), 6);

    // No normals yet: an empty array, not null.
    ArrayRef<Vector3> normals = mesh->get_normals();
    ASSERT_FALSE(normals.IsNull());
    EXPECT_EQ(normals->get_Length(), 0);

    // Lists pass their count, not their capacity.
    auto uvs = morlat::New<List<Vector2>>();
    for (int i = 0; i < 4; ++i)
        uvs->Add(Vector2(float(i), 0.5f));
    uvs->set_Capacity(16);
    mesh->SetUVs(1, uvs);
    ArrayRef<Vector2> uv2 = mesh->get_uv2();
    ASSERT_EQ(uv2->get_Length(), 4);
    EXPECT_EQ((*uv2)[3].x, 3.0f);
    EXPECT_EQ(mesh->get_uv()->get_Length(), 0);
    mesh->SetUVs(4, uvs);
    EXPECT_NE(m_Log.Take().find("The uv index is invalid"), std::string::npos);

    auto colors = morlat::New<List<VemroEngine::Color32>>();
    for (int i = 0; i < 4; ++i)
        colors->Add(VemroEngine::Color32(uint8_t(10 * i), 20, 30, 255));
    mesh->SetColors(colors);
    ArrayRef<VemroEngine::Color32> colors32 = mesh->get_colors32();
    ASSERT_EQ(colors32->get_Length(), 4);
    EXPECT_EQ((*colors32)[3].r, 30);
    EXPECT_NEAR((*mesh->get_colors())[3].r, 30.0f / 255.0f, 1e-6f);

    // Null triangles clear the one sub-mesh.
    mesh->set_triangles(nullptr);
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    EXPECT_EQ(mesh->GetTriangles(0)->get_Length(), 0);
    EXPECT_EQ(m_Log.Take(), "");
    VemroEngine::Object::DestroyImmediate(mesh);
}

TEST_F(MeshBindings, BadSubMeshesAndUnreadableMeshesAreLoggedNotRaised)
{
    morlat::Ref<VemroEngine::Mesh> mesh = MakeQuad();
    m_Log.Take();
    struct Case
    {
        const char* what;
        std::function<int32_t()> call;
        const char* logged;
    };
    const Case badSubMeshes[] = {
        {"triangles of the sub-mesh count", [&] { return mesh->GetTriangles(1)->get_Length(); },
         "Failed getting triangles. Submesh index is out of bounds."},
        {"indices of -1", [&] { return mesh->GetIndices(-1)->get_Length(); },
         "Failed getting indices. Submesh index is out of bounds."},
    };
    for (const Case& c : badSubMeshes)
    {
        EXPECT_EQ(RaisedBy([&] { EXPECT_EQ(c.call(), 0) << c.what; }), "") << c.what;
        EXPECT_NE(m_Log.Take().find(c.logged), std::string::npos) << c.what;
    }
    mesh->SetTriangles(ArrayOf<int32_t>({0, 1, 2}), 3);
    EXPECT_NE(m_Log.Take().find("Failed getting triangles. Submesh index is out of bounds."),
              std::string::npos);
    EXPECT_EQ(mesh->GetTriangles(0)->get_Length(), 6) << "nothing was set";

    mesh->set_name(MORLAT_LITERAL(u"Locked"));
    Native(mesh).UploadMeshData(true);
    EXPECT_FALSE(mesh->get_canAccess());
    EXPECT_EQ(mesh->get_vertices()->get_Length(), 0);
    EXPECT_NE(
        m_Log.Take().find("Not allowed to access vertices on mesh 'Locked' (isReadable is false; Read/Write "
                          "must be enabled in import settings)"),
        std::string::npos);
    mesh->set_normals(ArrayOf<Vector3>({Vector3(0, 0, 1)}));
    EXPECT_NE(m_Log.Take().find("Not allowed to access normals on mesh 'Locked'"), std::string::npos);
    EXPECT_EQ(mesh->GetTriangles(0)->get_Length(), 0);
    EXPECT_NE(m_Log.Take().find("Not allowed to access triangles/indices on mesh 'Locked'"),
              std::string::npos);
    mesh->RecalculateBounds();
    EXPECT_NE(m_Log.Take().find("Not allowed to call RecalculateBounds() on mesh 'Locked'"),
              std::string::npos);
    mesh->MarkDynamic();
    EXPECT_EQ(Native(mesh).GetStateFlags() & ::Mesh::kDynamic, 0) << "an unreadable mesh stays static";
    VemroEngine::Object::DestroyImmediate(mesh);
}

TEST_F(MeshBindings, TheCallsGuardWhatScriptsCannotCheck)
{
    morlat::Ref<VemroEngine::Mesh> mesh = MakeQuad();
    MorlatObject* twin = mesh.Get();
    typedef void (*SetTriangles)(MorlatObject*, int32_t, MorlatArray*, int32_t, bool);
    typedef MorlatArray* (*GetArray)(MorlatObject*, int32_t, int32_t, int32_t);
    typedef bool (*HasChannel)(MorlatObject*, int32_t);
    typedef void (*SetInt)(MorlatObject*, int32_t);

    // A count beyond the array reads only the array.
    Call<SetTriangles>("VemroEngine.Mesh::SetTrianglesImpl")(twin, 0, ArrayOf<int32_t>({0, 1, 2}).Get(), 3000,
                                                             true);
    EXPECT_EQ(Native(mesh).GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetTriangles(0)->get_Length(), 3);

    const struct
    {
        int32_t channel, kind, dimension;
        bool null;
    } arrays[] = {{0, 0, 3, false}, {0, 0, 5, true}, {9, 0, 3, true}, {-1, 0, 2, true}, {2, 2, 1, false}};
    for (const auto& c : arrays)
        EXPECT_EQ(Call<GetArray>("VemroEngine.Mesh::GetAllocArrayFromChannelImpl")(twin, c.channel, c.kind,
                                                                                   c.dimension) == nullptr,
                  c.null)
            << c.channel << " " << c.dimension;
    for (int32_t channel : {-1, 1, 8, 1000})
        EXPECT_FALSE(Call<HasChannel>("VemroEngine.Mesh::HasChannel")(twin, channel)) << channel;
    EXPECT_TRUE(Call<HasChannel>("VemroEngine.Mesh::HasChannel")(twin, 0));

    Call<SetInt>("VemroEngine.Mesh::set_subMeshCount")(twin, -2);
    EXPECT_NE(m_Log.Take().find("subMeshCount can't be set to negative value"), std::string::npos);
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    mesh->set_subMeshCount(3);
    EXPECT_EQ(mesh->get_subMeshCount(), 3);

    mesh->MarkDynamic();
    mesh->MarkDynamic();
    EXPECT_NE(Native(mesh).GetStateFlags() & ::Mesh::kDynamic, 0);
    // Calls on a destroyed mesh raise the empty NullReferenceException.
    VemroEngine::Object::DestroyImmediate(mesh);
    EXPECT_EQ(RaisedBy([&] { Call<SetInt>("VemroEngine.Mesh::set_subMeshCount")(twin, 1); }),
              "NullReferenceException: ");
}

TEST_F(MeshBindings, TheFiltersMeshIsOneInstanceReadTwiceAndTheSharedMeshStaysAsItWas)
{
    GameObject& holder = Make("Ball holder");
    auto* filter = static_cast<MeshFilter*>(AddComponent(holder, MeshFilter::GetTypeStatic()));
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(holder, MeshRenderer::GetTypeStatic()));
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(renderer, nullptr);
    morlat::Ref<VemroEngine::Mesh> shared = MakeQuad();
    shared->set_name(MORLAT_LITERAL(u"Ball"));
    auto managedFilter =
        morlat::Cast<VemroEngine::MeshFilter>(morlat::Ref<System::Object>(ScriptingWrapperFor(filter)));
    ASSERT_FALSE(managedFilter.IsNull());

    managedFilter->set_sharedMesh(shared);
    EXPECT_EQ(managedFilter->get_sharedMesh().Get(), shared.Get());
    EXPECT_EQ(renderer->GetCachedMesh(), &Native(shared));

    morlat::Ref<VemroEngine::Mesh> first = managedFilter->get_mesh();
    morlat::Ref<VemroEngine::Mesh> second = managedFilter->get_mesh();
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_NE(first.Get(), shared.Get());
    EXPECT_EQ(first->get_name()->ToUtf8(), "Ball Instance");
    EXPECT_EQ(shared->get_name()->ToUtf8(), "Ball");
    EXPECT_EQ(managedFilter->get_sharedMesh().Get(), first.Get());
    EXPECT_EQ(renderer->GetCachedMesh(), &Native(first));
    EXPECT_EQ(first->get_vertexCount(), 4);

    managedFilter->set_mesh(nullptr);
    EXPECT_TRUE(managedFilter->get_sharedMesh().IsNull());
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    VemroEngine::Object::DestroyImmediate(first);
    VemroEngine::Object::DestroyImmediate(shared);
}
} // namespace
