#include "tools/datafolder/SceneBuilder.h"

#include <sstream>

#include "tools/sfbuild/FileWriter.h"

namespace datafolder
{
namespace
{
using sfbuild::FieldNode;
using sfbuild::kAlignAfter;
using sfbuild::kDescendantAligns;
using sfbuild::kInternal;
using sfbuild::kStringArrayFlags;
using sfbuild::TreeNode;
using sfbuild::TreeNodes;
using sfbuild::Value;

// Meta flags of a pointer the engine follows when it collects what an object depends on.
constexpr uint32_t kStrongInternal = 0x41;

void AppendSceneString(TreeNodes& nodes, const char* name, uint8_t depth)
{
    nodes.push_back(FieldNode("string", name, -1, depth, kDescendantAligns));
    TreeNode array = FieldNode("Array", "Array", -1, uint8_t(depth + 1), kStringArrayFlags);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, uint8_t(depth + 2), kInternal));
    nodes.push_back(FieldNode("char", "data", 1, uint8_t(depth + 2), kInternal));
}

void AppendPointer(TreeNodes& nodes, const char* type, const char* name, uint8_t depth, uint32_t flags)
{
    nodes.push_back(FieldNode(type, name, 12, depth, flags));
    nodes.push_back(FieldNode("int", "m_FileID", 4, uint8_t(depth + 1), flags));
    nodes.push_back(FieldNode("SInt64", "m_PathID", 8, uint8_t(depth + 1), flags));
}

Value Pointer(int64_t pathID)
{
    return Value::Fields({{"m_FileID", Value::Int(0)}, {"m_PathID", Value::Int(pathID)}});
}

int64_t GameObjectPathID(size_t index)
{
    return 100 + 2 * int64_t(index);
}

struct SceneManagerClass
{
    const char* name;
    int32_t classID;
};
const SceneManagerClass kSceneManagerClasses[] = {
    {"OcclusionCullingSettings", 29},
    {"RenderSettings", 104},
    {"LightmapSettings", 157},
    {"NavMeshSettings", 196},
};

void AddSceneObject(sfbuild::SerializedFileBuilder& builder, int32_t classID, const TreeNodes& tree,
                    int64_t pathID, const Value& value, const Options& options)
{
    uint32_t typeIndex = 0;
    while (typeIndex < builder.types.size() && builder.types[typeIndex].classID != classID)
        ++typeIndex;
    if (typeIndex == builder.types.size())
    {
        sfbuild::TypeRecord type;
        type.classID = classID;
        if (options.typeTrees)
            type.tree = tree;
        builder.types.push_back(type);
    }
    sfbuild::ObjectRecord object;
    object.pathID = pathID;
    object.type = typeIndex;
    object.data = sfbuild::WriteValue(tree, value, options.bigEndian);
    builder.objects.push_back(object);
}
} // namespace

bool ParseSceneDescription(const std::string& text, std::vector<SceneObject>& objects, std::string& error)
{
    objects.clear();
    std::vector<int> openAtDepth; // the last object seen at each depth
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || line[indent] == '#')
            continue;
        if (indent % 2 != 0 || indent / 2 > openAtDepth.size())
        {
            error = "line " + std::to_string(number) +
                    ": indentation must be two spaces per level below the parent";
            return false;
        }
        const size_t depth = indent / 2;
        SceneObject object;
        object.name = line.substr(indent);
        object.parent = depth == 0 ? -1 : openAtDepth[depth - 1];
        openAtDepth.resize(depth);
        openAtDepth.push_back(int(objects.size()));
        objects.push_back(object);
    }
    return true;
}

TreeNodes GameObjectTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("GameObject", "Base", -1, 0, kDescendantAligns, 5));
    nodes.push_back(FieldNode("vector", "m_Component", -1, 1, kStrongInternal));
    TreeNode array = FieldNode("Array", "Array", -1, 2, kStrongInternal);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, 3, kStrongInternal));
    nodes.push_back(FieldNode("ComponentPair", "data", 12, 3, kStrongInternal));
    AppendPointer(nodes, "PPtr<Component>", "component", 4, kStrongInternal);
    nodes.push_back(FieldNode("unsigned int", "m_Layer", 4, 1));
    AppendSceneString(nodes, "m_Name", 1);
    nodes.push_back(FieldNode("UInt16", "m_Tag", 2, 1));
    nodes.push_back(FieldNode("bool", "m_IsActive", 1, 1, kAlignAfter));
    return NumberTree(nodes);
}

TreeNodes TransformTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("Transform", "Base", -1, 0));
    AppendPointer(nodes, "PPtr<GameObject>", "m_GameObject", 1, kStrongInternal);
    nodes.push_back(FieldNode("Quaternionf", "m_LocalRotation", 16, 1));
    for (const char* axis : {"x", "y", "z", "w"})
        nodes.push_back(FieldNode("float", axis, 4, 2));
    for (const char* name : {"m_LocalPosition", "m_LocalScale"})
    {
        nodes.push_back(FieldNode("Vector3f", name, 12, 1));
        for (const char* axis : {"x", "y", "z"})
            nodes.push_back(FieldNode("float", axis, 4, 2));
    }
    nodes.push_back(FieldNode("vector", "m_Children", -1, 1, kStrongInternal));
    TreeNode array = FieldNode("Array", "Array", -1, 2, kStrongInternal);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, 3, kStrongInternal));
    AppendPointer(nodes, "PPtr<Transform>", "data", 3, kStrongInternal);
    AppendPointer(nodes, "PPtr<Transform>", "m_Father", 1, kInternal);
    return NumberTree(nodes);
}

TreeNodes SceneManagerTree(const char* className)
{
    return NumberTree({FieldNode(className, "Base", 0, 0)});
}

sfbuild::SerializedFileBuilder MakeSceneFile(const std::vector<SceneObject>& objects, const Options& options)
{
    sfbuild::SerializedFileBuilder builder;
    builder.bigEndian = options.bigEndian;
    builder.hasTypeTrees = options.typeTrees;
    int64_t pathID = 1;
    for (const SceneManagerClass& manager : kSceneManagerClasses)
        AddSceneObject(builder, manager.classID, SceneManagerTree(manager.name), pathID++, Value(), options);

    const TreeNodes gameObjectTree = GameObjectTree();
    const TreeNodes transformTree = TransformTree();
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const int64_t gameObject = GameObjectPathID(i);
        std::vector<Value> children;
        for (size_t j = 0; j < objects.size(); ++j)
            if (objects[j].parent == int(i))
                children.push_back(Pointer(GameObjectPathID(j) + 1));
        AddSceneObject(
            builder, 1, gameObjectTree, gameObject,
            Value::Fields({
                {"m_Component", Value::List({Value::Fields({{"component", Pointer(gameObject + 1)}})})},
                {"m_Name", Value::Text(objects[i].name)},
                {"m_IsActive", Value::Int(1)},
            }),
            options);
        AddSceneObject(
            builder, 4, transformTree, gameObject + 1,
            Value::Fields({
                {"m_GameObject", Pointer(gameObject)},
                {"m_LocalRotation", Value::Fields({{"w", Value::Real(1.0)}})},
                {"m_LocalScale",
                 Value::Fields({{"x", Value::Real(1.0)}, {"y", Value::Real(1.0)}, {"z", Value::Real(1.0)}})},
                {"m_Children", Value::List(children)},
                {"m_Father", objects[i].parent < 0
                                 ? Pointer(0)
                                 : Pointer(GameObjectPathID(size_t(objects[i].parent)) + 1)},
            }),
            options);
    }
    return builder;
}

sfbuild::SerializedFileBuilder MakeSceneSharedAssets(const Options& options)
{
    return MakeGlobalGameManagers({DefaultPreloadData()}, options);
}

bool WriteScene(const std::string& folder, int index, const std::vector<SceneObject>& objects,
                const Options& options)
{
    return sfbuild::WriteFileBytes(folder + "/level" + std::to_string(index),
                                   MakeSceneFile(objects, options).Build()) &&
           sfbuild::WriteFileBytes(folder + "/sharedassets" + std::to_string(index) + ".assets",
                                   MakeSceneSharedAssets(options).Build());
}
} // namespace datafolder
