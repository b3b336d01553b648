#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/PerObjectLightCulling.h"
#include "Runtime/lighting/RenderNodeQueue.h"
#include "Runtime/lighting/SharedLightData.h"
#include "Runtime/lighting/tests/LightingTestSupport.h"

namespace
{
std::vector<float> SortedScores(std::vector<ObjectLightEntry> entries)
{
    SortObjectLights(entries.data(), entries.data() + entries.size());
    std::vector<float> scores;
    for (const ObjectLightEntry& e : entries)
        scores.push_back(e.score);
    return scores;
}

std::vector<float> ExpectedScores(const std::vector<ObjectLightEntry>& entries)
{
    std::vector<float> scores;
    for (const ObjectLightEntry& e : entries)
        scores.push_back(e.score);
    std::sort(scores.begin(), scores.end(), [](float a, float b) { return a > b; });
    return scores;
}

struct ListLightSpec
{
    int32_t type = kLightPoint;
    Vector3f position = Vector3f(0.f, 0.f, 0.f);
    float range = 10.f;
    float luminance = 1.f;
    int32_t renderMode = 0;
    int32_t bakeType = kLightRealtime;
    bool shadows = false;
};

class ObjectLightListsFixture : public LightingFixture
{
protected:
    void TearDown() override
    {
        m_Active.Clear();
        LightingFixture::TearDown();
    }

    // Lights must be added group by group: directional, spot, point, fading spot, fading point.
    void AddLight(const ListLightSpec& spec, int32_t& groupCount)
    {
        SharedLightData* data = VEMRO_NEW(SharedLightData, kMemTest)(kMemTest);
        data->m_Type = spec.type;
        data->m_Range = spec.range;
        data->m_Shadows.m_Type = spec.shadows ? 1 : 0;
        data->m_CotanHalfSpotAngle = 1.7320508f; // 60 degrees
        data->m_LocalToWorld = Matrix4x4f::identity;
        data->m_LocalToWorld.SetTranslate(spec.position);
        Matrix4x4f::InvertAffine(data->m_LocalToWorld, data->m_WorldToLocal);

        ActiveLight record{};
        record.lightData = data;
        record.lightType = spec.type;
        record.renderMode = spec.renderMode;
        record.bakeType = spec.bakeType;
        record.cullingMask = ~0u;
        record.luminance = spec.luminance;
        record.bounds = AABB(spec.position, Vector3f(spec.range, spec.range, spec.range));
        record.boundingSphere = Vector4f(spec.position.x, spec.position.y, spec.position.z, spec.range);
        m_Active.lights.push_back(record);
        ++groupCount;
    }

    void AddNode(const Vector3f& center, uint32_t layer = 0, uint16_t lightmapIndex = 0xFFFF)
    {
        RenderNode node;
        node.data.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
        node.data.localAABB = AABB(Vector3f(0.f, 0.f, 0.f), Vector3f(0.5f, 0.5f, 0.5f));
        node.data.lightmapIndex = lightmapIndex;
        node.worldMatrix.SetTranslate(center);
        node.layer = layer;
        m_Nodes.push_back(node);
    }

    void Cull(int32_t path = 1)
    {
        JobFence fence = SchedulePerObjectLightCulling(path, m_Nodes.data(), int(m_Nodes.size()), m_Active,
                                                       m_Lists, JobFence());
        SyncFence(fence);
    }

    // The light indices of node i, most important first.
    std::vector<uint32_t> LightsOf(size_t i) const
    {
        std::vector<uint32_t> out;
        const uint32_t begin = m_Lists.offsets[i] & ~kObjectLightsFadingBit;
        const uint32_t end = m_Lists.offsets[i + 1] & ~kObjectLightsFadingBit;
        for (uint32_t e = begin; e < end; ++e)
            out.push_back(m_Lists.lights[e].lightIndex);
        return out;
    }
    bool Fading(size_t i) const { return (m_Lists.offsets[i] & kObjectLightsFadingBit) != 0; }

    ActiveLights m_Active;
    std::vector<RenderNode> m_Nodes;
    ObjectLightLists m_Lists;
};
} // namespace

TEST(ObjectLightSort, OrdersEveryInputMostImportantFirst)
{
    // Every permutation of the small sizes exercises the fixed networks and the insertion sort.
    for (int size = 0; size <= 7; ++size)
    {
        std::vector<int> order(size_t(size), 0);
        std::iota(order.begin(), order.end(), 0);
        do
        {
            std::vector<ObjectLightEntry> entries;
            for (int v : order)
                entries.push_back({uint32_t(v), float(v % 3 == 0 ? v : v * 10)});
            ASSERT_EQ(SortedScores(entries), ExpectedScores(entries)) << size;
        } while (std::next_permutation(order.begin(), order.end()));
    }

    // Large inputs: random, sorted, reversed and few distinct values, through both pivot choices
    // and the early-out of partitions that needed no swap.
    std::mt19937 random(7);
    for (int size : {31, 100, 999, 1000, 5000})
    {
        std::vector<ObjectLightEntry> shuffled, ascending, descending, fewValues;
        for (int i = 0; i < size; ++i)
        {
            shuffled.push_back({uint32_t(i), float(random() % 100000)});
            ascending.push_back({uint32_t(i), float(i)});
            descending.push_back({uint32_t(i), float(size - i)});
            fewValues.push_back({uint32_t(i), float(random() % 3)});
        }
        for (const auto* input : {&shuffled, &ascending, &descending, &fewValues})
            ASSERT_EQ(SortedScores(*input), ExpectedScores(*input)) << size;
    }
}

TEST_F(ObjectLightListsFixture, SplitsAboutOneJobPer500NodeLightPairs)
{
    BlockRange blocks[16];
    ASSERT_EQ(SplitPerObjectLightCulling(100, 8, blocks), 2);
    EXPECT_EQ(blocks[0].rangeSize, 50u);
    EXPECT_EQ(blocks[1].startIndex, 50u);
    EXPECT_EQ(SplitPerObjectLightCulling(10, 3, blocks), 1);
    EXPECT_LE(SplitPerObjectLightCulling(2000, 16, blocks), 16);

    // Nothing to do schedules nothing.
    AddNode(Vector3f(0.f, 0.f, 0.f));
    EXPECT_FALSE(
        SchedulePerObjectLightCulling(1, m_Nodes.data(), 1, m_Active, m_Lists, JobFence()).HasGroup());
}

TEST_F(ObjectLightListsFixture, ScoresAndOrdersTheLightsOfEachNode)
{
    // 0: plain directional; 1: shadowed directional (x16); 2: baked directional; 3: important
    // point light far away; 4: unimportant point light near; 5: point light near; 6: fading point.
    AddLight({kLightDirectional, {}, 10.f, 2.f}, m_Active.directionalCount);
    AddLight({kLightDirectional, {}, 10.f, 0.5f, 0, kLightRealtime, true}, m_Active.directionalCount);
    AddLight({kLightDirectional, {}, 10.f, 100.f, 0, kLightBaked}, m_Active.directionalCount);
    AddLight({kLightPoint, {0.f, 0.f, 9.f}, 10.f, 1.f, 1}, m_Active.visiblePointCount);
    AddLight({kLightPoint, {0.f, 0.f, 1.f}, 10.f, 1.f, 2}, m_Active.visiblePointCount);
    AddLight({kLightPoint, {0.f, 0.f, 1.f}, 10.f, 1.f}, m_Active.visiblePointCount);
    AddLight({kLightPoint, {0.f, 0.f, -12.f}, 4.f, 1.f}, m_Active.fadingPointCount);

    AddNode(Vector3f(0.f, 0.f, 0.f));
    AddNode(Vector3f(0.f, 0.f, 0.f), 0, 3); // lightmapped: the baked directional light stays out
    AddNode(Vector3f(0.f, 0.f, -12.f));     // near the fading light only
    Cull();

    ASSERT_EQ(m_Lists.offsets.size(), 4u);
    EXPECT_EQ(LightsOf(0), (std::vector<uint32_t>{3, 2, 1, 0, 5, 4}));
    EXPECT_FLOAT_EQ(m_Lists.lights[2].score, 8.f) << "shadowed directional light x16";
    EXPECT_FLOAT_EQ(m_Lists.lights[0].score, 1000.f + 1.f / (25.f * 81.f / 100.f + 1.f));
    EXPECT_FLOAT_EQ(m_Lists.lights[5].score, -1000.f + 1.f / 1.25f);
    EXPECT_FALSE(Fading(0));
    EXPECT_EQ(LightsOf(1), (std::vector<uint32_t>{3, 1, 0, 5, 4}));
    EXPECT_EQ(LightsOf(2), (std::vector<uint32_t>{2, 1, 0, 6}));
    EXPECT_TRUE(Fading(2));
    EXPECT_EQ(m_Lists.offsets[3], uint32_t(m_Lists.lights.size()));
}

TEST_F(ObjectLightListsFixture, SpotLightsReachOnlyNodesInsideTheirCone)
{
    AddLight({kLightSpot, {0.f, 0.f, 0.f}, 10.f}, m_Active.visibleSpotCount);
    AddNode(Vector3f(0.f, 0.f, 5.f));  // ahead
    AddNode(Vector3f(0.f, 0.f, -5.f)); // behind
    AddNode(Vector3f(8.f, 0.f, 5.f));  // beside the cone
    AddNode(Vector3f(0.f, 0.f, 5.f), 4);
    m_Active.lights[0].cullingMask = ~(1u << 4);
    Cull();
    EXPECT_EQ(LightsOf(0), (std::vector<uint32_t>{0}));
    EXPECT_TRUE(LightsOf(1).empty());
    EXPECT_TRUE(LightsOf(2).empty());
    EXPECT_TRUE(LightsOf(3).empty()) << "layer outside the culling mask";
}

TEST_F(ObjectLightListsFixture, DeferredPathsListOnlyNodesDrawnForward)
{
    AddLight({kLightDirectional, {}, 10.f, 1.f}, m_Active.directionalCount);
    AddNode(Vector3f(0.f, 0.f, 0.f)); // nothing drawn forward
    AddNode(Vector3f(0.f, 0.f, 0.f));
    m_Nodes[1].lightmappingFlags = 2;
    RenderNodeMaterial shaderless;
    AddNode(Vector3f(0.f, 0.f, 0.f));
    m_Nodes[2].materials = &shaderless;
    m_Nodes[2].materialCount = 1;
    for (int32_t path : {2, 3})
    {
        Cull(path);
        EXPECT_TRUE(LightsOf(0).empty()) << path;
        EXPECT_EQ(LightsOf(1).size(), 1u) << path;
        EXPECT_EQ(LightsOf(2).size(), 1u) << path;
    }
    Cull(1);
    EXPECT_EQ(LightsOf(0).size(), 1u) << "forward lists every node";
}
