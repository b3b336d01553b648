// vemro-datafolder FOLDER: writes the data folder the player starts from into FOLDER (which must
// exist): "globalgamemanagers" with the global managers whose classes exist, and
// "globalgamemanagers.assets" with their preload data.
#include <cstdio>

#include "tools/datafolder/DataFolderBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-datafolder FOLDER\n");
        return 2;
    }
    const std::vector<datafolder::ManagerObject> managers = datafolder::DefaultGlobalManagers();
    if (!datafolder::WriteDataFolder(argv[1], managers))
        return 1;
    std::printf("wrote %s/globalgamemanagers (%zu managers) and its preload data\n", argv[1],
                managers.size());
    return 0;
}
