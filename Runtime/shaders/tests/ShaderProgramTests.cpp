#include <gtest/gtest.h>

#include <string>

#include "Runtime/shaders/ShaderProgram.h"
#include "Runtime/shaders/tests/ShaderTestDevice.h"

namespace
{
using shader_test::Keywords;
using shader_test::ShaderTestDevice;
using shader_test::TextGpuProgram;

const int kA = 1, kB = 2, kC = 3;

SubProgram* MakeVariant(const char* code, const ShaderKeywordSet& keywords)
{
    return VEMRO_NEW(SubProgram, kMemShader)("Test/Variants", 4, code, std::strlen(code), nullptr, keywords);
}

std::string CodeOf(const SubProgram* sub)
{
    return sub != nullptr && sub->GetGpuProgram() != nullptr
               ? static_cast<const TextGpuProgram*>(sub->GetGpuProgram())->text
               : std::string("(none)");
}

TEST(ShaderVariantSelection, BestScoreWinsAndTiesKeepTheFirstLoaded)
{
    EXPECT_EQ(ScoreShaderVariant(Keywords({}), Keywords({kA, kB})), 0);
    EXPECT_EQ(ScoreShaderVariant(Keywords({kA}), Keywords({kA, kB})), 1);
    EXPECT_EQ(ScoreShaderVariant(Keywords({kA, kC}), Keywords({kA})), -15);

    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, ShaderKeywordSet>> variants;
        ShaderKeywordSet requested;
        const char* expected;
    };
    const Case cases[] = {
        {"a requested keyword counts",
         {{"none", Keywords({})}, {"a", Keywords({kA})}},
         Keywords({kA, kB}),
         "a"},
        {"an unrequested keyword costs 16",
         {{"ac", Keywords({kA, kC})}, {"none", Keywords({})}},
         Keywords({kA}),
         "none"},
        {"ties keep the earlier",
         {{"first", Keywords({kA})}, {"second", Keywords({kA})}},
         Keywords({kA}),
         "first"},
        {"the only variant is a candidate", {{"bc", Keywords({kB, kC})}}, Keywords({}), "bc"},
    };
    ShaderTestDevice device;
    for (const Case& c : cases)
    {
        Program* program = Program::Create(kMemShader, 2, 1);
        for (const auto& variant : c.variants)
            program->AddSubProgram(MakeVariant(variant.first, variant.second), &device);
        int32_t status = -1;
        SubProgram* found = program->FindSubProgram(c.requested, nullptr, status, &device);
        EXPECT_EQ(status, kSubProgramFound) << c.name;
        EXPECT_EQ(CodeOf(found), c.expected) << c.name;
        program->Release();
    }
}

TEST(ShaderVariantSelection, AnswersComeFromTheCacheAndUnsupportedVariantsAreExcluded)
{
    ShaderTestDevice device;
    Program* program = Program::Create(kMemShader, 3, 1);
    program->AddSubProgram(MakeVariant("plain", Keywords({})), &device);
    program->AddSubProgram(MakeVariant("bad a", Keywords({kA})), &device);
    EXPECT_EQ(device.created, 1) << "only the first variant compiles at load";

    int32_t status = -1;
    EXPECT_EQ(CodeOf(program->FindSubProgram(Keywords({}), nullptr, status, &device)), "plain");
    const int afterFirst = device.created;
    EXPECT_EQ(CodeOf(program->FindSubProgram(Keywords({}), nullptr, status, &device)), "plain");
    EXPECT_EQ(device.created, afterFirst);

    ShaderKeywordSet failing;
    SubProgram* found = program->FindSubProgram(Keywords({kA}), &failing, status, &device);
    EXPECT_EQ(status, kSubProgramUnsupported);
    EXPECT_EQ(CodeOf(found), "bad a");
    EXPECT_EQ(failing, Keywords({kA}));
    // Not cached: the next request scores again without the excluded variant.
    found = program->FindSubProgram(Keywords({kA}), nullptr, status, &device);
    EXPECT_EQ(status, kSubProgramFound);
    EXPECT_EQ(CodeOf(found), "plain");

    // The all-ones set marks empty cache slots and is never stored.
    const ShaderKeywordSet all = ShaderKeywordSet::AllOnes();
    EXPECT_EQ(CodeOf(program->FindSubProgram(all, nullptr, status, &device)), "plain");
    EXPECT_EQ(CodeOf(program->FindSubProgram(all, nullptr, status, &device)), "plain");
    program->Release();
}

TEST(ShaderVariantSelection, CacheGrowsPastHalfFullAndKeepsEveryAnswer)
{
    ShaderTestDevice device;
    Program* program = Program::Create(kMemShader, 2, 1);
    program->AddSubProgram(MakeVariant("plain", Keywords({})), &device);
    program->AddSubProgram(MakeVariant("k7", Keywords({7})), &device);
    EXPECT_TRUE(program->UsesKeywordsFiveToSeven());
    int32_t status = -1;
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 100; ++k)
            EXPECT_EQ(CodeOf(program->FindSubProgram(Keywords({k}), nullptr, status, &device)),
                      k == 7 ? "k7" : "plain");
    EXPECT_EQ(program->GetCacheCapacityForTests(), 256u) << "100 answers need more than 128 slots";
    program->Release();
}

TEST(ShaderVariantSelection, VariantUnsupportedAtLoadIsDroppedAndEmptyProgramsAnswerNone)
{
    ShaderTestDevice device;
    Program* program = Program::Create(kMemShader, 1, 1);
    program->AddSubProgram(MakeVariant("bad only", Keywords({})), &device);
    EXPECT_TRUE(program->HasSubPrograms());
    EXPECT_EQ(program->GetSubProgramCount(), 0);
    int32_t status = -1;
    EXPECT_EQ(program->FindSubProgram(Keywords({}), nullptr, status, &device), nullptr);
    EXPECT_EQ(status, kSubProgramFound);
    program->Release();

    // On the null device every variant is kept.
    Program* onNull = Program::Create(kMemShader, 1, 1);
    onNull->AddSubProgram(MakeVariant("bad only", Keywords({})), nullptr);
    EXPECT_EQ(onNull->GetSubProgramCount(), 1);
    EXPECT_NE(onNull->FindSubProgram(Keywords({}), nullptr, status, nullptr), nullptr);
    onNull->Release();
}
} // namespace
