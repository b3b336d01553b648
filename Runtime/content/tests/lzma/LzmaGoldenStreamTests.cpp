#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/content/LzmaDecompressor.h"
#include "TestSupport/TempFolder.h"
#include "tools/archive/ArchiveBuilder.h"

// The golden stream was made once by xz from the text beside it, and is kept so that our decoder
// is checked against an encoder that is not ours:
//   xz --format=lzma -6 -k -c lzma_golden.txt > lzma_golden.lzma
namespace
{
std::vector<uint8_t> LoadGolden(const char* name)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(archbuild::ReadWholeFile(
        std::string(VEMRO_SOURCE_DIR) + "/Runtime/content/tests/data/" + name, bytes));
    return bytes;
}

// The archive form of an .lzma file: its 5 property bytes and the raw stream, without the size field.
std::vector<uint8_t> WithoutSizeField(const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> block(file.begin(), file.begin() + 5);
    block.insert(block.end(), file.begin() + 13, file.end());
    return block;
}
} // namespace

TEST(LzmaGoldenStream, DecodesWholeAndInOneByteSteps)
{
    const std::vector<uint8_t> text = LoadGolden("lzma_golden.txt");
    const std::vector<uint8_t> block = WithoutSizeField(LoadGolden("lzma_golden.lzma"));
    ASSERT_FALSE(text.empty());
    LzmaDecompressor decoder;

    std::vector<uint8_t> whole(text.size());
    uint64_t sourceSize = block.size();
    uint64_t destinationSize = whole.size();
    ASSERT_TRUE(decoder.DecompressMemory(block.data(), &sourceSize, whole.data(), &destinationSize));
    EXPECT_EQ(destinationSize, text.size());
    EXPECT_EQ(whole, text);

    void* state = nullptr;
    ASSERT_TRUE(decoder.CreateStreamState(&state));
    std::vector<uint8_t> stepped;
    size_t consumed = 0;
    // Properties come first and whole; after them one input byte per step.
    while (stepped.size() < text.size() && consumed < block.size())
    {
        const uint64_t give = consumed == 0 ? 6 : 1;
        uint64_t in = give < block.size() - consumed ? give : block.size() - consumed;
        uint8_t out[64];
        uint64_t produced = sizeof(out);
        ASSERT_TRUE(decoder.DecompressStream(state, block.data() + consumed, &in, out, &produced, false));
        consumed += in;
        stepped.insert(stepped.end(), out, out + produced);
        // A step that produced a full buffer may hold more output for the same input.
        while (produced == sizeof(out))
        {
            uint64_t none = 0;
            produced = sizeof(out);
            ASSERT_TRUE(
                decoder.DecompressStream(state, block.data() + consumed, &none, out, &produced, false));
            stepped.insert(stepped.end(), out, out + produced);
        }
    }
    decoder.ReleaseStreamState(state);
    EXPECT_EQ(stepped, text);
}

TEST(LzmaGoldenStream, OurEncoderIsReadByXz)
{
    const std::vector<uint8_t> text = LoadGolden("lzma_golden.txt");
    const std::vector<uint8_t> block = archbuild::EncodeLzma(text.data(), text.size());
    ASSERT_GT(block.size(), 5u);
    // The .lzma form: properties, the uncompressed size (little-endian), the raw stream.
    std::vector<uint8_t> file(block.begin(), block.begin() + 5);
    for (int i = 0; i < 8; ++i)
        file.push_back(static_cast<uint8_t>(uint64_t(text.size()) >> (8 * i)));
    file.insert(file.end(), block.begin() + 5, block.end());
    vemro_test::TempFolder folder;
    const std::string path = folder.Path("ours.lzma");
    ASSERT_TRUE(archbuild::WriteWholeFile(path, file));
    FILE* pipe = popen(("xz --format=lzma -dc '" + path + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<uint8_t> decoded;
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        decoded.insert(decoded.end(), buffer, buffer + n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(decoded, text);
}

TEST(LzmaGoldenStream, AStreamClaimingAHugeDictionaryIsRefusedBeforeAllocating)
{
    // Properties: lc/lp/pb byte, then a 32-bit little-endian dictionary size of 1 GiB.
    const uint8_t block[] = {0x5d, 0x00, 0x00, 0x00, 0x40, 0x00, 0x11, 0x22};
    LzmaDecompressor decoder;
    void* state = nullptr;
    ASSERT_TRUE(decoder.CreateStreamState(&state));
    uint64_t in = sizeof(block);
    uint8_t out[16];
    uint64_t produced = sizeof(out);
    EXPECT_FALSE(decoder.DecompressStream(state, block, &in, out, &produced, false));
    decoder.ReleaseStreamState(state);
}
