// What the render loops share: their one sort (sorted output that is a permutation of the input
// for every size around the insertion, median-of-three and ninther thresholds, and for inputs that
// exhaust the depth budget), light-probe sampling over three- and four-probe cells with and
// without occlusion data, and the probe caches that write only changed values.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/lighting/RenderLoopServices.h"
#include "Runtime/lighting/RenderLoopSort.h"

namespace
{
struct Keyed
{
    int key;
    int tag; // where the element came from, to prove the output is a permutation
};

std::vector<Keyed> MakeInput(const char* shape, int count, std::mt19937& random)
{
    std::vector<Keyed> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        int key = 0;
        if (std::string(shape) == "random")
            key = int(random() % 1000);
        else if (std::string(shape) == "few keys")
            key = int(random() % 3);
        else if (std::string(shape) == "ascending")
            key = i;
        else if (std::string(shape) == "descending")
            key = count - i;
        else if (std::string(shape) == "organ pipe")
            key = i < count / 2 ? i : count - i;
        values[size_t(i)] = Keyed{key, i};
    }
    return values;
}

TEST(RenderLoopSort, SortsEveryShapeAndSizeAroundItsThresholdsIntoAPermutation)
{
    std::mt19937 random(7);
    for (const char* shape : {"random", "few keys", "ascending", "descending", "organ pipe"})
        for (int count : {0, 1, 2, 3, 30, 31, 32, 33, 63, 64, 65, 66, 200, 1000, 5000})
        {
            SCOPED_TRACE(std::string(shape) + " of " + std::to_string(count));
            std::vector<Keyed> values = MakeInput(shape, count, random);
            std::vector<int> expected;
            for (const Keyed& v : values)
                expected.push_back(v.key);
            std::sort(expected.begin(), expected.end());
            RenderLoopSort(values.data(), values.data() + values.size(),
                           [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
            std::vector<int> keys, tags;
            for (const Keyed& v : values)
            {
                keys.push_back(v.key);
                tags.push_back(v.tag);
            }
            EXPECT_EQ(keys, expected);
            std::sort(tags.begin(), tags.end());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(tags[size_t(i)], i) << "element lost or duplicated";
        }
}

TEST(RenderLoopSort, AnExhaustedDepthBudgetFinishesByHeapSort)
{
    // Every range above 31 elements recurses once per level; a budget of 0 from the start forces
    // the heap sort at once.
    std::mt19937 random(11);
    std::vector<Keyed> values = MakeInput("random", 500, random);
    auto less = [](const Keyed& a, const Keyed& b) { return a.key < b.key; };
    render_loop_sort::IntroSortRange(values.data(), values.data() + values.size(), 0, less);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), less));
}

SphericalHarmonicsL2 Constant(float value)
{
    SphericalHarmonicsL2 sh;
    sh.Clear();
    for (int c = 0; c < 3; ++c)
        sh.GetCoefficient(c, 0) = value;
    return sh;
}

class LightProbeSamplingTest : public testing::Test
{
protected:
    LightProbeSamplingTest()
    {
        sh = {Constant(1.f), Constant(2.f), Constant(4.f), Constant(8.f)};
        positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
        occlusion.resize(4);
        for (LightProbeOcclusion& o : occlusion)
        {
            o = LightProbeOcclusion{{-1, -1, -1, -1}, {0.f, 0.f, 0.f, 0.f}};
        }
        occlusion[0] = LightProbeOcclusion{{0, 2, -1, -1}, {0.5f, 0.25f, 0.f, 0.f}};
        occlusion[1] = LightProbeOcclusion{{0, -1, -1, -1}, {1.f, 0.f, 0.f, 0.f}};
        occlusion[2] = LightProbeOcclusion{{0, 0, -1, -1}, {0.25f, 0.25f, 0.f, 0.f}};
        tetrahedra = {LightProbeTetrahedron{{0, 1, 2, 3}}, LightProbeTetrahedron{{0, 1, 2, -1}}};
        data.sh = sh.data();
        data.positions = positions.data();
        data.probeCount = 4;
        data.occlusion = occlusion.data();
        data.tetrahedra = tetrahedra.data();
        data.tetrahedronCount = 2;
    }
    std::vector<SphericalHarmonicsL2> sh;
    std::vector<Vector3f> positions;
    std::vector<LightProbeOcclusion> occlusion;
    std::vector<LightProbeTetrahedron> tetrahedra;
    LightProbeSamplingData data;
};

TEST_F(LightProbeSamplingTest, ProbeSHIsZeroOutOfRangeAndBlendsASecondSetByItsWeight)
{
    std::vector<SphericalHarmonicsL2> second = {Constant(10.f)};
    data.secondSH = second.data();
    data.secondCount = 1;
    data.secondWeight = 0.5f;
    const LightProbeSampling sampling(data);
    EXPECT_EQ(sampling.GetProbeSH(0), Constant(6.f)) << "1 + 0.5 x 10";
    EXPECT_EQ(sampling.GetProbeSH(1), Constant(2.f)) << "no second set for probe 1";
    EXPECT_EQ(sampling.GetProbeSH(4), Constant(0.f));
    EXPECT_EQ(sampling.GetProbeSH(-1), Constant(0.f));
}

TEST_F(LightProbeSamplingTest, InterpolationUsesThreeProbesWhenTheFourthIndexIsNegative)
{
    const LightProbeSampling sampling(data);
    ProbeWeights w;
    w.weights[0] = 0.25f;
    w.weights[1] = 0.25f;
    w.weights[2] = 0.25f;
    w.weights[3] = 0.25f;
    EXPECT_EQ(sampling.InterpolateProbeSH(0, w), Constant(3.75f)) << "(1 + 2 + 4 + 8) / 4";
    EXPECT_EQ(sampling.InterpolateProbeSH(1, w), Constant(1.75f)) << "the fourth probe left out";
    EXPECT_EQ(sampling.InterpolateProbeSH(7, w), Constant(0.f)) << "an invalid cell";
}

TEST_F(LightProbeSamplingTest, OcclusionPerChannelForProbesCellsAndLights)
{
    const LightProbeSampling sampling(data);
    struct Case
    {
        const char* rule;
        Vector4f got, expected;
    };
    ProbeWeights half;
    half.weights[0] = 0.5f;
    half.weights[1] = 0.5f;
    const Case cases[] = {
        {"a probe's slots add into their channels, the rest 0", sampling.GetProbeOcclusion(0),
         Vector4f(0.5f, 0.f, 0.25f, 0.f)},
        {"two slots naming one channel add up", sampling.GetProbeOcclusion(2), Vector4f(0.5f, 0.f, 0.f, 0.f)},
        {"a probe out of range is unoccluded", sampling.GetProbeOcclusion(9), Vector4f(1.f, 1.f, 1.f, 1.f)},
        {"interpolation replaces named channels only", sampling.InterpolateProbeOcclusion(1, half),
         Vector4f(0.75f, 1.f, 0.125f, 1.f)},
        {"an invalid cell is unoccluded", sampling.InterpolateProbeOcclusion(-1, half),
         Vector4f(1.f, 1.f, 1.f, 1.f)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.rule;
    EXPECT_FLOAT_EQ(sampling.GetProbeOcclusionForLight(0, 2), 0.25f);
    EXPECT_FLOAT_EQ(sampling.GetProbeOcclusionForLight(1, 3), 1.f) << "channel not among the slots";
    EXPECT_FLOAT_EQ(sampling.GetProbeOcclusionForLight(1, half, 0), 0.75f);

    data.occlusion = nullptr;
    const LightProbeSampling without(data);
    EXPECT_EQ(without.GetProbeOcclusion(0), Vector4f(1.f, 1.f, 1.f, 1.f));
    EXPECT_EQ(without.InterpolateProbeOcclusion(0, half), Vector4f(1.f, 1.f, 1.f, 1.f));
    EXPECT_FLOAT_EQ(without.GetProbeOcclusionForLight(0, half, 0), 1.f);
}

TEST_F(LightProbeSamplingTest, TheCellSearchGivesBarycentricWeightsOrMinusOneWithoutProbes)
{
    const LightProbeSampling sampling(data);
    ProbeWeights w;
    EXPECT_EQ(sampling.FindProbeTetrahedron(Vector3f(0.25f, 0.25f, 0.25f), -1, w), 0);
    EXPECT_NEAR(w.weights[0], 0.25f, 1e-6f);
    EXPECT_NEAR(w.weights[3], 0.25f, 1e-6f);
    EXPECT_EQ(sampling.FindProbeTetrahedron(Vector3f(5.f, 5.f, 5.f), 0, w), -1) << "outside every cell";

    // A layer with no probes: no cell, zero SH and unoccluded.
    const LightProbeSampling none{LightProbeSamplingData()};
    EXPECT_EQ(none.FindProbeTetrahedron(Vector3f(0.f, 0.f, 0.f), 3, w), -1);
    EXPECT_EQ(none.InterpolateProbeSH(-1, w), Constant(0.f));
    EXPECT_EQ(none.InterpolateProbeOcclusion(-1, w), Vector4f(1.f, 1.f, 1.f, 1.f));
}

TEST(ProbeCaches, WriteOnlyWhenTheValuesChange)
{
    InitializeBuiltinShaderParamNames();
    BuiltinShaderParamValues builtins;
    ProbeSHCache sh;
    EXPECT_TRUE(sh.Apply(Constant(1.f), builtins));
    EXPECT_FALSE(sh.Apply(Constant(1.f), builtins));
    EXPECT_TRUE(sh.Apply(Constant(2.f), builtins));
    int shAr = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("vemro_SHAr", &shAr));
    Vector4f constants[SphericalHarmonicsL2::kShaderConstantCount];
    Constant(2.f).GetShaderConstants(constants);
    EXPECT_EQ(builtins.GetVector(shAr), constants[0]);

    ProbeOcclusionCache occlusion;
    int index = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("vemro_ProbesOcclusion", &index));
    EXPECT_TRUE(occlusion.Apply(Vector4f(1.f, 1.f, 1.f, 1.f), builtins));
    EXPECT_FALSE(occlusion.Apply(Vector4f(1.f, 1.f, 1.f, 1.f + 1e-6f), builtins)) << "within 1e-10 squared";
    EXPECT_TRUE(occlusion.Apply(Vector4f(0.5f, 1.f, 1.f, 1.f), builtins));
    EXPECT_EQ(builtins.GetVector(index), Vector4f(0.5f, 1.f, 1.f, 1.f));
}

TEST(RenderLoopPropertyNames, AreRegisteredAtStartUpUnderTheirNames)
{
    const RenderLoopPropertyNames& names = GetRenderLoopPropertyNames();
    EXPECT_STREQ(names.lightPos.GetName(), "_LightPos");
    EXPECT_STREQ(names.cameraGBufferTexture[4].GetName(), "_CameraGBufferTexture4");
    EXPECT_STREQ(names.cameraMotionVectorsTexture.GetName(), "_CameraMotionVectorsTexture");
    EXPECT_EQ(names.forwardShadowMapTexture.index, names.shadowMapTexture.index);
    EXPECT_STREQ(ShaderPropertyName::GetName(GetLightTextureB0PropertyID()), "_LightTextureB0");
    EXPECT_EQ(GetCameraDepthNormalsTexturePropertyID(),
              ShaderPropertyName::GetID("_CameraDepthNormalsTexture"));
}
} // namespace
