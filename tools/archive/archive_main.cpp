// vemro-archive [options] OUT [--serialized] NAME=FILE...: writes the archive OUT holding each FILE
// as the node NAME (--serialized before an entry marks it a serialized file).
//   --blocks none|lz4|lz4hc|lzma   block compression (default lz4)
//   --streamed                     the whole stream as one block (none or lzma only read back)
//   --chunk BYTES                  uncompressed bytes per chunked block (default 131072)
//   --info none|lz4|lz4hc|lzma     blocks-info compression (default none)
//   --info-at-end                  the blocks info after the data
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/archive/ArchiveBuilder.h"

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: vemro-archive [--blocks none|lz4|lz4hc|lzma] [--streamed] [--chunk BYTES]\n"
                         "                     [--info none|lz4|lz4hc|lzma] [--info-at-end] OUT\n"
                         "                     [--serialized] NAME=FILE...\n");
    return 2;
}

bool ParseKind(const char* text, archbuild::Kind& kind)
{
    const struct
    {
        const char* name;
        archbuild::Kind kind;
    } kinds[] = {{"none", archbuild::kNone},
                 {"lz4", archbuild::kLz4},
                 {"lz4hc", archbuild::kLz4HC},
                 {"lzma", archbuild::kLzma}};
    for (const auto& k : kinds)
    {
        if (std::strcmp(text, k.name) == 0)
        {
            kind = k.kind;
            return true;
        }
    }
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    archbuild::Layout layout;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--blocks" && hasValue && ParseKind(argv[i + 1], layout.blockKind))
            ++i;
        else if (option == "--info" && hasValue && ParseKind(argv[i + 1], layout.blocksInfoKind))
            ++i;
        else if (option == "--chunk" && hasValue && std::atoi(argv[i + 1]) > 0)
            layout.chunkSize = static_cast<uint32_t>(std::atoi(argv[++i]));
        else if (option == "--streamed")
            layout.streamed = true;
        else if (option == "--info-at-end")
            layout.blocksInfoAtEnd = true;
        else
            return Usage();
    }
    if (i >= argc)
        return Usage();
    const std::string out = argv[i++];
    std::vector<archbuild::Node> nodes;
    bool serialized = false;
    for (; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--serialized") == 0)
        {
            serialized = true;
            continue;
        }
        const char* equals = std::strchr(argv[i], '=');
        if (equals == nullptr || equals == argv[i])
            return Usage();
        archbuild::Node node;
        node.path.assign(argv[i], static_cast<size_t>(equals - argv[i]));
        node.flags = serialized ? 4 : 0;
        serialized = false;
        if (!archbuild::ReadWholeFile(equals + 1, node.data))
        {
            std::fprintf(stderr, "vemro-archive: cannot read %s\n", equals + 1);
            return 1;
        }
        nodes.push_back(node);
    }
    if (nodes.empty())
        return Usage();
    if (!archbuild::WriteWholeFile(out, archbuild::BuildArchive(nodes, layout).bytes))
    {
        std::fprintf(stderr, "vemro-archive: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("wrote %s (%zu nodes)\n", out.c_str(), nodes.size());
    return 0;
}
