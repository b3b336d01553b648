// vemro-datacorpus DIR: writes the seed corpus of the player's data-folder fuzz target into DIR:
// the default data folder with and without type trees, in both byte orders, each packed into one
// file (DataFolderPack.h).
// Regenerate with: vemro-datacorpus fuzz/corpus/player_data_folder
#include <cstdio>
#include <string>

#include "tools/datafolder/DataFolderBuilder.h"
#include "tools/datafolder/DataFolderPack.h"
#include "tools/sfbuild/FileWriter.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-datacorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const bool bigEndian : {false, true})
    {
        for (const bool typeTrees : {true, false})
        {
            datafolder::Options options;
            options.bigEndian = bigEndian;
            options.typeTrees = typeTrees;
            const std::vector<uint8_t> packed = datafolder::PackDataFolder(
                datafolder::MakeGlobalGameManagers(datafolder::DefaultGlobalManagers(), options).Build(),
                datafolder::MakeGlobalGameManagers({datafolder::DefaultPreloadData()}, options).Build());
            const std::string name =
                dir + "/default_" + (bigEndian ? "be" : "le") + (typeTrees ? "_trees" : "_plain");
            if (!sfbuild::WriteFileBytes(name, packed))
                return 1;
        }
    }
    return 0;
}
