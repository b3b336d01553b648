// The renderer's stored settings through the writer, the plain, byte-swapping and converting
// readers, the type tree and the pointer remap, with a renderer whose every field is away from
// its default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/graphics/Renderer.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/shaders/tests/serialized/SerializedShaderTestSupport.h"

namespace
{
class StoredRenderer : public Renderer
{
public:
    explicit StoredRenderer(MemLabelIdentifier label) noexcept : Renderer(label, kRendererMeshType) {}
    // Stands in for the load: the fields are written by the readers alone.
    void SetLightmap(uint16_t index, const Vector4f& tiling) noexcept
    {
        m_RendererData.lightmapIndex = index;
        m_RendererData.lightmapIndexDynamic = uint16_t(index + 1);
        m_RendererData.lightmapST = tiling;
        m_RendererData.lightmapSTDynamic = Vector4f(tiling.w, tiling.z, tiling.y, tiling.x);
    }
    void SetFlags(uint32_t mask, uint32_t value) noexcept { SetFlagBits(mask, value); }
    const Vector4f& DynamicTiling() const noexcept { return m_RendererData.lightmapSTDynamic; }
};

dynamic_array<uint8_t> WriteRenderer(Renderer& renderer)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(renderer).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

// Everything away from the defaults; the five setting bytes each hold a value the flags can tell
// apart from their neighbours.
void FillRenderer(StoredRenderer& renderer)
{
    renderer.SetEnabled(false);
    renderer.SetShadowCastingMode(3);
    renderer.SetFlags(kRendererFlagReceiveShadows, 0);
    renderer.SetFlags(3u << kRendererFlagMotionVectorsShift, 2u << kRendererFlagMotionVectorsShift);
    renderer.SetFlags(3u << kRendererFlagLightProbeShift, 2u << kRendererFlagLightProbeShift);
    renderer.SetFlags(3u << kRendererFlagReflectionProbeShift, 3u << kRendererFlagReflectionProbeShift);
    renderer.SetLightmap(7, Vector4f(0.5f, 0.25f, 0.125f, -2.f));
    renderer.SetMaterialCount(3);
    renderer.SetMaterial(4101, 0);
    renderer.SetMaterial(0, 1);
    renderer.SetMaterial(4103, 2);
    renderer.SetStaticBatchInfo(4, 2);
    renderer.SetStaticBatchRoot(4201);
    // Kept by the base as plain identifiers, stored as pointers.
    renderer.SetProbeAnchor(4301);
    renderer.SetLightProbeVolumeOverride(4401);
    renderer.SetSortingOrder(-3);
}

void ExpectFilled(const StoredRenderer& renderer)
{
    EXPECT_FALSE(renderer.GetEnabled());
    EXPECT_EQ(renderer.GetShadowCastingMode(), 3);
    EXPECT_FALSE(renderer.GetReceiveShadows());
    const uint32_t flags = renderer.GetRendererFlags();
    EXPECT_EQ((flags >> kRendererFlagMotionVectorsShift) & 3u, 2u);
    EXPECT_EQ((flags >> kRendererFlagLightProbeShift) & 3u, 2u);
    EXPECT_EQ((flags >> kRendererFlagReflectionProbeShift) & 3u, 3u);
    EXPECT_EQ(renderer.GetRendererType(), kRendererMeshType) << "bits outside the stored ones stay";
    EXPECT_EQ(renderer.GetLightmapIndex(), 7);
    EXPECT_EQ(renderer.GetLightmapIndexDynamic(), 8);
    EXPECT_EQ(renderer.GetLightmapTilingOffset(), Vector4f(0.5f, 0.25f, 0.125f, -2.f));
    EXPECT_EQ(renderer.DynamicTiling(), Vector4f(-2.f, 0.125f, 0.25f, 0.5f));
    ASSERT_EQ(renderer.GetMaterialCount(), 3);
    EXPECT_EQ(renderer.GetMaterial(0), 4101);
    EXPECT_EQ(renderer.GetMaterial(1), 0);
    EXPECT_EQ(renderer.GetMaterial(2), 4103);
    EXPECT_EQ(renderer.GetStaticBatchInfo().firstSubMesh, 4);
    EXPECT_EQ(renderer.GetStaticBatchInfo().subMeshCount, 2);
    EXPECT_EQ(renderer.GetStaticBatchRootInstanceID(), 4201);
    EXPECT_EQ(renderer.GetProbeAnchor(), 4301);
    EXPECT_EQ(renderer.GetLightProbeVolumeOverride(), 4401);
    EXPECT_EQ(renderer.GetSortingOrder(), -3);
}

TEST(RendererTransfer, AllReadersRestoreWhatTheWriterStored)
{
    StoredRenderer written(kMemRenderer);
    FillRenderer(written);
    dynamic_array<uint8_t> bytes = WriteRenderer(written);
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    dynamic_array<uint8_t> swapped = ToOtherByteOrder(tree, bytes);

    const char* const readers[] = {"plain", "swapping", "converting"};
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(readers[kind]);
        StoredRenderer read(kMemRenderer);
        // Stale slots a read must replace.
        read.SetMaterialCount(5);
        if (kind == 0)
        {
            MemoryCacheReader source(bytes);
            BinaryStreamReader reader(0, source, 0, bytes.size());
            static_cast<Object&>(read).TransferVirtual(reader);
            EXPECT_EQ(reader.EndReading(), bytes.size());
        }
        else if (kind == 1)
        {
            MemoryCacheReader source(swapped);
            SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, swapped.size());
            static_cast<Object&>(read).TransferVirtual(reader);
            EXPECT_EQ(reader.EndReading(), swapped.size());
        }
        else
        {
            MemoryCacheReader source(bytes);
            TypeCheckedReader reader(source);
            reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemRenderer);
            static_cast<Object&>(read).TransferVirtual(reader);
        }
        ExpectFilled(read);
        EXPECT_EQ(read.GetSortingKey(), 0x80008000u) << "the key waits for the load to finish";
        read.AfterLoad(0);
        EXPECT_EQ(read.GetSortingKey(), MakeRendererSortingKey(0, -3));
    }
}

TEST(RendererTransfer, ANewRendererStoresTheDefaultSettingsInEightBytes)
{
    StoredRenderer renderer(kMemRenderer);
    dynamic_array<uint8_t> bytes = WriteRenderer(renderer);
    // After the owner pointer (file and path identifiers): enabled, the five settings, padding.
    const size_t settings = 4 + 8;
    ASSERT_GT(bytes.size(), settings + 12);
    const std::vector<uint8_t> block(bytes.begin() + settings, bytes.begin() + settings + 8);
    EXPECT_EQ(block, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 0, 0}));
    const uint8_t lightmap[] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + settings + 8, bytes.begin() + settings + 12),
              std::vector<uint8_t>(std::begin(lightmap), std::end(lightmap)));
}

TEST(RendererTransfer, TypeTreeNamesTypesAndFlagsEveryField)
{
    StoredRenderer renderer(kMemRenderer);
    TypeTree tree;
    GenerateTypeTree(renderer, tree, 0);
    struct Field
    {
        const char* name;
        const char* type;
        uint32_t metaFlags;
        bool alignsAfter;
    };
    const Field expected[] = {
        {"m_GameObject", "PPtr<GameObject>", 0x41, false},
        {"m_Enabled", "bool", 0x1, false},
        {"m_CastShadows", "UInt8", 0, false},
        {"m_ReceiveShadows", "UInt8", 0x100, false},
        {"m_MotionVectors", "UInt8", 0, false},
        {"m_LightProbeUsage", "UInt8", 0, false},
        {"m_ReflectionProbeUsage", "UInt8", 0, true},
        {"m_LightmapIndex", "UInt16", 0x800001, false},
        {"m_LightmapIndexDynamic", "UInt16", 0x800001, false},
        {"m_LightmapTilingOffset", "Vector4f", 0x800001, false},
        {"m_LightmapTilingOffsetDynamic", "Vector4f", 0x800001, false},
        {"m_Materials", "vector", 0, false},
        {"m_StaticBatchInfo", "StaticBatchInfo", 0x1, false},
        {"m_StaticBatchRoot", "PPtr<Transform>", 0x1, false},
        {"m_ProbeAnchor", "PPtr<Transform>", 0, false},
        {"m_LightProbeVolumeOverride", "PPtr<GameObject>", 0, true},
        {"m_SortingLayerID", "int", 0x800001, false},
        {"m_SortingLayer", "SInt16", 0x1, false},
        {"m_SortingOrder", "SInt16", 0x1, true},
    };
    const TypeTreeIterator root = tree.Root();
    TypeTreeIterator child = root.FirstChild();
    for (const Field& field : expected)
    {
        SCOPED_TRACE(field.name);
        ASSERT_FALSE(child.IsNull());
        EXPECT_STREQ(child.Name(), field.name);
        EXPECT_STREQ(child.Type(), field.type);
        EXPECT_EQ(child.MetaFlags() & ~uint32_t(kAlignAfterField | kDescendantAligns), field.metaFlags);
        EXPECT_EQ((child.MetaFlags() & kAlignAfterField) != 0, field.alignsAfter);
        child = child.NextSibling();
    }
    EXPECT_TRUE(child.IsNull());
}

class RecordingRemap : public GenerateIDFunctor
{
public:
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) noexcept override
    {
        seen.push_back(instanceID);
        return instanceID == 4103 || instanceID == 4301 ? instanceID + 1000 : instanceID;
    }
    std::vector<int32_t> seen;
};

TEST(RendererTransfer, RemapVisitsMaterialsThenTheBatchRootProbeAnchorAndVolume)
{
    StoredRenderer renderer(kMemRenderer);
    FillRenderer(renderer);
    RecordingRemap remap;
    PPtrRemapTransfer transfer(0, remap, true);
    static_cast<Object&>(renderer).TransferVirtual(transfer);
    // The owner pointer comes first.
    EXPECT_EQ(remap.seen, (std::vector<int32_t>{0, 4101, 0, 4103, 4201, 4301, 4401}));
    EXPECT_EQ(renderer.GetMaterial(2), 5103) << "a remapped material is written back";
    EXPECT_EQ(renderer.GetProbeAnchor(), 5301) << "so is a remapped probe anchor";
}
} // namespace
