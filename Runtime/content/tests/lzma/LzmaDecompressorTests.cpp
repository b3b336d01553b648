#include <gtest/gtest.h>

#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/content/LzmaDecompressor.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
std::vector<uint8_t> SampleData(size_t size)
{
    std::vector<uint8_t> data(size);
    uint32_t state = 2463534242u;
    for (size_t i = 0; i < size; ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        data[i] = (i % 100 < 70) ? static_cast<uint8_t>("batter up! "[i % 11]) : static_cast<uint8_t>(state);
    }
    return data;
}

// An archive block: the 5 property bytes, then the raw LZMA stream (with its end mark).
std::vector<uint8_t> LzmaBlock(const std::vector<uint8_t>& data)
{
    lzma_options_lzma options;
    EXPECT_FALSE(lzma_lzma_preset(&options, 6));
    options.dict_size = 1u << 16;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::vector<uint8_t> block(5 + data.size() + data.size() / 2 + 1024);
    EXPECT_EQ(lzma_properties_encode(&filters[0], block.data()), LZMA_OK);
    size_t written = 5;
    EXPECT_EQ(lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), block.data(), &written,
                                     block.size()),
              LZMA_OK);
    block.resize(written);
    return block;
}

struct StreamState
{
    explicit StreamState(LzmaDecompressor& decoder) noexcept : decoder(decoder)
    {
        EXPECT_TRUE(decoder.CreateStreamState(&state));
    }
    ~StreamState() { decoder.ReleaseStreamState(state); }
    StreamState(const StreamState&) = delete;
    StreamState& operator=(const StreamState&) = delete;

    LzmaDecompressor& decoder;
    void* state = nullptr;
};

// Feeds the block `inputStep` bytes at a time into windows of `outputStep` bytes; the first step
// carries at least the properties.
std::vector<uint8_t> DecodeInSteps(LzmaDecompressor& decoder, void* state, const std::vector<uint8_t>& block,
                                   size_t expectedSize, size_t inputStep, size_t outputStep)
{
    std::vector<uint8_t> out(expectedSize);
    size_t inputEnd = 0, consumed = 0, produced = 0;
    for (int guard = 0; produced < expectedSize && guard < 1000000; ++guard)
    {
        inputEnd = std::min(block.size(), std::max(std::max(inputEnd, consumed) + inputStep, size_t(5)));
        uint64_t sourceSize = inputEnd - consumed;
        uint64_t destinationSize = std::min(outputStep, expectedSize - produced);
        const bool last = produced + destinationSize == expectedSize;
        if (!decoder.DecompressStream(state, block.data() + consumed, &sourceSize, out.data() + produced,
                                      &destinationSize, last))
        {
            ADD_FAILURE() << "step failed after " << consumed << " bytes in, " << produced << " out";
            break;
        }
        consumed += sourceSize;
        produced += destinationSize;
    }
    out.resize(produced);
    return out;
}
} // namespace

TEST(LzmaDecompressor, WholeBufferDecodeReportsBytesConsumedAndProduced)
{
    for (size_t size : {size_t(1), size_t(1000), size_t(300000)})
    {
        const std::vector<uint8_t> data = SampleData(size);
        const std::vector<uint8_t> block = LzmaBlock(data);
        LzmaDecompressor decoder;
        std::vector<uint8_t> out(size);
        uint64_t sourceSize = block.size();
        uint64_t destinationSize = out.size();
        ASSERT_TRUE(decoder.DecompressMemory(block.data(), &sourceSize, out.data(), &destinationSize))
            << size;
        EXPECT_EQ(destinationSize, size);
        EXPECT_GT(sourceSize, 5u);
        EXPECT_LE(sourceSize, block.size());
        EXPECT_EQ(out, data);

        // More room than data: the end mark stops the decoder, and every byte of the block is used.
        std::vector<uint8_t> roomy(size + 100);
        sourceSize = block.size();
        destinationSize = roomy.size();
        ASSERT_TRUE(decoder.DecompressMemory(block.data(), &sourceSize, roomy.data(), &destinationSize));
        EXPECT_EQ(destinationSize, size);
        EXPECT_EQ(sourceSize, block.size());
    }
}

TEST(LzmaDecompressor, WholeBufferDecodeRejectsShortOrDamagedInput)
{
    const std::vector<uint8_t> block = LzmaBlock(SampleData(5000));
    LzmaDecompressor decoder;
    std::vector<uint8_t> out(5000);

    // Four bytes cannot even hold the properties: the sizes stay as they were.
    uint64_t sourceSize = 4;
    uint64_t destinationSize = out.size();
    EXPECT_FALSE(decoder.DecompressMemory(block.data(), &sourceSize, out.data(), &destinationSize));
    EXPECT_EQ(sourceSize, 4u);
    EXPECT_EQ(destinationSize, out.size());

    // A properties byte beyond the largest lc/lp/pb combination.
    std::vector<uint8_t> badProperties = block;
    badProperties[0] = 225;
    sourceSize = badProperties.size();
    destinationSize = out.size();
    EXPECT_FALSE(decoder.DecompressMemory(badProperties.data(), &sourceSize, out.data(), &destinationSize));

    // Input that ends before the output is complete.
    sourceSize = block.size() / 2;
    destinationSize = out.size();
    EXPECT_FALSE(decoder.DecompressMemory(block.data(), &sourceSize, out.data(), &destinationSize));
}

TEST(LzmaDecompressor, SmallStepsYieldTheSameBytesAsOneWholeDecode)
{
    const std::vector<uint8_t> data = SampleData(200000);
    const std::vector<uint8_t> block = LzmaBlock(data);
    LzmaDecompressor decoder;
    struct Case
    {
        size_t inputStep;
        size_t outputStep;
    };
    for (const Case c : {Case{3, 1000}, Case{7, 17}, Case{1 << 16, 1 << 16}, Case{block.size(), data.size()}})
    {
        StreamState stream(decoder);
        EXPECT_EQ(DecodeInSteps(decoder, stream.state, block, data.size(), c.inputStep, c.outputStep), data)
            << c.inputStep << "/" << c.outputStep;
    }
}

TEST(LzmaDecompressor, StepWithoutNewInputSucceedsWithNothingProduced)
{
    const std::vector<uint8_t> data = SampleData(50000);
    const std::vector<uint8_t> block = LzmaBlock(data);
    LzmaDecompressor decoder;
    StreamState stream(decoder);
    std::vector<uint8_t> out(data.size());

    uint64_t sourceSize = 40; // the properties and a few bytes of the stream
    uint64_t destinationSize = out.size();
    ASSERT_TRUE(decoder.DecompressStream(stream.state, block.data(), &sourceSize, out.data(),
                                         &destinationSize, false));
    const uint64_t consumed = sourceSize;
    EXPECT_LE(consumed, 40u);

    uint64_t noInput = 0;
    uint64_t room = out.size() - destinationSize;
    EXPECT_TRUE(decoder.DecompressStream(stream.state, block.data() + consumed, &noInput,
                                         out.data() + destinationSize, &room, false));
    EXPECT_EQ(noInput, 0u);
    EXPECT_EQ(room, 0u);
}

TEST(LzmaDecompressor, StreamStepsRefuseAMissingStateOrShortProperties)
{
    const std::vector<uint8_t> block = LzmaBlock(SampleData(100));
    LzmaDecompressor decoder;
    std::vector<uint8_t> out(100);
    uint64_t sourceSize = block.size();
    uint64_t destinationSize = out.size();
    EXPECT_FALSE(
        decoder.DecompressStream(nullptr, block.data(), &sourceSize, out.data(), &destinationSize, true));

    StreamState stream(decoder);
    sourceSize = 4;
    EXPECT_FALSE(decoder.DecompressStream(stream.state, block.data(), &sourceSize, out.data(),
                                          &destinationSize, true));

    std::vector<uint8_t> badProperties = block;
    badProperties[0] = 0xFF;
    sourceSize = badProperties.size();
    EXPECT_FALSE(decoder.DecompressStream(stream.state, badProperties.data(), &sourceSize, out.data(),
                                          &destinationSize, true));
    decoder.ReleaseStreamState(nullptr); // releasing nothing is harmless
}

TEST(LzmaDecompressor, ResettingAStateStartsTheStreamOver)
{
    const std::vector<uint8_t> data = SampleData(30000);
    const std::vector<uint8_t> block = LzmaBlock(data);
    LzmaDecompressor decoder;
    StreamState stream(decoder);

    std::vector<uint8_t> partial(1000);
    uint64_t sourceSize = block.size();
    uint64_t destinationSize = partial.size();
    ASSERT_TRUE(decoder.DecompressStream(stream.state, block.data(), &sourceSize, partial.data(),
                                         &destinationSize, false));
    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), data.begin()));

    void* const before = stream.state;
    ASSERT_TRUE(decoder.CreateStreamState(&stream.state));
    EXPECT_EQ(stream.state, before); // the same state, reset in place
    EXPECT_EQ(DecodeInSteps(decoder, stream.state, block, data.size(), 4096, 4096), data);

    // A state reset before its properties were ever read is just as usable.
    ASSERT_TRUE(decoder.CreateStreamState(&stream.state));
    ASSERT_TRUE(decoder.CreateStreamState(&stream.state));
    EXPECT_EQ(DecodeInSteps(decoder, stream.state, block, data.size(), 100, 333), data);
}

TEST(LzmaDecompressor, IsWhatTheFactoryGivesForLzmaData)
{
    IDecompressor* decoder = CreateDecompressor(kCompressionLzma, kMemTest);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->GetCompressionType(), kCompressionLzma);

    const std::vector<uint8_t> data = SampleData(777);
    const std::vector<uint8_t> block = LzmaBlock(data);
    std::vector<uint8_t> out(data.size());
    uint64_t sourceSize = block.size();
    uint64_t destinationSize = out.size();
    EXPECT_TRUE(decoder->DecompressMemory(block.data(), &sourceSize, out.data(), &destinationSize));
    EXPECT_EQ(out, data);
    VEMRO_DELETE(decoder, kMemTest);
}
