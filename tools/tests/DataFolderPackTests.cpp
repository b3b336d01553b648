#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/datafolder/DataFolderPack.h"

namespace
{
std::string Text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

TEST(DataFolderPack, EveryByteStringUnpacksIntoTwoFiles)
{
    struct Case
    {
        std::vector<uint8_t> packed;
        const char* managers;
        const char* assets;
    };
    const Case cases[] = {
        {datafolder::PackDataFolder({'g', 'g', 'm'}, {'a', 's'}), "ggm", "as"},
        {datafolder::PackDataFolder({}, {'a', 's'}), "", "as"},
        {datafolder::PackDataFolder({'g'}, {}), "g", ""},
        // A length past the end takes what is there.
        {{9, 0, 0, 0, 'g', 'g'}, "gg", ""},
        {{0xff, 0xff, 0xff, 0xff, 'g'}, "g", ""},
        // Too short for a length.
        {{}, "", ""},
        {{3, 0, 0}, "", ""},
    };
    for (const Case& c : cases)
    {
        const datafolder::PackedDataFolder folder =
            datafolder::UnpackDataFolder(c.packed.data(), c.packed.size());
        EXPECT_EQ(Text(folder.managers, folder.managersSize), c.managers);
        EXPECT_EQ(Text(folder.assets, folder.assetsSize), c.assets);
    }
}
} // namespace
