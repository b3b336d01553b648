#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"
#include "Runtime/graphics/SpriteRenderData.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
using gfx_test::MakeTestMesh;
using gfx_test::SequentialIndices;
using gfx_test::TriangleSubMesh;

int32_t Id(const char* name)
{
    return ShaderPropertyName::GetID(name);
}

// A pass whose instancing buffer holds a colour array of colorSize and the world matrices of
// worldSize, plus a plain "_PlainOfTheLayout" value.
void BuildTestLayout(InstancingLayout& layout, int32_t colorSize, int32_t worldSize,
                     bool worldToObject = false)
{
    GpuProgramParameters vertex;
    const int32_t buffer = vertex.AddConstantBuffer("VemroInstancingProps", 0, kConstantBufferInstancing);
    vertex.AddVectorParam("_ColorOfTheInstances", 0, colorSize, 0, 4, buffer, nullptr);
    vertex.AddMatrixParamDefault("vemro_ObjectToWorldArray", 1, worldSize, 0, 4, 4, buffer, nullptr);
    if (worldToObject)
        vertex.AddMatrixParamDefault("vemro_WorldToObjectArray", 2, worldSize, 0, 4, 4, buffer, nullptr);
    vertex.AddVectorParam("_PlainOfTheLayout", 3, 0, 0, 4, -1, nullptr);
    const GpuProgramParameters* stages[kShaderTypeCount] = {nullptr, &vertex};
    layout.Build(stages);
}

class Instancing : public gfx_test::RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        mesh = MakeTestMesh(*device, 4, 1, {TriangleSubMesh(0, 3, 0, 3), TriangleSubMesh(3, 3, 1, 3)},
                            SequentialIndices(6, 4));
    }
    void TearDown() override
    {
        for (ShaderPropertySheet* sheet : sheets)
            sheet->Release();
        RecordingDeviceTest::TearDown();
    }

    uint32_t AddNode(int32_t subMesh, float x, const ShaderPropertySheet* sheet = nullptr)
    {
        RenderNode node = gfx_test::MeshNode(mesh->rendering);
        node.worldMatrix.SetTranslate(Vector3f(x, 0.f, 0.f));
        node.customProperties = sheet;
        items.push_back(RenderNodeItem{queue.GetCount(), subMesh});
        return queue.Add(node);
    }
    ShaderPropertySheet* ColorSheet(const Vector4f& color)
    {
        sheets.push_back(ShaderPropertySheet::Create(kMemTest));
        sheets.back()->SetVector(Id("_ColorOfTheInstances"), color);
        return sheets.back();
    }
    // (instance count, base instance) of every draw.
    std::vector<std::pair<int64_t, int64_t>> DrawnInstances() const
    {
        std::vector<std::pair<int64_t, int64_t>> draws;
        for (const vemro_test::RecordedCall* call : device->CallsNamed("DrawBuffers"))
            draws.emplace_back(call->args[5 + 6], call->args[5 + 7]);
        return draws;
    }

    std::unique_ptr<gfx_test::TestMesh> mesh;
    RenderNodeQueue queue;
    std::vector<RenderNodeItem> items;
    std::vector<ShaderPropertySheet*> sheets;
};

TEST_F(Instancing, TheSmallestArrayBoundsTheInstancesAndPlainUsesKeepKindZero)
{
    InstancingLayout layout;
    BuildTestLayout(layout, 500, 250);
    EXPECT_EQ(layout.GetMaxInstances(), 250u);
    EXPECT_TRUE(layout.HasObjectToWorld());
    EXPECT_FALSE(layout.HasWorldToObject());
    EXPECT_EQ(layout.GetPropertyCount(), 2u);
    EXPECT_EQ(layout.GetPerInstanceSize(), 16u + 64u);
    ASSERT_EQ(layout.GetProperties().size(), 2u);
    for (const InstancingLayout::Property& property : layout.GetProperties())
        EXPECT_EQ(property.kind,
                  property.nameID == Id("_ColorOfTheInstances") ? kInstancedVector : kInstancedPlain);

    InstancingLayout none;
    const GpuProgramParameters* stages[kShaderTypeCount] = {};
    none.Build(stages);
    EXPECT_EQ(none.GetMaxInstances(), 0u);
}

TEST_F(Instancing, SixHundredInstancesAtTwoHundredFiftyDrawInThreeBatches)
{
    InstancingLayout layout;
    BuildTestLayout(layout, 500, 250);
    for (int i = 0; i < 600; ++i)
        AddNode(0, float(i));
    InstancingDrawArgs args{&layout, 1};
    layout.DrawMeshInstances(queue, items.data(), uint32_t(items.size()), args);
    EXPECT_EQ(DrawnInstances(), (std::vector<std::pair<int64_t, int64_t>>{{250, 0}, {250, 0}, {100, 0}}));

    std::vector<uint32_t> batchSizes;
    float lastWorldX = -1.f;
    for (const vemro_test::RecordedCall* call : device->CallsNamed("SetShaderPropertiesShared"))
    {
        const ShaderPropertySheet& sheet = *call->sheet;
        const int worlds = sheet.FindPropertyIndex(Id("vemro_ObjectToWorldArray"), kShaderPropMatrix);
        ASSERT_GE(worlds, 0);
        batchSizes.push_back(sheet.GetArraySizeAt(worlds));
        Matrix4x4f last;
        std::memcpy(&last, sheet.GetValueAt(worlds) + 64 * (sheet.GetArraySizeAt(worlds) - 1), 64);
        lastWorldX = last.Get(0, 3);
    }
    EXPECT_EQ(batchSizes, (std::vector<uint32_t>{250, 250, 100}));
    EXPECT_EQ(lastWorldX, 599.f);
    const auto bases = device->CallsNamed("SetShaderPropertiesCopied");
    ASSERT_EQ(bases.size(), 3u);
    float baseID = -1.f;
    std::memcpy(&baseID, bases[1]->sheet->GetValueAt(0), 4);
    EXPECT_EQ(baseID, 0.5f) << "the draw's base instance + 0.5";
}

TEST_F(Instancing, ANewSubMeshInsideABatchDrawsOnFromTheSameBuffer)
{
    InstancingLayout layout;
    BuildTestLayout(layout, 250, 250);
    const ShaderPropertySheet* red = ColorSheet(Vector4f(1.f, 0.f, 0.f, 1.f));
    const ShaderPropertySheet* blue = ColorSheet(Vector4f(0.f, 0.f, 1.f, 1.f));
    AddNode(0, 0.f, red);
    AddNode(0, 1.f, blue);
    AddNode(1, 2.f, red);
    InstancingDrawArgs args{&layout, 1};
    layout.DrawMeshInstances(queue, items.data(), uint32_t(items.size()), args);
    EXPECT_EQ(DrawnInstances(), (std::vector<std::pair<int64_t, int64_t>>{{2, 0}, {1, 2}}));
    const auto draws = device->CallsNamed("DrawBuffers");
    EXPECT_EQ(draws[1]->args[5 + 1], 6) << "the second draw uses the second sub-mesh";

    const auto shared = device->CallsNamed("SetShaderPropertiesShared");
    ASSERT_EQ(shared.size(), 1u) << "one constant buffer for the three instances";
    const ShaderPropertySheet& sheet = *shared[0]->sheet;
    const int colors = sheet.FindPropertyIndex(Id("_ColorOfTheInstances"), kShaderPropVector);
    ASSERT_GE(colors, 0);
    Vector4f values[3];
    std::memcpy(values, sheet.GetValueAt(colors), sizeof(values));
    EXPECT_EQ(values[0], Vector4f(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(values[1], Vector4f(0.f, 0.f, 1.f, 1.f));
    EXPECT_EQ(values[2], Vector4f(1.f, 0.f, 0.f, 1.f));
}

TEST_F(Instancing, InstancesWithoutTheirPropertyTakeTheFallbackOrZero)
{
    InstancingLayout layout;
    BuildTestLayout(layout, 250, 250, true);
    AddNode(0, 3.f);
    InstancingDrawArgs args{&layout, 1};
    layout.DrawMeshInstances(queue, items.data(), 1, args);
    ShaderPropertySheet* fallback = ColorSheet(Vector4f(0.f, 1.f, 0.f, 1.f));
    layout.SetFallbackSheet(fallback);
    layout.DrawMeshInstances(queue, items.data(), 1, args);
    const auto shared = device->CallsNamed("SetShaderPropertiesShared");
    ASSERT_EQ(shared.size(), 2u);
    Vector4f color;
    std::memcpy(&color,
                shared[0]->sheet->GetValueAt(
                    shared[0]->sheet->FindPropertyIndex(Id("_ColorOfTheInstances"), kShaderPropVector)),
                16);
    EXPECT_EQ(color, Vector4f(0.f, 0.f, 0.f, 0.f));
    std::memcpy(&color,
                shared[1]->sheet->GetValueAt(
                    shared[1]->sheet->FindPropertyIndex(Id("_ColorOfTheInstances"), kShaderPropVector)),
                16);
    EXPECT_EQ(color, Vector4f(0.f, 1.f, 0.f, 1.f));
    Matrix4x4f inverse;
    const ShaderPropertySheet& sheet = *shared[0]->sheet;
    std::memcpy(&inverse,
                sheet.GetValueAt(sheet.FindPropertyIndex(Id("vemro_WorldToObjectArray"), kShaderPropMatrix)),
                64);
    EXPECT_EQ(inverse.Get(0, 3), -3.f);
}

TEST(InstanceLODFade, QuantizesToSixteenthsAndMirrorsNegativeValues)
{
    struct Case
    {
        float in;
        float out;
    };
    for (const Case& c :
         {Case{1.f, 0.9375f}, Case{0.5f, 0.5f}, Case{-0.25f, 0.25f}, Case{0.f, 0.f}, Case{0.07f, 0.0625f}})
        EXPECT_EQ(QuantizeInstanceLODFade(c.in), c.out) << c.in;
}

TEST_F(Instancing, SheetsFeedInstancesOnlyWithPlainValuesOfTheListedKinds)
{
    InstancingLayout layout;
    BuildTestLayout(layout, 250, 250);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    sheets.push_back(sheet);
    EXPECT_TRUE(layout.IsSheetCompatible(sheet)) << "an empty sheet";
    EXPECT_TRUE(layout.IsSheetCompatible(nullptr));
    sheet->SetVector(Id("_ColorOfTheInstances"), Vector4f(1.f, 1.f, 1.f, 1.f));
    sheet->SetFloat(Id("_UnlistedOfTheLayout"), 2.f);
    EXPECT_TRUE(layout.IsSheetCompatible(sheet));

    struct Case
    {
        const char* name;
        void (*add)(ShaderPropertySheet&);
    };
    const Case refused[] = {
        {"a texture",
         [](ShaderPropertySheet& s) { s.SetTextureID(Id("_TextureOfTheLayout"), ShaderTextureInfo()); }},
        {"an array",
         [](ShaderPropertySheet& s)
         {
             const float v[2] = {};
             s.SetFloatArray(Id("_ArrayOfTheLayout"), v, 2);
         }},
        {"another kind", [](ShaderPropertySheet& s) { s.SetFloat(Id("_ColorOfTheInstances"), 1.f); }},
        {"a plain use",
         [](ShaderPropertySheet& s) { s.SetVector(Id("_PlainOfTheLayout"), Vector4f(0, 0, 0, 0)); }},
    };
    for (const Case& c : refused)
    {
        ShaderPropertySheet* other = ShaderPropertySheet::Create(kMemTest);
        sheets.push_back(other);
        c.add(*other);
        EXPECT_FALSE(layout.IsSheetCompatible(other)) << c.name;
    }
}

TEST_F(Instancing, ExplicitInstancesDrawInChunksOfTheMaximumAndNothingWithoutMatrices)
{
    InstancingLayout layout;
    BuildTestLayout(layout, 250, 250);
    MeshBuffers buffers;
    DrawBuffersRange range;
    ASSERT_TRUE(PrepareSubMeshDraw(mesh->rendering, 1, 0, buffers, range));

    ShaderPropertySheet* empty = ShaderPropertySheet::Create(kMemTest);
    sheets.push_back(empty);
    layout.DrawExplicitInstances(*empty, buffers, range, 1);
    EXPECT_TRUE(DrawnInstances().empty());

    ShaderPropertySheet* given = ShaderPropertySheet::Create(kMemTest);
    sheets.push_back(given);
    std::vector<Matrix4x4f> worlds(300, Matrix4x4f::identity);
    given->SetMatrixArray(Id("vemro_ObjectToWorldArray"), worlds.data(), 300);
    layout.DrawExplicitInstances(*given, buffers, range, 1);
    EXPECT_EQ(DrawnInstances(), (std::vector<std::pair<int64_t, int64_t>>{{250, 0}, {50, 0}}));

    // A layout that holds no instance draws nothing instead of looping for ever.
    InstancingLayout none;
    device->ClearCalls();
    none.DrawExplicitInstances(*given, buffers, range, 1);
    EXPECT_TRUE(DrawnInstances().empty());
}

TEST_F(Instancing, SpritesCutDrawsByGeometryAndFillColoursAndFlips)
{
    GpuProgramParameters vertex;
    const int32_t buffer = vertex.AddConstantBuffer("VemroDrawCallInfo", 0, kConstantBufferInstancing);
    vertex.AddVectorParam("vemro_SpriteRendererColorArray", 0, 100, 0, 4, buffer, nullptr);
    vertex.AddVectorParam("vemro_SpriteFlipArray", 1, 100, 0, 4, buffer, nullptr);
    const GpuProgramParameters* stages[kShaderTypeCount] = {nullptr, &vertex};
    InstancingLayout layout;
    layout.Build(stages);
    ASSERT_TRUE(layout.HasSpriteColor());
    ASSERT_TRUE(layout.HasSpriteFlip());

    SpriteRenderData quadSprite;
    quadSprite.key = 0x10;
    quadSprite.topology = 2;
    quadSprite.indexBlocks[0] = {0, 6};
    quadSprite.indexBlocks[1] = {12, 4};
    quadSprite.vertexCount = 4;
    quadSprite.mesh = mesh->rendering;
    SpriteRenderData other = quadSprite;
    other.key = 0x30;
    for (int i = 0; i < 3; ++i)
    {
        RenderNode node;
        node.worldMatrix = Matrix4x4f::identity;
        node.rendererData = i < 2 ? &quadSprite : &other;
        node.spriteColor = ColorRGBAf(float(i), 0.f, 0.f, 1.f);
        node.spriteFlipX = i == 1;
        items.push_back(RenderNodeItem{queue.Add(node), 0});
    }
    layout.DrawSpriteInstances(queue, items.data(), 3, 1);
    EXPECT_EQ(DrawnInstances(), (std::vector<std::pair<int64_t, int64_t>>{{2, 0}, {1, 2}}));
    const auto draws = device->CallsNamed("DrawBuffers");
    EXPECT_EQ(draws[0]->args[5], kPrimitiveTriangles);
    EXPECT_EQ(draws[0]->args[5 + 2], 6) << "topology 2 draws the first index block";
    const ShaderPropertySheet& sheet = *device->CallsNamed("SetShaderPropertiesShared")[0]->sheet;
    Vector4f flips[3];
    std::memcpy(flips,
                sheet.GetValueAt(sheet.FindPropertyIndex(Id("vemro_SpriteFlipArray"), kShaderPropVector)),
                sizeof(flips));
    EXPECT_EQ(flips[0], Vector4f(1.f, 1.f, 0.f, 0.f));
    EXPECT_EQ(flips[1], Vector4f(-1.f, 1.f, 0.f, 0.f));
    Vector4f colors[3];
    std::memcpy(
        colors,
        sheet.GetValueAt(sheet.FindPropertyIndex(Id("vemro_SpriteRendererColorArray"), kShaderPropVector)),
        sizeof(colors));
    EXPECT_EQ(colors[2].x, 2.f);
}
} // namespace
