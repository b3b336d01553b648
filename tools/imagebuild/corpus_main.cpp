// vemro-imagecorpus DIR: writes the seed corpus of the image-load fuzz target into DIR: small PNG
// files of every colour type (palette with transparency, 16-bit, interlaced among them) and
// baseline JPEG files, one of them cut short.
// Regenerate with: vemro-imagecorpus fuzz/corpus/load_image
#include <cstdio>
#include <string>
#include <vector>

#include "tools/imagebuild/ImageFixtures.h"

namespace
{
bool WriteSeed(const std::string& path, const std::vector<uint8_t>& data)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && written;
}

std::vector<std::vector<uint8_t>> Rows(uint32_t height, size_t rowBytes)
{
    std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(rowBytes));
    for (uint32_t y = 0; y < height; ++y)
        for (size_t i = 0; i < rowBytes; ++i)
            rows[y][i] = uint8_t(y * 31 + i * 17);
    return rows;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-imagecorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;

    struct PngSeed
    {
        const char* name;
        int colorType, bitDepth, channels;
        bool interlace;
    };
    const PngSeed pngs[] = {
        {"png_rgb8", 2, 8, 3, false},    {"png_rgba8", 6, 8, 4, false},
        {"png_grey2", 0, 2, 1, false},   {"png_grey_alpha", 4, 8, 2, false},
        {"png_rgba16", 6, 16, 4, false}, {"png_rgb8_interlaced", 2, 8, 3, true},
    };
    for (const PngSeed& seed : pngs)
    {
        imagebuild::PngSpec spec;
        spec.width = 5;
        spec.height = 3;
        spec.colorType = seed.colorType;
        spec.bitDepth = seed.bitDepth;
        spec.interlace = seed.interlace;
        const size_t rowBytes = (size_t(spec.width) * size_t(seed.channels) * size_t(seed.bitDepth) + 7) / 8;
        ok = WriteSeed(dir + "/" + seed.name, imagebuild::WritePng(spec, Rows(spec.height, rowBytes))) && ok;
    }
    imagebuild::PngSpec palette;
    palette.width = 4;
    palette.height = 4;
    palette.colorType = 3;
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    palette.trns = {0, 128};
    std::vector<std::vector<uint8_t>> indices(4, std::vector<uint8_t>{0, 1, 2, 3});
    ok = WriteSeed(dir + "/png_palette_trns", imagebuild::WritePng(palette, indices)) && ok;

    std::vector<uint8_t> rgb(16 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7);
    const std::vector<uint8_t> jpeg = imagebuild::WriteJpeg(16, 16, rgb, 80);
    ok = WriteSeed(dir + "/jpeg_16x16", jpeg) && ok;
    ok = WriteSeed(dir + "/jpeg_cut",
                   std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2))) &&
         ok;
    return ok ? 0 : 1;
}
