#include "tools/bundle/BundleBuilder.h"

#include "tools/datafolder/DataFolderBuilder.h"
#include "tools/sfbuild/SerializedFileBuilder.h"
#include "tools/sfbuild/ValueWriter.h"

namespace bundlebuild
{
namespace
{
using sfbuild::TreeNode;
using sfbuild::TreeNodes;
using sfbuild::Value;

using sfbuild::FieldNode;
using sfbuild::kAlignAfter;
using sfbuild::kDescendantAligns;
using sfbuild::kInternal;
using sfbuild::kStringArrayFlags;

void String(TreeNodes& nodes, const char* name, int depth)
{
    nodes.push_back(FieldNode("string", name, -1, depth, kDescendantAligns));
    TreeNode array = FieldNode("Array", "Array", -1, depth + 1, kStringArrayFlags);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, depth + 2, kInternal));
    nodes.push_back(FieldNode("char", "data", 1, depth + 2, kInternal));
}

void Pointer(TreeNodes& nodes, const char* name, int depth)
{
    nodes.push_back(FieldNode("PPtr<Object>", name, 12, depth));
    nodes.push_back(FieldNode("int", "m_FileID", 4, depth + 1, kInternal));
    nodes.push_back(FieldNode("SInt64", "m_PathID", 8, depth + 1, kInternal));
}

void ArrayOf(TreeNodes& nodes, const char* type, const char* name, int depth, uint32_t flags)
{
    nodes.push_back(FieldNode(type, name, -1, depth, flags));
    TreeNode array = FieldNode("Array", "Array", -1, depth + 1, flags);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, depth + 2));
}

void AssetInfoNode(TreeNodes& nodes, const char* name, int depth)
{
    nodes.push_back(FieldNode("AssetInfo", name, 20, depth));
    nodes.push_back(FieldNode("int", "preloadIndex", 4, depth + 1));
    nodes.push_back(FieldNode("int", "preloadSize", 4, depth + 1));
    Pointer(nodes, "asset", depth + 1);
}

TreeNodes AssetBundleTree(int version)
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("AssetBundle", "Base", -1, 0, kDescendantAligns, int16_t(version)));
    String(nodes, "m_Name", 1);
    if (version == 1)
    {
        ArrayOf(nodes, "map", "m_Container", 1, kDescendantAligns);
        nodes.push_back(FieldNode("pair", "data", -1, 3, kDescendantAligns));
        String(nodes, "first", 4);
        Pointer(nodes, "second", 4);
        Pointer(nodes, "m_MainAsset", 1);
        return datafolder::NumberTree(nodes);
    }
    ArrayOf(nodes, "vector", "m_PreloadTable", 1, 0);
    Pointer(nodes, "data", 3);
    ArrayOf(nodes, "map", "m_Container", 1, kDescendantAligns);
    nodes.push_back(FieldNode("pair", "data", -1, 3, kDescendantAligns));
    String(nodes, "first", 4);
    AssetInfoNode(nodes, "second", 4);
    AssetInfoNode(nodes, "m_MainAsset", 1);
    if (version >= 3)
        nodes.push_back(FieldNode("unsigned int", "m_RuntimeCompatibility", 4, 1));
    String(nodes, "m_AssetBundleName", 1);
    ArrayOf(nodes, "vector", "m_Dependencies", 1, kDescendantAligns);
    String(nodes, "data", 3);
    nodes.push_back(FieldNode("bool", "m_IsStreamedSceneAssetBundle", 1, 1, kAlignAfter));
    return datafolder::NumberTree(nodes);
}

Value Pointer(int64_t pathID)
{
    return Value::Fields({{"m_FileID", Value::Int(0)}, {"m_PathID", Value::Int(pathID)}});
}

Value Info(int preloadIndex, int preloadSize, int64_t pathID)
{
    return Value::Fields({{"preloadIndex", Value::Int(preloadIndex)},
                          {"preloadSize", Value::Int(preloadSize)},
                          {"asset", Pointer(pathID)}});
}

sfbuild::SerializedFileBuilder MakeSerializedFile(const BundleSpec& spec, int version,
                                                  sfbuild::ResourceStreamBuilder* stream = nullptr);

std::vector<uint8_t> SerializedFile(const BundleSpec& spec, int version,
                                    sfbuild::ResourceStreamBuilder* stream = nullptr)
{
    return MakeSerializedFile(spec, version, stream).Build();
}

sfbuild::SerializedFileBuilder MakeSerializedFile(const BundleSpec& spec, int version,
                                                  sfbuild::ResourceStreamBuilder* stream)
{
    sfbuild::SerializedFileBuilder file;
    sfbuild::TypeRecord bundleType;
    bundleType.classID = 142;
    bundleType.tree = AssetBundleTree(version);
    sfbuild::TypeRecord assetType;
    assetType.classID = 150;
    assetType.tree = datafolder::PreloadDataTree();
    for (int i = 0; i < 4; ++i)
        bundleType.typeHash[i] = assetType.typeHash[i] = spec.typeHash[i];
    file.types = {bundleType, assetType};

    std::vector<Value> preload, container;
    const bool scenes = !spec.scenes.empty();
    if (scenes)
    {
        for (const std::string& scene : spec.scenes)
            container.push_back(Value::Fields({{"first", Value::Text(scene)}, {"second", Info(0, 0, 0)}}));
    }
    for (size_t i = 0; i < spec.assets.size() && !scenes; ++i)
    {
        const int64_t pathID = int64_t(i) + 2;
        preload.push_back(Pointer(pathID));
        container.push_back(
            Value::Fields({{"first", Value::Text(spec.assets[i].path)},
                           {"second", version == 1 ? Pointer(pathID) : Info(int(i), 1, pathID)}}));
    }
    const int64_t firstTexturePathID = int64_t(spec.assets.size()) + 2;
    for (size_t i = 0; i < spec.textures.size() && !scenes && stream != nullptr; ++i)
    {
        const int64_t pathID = firstTexturePathID + int64_t(i);
        const int index = int(preload.size());
        preload.push_back(Pointer(pathID));
        container.push_back(
            Value::Fields({{"first", Value::Text(spec.textures[i].name)},
                           {"second", version == 1 ? Pointer(pathID) : Info(index, 1, pathID)}}));
    }
    std::vector<Value> dependencies;
    for (const std::string& name : spec.dependencies)
        dependencies.push_back(Value::Text(name));
    const Value bundle = Value::Fields({
        {"m_Name", Value::Text(spec.bundleName)},
        {"m_PreloadTable", Value::List(preload)},
        {"m_Container", Value::List(container)},
        {"m_MainAsset", version == 1 ? Pointer(0) : Info(0, 0, 0)},
        {"m_RuntimeCompatibility", Value::Int(spec.runtimeCompatibility)},
        {"m_AssetBundleName", Value::Text(spec.bundleName)},
        {"m_Dependencies", Value::List(dependencies)},
        {"m_IsStreamedSceneAssetBundle", Value::Int(scenes ? 1 : 0)},
    });
    sfbuild::ObjectRecord bundleObject;
    bundleObject.pathID = 1;
    bundleObject.type = 0;
    bundleObject.data = sfbuild::WriteValue(*bundleType.tree, bundle, false);
    file.objects.push_back(bundleObject);
    for (size_t i = 0; i < spec.assets.size() && !scenes; ++i)
    {
        sfbuild::ObjectRecord asset;
        asset.pathID = int64_t(i) + 2;
        asset.type = 1;
        asset.data = sfbuild::WriteValue(
            *assetType.tree, Value::Fields({{"m_Name", Value::Text(spec.assets[i].name)}}), false);
        file.objects.push_back(asset);
    }
    if (!scenes && stream != nullptr && !spec.textures.empty())
        sfbuild::AddStreamedTextures(file, spec.textures, firstTexturePathID, *stream);
    return file;
}

std::vector<uint8_t> EmptySceneFile()
{
    sfbuild::SerializedFileBuilder file;
    return file.Build();
}

std::string SceneStem(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
} // namespace

std::vector<uint8_t> BuildBundle(const BundleSpec& spec)
{
    std::vector<archbuild::Node> nodes;
    if (!spec.scenes.empty())
    {
        const std::string first = "BuildPlayer-" + SceneStem(spec.scenes[0]);
        nodes.push_back({first + ".sharedAssets", SerializedFile(spec, 3), 4});
        for (const std::string& scene : spec.scenes)
            nodes.push_back({"BuildPlayer-" + SceneStem(scene), EmptySceneFile(), 4});
    }
    else if (spec.withSerializedFile)
    {
        sfbuild::ResourceStreamBuilder stream(BundleStreamPath(spec));
        nodes.push_back({spec.fileName, SerializedFile(spec, 3, &stream), 4});
        if (!spec.textures.empty())
            nodes.push_back({spec.fileName + ".resS", stream.Bytes(), 0});
    }
    else
    {
        nodes.push_back({spec.fileName + ".resS", {1, 2, 3, 4}, 0});
    }
    return archbuild::BuildArchive(nodes, spec.layout).bytes;
}

std::vector<uint8_t> BuildBundleSerializedFile(const BundleSpec& spec, int version)
{
    return SerializedFile(spec, version);
}

std::string BundleStreamPath(const BundleSpec& spec)
{
    return "archive:/" + spec.fileName + "/" + spec.fileName + ".resS";
}

std::vector<uint8_t> BuildBundleObject(const BundleSpec& spec)
{
    return MakeSerializedFile(spec, 3).objects[0].data;
}
} // namespace bundlebuild
