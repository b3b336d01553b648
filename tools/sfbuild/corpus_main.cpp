// vemro-sfcorpus DIR: writes the seed corpus of the serialized-file fuzz target into DIR.
// Regenerate with: vemro-sfcorpus fuzz/corpus/serialized_file
#include <cstdio>
#include <string>

#include "tools/sfbuild/SampleFiles.h"

namespace
{
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}
} // namespace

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
        if (!WriteFile(name, sfbuild::MakeSampleFile(seed.version, seed.bigEndian).Build()))
        {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
