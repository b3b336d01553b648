// vemro-datafolder [--pack lz4|lzma] FOLDER: writes the data folder the player starts from into
// FOLDER (which must exist): "globalgamemanagers" with the global managers whose classes exist, and
// "globalgamemanagers.assets" with their preload data. With --pack the files go into the player data
// archive "data.vemro3d" instead (LZMA blocks info; LZ4 or LZMA blocks), and no loose file stays.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/archive/ArchiveBuilder.h"
#include "tools/datafolder/DataFolderBuilder.h"

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: vemro-datafolder [--pack lz4|lzma] FOLDER\n");
    return 2;
}

bool PackFolder(const std::string& folder, archbuild::Kind kind)
{
    std::vector<archbuild::Node> nodes;
    for (const char* name : {"globalgamemanagers", "globalgamemanagers.assets"})
    {
        archbuild::Node node;
        node.path = name;
        node.flags = 4;
        if (!archbuild::ReadWholeFile(folder + "/" + name, node.data))
        {
            std::fprintf(stderr, "vemro-datafolder: cannot read %s/%s\n", folder.c_str(), name);
            return false;
        }
        nodes.push_back(node);
    }
    archbuild::Layout layout;
    layout.blockKind = kind;
    layout.blocksInfoKind = archbuild::kLzma;
    const std::string archive = folder + "/data.vemro3d";
    if (!archbuild::WriteWholeFile(archive, archbuild::BuildArchive(nodes, layout).bytes))
    {
        std::fprintf(stderr, "vemro-datafolder: cannot write %s\n", archive.c_str());
        return false;
    }
    for (const archbuild::Node& node : nodes)
        std::remove((folder + "/" + node.path).c_str());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    archbuild::Kind pack = archbuild::kNone;
    bool packed = false;
    int first = 1;
    if (argc == 4 && std::strcmp(argv[1], "--pack") == 0)
    {
        if (std::strcmp(argv[2], "lz4") == 0)
            pack = archbuild::kLz4;
        else if (std::strcmp(argv[2], "lzma") == 0)
            pack = archbuild::kLzma;
        else
            return Usage();
        packed = true;
        first = 3;
    }
    if (argc != first + 1)
        return Usage();
    const std::string folder = argv[first];
    const std::vector<datafolder::ManagerObject> managers = datafolder::DefaultGlobalManagers();
    if (!datafolder::WriteDataFolder(folder, managers))
        return 1;
    if (packed)
    {
        if (!PackFolder(folder, pack))
            return 1;
        std::printf("wrote %s/data.vemro3d (%zu managers and their preload data)\n", folder.c_str(),
                    managers.size());
        return 0;
    }
    std::printf("wrote %s/globalgamemanagers (%zu managers) and its preload data\n", folder.c_str(),
                managers.size());
    return 0;
}
