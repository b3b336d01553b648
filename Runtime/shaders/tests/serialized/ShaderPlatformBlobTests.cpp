#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/utilities/Compression.h"
#include "Runtime/shaders/tests/serialized/SerializedShaderTestSupport.h"
#include "TestSupport/LogCapture.h"

namespace
{
dynamic_array<uint8_t> Bytes(const std::string& text)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const uint8_t*>(text.data()),
                 reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    return bytes;
}

dynamic_array<uint8_t> Lz4Block(const dynamic_array<uint8_t>& plain)
{
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    dynamic_array<uint8_t> packed(kMemTempAlloc);
    packed.resize_uninitialized(size_t(compressor->GetMaxCompressedSize(plain.size())));
    uint64_t size = packed.size();
    EXPECT_TRUE(compressor->CompressMemory(plain.data(), plain.size(), packed.data(), &size, 1));
    packed.resize_uninitialized(size_t(size));
    VEMRO_DELETE(compressor, kMemTempAlloc);
    return packed;
}

// The stored platform data of a shader: entries back to back in one blob.
struct StoredPlatforms
{
    // Parentheses: braces would make a one-element list of the label.
    dynamic_array<uint32_t> platforms = dynamic_array<uint32_t>(kMemTempAlloc);
    dynamic_array<uint32_t> offsets = dynamic_array<uint32_t>(kMemTempAlloc);
    dynamic_array<uint32_t> compressedLengths = dynamic_array<uint32_t>(kMemTempAlloc);
    dynamic_array<uint32_t> decompressedLengths = dynamic_array<uint32_t>(kMemTempAlloc);
    dynamic_array<uint8_t> blob = dynamic_array<uint8_t>(kMemTempAlloc);

    void Add(uint32_t platform, const std::string& text)
    {
        const dynamic_array<uint8_t> packed = Lz4Block(Bytes(text));
        platforms.push_back(platform);
        offsets.push_back(uint32_t(blob.size()));
        compressedLengths.push_back(uint32_t(packed.size()));
        decompressedLengths.push_back(uint32_t(text.size()));
        blob.insert(blob.end(), packed.begin(), packed.end());
    }
    bool Decompress(int32_t index, dynamic_array<uint8_t>& out) const
    {
        return DecompressShaderPlatformEntry(offsets, compressedLengths, decompressedLengths, blob, index,
                                             out);
    }
};

std::string Text(const dynamic_array<uint8_t>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(ShaderPlatformBlob, EachRendererChoosesTheEntryOfItsPlatform)
{
    dynamic_array<uint32_t> platforms(kMemTempAlloc);
    for (uint32_t platform : {9u, 14u, 5u, 15u})
        platforms.push_back(platform);
    struct Case
    {
        int32_t renderer;
        uint32_t platform;
        int32_t entry;
    };
    const Case cases[] = {{8, 5, 2}, {11, 9, 0}, {16, 14, 1}, {17, 15, 3}};
    LogCapture log;
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetShaderCompilerPlatform(c.renderer), c.platform) << c.renderer;
        EXPECT_EQ(ChooseShaderPlatformEntry(platforms, c.renderer), c.entry) << c.renderer;
    }
    EXPECT_EQ(log.Take(), "");
}

TEST(ShaderPlatformBlob, NullDeviceTakesTheFirstEntryQuietlyAndAMissingPlatformSaysWhich)
{
    dynamic_array<uint32_t> platforms(kMemTempAlloc);
    platforms.push_back(5);
    LogCapture log;
    EXPECT_EQ(ChooseShaderPlatformEntry(platforms, 4), 0);
    EXPECT_EQ(log.Take(), "");
    EXPECT_EQ(ChooseShaderPlatformEntry(platforms, 16), 0);
    EXPECT_NE(log.Take().find("Desired shader compiler platform 14 is not available in shader blob"),
              std::string::npos);
}

TEST(ShaderPlatformBlob, AValidEntryDecompressesToItsDeclaredLength)
{
    StoredPlatforms stored;
    stored.Add(9, "first platform's programs");
    stored.Add(5, std::string(3000, 'g') + "tail");
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    EXPECT_TRUE(stored.Decompress(1, blob));
    EXPECT_EQ(Text(blob), std::string(3000, 'g') + "tail");
    EXPECT_TRUE(stored.Decompress(0, blob));
    EXPECT_EQ(Text(blob), "first platform's programs");
}

TEST(ShaderPlatformBlob, AnInvalidEntryLeavesTheBlobAndABadDecodeEmptiesIt)
{
    struct Case
    {
        const char* what;
        void (*spoil)(StoredPlatforms&);
        int32_t index;
        const char* blobAfter; // the previous content, or "" for emptied
    };
    const Case cases[] = {
        {"index past the entries", [](StoredPlatforms&) {}, 1, "kept"},
        {"negative index", [](StoredPlatforms&) {}, -1, "kept"},
        {"zero compressed length", [](StoredPlatforms& s) { s.compressedLengths[0] = 0; }, 0, "kept"},
        {"zero decompressed length", [](StoredPlatforms& s) { s.decompressedLengths[0] = 0; }, 0, "kept"},
        {"bytes past the blob", [](StoredPlatforms& s) { s.offsets[0] = 1; }, 0, "kept"},
        {"offset far outside", [](StoredPlatforms& s) { s.offsets[0] = 0xFFFFFFF0u; }, 0, "kept"},
        {"claims to grow more than 256-fold",
         [](StoredPlatforms& s) { s.decompressedLengths[0] = s.compressedLengths[0] * 256 + 1; }, 0, "kept"},
        {"one vector short", [](StoredPlatforms& s) { s.decompressedLengths.clear(); }, 0, "kept"},
        {"declares one byte more than it holds", [](StoredPlatforms& s) { s.decompressedLengths[0] += 1; }, 0,
         ""},
        {"declares one byte less than it holds", [](StoredPlatforms& s) { s.decompressedLengths[0] -= 1; }, 0,
         ""},
        {"corrupt block",
         [](StoredPlatforms& s)
         {
             s.blob[0] = 0xFF;
             s.blob[1] = 0xFF;
         },
         0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoredPlatforms stored;
        stored.Add(5, "abcdefghabcdefghabcdefgh programs");
        c.spoil(stored);
        dynamic_array<uint8_t> blob = Bytes("kept");
        EXPECT_FALSE(stored.Decompress(c.index, blob));
        EXPECT_EQ(Text(blob), c.blobAfter);
    }
}

TEST(ShaderPlatformBlob, EntriesOutsideTheBlobOrPastTheCountAreMissing)
{
    // Three entries; the data after the table is "aaaabbbbcc".
    auto blobOf = [](std::vector<uint32_t> words, const std::string& tail)
    {
        dynamic_array<uint8_t> blob(kMemTempAlloc);
        for (uint32_t word : words)
            for (int i = 0; i < 4; ++i)
                blob.push_back(uint8_t(word >> (8 * i)));
        blob.insert(blob.end(), tail.begin(), tail.end());
        return blob;
    };
    const struct
    {
        const char* what;
        std::vector<uint32_t> words;
        uint32_t index;
        const char* expected; // null: missing
    } cases[] = {
        {"first entry", {3, 28, 4, 32, 4, 36, 2}, 0, "aaaa"},
        {"last entry", {3, 28, 4, 32, 4, 36, 2}, 2, "cc"},
        {"index equal to the count", {3, 28, 4, 32, 4, 36, 2}, 3, nullptr},
        {"empty entry at the end", {3, 28, 4, 32, 4, 38, 0}, 2, ""},
        {"length past the end", {3, 28, 4, 32, 4, 36, 3}, 2, nullptr},
        {"offset past the end", {3, 28, 4, 32, 4, 39, 0}, 2, nullptr},
        {"length that wraps", {3, 28, 4, 32, 0xFFFFFFFFu, 36, 2}, 1, nullptr},
        {"count beyond the table", {9, 28, 4, 32, 4, 36, 2}, 5, nullptr},
        {"no table at all", {}, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const dynamic_array<uint8_t> blob = blobOf(c.words, c.words.empty() ? "" : "aaaabbbbcc");
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        const bool found = GetShaderBlobEntry(blob, c.index, begin, end);
        EXPECT_EQ(found, c.expected != nullptr);
        if (found && c.expected != nullptr)
        {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(begin), size_t(end - begin)), c.expected);
        }
    }
}

// A shader as another writer stores it, with platform entries.
struct StoredShaderWithPlatforms
{
    core::string name{"Vemro/Stored"};
    SerializedShader form;
    StoredPlatforms stored;
    dynamic_array<PPtr<Shader>> dependencies = dynamic_array<PPtr<Shader>>(kMemTempAlloc);
    bool baked = false;

    static const char* GetTypeString() noexcept { return "Shader"; }
    void Transfer(BinaryStreamWriter& transfer) noexcept
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(form, "m_ParsedForm");
        transfer.Transfer(stored.platforms, "platforms");
        transfer.Transfer(stored.offsets, "offsets");
        transfer.Transfer(stored.compressedLengths, "compressedLengths");
        transfer.Transfer(stored.decompressedLengths, "decompressedLengths");
        transfer.Transfer(stored.blob, "compressedBlob");
        transfer.Align();
        transfer.Transfer(dependencies, "m_Dependencies");
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
    }
};

TEST(ShaderPlatformBlob, AReadKeepsOnlyTheRunningPlatformsEntryAndAWriteDropsTheRest)
{
    StoredShaderWithPlatforms source;
    FillSampleParsedForm(source.form);
    source.stored.Add(9, "platform nine");
    source.stored.Add(5, "platform five");
    dynamic_array<uint8_t> bytes = WriteRecord(source);

    // No device runs programs here: read like the null device, the first entry.
    Shader read(kMemShader);
    {
        MemoryCacheReader cache(bytes);
        BinaryStreamReader reader(0, cache, 0, bytes.size());
        static_cast<Object&>(read).TransferVirtual(reader);
        EXPECT_EQ(reader.EndReading(), bytes.size());
    }
    EXPECT_EQ(Text(read.GetDecompressedBlob()), "platform nine");
    EXPECT_FALSE(read.IsBaked());
    ASSERT_NE(read.GetParsedForm(), nullptr);
    EXPECT_EQ(read.GetParsedForm()->m_SubShaders.size(), 1u);

    // Written again: no platform data, baked; reading that leaves the blob as it is.
    dynamic_array<uint8_t> rewritten = WriteShaderObject(read);
    EXPECT_LT(rewritten.size(), bytes.size());
    Shader again(kMemShader);
    MemoryCacheReader cache(rewritten);
    BinaryStreamReader reader(0, cache, 0, rewritten.size());
    static_cast<Object&>(again).TransferVirtual(reader);
    EXPECT_TRUE(again.GetDecompressedBlob().empty());
    EXPECT_TRUE(again.IsBaked());

    // After the parsed form is released, a transfer starts from a fresh one.
    read.ReleaseParsedForm();
    dynamic_array<uint8_t> afterRelease = WriteShaderObject(read);
    EXPECT_NE(read.GetParsedForm(), nullptr);
    EXPECT_TRUE(read.GetParsedForm()->m_SubShaders.empty());
    EXPECT_GT(afterRelease.size(), 0u);
}
} // namespace
