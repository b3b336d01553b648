#include "Runtime/core/geometry/VertexLayout.h"

#include <initializer_list>

int GetVertexChannelFormatSize(int format) noexcept
{
    static const int kSizes[kVertexFormatCount] = {4, 2, 1, 1, 4};
    return format >= 0 && format < kVertexFormatCount ? kSizes[format] : 0;
}

bool IsVertexLayoutAlignedFloat(const ChannelInfo channels[kShaderChannelCount]) noexcept
{
    for (int channel : {0, 1, 7})
    {
        if (channels[channel].dimension != 0 && channels[channel].format != 0)
            return false;
    }
    int bytes = 0;
    for (int channel = 3; channel <= 6; ++channel)
        bytes += channels[channel].dimension * GetVertexChannelFormatSize(channels[channel].format);
    return bytes % 4 == 0;
}

bool VertexChannelFormatsMatch(const ChannelInfo channels[kShaderChannelCount], uint32_t mask,
                               const uint8_t formatAndDimension[][2]) noexcept
{
    for (int channel = 2; channel <= 6; ++channel)
    {
        if ((mask & (1u << channel)) == 0)
            continue;
        if (channels[channel].format != formatAndDimension[channel][0] ||
            channels[channel].dimension != formatAndDimension[channel][1])
            return false;
    }
    return true;
}
