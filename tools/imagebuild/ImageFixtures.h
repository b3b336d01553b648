#pragma once
// Image files written and read back by the codec libraries themselves, for tests, benchmarks and
// fuzz seeds: PNG of any colour type, depth and interlacing, baseline JPEG, and the libraries' own
// decodes to compare the engine's against.
#include <cstdint>
#include <vector>

namespace imagebuild
{
struct PngSpec
{
    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = 2; // the file's colour type: 0 grey, 2 RGB, 3 palette, 4 grey-alpha, 6 RGBA
    int bitDepth = 8;
    bool interlace = false;
    std::vector<uint8_t> palette; // RGB triples
    std::vector<uint8_t> trns;    // palette alphas
};

// rows: the file's rows from the top, packed as the file stores them. Empty on a library error.
std::vector<uint8_t> WritePng(const PngSpec& spec, const std::vector<std::vector<uint8_t>>& rows);
// rgb: width x height RGB pixels from the top row.
std::vector<uint8_t> WriteJpeg(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb, int quality);

// The library's decode to RGB from the top row (a cut stream is finished as the library does);
// false on an error.
bool DecodeJpegRGB(const std::vector<uint8_t>& data, std::vector<uint8_t>& rgb, uint32_t& width,
                   uint32_t& height);
// The library's simplified decode to 8-bit RGBA from the top row; hasAlpha tells whether the file
// has an alpha channel.
bool DecodePngRGBA(const std::vector<uint8_t>& data, std::vector<uint8_t>& rgba, uint32_t& width,
                   uint32_t& height, bool& hasAlpha);
} // namespace imagebuild
