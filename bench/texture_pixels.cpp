// Texture pixel work beside plain loops that do the least of the same job: BlitImage converting
// RGBA32 to RGB565 beside a loop of shifts, and the ETC2 decoder beside a loop that spreads each
// block's first colour over its tile (the same reads and writes, no decoding).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/TextureDecompression.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
constexpr int kSide = 256;

std::vector<uint8_t> BenchNoise(size_t count)
{
    std::mt19937 random(17);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

void BM_BlitImageRGBA32ToRGB565(benchmark::State& state)
{
    std::vector<uint8_t> source = BenchNoise(kSide * kSide * 4);
    std::vector<uint8_t> target(kSide * kSide * 2);
    const ImageView from(kSide, kSide, kSide * 4, kTexFormatRGBA32, source.data());
    const ImageView to(kSide, kSide, kSide * 2, kTexFormatRGB565, target.data());
    for (auto _ : state)
    {
        to.BlitImage(from, kImageBlitCopy);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_PlainLoopRGBA32ToRGB565(benchmark::State& state)
{
    std::vector<uint8_t> source = BenchNoise(kSide * kSide * 4);
    std::vector<uint8_t> target(kSide * kSide * 2);
    for (auto _ : state)
    {
        for (size_t i = 0; i < size_t(kSide) * kSide; ++i)
        {
            const uint8_t* p = &source[i * 4];
            const uint16_t v = uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
            std::memcpy(&target[i * 2], &v, 2);
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_DecodeETC2RGBA8(benchmark::State& state)
{
    std::vector<uint8_t> blocks = BenchNoise(size_t(CalculateImageSize(kSide, kSide, kTexFormatETC2_RGBA8)));
    std::vector<uint8_t> pixels(kSide * kSide * 4);
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kTexFormatRGBA32, kSide, kSide, blocks.data(),
                                      kSide, kSide, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_PlainLoopSpreadBlocks(benchmark::State& state)
{
    std::vector<uint8_t> blocks = BenchNoise(size_t(CalculateImageSize(kSide, kSide, kTexFormatETC2_RGBA8)));
    std::vector<uint8_t> pixels(kSide * kSide * 4);
    const int blocksWide = kSide / 4;
    for (auto _ : state)
    {
        for (int by = 0; by < kSide / 4; ++by)
            for (int bx = 0; bx < blocksWide; ++bx)
            {
                const uint8_t* block = &blocks[(size_t(by) * blocksWide + size_t(bx)) * 16];
                uint32_t color;
                std::memcpy(&color, block + 8, 4);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        std::memcpy(
                            &pixels[((size_t(by) * 4 + size_t(y)) * kSide + size_t(bx) * 4 + size_t(x)) * 4],
                            &color, 4);
            }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

BENCHMARK(BM_BlitImageRGBA32ToRGB565);
BENCHMARK(BM_PlainLoopRGBA32ToRGB565);
BENCHMARK(BM_DecodeETC2RGBA8);
BENCHMARK(BM_PlainLoopSpreadBlocks);
} // namespace

BENCHMARK_MAIN();
