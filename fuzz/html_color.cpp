// Feeds untrusted colour markup to ParseHtmlColor. The text is copied into a block of exactly its
// size, so any read past it is caught; a failed parse must leave the colour white.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "Runtime/core/math/HtmlColor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<char[]> text(new char[size == 0 ? 1 : size]);
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(data[i]);
    ColorRGBA32 color(1, 2, 3, 4);
    if (!ParseHtmlColor(std::string_view(text.get(), size), color) &&
        color != ColorRGBA32(255, 255, 255, 255))
        std::abort();
    return 0;
}
