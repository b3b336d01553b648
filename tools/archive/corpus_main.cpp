// vemro-archcorpus DIR: writes the seed corpora of the archive fuzz targets into DIR/archive_reader
// and DIR/archive_converter (which must exist). Regenerate with: vemro-archcorpus fuzz/corpus
#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/archive/ArchiveBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-archcorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<archbuild::Node> nodes = {{"CAB-1", archbuild::MakeCompressibleBytes(3000, 1), 4},
                                          {"assets", {}, 1},
                                          {"assets/a.txt", archbuild::MakeCompressibleBytes(300, 2), 0}};
    struct Seed
    {
        const char* name;
        archbuild::Format format;
        archbuild::Kind blocks;
        bool streamed;
        archbuild::Kind info;
        bool atEnd;
    };
    const Seed seeds[] = {
        {"fs_lz4", archbuild::kFormatFS, archbuild::kLz4, false, archbuild::kNone, false},
        {"fs_lzma_info_lzma", archbuild::kFormatFS, archbuild::kLzma, false, archbuild::kLzma, false},
        {"fs_lzma_stream", archbuild::kFormatFS, archbuild::kLzma, true, archbuild::kNone, false},
        {"fs_stored_info_end", archbuild::kFormatFS, archbuild::kNone, false, archbuild::kLz4, true},
        {"fs_lz4hc", archbuild::kFormatFS, archbuild::kLz4HC, false, archbuild::kNone, false},
        {"web_v6", archbuild::kFormatWebV6, archbuild::kLz4, false, archbuild::kNone, false},
        {"web_old", archbuild::kFormatWebOld, archbuild::kLzma, true, archbuild::kNone, false},
        {"raw_old", archbuild::kFormatRaw, archbuild::kNone, true, archbuild::kNone, false},
        {"archive_old", archbuild::kFormatArchive, archbuild::kLz4, false, archbuild::kNone, false},
    };
    for (const Seed& seed : seeds)
    {
        archbuild::Layout layout;
        layout.format = seed.format;
        layout.blockKind = seed.blocks;
        layout.streamed = seed.streamed;
        layout.blocksInfoKind = seed.info;
        layout.blocksInfoAtEnd = seed.atEnd;
        layout.chunkSize = 1024;
        const std::vector<uint8_t> bytes = archbuild::BuildArchive(nodes, layout).bytes;
        if (!archbuild::WriteWholeFile(dir + "/archive_reader/" + seed.name + ".bin", bytes))
            return 1;
        // The converter's input: a byte that picks the piece sizes and the target, then the archive.
        for (uint8_t selector : {uint8_t(0x00), uint8_t(0x81)})
        {
            std::vector<uint8_t> input(bytes.size() + 1);
            input[0] = selector;
            std::copy(bytes.begin(), bytes.end(), input.begin() + 1);
            const std::string name = std::string(seed.name) + (selector != 0 ? "_stored" : "_lz4");
            if (!archbuild::WriteWholeFile(dir + "/archive_converter/" + name + ".bin", input))
                return 1;
        }
    }
    return 0;
}
