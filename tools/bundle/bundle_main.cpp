// vemro-bundle [--lz4|--lzma|--none] [--scenes] OUT NAME ENTRY...: writes the asset bundle NAME to
// OUT. Each ENTRY is a container path (stored as given) holding a small named asset, or with
// --scenes a scene path of a streamed-scene bundle. LZ4 bundles open in place; LZMA bundles are a
// single streamed block that loads convert.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/bundle/BundleBuilder.h"

int main(int argc, char** argv)
{
    bundlebuild::BundleSpec spec;
    spec.layout.blockKind = archbuild::kLz4;
    bool scenes = false;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i)
    {
        if (std::strcmp(argv[i], "--lz4") == 0)
            spec.layout.blockKind = archbuild::kLz4;
        else if (std::strcmp(argv[i], "--lzma") == 0)
        {
            spec.layout.blockKind = archbuild::kLzma;
            spec.layout.streamed = true;
        }
        else if (std::strcmp(argv[i], "--none") == 0)
            spec.layout.blockKind = archbuild::kNone;
        else if (std::strcmp(argv[i], "--scenes") == 0)
            scenes = true;
        else
            i = argc;
    }
    if (argc - i < 3)
    {
        std::fprintf(stderr, "usage: vemro-bundle [--lz4|--lzma|--none] [--scenes] OUT NAME ENTRY...\n");
        return 2;
    }
    const std::string out = argv[i++];
    spec.bundleName = argv[i++];
    spec.fileName = "CAB-" + spec.bundleName;
    for (; i < argc; ++i)
    {
        if (scenes)
            spec.scenes.push_back(argv[i]);
        else
        {
            const std::string path = argv[i];
            const size_t slash = path.rfind('/');
            spec.assets.push_back({path, slash == std::string::npos ? path : path.substr(slash + 1)});
        }
    }
    if (!archbuild::WriteWholeFile(out, bundlebuild::BuildBundle(spec)))
    {
        std::fprintf(stderr, "vemro-bundle: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("wrote %s\n", out.c_str());
    return 0;
}
