// vemro-meshcorpus DIR: writes the seed corpus of the mesh record fuzz target into DIR.
// Regenerate with: vemro-meshcorpus fuzz/corpus/mesh_records
// Each seed is one selector byte (bit 0: compressed mesh, else vertex data; bit 1: the other byte
// order; bit 2: a whole mesh, bit 0 then reading it as a copy) followed by the record.
#include <cstdio>
#include <string>

#include "tools/sfbuild/FileWriter.h"
#include "tools/sfbuild/MeshRecords.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-meshcorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (int selector = 0; selector < 4; ++selector)
    {
        const bool compressed = (selector & 1) != 0;
        const bool bigEndian = (selector & 2) != 0;
        std::vector<uint8_t> bytes(1, uint8_t(selector));
        const std::vector<uint8_t> record = compressed ? sfbuild::SampleCompressedMeshBytes(bigEndian)
                                                       : sfbuild::SampleVertexDataBytes(bigEndian);
        bytes.insert(bytes.end(), record.begin(), record.end());
        const std::string name =
            dir + (compressed ? "/compressed_mesh" : "/vertex_data") + (bigEndian ? "_be" : "_le") + ".bin";
        if (!sfbuild::WriteFileBytes(name, bytes))
            return 1;
    }
    for (int compression : {0, 2})
        for (bool bigEndian : {false, true})
        {
            std::vector<uint8_t> bytes(1, uint8_t(4 | (bigEndian ? 2 : 0)));
            const std::vector<uint8_t> mesh = sfbuild::SampleMeshBytes(bigEndian, compression);
            bytes.insert(bytes.end(), mesh.begin(), mesh.end());
            const std::string name =
                dir + "/mesh_level" + std::to_string(compression) + (bigEndian ? "_be" : "_le") + ".bin";
            if (!sfbuild::WriteFileBytes(name, bytes))
                return 1;
        }
    return 0;
}
