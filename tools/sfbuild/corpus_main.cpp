// vemro-sfcorpus DIR: writes the seed corpus of the serialized-file fuzz target into DIR.
// Regenerate with: vemro-sfcorpus fuzz/corpus/serialized_file
#include <cstdio>
#include <string>

#include "tools/sfbuild/FileWriter.h"
#include "tools/sfbuild/SampleFiles.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-sfcorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Seed
    {
        uint32_t version;
        bool bigEndian;
    };
    const Seed seeds[] = {{17, false}, {17, true}, {15, false}, {14, true},
                          {11, false}, {9, false}, {8, true},   {5, false}};
    for (const Seed& seed : seeds)
    {
        const std::string name =
            dir + "/sample_v" + std::to_string(seed.version) + (seed.bigEndian ? "_be" : "_le") + ".bin";
        if (!sfbuild::WriteFileBytes(name, sfbuild::MakeSampleFile(seed.version, seed.bigEndian).Build()))
            return 1;
    }
    return 0;
}
