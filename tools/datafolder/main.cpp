// vemro-datafolder [--pack lz4|lzma] [--scene FILE] FOLDER: writes the data folder the player starts
// from into FOLDER (which must exist): "globalgamemanagers" with the global managers whose classes
// exist, "globalgamemanagers.assets" with their preload data, and the engine's built-in resources
// file "vemro default resources" with the error, clear and sample shaders. With --scene the first scene
// "level0" and its "sharedassets0.assets" are written from the scene description in FILE (with the
// meshes, textures, unlit shaders and materials it describes), and the
// build settings list it as "Assets/<FILE's name>.vemro". With --pack the files go into the player
// data archive "data.vemro3d" instead (LZMA blocks info; LZ4 or LZMA blocks), and no loose file
// stays.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/archive/ArchiveBuilder.h"
#include "tools/datafolder/DataFolderBuilder.h"
#include "tools/datafolder/DefaultResources.h"
#include "tools/datafolder/SceneAssets.h"
#include "tools/datafolder/SceneBuilder.h"

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: vemro-datafolder [--pack lz4|lzma] [--scene FILE] FOLDER\n");
    return 2;
}

bool PackFolder(const std::string& folder, archbuild::Kind kind, bool withScene)
{
    std::vector<archbuild::Node> nodes;
    std::vector<const char*> names = {"globalgamemanagers", "globalgamemanagers.assets",
                                      datafolder::kDefaultResourcesFileName};
    if (withScene)
        names.insert(names.end(), {"level0", "sharedassets0.assets"});
    for (const char* name : names)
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

// The build's path of a scene described in `file`: "Assets/" + its name without folder and extension
// + ".vemro".
std::string ScenePathOf(const std::string& file)
{
    std::string name =
        file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    return "Assets/" + name + ".vemro";
}

int main(int argc, char** argv)
{
    archbuild::Kind pack = archbuild::kNone;
    bool packed = false;
    std::string sceneFile;
    int first = 1;
    while (first + 1 < argc && argv[first][0] == '-' && argv[first][1] == '-')
    {
        if (std::strcmp(argv[first], "--pack") == 0 && !packed)
        {
            if (std::strcmp(argv[first + 1], "lz4") == 0)
                pack = archbuild::kLz4;
            else if (std::strcmp(argv[first + 1], "lzma") == 0)
                pack = archbuild::kLzma;
            else
                return Usage();
            packed = true;
        }
        else if (std::strcmp(argv[first], "--scene") == 0 && sceneFile.empty())
            sceneFile = argv[first + 1];
        else
            return Usage();
        first += 2;
    }
    if (argc != first + 1)
        return Usage();
    const std::string folder = argv[first];
    std::vector<datafolder::ManagerObject> managers = datafolder::DefaultGlobalManagers();

    datafolder::SceneDescription scene;
    if (!sceneFile.empty())
    {
        std::ifstream in(sceneFile);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!in || !datafolder::ParseSceneDescription(text.str(), scene, error))
        {
            std::fprintf(stderr, "vemro-datafolder: %s: %s\n", sceneFile.c_str(),
                         error.empty() ? "cannot be read" : error.c_str());
            return 1;
        }
        for (datafolder::ManagerObject& manager : managers)
            if (manager.slot == 10)
                manager.value.fields.emplace_back(
                    "scenes", sfbuild::Value::List({sfbuild::Value::Text(ScenePathOf(sceneFile))}));
    }

    if (!datafolder::WriteDataFolder(folder, managers))
        return 1;
    // A player draws nothing without the error and clear shaders, and their program blobs are laid
    // out by the shader builder on the engine's own shader writer: that is why this tool, unlike the
    // rest of the data-folder writer, links the engine's shader module.
    datafolder::InitializeShaderBuilderRuntime();
    if (!datafolder::WriteDefaultResources(folder))
        return 1;
    if (!sceneFile.empty() && !datafolder::WriteSceneWithAssets(folder, 0, scene))
    {
        std::fprintf(stderr, "vemro-datafolder: cannot write the scene into %s\n", folder.c_str());
        return 1;
    }
    const char* sceneNote = sceneFile.empty() ? "" : ", the first scene";
    if (packed)
    {
        if (!PackFolder(folder, pack, !sceneFile.empty()))
            return 1;
        std::printf("wrote %s/data.vemro3d (%zu managers, their preload data, the built-in resources%s)\n",
                    folder.c_str(), managers.size(), sceneNote);
        return 0;
    }
    std::printf("wrote %s/globalgamemanagers (%zu managers), its preload data, the built-in resources%s\n",
                folder.c_str(), managers.size(), sceneNote);
    return 0;
}
