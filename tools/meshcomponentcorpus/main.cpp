// vemro-meshcomponentcorpus DIR: writes the seed corpus of the stored mesh filter and mesh
// renderer fuzz target into DIR: both components laid out by the serialized-file builder's
// hand-written trees (the filter also under its older mesh name), in both byte orders and for the
// converting reader. Each seed starts with the target's flags byte.
// Regenerate with: vemro-meshcomponentcorpus fuzz/corpus/mesh_components_read
#include <cstdio>
#include <string>
#include <vector>

#include "tools/sfbuild/MeshComponentTrees.h"
#include "tools/sfbuild/ValueWriter.h"

namespace
{
using sfbuild::Value;

bool WriteSeed(const std::string& path, uint8_t flags, const std::vector<uint8_t>& data)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(&flags, 1, 1, file) == 1;
    written = written && std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && written;
}

Value Pointer(int64_t pathID)
{
    return Value::Fields({{"m_FileID", Value::Int(0)}, {"m_PathID", Value::Int(pathID)}});
}

Value CorpusRenderer()
{
    return Value::Fields({
        {"m_Enabled", Value::Int(1)},
        {"m_CastShadows", Value::Int(1)},
        {"m_ReceiveShadows", Value::Int(1)},
        {"m_LightmapIndex", Value::Int(3)},
        {"m_Materials", Value::List({Pointer(11), Pointer(0), Pointer(12)})},
        {"m_StaticBatchInfo",
         Value::Fields({{"firstSubMesh", Value::Int(1)}, {"subMeshCount", Value::Int(2)}})},
        {"m_StaticBatchRoot", Pointer(13)},
        {"m_SortingOrder", Value::Int(-5)},
        {"m_AdditionalVertexStreams", Pointer(14)},
    });
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-meshcomponentcorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    for (bool bigEndian : {false, true})
    {
        const uint8_t order = bigEndian ? 1 : 0;
        const std::string suffix = bigEndian ? "_swapped.bin" : ".bin";
        const std::vector<uint8_t> filter = sfbuild::WriteValue(
            sfbuild::MeshFilterTree(), Value::Fields({{"m_Mesh", Pointer(7)}}), bigEndian);
        const std::vector<uint8_t> renderer =
            sfbuild::WriteValue(sfbuild::MeshRendererTree(), CorpusRenderer(), bigEndian);
        ok = ok && WriteSeed(dir + "/filter_plain" + suffix, order, filter) &&
             WriteSeed(dir + "/filter_converting" + suffix, uint8_t(order | 2), filter) &&
             WriteSeed(dir + "/renderer_plain" + suffix, uint8_t(order | 4), renderer) &&
             WriteSeed(dir + "/renderer_converting" + suffix, uint8_t(order | 6), renderer);
    }
    return ok ? 0 : 1;
}
