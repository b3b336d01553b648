// LoadImage (decode into the texture's pixels, then the upload, here to a device that only records)
// beside the libraries' own decodes of the same files into a plain buffer: a 256 x 256 PNG through
// libpng's simplified reader and a 256 x 256 JPEG through libjpeg's memory source.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/graphics/ImageLoading.h"
#include "Runtime/graphics/Texture2D.h"
#include "TestSupport/RecordingGfxDevice.h"
#include "TestSupport/StoredObjectModel.h"
#include "tools/imagebuild/ImageFixtures.h"

namespace
{
constexpr uint32_t kSide = 256;

// A picture with edges and gradients, so both codecs have real work.
std::vector<uint8_t> BenchPicture()
{
    std::vector<uint8_t> rgb(size_t(kSide) * kSide * 3);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
        {
            uint8_t* p = &rgb[(size_t(y) * kSide + x) * 3];
            p[0] = uint8_t(x);
            p[1] = uint8_t((x ^ y) * 3);
            p[2] = uint8_t(((x / 16 + y / 16) & 1) != 0 ? 230 : y);
        }
    return rgb;
}

std::vector<uint8_t> BenchPng()
{
    const std::vector<uint8_t> rgb = BenchPicture();
    imagebuild::PngSpec spec;
    spec.width = kSide;
    spec.height = kSide;
    std::vector<std::vector<uint8_t>> rows;
    for (uint32_t y = 0; y < kSide; ++y)
        rows.emplace_back(rgb.begin() + long(y) * kSide * 3, rgb.begin() + long(y + 1) * kSide * 3);
    return imagebuild::WritePng(spec, rows);
}

std::vector<uint8_t> BenchJpeg()
{
    return imagebuild::WriteJpeg(kSide, kSide, BenchPicture(), 85);
}

struct BenchWorld
{
    BenchWorld()
    {
        StartStoredObjectModel(&RegisterTexture2DClass);
        SetGfxDevice(&device);
    }
    vemro_test::RecordingGfxDevice device;
};

BenchWorld& World()
{
    static BenchWorld world;
    return world;
}

void LoadImageLoop(benchmark::State& state, const std::vector<uint8_t>& file)
{
    World();
    Texture2D texture(kMemTexture);
    for (auto _ : state)
    {
        if (!LoadImage(texture, file.data(), file.size(), 0, false) ||
            texture.GetDataWidth() != int32_t(kSide))
            state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(texture.GetRawImageData());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_LoadImagePng(benchmark::State& state)
{
    LoadImageLoop(state, BenchPng());
}

void BM_LibpngDecode(benchmark::State& state)
{
    const std::vector<uint8_t> file = BenchPng();
    std::vector<uint8_t> rgba;
    for (auto _ : state)
    {
        uint32_t width = 0, height = 0;
        bool alpha = false;
        if (!imagebuild::DecodePngRGBA(file, rgba, width, height, alpha))
            state.SkipWithError("libpng refused the file");
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_LoadImageJpeg(benchmark::State& state)
{
    LoadImageLoop(state, BenchJpeg());
}

void BM_LibjpegDecode(benchmark::State& state)
{
    const std::vector<uint8_t> file = BenchJpeg();
    std::vector<uint8_t> rgb;
    for (auto _ : state)
    {
        uint32_t width = 0, height = 0;
        if (!imagebuild::DecodeJpegRGB(file, rgb, width, height))
            state.SkipWithError("libjpeg refused the file");
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

BENCHMARK(BM_LoadImagePng);
BENCHMARK(BM_LibpngDecode);
BENCHMARK(BM_LoadImageJpeg);
BENCHMARK(BM_LibjpegDecode);
} // namespace
