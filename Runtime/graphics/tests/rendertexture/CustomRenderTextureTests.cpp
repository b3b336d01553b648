// Custom render textures against a recording device: zones grouped into draws of at most 16, the
// slices and faces an update touches, update periods on a supplied frame time, the order of
// textures that sample each other (cycles included), second buffers and material changes.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/graphics/CustomRenderTexture.h"
#include "Runtime/graphics/CustomRenderTextureManager.h"
#include "Runtime/graphics/tests/rendertexture/RenderTextureTestSupport.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderPropertyName.h"

namespace
{
// One null-geometry draw: the texture bound, the target index the material was given, the vertices.
struct NullDraw
{
    const RenderTexture* target;
    int index;
    int vertexCount;
};

class CustomDrawDevice : public vemro_test::RecordingGfxDevice
{
public:
    void DrawNullGeometry(GfxPrimitiveType, int vertexCount, int instanceCount) noexcept override
    {
        int index = -1;
        if (material != nullptr)
            index = int(material->GetVector(ShaderPropertyName::GetID("_CustomRenderTextureInfo")).w);
        draws.push_back(NullDraw{RenderTexture::GetActive(), index, vertexCount * instanceCount});
    }
    void CopyTexture(TextureID source, TextureID destination) noexcept override
    {
        copies.push_back({source.m_ID, destination.m_ID});
        draws.push_back(NullDraw{nullptr, -2, 0}); // marks where the copy fell among the draws
    }
    Material* material = nullptr;
    std::vector<NullDraw> draws;
    std::vector<std::pair<int32_t, int32_t>> copies;
};

class CustomRenderTextureTest : public RecordingRTFixture
{
protected:
    void SetUp() override
    {
        m_Device = m_Custom = new CustomDrawDevice();
        RecordingRTFixture::SetUp();
        CreateCustomRenderTextureManager();
    }
    void TearDown() override
    {
        for (CustomRenderTexture* texture : m_Made)
            DeleteObjectInternal(texture);
        DestroyCustomRenderTextureManager();
        RecordingRTFixture::TearDown();
    }

    CustomRenderTexture* MakeCustom(int32_t dimension = kTexDim2D, int32_t depth = 1)
    {
        auto* texture = static_cast<CustomRenderTexture*>(
            Object::Produce(CustomRenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
        texture->Reset();
        texture->SetDimension(dimension);
        texture->SetVolumeDepth(depth);
        Material* material = Material::CreateMaterial(nullptr, 0);
        texture->SetMaterial(material);
        m_Custom->material = material;
        texture->AfterLoad(4);
        m_Made.push_back(texture);
        return texture;
    }

    // The target indices drawn for one texture, in order.
    std::vector<int> DrawnIndices(const RenderTexture* texture) const
    {
        std::vector<int> indices;
        for (const NullDraw& draw : m_Custom->draws)
            if (draw.target == texture)
                indices.push_back(draw.index);
        return indices;
    }

    CustomDrawDevice* m_Custom = nullptr;
    std::vector<CustomRenderTexture*> m_Made;
};

UpdateZoneInfo Zone(float x, float y, float z = 0.5f, float sizeZ = 1.f, int pass = -1, bool swap = false)
{
    UpdateZoneInfo zone;
    zone.updateZoneCenter = Vector3f(x, y, z);
    zone.updateZoneSize = Vector3f(0.1f, 0.1f, sizeZ);
    zone.passIndex = pass;
    zone.needSwap = swap;
    return zone;
}

TEST_F(CustomRenderTextureTest, ZonesGroupIntoDrawsOfAtMostSixteenSplitByPassAndSwap)
{
    struct Case
    {
        const char* name;
        std::vector<UpdateZoneInfo> zones;
        uint32_t shaderPass;
        std::vector<int> expectedCounts;
    };
    const std::vector<UpdateZoneInfo> seventeen(17, Zone(0.5f, 0.5f));
    std::vector<UpdateZoneInfo> swapThird(4, Zone(0.5f, 0.5f));
    swapThird[2].needSwap = true;
    const Case cases[] = {
        {"17 zones of one pass", seventeen, 0, {16, 1}},
        {"a swap starts a new draw", swapThird, 0, {2, 2}},
        {"-1 and the shader pass are one pass",
         {Zone(0.5f, 0.5f, 0.5f, 1.f, -1), Zone(0.5f, 0.5f, 0.5f, 1.f, 2)},
         2,
         {2}},
        {"different passes", {Zone(0.5f, 0.5f, 0.5f, 1.f, -1), Zone(0.5f, 0.5f, 0.5f, 1.f, 1)}, 0, {1, 1}},
        {"no zones: one implicit zone", {}, 0, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CustomRenderTexture* texture = MakeCustom();
        texture->SetShaderPass(c.shaderPass);
        texture->SetUpdateZones(c.zones.data(), c.zones.size());
        texture->RebuildZoneDataIfDirty();
        std::vector<int> counts;
        for (const CustomRenderTexture::UpdateCommand& command : texture->GetUpdateCommands())
            counts.push_back(command.zoneCount);
        EXPECT_EQ(counts, c.expectedCounts);
        EXPECT_EQ(texture->GetZoneCenters().size(), c.zones.empty() ? 1u : c.zones.size());
    }
}

TEST_F(CustomRenderTextureTest, SeventeenZonesDrawNinetySixThenSixVertices)
{
    CustomRenderTexture* texture = MakeCustom();
    const std::vector<UpdateZoneInfo> zones(17, Zone(0.5f, 0.5f));
    texture->SetUpdateZones(zones.data(), zones.size());
    m_Custom->draws.clear();
    GetCustomRenderTextureManagerPtr()->UpdateCustomRenderTextures(true);
    std::vector<int> vertices;
    for (const NullDraw& draw : m_Custom->draws)
        if (draw.target == texture)
            vertices.push_back(draw.vertexCount);
    EXPECT_EQ(vertices, (std::vector<int>{96, 6}));
    EXPECT_EQ(texture->GetZonePrimitiveIDs()[16], 16.f);

    m_Custom->draws.clear();
    GetCustomRenderTextureManagerPtr()->UpdateCustomRenderTextures(true);
    EXPECT_TRUE(DrawnIndices(texture).empty()) << "update mode 0 runs once, not again on its own writes";
}

TEST_F(CustomRenderTextureTest, SwapZoneCopiesTheSecondBufferBeforeItsDraw)
{
    CustomRenderTexture* texture = MakeCustom();
    texture->SetDoubleBuffered(true);
    std::vector<UpdateZoneInfo> zones(2, Zone(0.5f, 0.5f));
    zones[1].needSwap = true;
    texture->SetUpdateZones(zones.data(), zones.size());
    m_Custom->draws.clear();
    GetCustomRenderTextureManagerPtr()->UpdateCustomRenderTextures(true);
    ASSERT_NE(texture->GetSecondBuffer(), nullptr);
    std::vector<int> sequence; // -2 copy, else vertices
    for (const NullDraw& draw : m_Custom->draws)
        sequence.push_back(draw.index == -2 ? -2 : draw.vertexCount);
    EXPECT_EQ(sequence, (std::vector<int>{-2, 6, -2, 6}))
        << "one copy at the update's start, one before the swap";
    EXPECT_EQ(m_Custom->copies[1],
              std::make_pair(texture->GetSecondBuffer()->GetTextureID().m_ID, texture->GetTextureID().m_ID));
}

TEST_F(CustomRenderTextureTest, UpdatedSlicesAndFacesFollowZonesAndFaceMask)
{
    struct Case
    {
        const char* name;
        int32_t dimension;
        int32_t depth;
        std::vector<UpdateZoneInfo> zones;
        uint32_t faceMask;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"volume zone centre 0.5 size 0.25",
         kTexDim3D,
         16,
         {Zone(0.5f, 0.5f, 0.5f, 0.25f)},
         ~0u,
         {6, 7, 8, 9}},
        {"volume without zones: every slice",
         kTexDim3D,
         16,
         {},
         ~0u,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"volume zone reaching outside is clamped",
         kTexDim3D,
         4,
         {Zone(0.5f, 0.5f, 0.9f, 1.f)},
         ~0u,
         {1, 2, 3}},
        {"volume zone wholly outside updates nothing", kTexDim3D, 4, {Zone(0.5f, 0.5f, 3.f, 0.5f)}, ~0u, {}},
        // Stored zones can hold any float; none may reach a slice outside the volume.
        {"volume zone beyond any slice number updates nothing",
         kTexDim3D,
         4,
         {Zone(0.5f, 0.5f, 1e30f, 1e30f)},
         ~0u,
         {}},
        {"volume zone of NaN depth updates nothing",
         kTexDim3D,
         4,
         {Zone(0.5f, 0.5f, std::numeric_limits<float>::quiet_NaN(), 1.f)},
         ~0u,
         {}},
        {"cube face mask 5", kTexDimCUBE, 1, {}, 5u, {0, 2}},
        {"2D", kTexDim2D, 1, {}, ~0u, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CustomRenderTexture* texture = MakeCustom(c.dimension, c.depth);
        texture->SetCubemapFaceMask(c.faceMask);
        texture->SetUpdateZones(c.zones.data(), c.zones.size());
        m_Custom->draws.clear();
        GetCustomRenderTextureManagerPtr()->UpdateCustomRenderTextures(true);
        EXPECT_EQ(DrawnIndices(texture), c.expected);
        GetCustomRenderTextureManagerPtr()->RemoveCustomRenderTexture(texture);
    }
}

TEST_F(CustomRenderTextureTest, ImplicitPixelZoneCoversTheTexture)
{
    CustomRenderTexture* texture = MakeCustom();
    texture->SetWidth(256);
    texture->SetHeight(128);
    texture->SetUpdateZoneSpace(CustomRenderTexture::kZoneSpacePixel);
    texture->CheckConsistency();
    texture->RebuildZoneDataIfDirty();
    ASSERT_EQ(texture->GetZoneCenters().size(), 1u);
    const Vector4f center = texture->GetZoneCenters()[0];
    const Vector4f size = texture->GetZoneSizesAndRotations()[0];
    EXPECT_EQ(center, Vector4f(128.f, 64.f, 0.5f, 0.f));
    EXPECT_EQ(size, Vector4f(256.f, 128.f, 1.f, 0.f));
}

TEST_F(CustomRenderTextureTest, ZoneSpaceChangeConvertsStoredZones)
{
    CustomRenderTexture* texture = MakeCustom();
    texture->SetWidth(200);
    texture->SetHeight(100);
    const UpdateZoneInfo zone = Zone(0.25f, 0.5f);
    texture->SetUpdateZones(&zone, 1);
    texture->SetUpdateZoneSpace(CustomRenderTexture::kZoneSpacePixel);
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetUpdateZones()[0].updateZoneCenter, Vector3f(50.f, 50.f, 0.5f));
    texture->SetUpdateZoneSpace(CustomRenderTexture::kZoneSpaceNormalized);
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetUpdateZones()[0].updateZoneCenter, Vector3f(0.25f, 0.5f, 0.5f));
}

TEST_F(CustomRenderTextureTest, WrappedZonesAddCopiesAcrossTheEdgesTheyCross)
{
    CustomRenderTexture* texture = MakeCustom();
    texture->SetWrapUpdateZones(true);
    const UpdateZoneInfo zones[] = {Zone(0.5f, 0.5f), Zone(0.98f, 0.5f), Zone(0.02f, 0.98f)};
    texture->SetUpdateZones(zones, 3);
    texture->RebuildZoneDataIfDirty();
    std::vector<std::pair<float, float>> centers;
    for (const Vector4f& c : texture->GetZoneCenters())
        centers.push_back({c.x, c.y});
    const std::vector<std::pair<float, float>> expected = {
        {0.5f, 0.5f},   {0.98f, 0.5f},        {0.98f - 1.f, 0.5f}, {0.02f, 0.98f},
        {1.02f, 0.98f}, {0.02f, 0.98f - 1.f}, {1.02f, 0.98f - 1.f}};
    ASSERT_EQ(centers.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FLOAT_EQ(centers[i].first, expected[i].first) << i;
        EXPECT_FLOAT_EQ(centers[i].second, expected[i].second) << i;
    }
    EXPECT_EQ(texture->GetZonePrimitiveIDs()[2], 1.f) << "a copy keeps its zone's primitive ID";
}

TEST_F(CustomRenderTextureTest, RealtimePeriodCountsSuppliedFrameTimeAndNegativeBecomesZero)
{
    CustomRenderTexture* texture = MakeCustom();
    texture->SetUpdateMode(CustomRenderTexture::kModeRealtime);
    texture->SetUpdatePeriod(0.5f);
    texture->CheckConsistency();
    const float frames[] = {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
    std::vector<int> updated;
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        m_Custom->draws.clear();
        texture->FrameStep(frames[i]);
        texture->UpdateTargets();
        if (!DrawnIndices(texture).empty())
            updated.push_back(int(i));
    }
    EXPECT_EQ(updated, (std::vector<int>{2, 5})) << "0.6 s reached at the third frame, then from 0 again";

    texture->SetUpdatePeriod(-1.f);
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetUpdatePeriod(), 0.f);
}

TEST_F(CustomRenderTextureTest, TextureSamplingAnotherUpdatesAfterItEvenWhenListedFirst)
{
    CustomRenderTexture* b = MakeCustom();
    CustomRenderTexture* a = MakeCustom();
    b->SetInitializationTexture(a);
    m_Custom->material = nullptr;
    m_Custom->draws.clear();
    GetCustomRenderTextureManagerPtr()->UpdateCustomRenderTextures(true);
    std::vector<const RenderTexture*> order;
    for (const NullDraw& draw : m_Custom->draws)
        if (draw.target != nullptr)
            order.push_back(draw.target);
    EXPECT_EQ(order, (std::vector<const RenderTexture*>{a, b}));
    EXPECT_EQ(b->GetDependencies(), std::set<int32_t>{a->GetInstanceID()});
    EXPECT_EQ(a->GetDependents(), std::set<int32_t>{b->GetInstanceID()});

    // Removing A makes B forget it and rebuild its dependencies at the next frame.
    GetCustomRenderTextureManagerPtr()->RemoveCustomRenderTexture(a);
    EXPECT_TRUE(b->GetDependencies().empty());
}

TEST_F(CustomRenderTextureTest, DependencyCycleSortsWithoutHangingAndKeepsOutsideOrder)
{
    CustomRenderTexture* a = MakeCustom();
    CustomRenderTexture* b = MakeCustom();
    CustomRenderTexture* c = MakeCustom();
    CustomRenderTexture* d = MakeCustom();
    a->SetInitializationTexture(b);
    b->SetInitializationTexture(a);
    c->SetInitializationTexture(a);
    for (CustomRenderTexture* t : {a, b, c, d})
        t->RebuildDependencies();
    dynamic_array<CustomRenderTexture*> list;
    for (CustomRenderTexture* t : {c, a, b, d})
        list.push_back(t);
    CustomRenderTextureManager::SortForUpdate(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], d) << "no dependencies first";
    EXPECT_EQ(list[3], c) << "after the cycle it samples";
    std::set<CustomRenderTexture*> all(list.begin(), list.end());
    EXPECT_EQ(all.size(), 4u) << "nothing lost or doubled";
}

TEST_F(CustomRenderTextureTest, DoubleBufferedSizeChangeMakesANewNamedSecondBuffer)
{
    CustomRenderTexture* texture = MakeCustom();
    texture->SetName("Ripples");
    texture->SetDoubleBuffered(true);
    texture->FrameStep(0.f);
    RenderTexture* first = texture->GetSecondBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "Ripples_2");
    EXPECT_EQ(first->GetHideFlags(), 61);
    const int32_t firstID = first->GetInstanceID();
    texture->FrameStep(0.f);
    EXPECT_EQ(texture->GetSecondBuffer(), first) << "kept while the descriptor matches";

    texture->Release();
    texture->SetWidth(128);
    texture->FrameStep(0.f);
    ASSERT_NE(texture->GetSecondBuffer(), nullptr);
    EXPECT_NE(texture->GetSecondBuffer()->GetInstanceID(), firstID);
    EXPECT_EQ(texture->GetSecondBuffer()->GetWidth(), 128);
    EXPECT_STREQ(texture->GetSecondBuffer()->GetName(), "Ripples_2");

    texture->SetDoubleBuffered(false);
    texture->FrameStep(0.f);
    EXPECT_EQ(texture->GetSecondBuffer(), nullptr);
}

TEST_F(CustomRenderTextureTest, InitialisationClearsWithTheColourOnRequestOnly)
{
    CustomRenderTexture* texture = MakeCustom();
    m_Device->ClearCalls();
    GetCustomRenderTextureManagerPtr()->UpdateCustomRenderTextures(true);
    EXPECT_TRUE(m_Device->CallsNamed("Clear").empty()) << "mode 2 waits for a request";
    GetCustomRenderTextureManagerPtr()->RequestInitialize(texture);
    GetCustomRenderTextureManagerPtr()->UpdateCustomRenderTextures(true);
    ASSERT_EQ(m_Device->CallsNamed("Clear").size(), 1u);
    EXPECT_EQ(m_Device->CallsNamed("Clear")[0]->args[0], kGfxClearColor);
    GetCustomRenderTextureManagerPtr()->UpdateCustomRenderTextures(true);
    EXPECT_EQ(m_Device->CallsNamed("Clear").size(), 1u) << "one-shot list emptied";
}

TEST_F(CustomRenderTextureTest, StoredFormKeepsEveryFieldInItsOrder)
{
    CustomRenderTexture* texture = MakeCustom();
    CustomRenderTexture* sampled = MakeCustom();
    texture->SetInitializationSource(1);
    texture->SetInitializationColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.f));
    texture->SetInitializationTexture(sampled);
    texture->SetInitializationMode(CustomRenderTexture::kModeRealtime);
    texture->SetUpdateMode(CustomRenderTexture::kModeOnDemand);
    texture->SetUpdatePeriod(0.5f);
    texture->SetShaderPass(3);
    texture->SetCubemapFaceMask(5);
    texture->SetDoubleBuffered(true);
    texture->SetWrapUpdateZones(true);
    const UpdateZoneInfo zones[] = {Zone(0.25f, 0.75f, 0.5f, 0.5f, 2, true), Zone(0.1f, 0.2f)};
    texture->SetUpdateZones(zones, 2);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        static_cast<Object&>(*texture).TransferVirtual(writer);
        ASSERT_TRUE(writer.CompleteWriting());
    }
    CustomRenderTexture* read = MakeCustom();
    {
        MemoryCacheReader source(bytes);
        BinaryStreamReader reader(0, source, 0, bytes.size());
        static_cast<Object&>(*read).TransferVirtual(reader);
    }
    EXPECT_EQ(read->GetMaterial(), texture->GetMaterial());
    EXPECT_EQ(read->GetInitializationSource(), 1);
    EXPECT_EQ(read->GetInitializationColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.f));
    EXPECT_EQ(read->GetInitializationTexture(), sampled);
    EXPECT_EQ(read->GetInitializationMode(), CustomRenderTexture::kModeRealtime);
    EXPECT_EQ(read->GetUpdateMode(), CustomRenderTexture::kModeOnDemand);
    EXPECT_EQ(read->GetUpdatePeriod(), 0.5f);
    EXPECT_EQ(read->GetShaderPass(), 3u);
    EXPECT_EQ(read->GetCubemapFaceMask(), 5u);
    EXPECT_TRUE(read->GetDoubleBuffered());
    EXPECT_TRUE(read->GetWrapUpdateZones());
    ASSERT_EQ(read->GetUpdateZones().size(), 2u);
    EXPECT_EQ(read->GetUpdateZones()[0].updateZoneCenter, Vector3f(0.25f, 0.75f, 0.5f));
    EXPECT_EQ(read->GetUpdateZones()[0].passIndex, 2);
    EXPECT_TRUE(read->GetUpdateZones()[0].needSwap);
    EXPECT_FALSE(read->GetUpdateZones()[1].needSwap);

    TypeTree tree;
    GenerateTypeTree(*texture, tree, 0);
    TypeTreeIterator field = tree.Root().FirstChild();
    while (!field.IsNull() && std::string(field.Name()) != "m_VolumeDepth")
        field = field.NextSibling();
    ASSERT_FALSE(field.IsNull());
    field = field.NextSibling();
    for (const char* name :
         {"m_Material", "m_InitSource", "m_InitMaterial", "m_InitColor", "m_InitTexture", "m_UpdateMode",
          "m_InitializationMode", "m_UpdateZoneSpace", "m_CurrentUpdateZoneSpace", "m_UpdateZones",
          "m_UpdatePeriod", "m_ShaderPass", "m_CubemapFaceMask", "m_DoubleBuffered", "m_WrapUpdateZones"})
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(field.Name(), name);
        field = field.NextSibling();
    }
    EXPECT_TRUE(field.IsNull());
}
} // namespace

// When graphics come up, every texture is made again: a finished one-shot texture is initialised on
// request and updated once more; an every-frame texture goes on updating once per frame.
TEST_F(CustomRenderTextureTest, GraphicsComingUpInitialisesAndUpdatesEveryTextureAgain)
{
    CustomRenderTexture* once = MakeCustom();
    CustomRenderTexture* everyFrame = MakeCustom();
    everyFrame->SetUpdateMode(CustomRenderTexture::kModeRealtime);
    GetCustomRenderTextureManagerPtr()->FileByMode(everyFrame);
    GetCustomRenderTextureManagerPtr()->UpdateCustomRenderTextures(true);
    m_Custom->draws.clear();
    m_Device->ClearCalls();
    GetCustomRenderTextureManagerPtr()->UpdateCustomRenderTextures(true);
    EXPECT_TRUE(DrawnIndices(once).empty());
    EXPECT_EQ(DrawnIndices(everyFrame).size(), 1u);

    m_Custom->draws.clear();
    const uint32_t registeredWithManager = GetGlobalCallbacks().graphicsInitialized.GetNumRegistered();
    GetGlobalCallbacks().graphicsInitialized.Invoke();
    EXPECT_TRUE(m_Custom->draws.empty()) << "the work waits for the frame";
    GetCustomRenderTextureManagerPtr()->UpdateCustomRenderTextures(true);
    // The reset's own zone arrays may count as a material change as well: once or more.
    EXPECT_FALSE(DrawnIndices(once).empty());
    EXPECT_EQ(DrawnIndices(everyFrame).size(), 1u);
    EXPECT_EQ(m_Device->CallsNamed("Clear").size(), 2u) << "both initialised again";

    m_Custom->draws.clear();
    GetCustomRenderTextureManagerPtr()->UpdateCustomRenderTextures(true);
    EXPECT_TRUE(DrawnIndices(once).empty());

    // A destroyed manager leaves the list, so the event never reaches a freed one.
    DestroyCustomRenderTextureManager();
    EXPECT_EQ(GetGlobalCallbacks().graphicsInitialized.GetNumRegistered(), registeredWithManager - 1);
    GetGlobalCallbacks().graphicsInitialized.Invoke();
    CreateCustomRenderTextureManager();
}
