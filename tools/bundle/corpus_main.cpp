// vemro-bundlecorpus DIR: writes the seed corpora of the bundle-object and cache-header fuzz targets
// into DIR/bundle_objects and DIR/cache_headers (which must exist).
// Regenerate with: vemro-bundlecorpus fuzz/corpus
#include <cstdio>
#include <string>

#include "tools/bundle/BundleBuilder.h"
#include "tools/sfbuild/SerializedFileBuilder.h"

namespace
{
bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return archbuild::WriteWholeFile(path, bytes);
}

std::vector<uint8_t> WithSelector(uint8_t selector, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out(bytes.size() + 1);
    out[0] = selector;
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i + 1] = bytes[i];
    return out;
}

// A manifest laid out by hand: name, names map, variant set, infos map.
std::vector<uint8_t> Manifest(bool bigEndian)
{
    sfbuild::ByteWriter w(bigEndian);
    w.U32(8).Bytes("manifest", 8);
    w.U32(2).U32(0).U32(6).Bytes("heroes", 6).U16(0).U32(1).U32(5).Bytes("field", 5).U8(0).U16(0);
    w.U32(1).U32(1);
    w.U32(1).U32(1);
    for (int i = 0; i < 16; ++i)
        w.U8(uint8_t(i));
    w.U32(1).U32(0);
    return w.Data();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-bundlecorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bundlebuild::BundleSpec spec;
    spec.assets = {{"assets/a/hero.prefab", "hero"}, {"assets/b/hero.prefab", "hero b"}};
    spec.dependencies = {"shared"};
    const std::vector<uint8_t> object = bundlebuild::BuildBundleObject(spec);
    bool ok = Write(dir + "/bundle_objects/asset_bundle_le.bin", WithSelector(0, object)) &&
              Write(dir + "/bundle_objects/manifest_le.bin", WithSelector(2, Manifest(false))) &&
              Write(dir + "/bundle_objects/manifest_be.bin", WithSelector(3, Manifest(true)));
    const char* headers[] = {"-1\n1800000000\n1\n__data\n", "-1\n1800000000\n0\n",
                             "1800000000\n1\n1700000000\n", "123\n"};
    for (size_t i = 0; i < sizeof(headers) / sizeof(headers[0]); ++i)
    {
        const std::string text = headers[i];
        ok = ok && Write(dir + "/cache_headers/header" + std::to_string(i) + ".txt",
                         std::vector<uint8_t>(text.begin(), text.end()));
    }
    return ok ? 0 : 1;
}
