// Traces, simplifies and triangulates the outline of a small alpha image taken from the input. The
// image is bounded (at most 48 x 48) so that every run stays short.
//
// Input: width byte, height byte (each taken modulo 48, plus 1), alpha tolerance byte, flags byte
// (bit 0 hole detection, bits 1..2 extrusion - 1), detail byte (255: automatic, else byte / 254),
// then the alpha bytes row after row; missing alpha bytes are 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/core/geometry/SpriteOutline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const int32_t width = data[0] % 48 + 1;
    const int32_t height = data[1] % 48 + 1;
    const uint32_t tolerance = data[2];
    const bool holes = (data[3] & 1) != 0;
    const uint32_t extrusion = ((data[3] >> 1) & 3) + 1;
    const float detail = data[4] == 255 ? -1.0f : float(data[4]) / 254.0f;

    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 0; i + 5 < size && i < size_t(width) * size_t(height); ++i)
        pixels[i * 4 + 3] = data[i + 5];

    OutlineGenerator generator;
    generator.Generate(pixels.data(), width, height, tolerance, holes, extrusion, 1, detail, 1.0f);
    for (size_t s = 0; s < generator.GetShapeCount(); ++s)
    {
        const OutlineShape& shape = generator.GetShape(s);
        for (int i = 0; i < shape.GetPointCount(); ++i)
        {
            const OutlinePoint& p = shape.GetPoint(i);
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                std::abort();
        }
    }

    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    if (generator.Triangulate(vertices, indices, true))
    {
        if (indices.size() % 3 != 0)
            std::abort();
        for (uint16_t index : indices)
        {
            if (index >= vertices.size())
                std::abort();
        }
    }
    Rectf bounds;
    if (generator.GetBounds(bounds) != (generator.GetShapeCount() != 0))
        std::abort();
    return 0;
}
