// Drawing a mesh now with the pass a material set last, against a recording device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/graphics/GraphicsHelper.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/tests/rendertexture/RenderTextureTestSupport.h"
#include "Runtime/shaders/Shader.h"

namespace
{
class DrawMeshNowTest : public RecordingRTFixture
{
protected:
    void SetUp() override
    {
        RecordingRTFixture::SetUp();
        m_Saved = GetSetPassCache();
        m_Mesh = static_cast<Mesh*>(
            Object::Produce(Mesh::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0),
                                     Vector3f(0, 1, 0)};
        m_Mesh->SetVertices(corners, 4);
        m_Mesh->SetSubMeshCount(2, false);
        const uint16_t first[3] = {0, 1, 2};
        const uint16_t second[6] = {0, 2, 3, 0, 1, 3};
        m_Mesh->SetTriangles(first, 3, 0, kPrimitiveTriangles, Mesh::kIndices16);
        m_Mesh->SetTriangles(second, 6, 1, kPrimitiveTriangles, Mesh::kIndices16);
    }
    void TearDown() override
    {
        GetSetPassCache() = m_Saved;
        DeleteObjectInternal(m_Mesh);
        RecordingRTFixture::TearDown();
    }

    // The index count of every range drawn, in order.
    std::vector<int64_t> DrawnIndexCounts() const
    {
        std::vector<int64_t> counts;
        for (const vemro_test::RecordedCall* call : m_Device->CallsNamed("DrawBuffers"))
            counts.push_back(call->args[5 + 2]);
        return counts;
    }

    Mesh* m_Mesh = nullptr;
    SetPassCache m_Saved;
};

TEST_F(DrawMeshNowTest, WithoutASuccessfulSetPassNothingIsDrawn)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    struct Case
    {
        int32_t shader, channels;
        const char* message;
    };
    for (const Case& c : {Case{0, -1, "DrawMesh requires material.SetPass before!"},
                          Case{0, 1, "DrawMesh requires material.SetPass before!"},
                          Case{12, -1, "DrawMesh requires a successful material.SetPass before!"}})
    {
        GetSetPassCache() = SetPassCache{c.shader, c.channels};
        m_Device->ClearCalls();
        DrawMeshNow(*m_Mesh, 0, identity);
        EXPECT_NE(Logged().find(c.message), std::string::npos) << c.message;
        EXPECT_TRUE(DrawnIndexCounts().empty()) << c.message;
    }
}

TEST_F(DrawMeshNowTest, SubMeshIndicesPickOneAllTheLastOrNone)
{
    GetSetPassCache() = SetPassCache{12, 1 << kShaderChannelVertex};
    Matrix4x4f moved;
    moved.SetIdentity();
    moved.Get(0, 3) = 5.f;
    struct Case
    {
        int subMesh;
        std::vector<int64_t> drawn;
    };
    const Case cases[] = {
        {0, {3}}, {1, {6}}, {-1, {3, 6}}, {7, {6}}, {-2, {}},
    };
    for (const Case& c : cases)
    {
        m_Device->ClearCalls();
        DrawMeshNow(*m_Mesh, c.subMesh, moved);
        EXPECT_EQ(DrawnIndexCounts(), c.drawn) << "sub-mesh " << c.subMesh;
        EXPECT_EQ(GetGfxDevice().GetWorldMatrix().Get(0, 3), 0.f) << "the world matrix is put back";
    }
    EXPECT_EQ(Logged(), "");
}
} // namespace
