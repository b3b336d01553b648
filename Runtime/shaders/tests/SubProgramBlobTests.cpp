#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/shaders/SubProgramBlob.h"

namespace
{
SubProgramBlob MakeFullBlob()
{
    SubProgramBlob blob;
    blob.version = 7;
    blob.keywords = {"A", "LONGER_KEYWORD"};
    blob.code = {'c', 'o', 'd', 'e', '!'};
    blob.channelMask = 0x13;
    blob.channelBindings = {{0, 0}, {3, 5}};
    blob.programParams = {{"_Color", false, 0, 1, 4, 1}, {"_World", true, 16, 1, 4, 4}};
    blob.constantBuffers = {{"PerDraw", 64, {{"_Extra", false, 4, 2, 4, 1}}}};
    blob.bindings = {{"_MainTex", 0, 0, 0, 2, 0x0302u},
                     {"_Buf", 1, 3, -1, 0, 0},
                     {"_NoSampler", 0, 1, -1, 2, 0xFFFFFF02u}};
    return blob;
}

TEST(SubProgramBlobs, WrittenBlobReadsBackWithDecodedBindings)
{
    const std::vector<uint8_t> bytes = WriteSubProgramBlob(MakeFullBlob());
    EXPECT_EQ(bytes.size() % 4, 0u);
    SubProgramBlob blob;
    ASSERT_TRUE(ReadSubProgramBlob(bytes.data(), bytes.data() + bytes.size(), blob));
    EXPECT_EQ(blob.version, 7u);
    EXPECT_EQ(GetSubProgramBlobVersion(bytes.data(), bytes.data() + bytes.size()), 7u);
    EXPECT_EQ(blob.keywords, (std::vector<std::string>{"A", "LONGER_KEYWORD"}));
    EXPECT_EQ(std::string(blob.code.begin(), blob.code.end()), "code!");
    EXPECT_EQ(blob.channelMask, 0x13u);
    ASSERT_EQ(blob.programParams.size(), 2u);
    EXPECT_TRUE(blob.programParams[1].matrix);
    EXPECT_EQ(blob.programParams[1].index, 16);
    ASSERT_EQ(blob.constantBuffers.size(), 1u) << "the first buffer holds program-level parameters only";
    EXPECT_EQ(blob.constantBuffers[0].name, "PerDraw");
    EXPECT_EQ(blob.constantBuffers[0].size, 64u);
    ASSERT_EQ(blob.bindings.size(), 3u);
    EXPECT_EQ(blob.bindings[0].sampler, 3);
    EXPECT_EQ(blob.bindings[0].dimension, 2);
    EXPECT_EQ(blob.bindings[2].sampler, -1) << "extra at or above 0xFFFFFF00 has no sampler";
}

TEST(SubProgramBlobs, WrongMagicShortBlobsAndForgedCountsAreRefused)
{
    const std::vector<uint8_t> good = WriteSubProgramBlob(MakeFullBlob());
    SubProgramBlob blob;
    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[0] ^= 1;
    EXPECT_FALSE(ReadSubProgramBlob(wrongMagic.data(), wrongMagic.data() + wrongMagic.size(), blob));
    EXPECT_EQ(GetSubProgramBlobVersion(wrongMagic.data(), wrongMagic.data() + wrongMagic.size()), 0u);
    for (size_t cut = 0; cut < good.size(); cut += 3)
        EXPECT_FALSE(ReadSubProgramBlob(good.data(), good.data() + cut, blob)) << "cut at " << cut;
    // A keyword count of four billion must fail on the bytes left, not try to make room for them.
    std::vector<uint8_t> forged = good;
    const uint32_t huge = 0xFFFFFFF0u;
    std::memcpy(forged.data() + 24, &huge, 4);
    EXPECT_FALSE(ReadSubProgramBlob(forged.data(), forged.data() + forged.size(), blob));
}
} // namespace
