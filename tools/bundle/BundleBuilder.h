#pragma once
// Writes asset bundles on its own, without the engine: a serialized file holding the AssetBundle
// table of contents (a hand-written type tree and values) and one small named asset per entry,
// packed into an archive of any layout the archive builder makes. Streamed-scene bundles carry
// their scene paths as the container instead.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/archive/ArchiveBuilder.h"
#include "tools/sfbuild/TextureRecords.h"

namespace bundlebuild
{
struct Asset
{
    std::string path; // the container key, stored exactly as given
    std::string name; // the asset object's name
};

struct BundleSpec
{
    std::string bundleName = "bundle";
    std::string fileName = "CAB-0001"; // the serialized file's node name
    std::vector<Asset> assets;
    // Textures whose pixels go into the resource stream node fileName + ".resS", after the assets
    // (path identifiers from assets.size() + 2 on), listed in the container under their names.
    std::vector<sfbuild::StoredTexture2D> textures;
    std::vector<std::string> dependencies;
    std::vector<std::string> scenes; // scene paths: a streamed-scene bundle when not empty
    uint32_t runtimeCompatibility = 1;
    bool withSerializedFile = true;      // false leaves only a plain node
    uint32_t typeHash[4] = {0, 0, 0, 0}; // the layout hash recorded for every class of the file
    archbuild::Layout layout;
};

std::vector<uint8_t> BuildBundle(const BundleSpec& spec);
// The bundle's serialized file alone, with the AssetBundle object in the stored layout of version
// 1 (bare pointers), 2 (no runtime compatibility) or 3 (current).
std::vector<uint8_t> BuildBundleSerializedFile(const BundleSpec& spec, int version = 3);
// The AssetBundle object's own bytes (current layout, little-endian).
std::vector<uint8_t> BuildBundleObject(const BundleSpec& spec);
// What the textures' records name: the stream node under the bundle's mount folder.
std::string BundleStreamPath(const BundleSpec& spec);
} // namespace bundlebuild
