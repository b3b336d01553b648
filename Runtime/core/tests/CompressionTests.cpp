#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/tests/memory/ConsoleCapture.h"
#include "Runtime/core/utilities/Compression.h"
#include "Runtime/core/utilities/Lz4Compression.h"

namespace
{
std::string AllText(ConsoleCapture& capture)
{
    std::string all;
    for (const ConsoleCapture::Line& line : capture.Take())
        all += line.text;
    return all;
}

// Repetitive enough to shrink, varied enough that a wrong offset shows.
std::vector<char> SampleData(size_t size)
{
    std::vector<char> data(size);
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1103515245u + 12345u;
        data[i] = (i % 64 < 48) ? static_cast<char>('a' + (i % 7)) : static_cast<char>(state >> 24);
    }
    return data;
}

std::vector<char> Lz4Compress(const std::vector<char>& source)
{
    Lz4Compressor compressor;
    std::vector<char> packed(compressor.GetMaxCompressedSize(source.size()));
    uint64_t packedSize = packed.size();
    EXPECT_TRUE(compressor.CompressMemory(source.data(), source.size(), packed.data(), &packedSize, 9));
    packed.resize(packedSize);
    return packed;
}
} // namespace

TEST(CompressionFactory, PicksImplementationByTypeAndLogsUnsupportedTypes)
{
    struct Case
    {
        int type;
        bool compressor;   // an object expected
        bool decompressor; // an object expected
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {0, false, false, {}},
        {2, true, true, {}},
        {3, false, true, {"Compressing this format (3) is not supported on this platform."}},
        {7,
         false,
         false,
         {"Compressing this format (7) is not supported on this platform.",
          "Decompressing this format (7) is not supported on this platform."}},
        {-1,
         false,
         false,
         {"Compressing this format (-1) is not supported on this platform.",
          "Decompressing this format (-1) is not supported on this platform."}},
    };
    for (const Case& c : cases)
    {
        ConsoleCapture capture;
        ICompressor* compressor = CreateCompressor(c.type, kMemTest);
        IDecompressor* decompressor = CreateDecompressor(c.type, kMemTest);
        EXPECT_EQ(compressor != nullptr, c.compressor) << c.type;
        EXPECT_EQ(decompressor != nullptr, c.decompressor) << c.type;
        if (compressor != nullptr)
        {
            EXPECT_EQ(compressor->GetCompressionType(), kCompressionLz4);
        }
        // Both LZ4 types decode the same way and report the one type.
        if (decompressor != nullptr)
        {
            EXPECT_EQ(decompressor->GetCompressionType(), kCompressionLz4);
        }
        const std::vector<ConsoleCapture::Line> lines = capture.Take();
        ASSERT_EQ(lines.size(), c.logged.size()) << c.type;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].text.rfind(c.logged[i], 0), 0u) << lines[i].text;
        VEMRO_DELETE(compressor, kMemTest);
        VEMRO_DELETE(decompressor, kMemTest);
    }
}

TEST(CompressionFactory, LzmaIsUnsupportedUntilContentLoadingRegistersItsDecoder)
{
    ConsoleCapture capture;
    EXPECT_EQ(CreateDecompressor(kCompressionLzma, kMemTest), nullptr);
    EXPECT_NE(AllText(capture).find("Decompressing this format (1) is not supported on this platform."),
              std::string::npos);
}

TEST(Lz4Compression, RoundTripsAndReportsSizes)
{
    for (size_t size : {size_t(1), size_t(100), size_t(65536 + 17), size_t(1) << 20})
    {
        const std::vector<char> source = SampleData(size);
        const std::vector<char> packed = Lz4Compress(source);
        ASSERT_FALSE(packed.empty());

        Lz4Decompressor decompressor;
        std::vector<char> unpacked(size + 64, '\0');
        uint64_t sourceSize = packed.size() + 100; // LZ4 reads exactly its block; the size is left alone
        std::vector<char> padded = packed;
        padded.resize(sourceSize, '\0');
        sourceSize = packed.size();
        uint64_t destinationSize = unpacked.size();
        ASSERT_TRUE(
            decompressor.DecompressMemory(padded.data(), &sourceSize, unpacked.data(), &destinationSize));
        EXPECT_EQ(sourceSize, packed.size());
        ASSERT_EQ(destinationSize, size);
        EXPECT_EQ(std::memcmp(unpacked.data(), source.data(), size), 0);
    }
}

TEST(Lz4Compression, FailuresComeBackAsFalseWithNothingProduced)
{
    const std::vector<char> source = SampleData(4096);
    const std::vector<char> packed = Lz4Compress(source);
    Lz4Decompressor decompressor;
    Lz4Compressor compressor;
    std::vector<char> out(8192);

    // Too little room for the decoded data.
    uint64_t sourceSize = packed.size();
    uint64_t destinationSize = 100;
    EXPECT_FALSE(decompressor.DecompressMemory(packed.data(), &sourceSize, out.data(), &destinationSize));
    EXPECT_EQ(destinationSize, 0u);

    // Damaged data: a match offset pointing before the start of the output.
    const unsigned char damaged[] = {0x1F, 'a', 0xFF, 0xFF, 0xFF};
    sourceSize = sizeof(damaged);
    destinationSize = out.size();
    EXPECT_FALSE(decompressor.DecompressMemory(damaged, &sourceSize, out.data(), &destinationSize));
    EXPECT_EQ(destinationSize, 0u);

    // Too little room for the compressed data.
    destinationSize = 10;
    EXPECT_FALSE(compressor.CompressMemory(source.data(), source.size(), out.data(), &destinationSize, 0));
    EXPECT_EQ(destinationSize, 0u);
}

TEST(Lz4Compression, SizesBeyondLz4RangeAreRefusedBeforeAnyAccess)
{
    Lz4Compressor compressor;
    Lz4Decompressor decompressor;
    char byte = 0;
    struct Case
    {
        uint64_t source;
        uint64_t destination;
    };
    // 0x7ffffffe is the largest size LZ4 is given; the tiny buffers would be overrun if these got through.
    const Case cases[] = {{0x7fffffffull, 1}, {1, 0x7fffffffull}, {1ull << 40, 1}};
    for (const Case& c : cases)
    {
        uint64_t sourceSize = c.source;
        uint64_t destinationSize = c.destination;
        EXPECT_FALSE(decompressor.DecompressMemory(&byte, &sourceSize, &byte, &destinationSize));
        destinationSize = c.destination;
        EXPECT_FALSE(compressor.CompressMemory(&byte, c.source, &byte, &destinationSize, 0));
    }
}

TEST(Lz4Compression, HasNoStreamingMode)
{
    Lz4Compressor compressor;
    Lz4Decompressor decompressor;
    void* state = nullptr;
    uint64_t sourceSize = 0, destinationSize = 0;
    EXPECT_FALSE(compressor.BeginStream(&state, 0));
    EXPECT_FALSE(compressor.CompressStream(state, nullptr, &sourceSize, nullptr, &destinationSize, true));
    compressor.EndStream(state);
    EXPECT_FALSE(decompressor.CreateStreamState(&state));
    EXPECT_EQ(state, nullptr);
    EXPECT_FALSE(decompressor.DecompressStream(state, nullptr, &sourceSize, nullptr, &destinationSize, true));
    decompressor.ReleaseStreamState(state);
    EXPECT_GT(compressor.GetMaxCompressedSize(1000), 1000u);
}
