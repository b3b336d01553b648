#include "tools/datafolder/DataFolderPack.h"

#include <algorithm>

namespace datafolder
{
std::vector<uint8_t> PackDataFolder(const std::vector<uint8_t>& managers, const std::vector<uint8_t>& assets)
{
    const uint32_t length = uint32_t(managers.size());
    std::vector<uint8_t> packed = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                                   uint8_t(length >> 24)};
    packed.insert(packed.end(), managers.begin(), managers.end());
    packed.insert(packed.end(), assets.begin(), assets.end());
    return packed;
}

PackedDataFolder UnpackDataFolder(const uint8_t* data, size_t size)
{
    if (size < 4)
        return {data, 0, data, 0};
    const size_t length =
        size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
    const size_t managers = std::min(length, size - 4);
    return {data + 4, managers, data + 4 + managers, size - 4 - managers};
}
} // namespace datafolder
