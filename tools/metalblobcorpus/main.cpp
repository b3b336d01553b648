// vemro-metalblobcorpus DIR: writes the seed corpus of the Metal program-blob fuzz target into DIR,
// each seed a blob the shader builder writes.
// Regenerate with: vemro-metalblobcorpus fuzz/corpus/metal_program_blob
#include <cstdio>
#include <string>
#include <vector>

#include "tools/shaderbuild/ShaderBuilder.h"

namespace
{
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-metalblobcorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string vertex = "#include <metal_stdlib>\nusing namespace metal;\n"
                               "vertex float4 vertMain(uint id [[vertex_id]]) { return float4(0.0); }\n";
    const std::string fragment = "#include <metal_stdlib>\nusing namespace metal;\n"
                                 "fragment half4 fragMain() { return half4(1.0h); }\n";
    bool ok = WriteFile(dir + "/vertex.bin", WriteMetalProgramBlob("vertMain", vertex));
    ok = WriteFile(dir + "/fragment.bin", WriteMetalProgramBlob("fragMain", fragment)) && ok;
    ok = WriteFile(dir + "/missing_entry.bin", WriteMetalProgramBlob("absent", fragment)) && ok;
    ok = WriteFile(dir + "/empty_source.bin", WriteMetalProgramBlob("fragMain", "")) && ok;
    return ok ? 0 : 1;
}
