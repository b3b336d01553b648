#include "tools/datafolder/DataFolderBuilder.h"

#include <algorithm>
#include <cstdio>

namespace datafolder
{
namespace
{
using sfbuild::TreeNode;
using sfbuild::TreeNodes;
using sfbuild::Value;

enum : uint32_t
{
    kAlignAfter = 0x4000,
    kDescendantAligns = 0x8000,
    kStringArrayFlags = 0x4001,
    kInternal = 0x1,
};

// A field node: type, name, size, depth, flags, version.
TreeNode Field(const char* type, const char* name, int32_t size, uint8_t depth, uint32_t flags = 0,
               int16_t version = 1)
{
    TreeNode node;
    node.type = type;
    node.name = name;
    node.byteSize = size;
    node.depth = depth;
    node.metaFlags = flags;
    node.version = version;
    return node;
}

// A string field: its node, the character array, its size and its characters.
void AppendString(TreeNodes& nodes, const char* name, uint8_t depth)
{
    nodes.push_back(Field("string", name, -1, depth, kDescendantAligns));
    TreeNode array = Field("Array", "Array", -1, uint8_t(depth + 1), kStringArrayFlags);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(Field("int", "size", 4, uint8_t(depth + 2), kInternal));
    nodes.push_back(Field("char", "data", 1, uint8_t(depth + 2), kInternal));
}

Value Axis(const std::string& name, const std::string& negative, const std::string& positive,
           const std::string& altNegative, const std::string& altPositive, double gravity, double dead,
           double sensitivity, int snap, int type, int axis)
{
    return Value::Fields({
        {"m_Name", Value::Text(name)},
        {"negativeButton", Value::Text(negative)},
        {"positiveButton", Value::Text(positive)},
        {"altNegativeButton", Value::Text(altNegative)},
        {"altPositiveButton", Value::Text(altPositive)},
        {"gravity", Value::Real(gravity)},
        {"dead", Value::Real(dead)},
        {"sensitivity", Value::Real(sensitivity)},
        {"snap", Value::Int(snap)},
        {"type", Value::Int(type)},
        {"axis", Value::Int(axis)},
    });
}
} // namespace

TreeNodes NumberTree(TreeNodes nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].index = int32_t(i);
    return nodes;
}

TreeNodes TimeManagerTree()
{
    return NumberTree({
        Field("TimeManager", "Base", 16, 0),
        Field("float", "Fixed Timestep", 4, 1),
        Field("float", "Maximum Allowed Timestep", 4, 1),
        Field("float", "m_TimeScale", 4, 1),
        Field("float", "Maximum Particle Timestep", 4, 1),
    });
}

TreeNodes InputManagerTree()
{
    TreeNodes nodes;
    nodes.push_back(Field("InputManager", "Base", -1, 0, kDescendantAligns, 2));
    nodes.push_back(Field("vector", "m_Axes", -1, 1, kDescendantAligns));
    TreeNode array = Field("Array", "Array", -1, 2, kDescendantAligns);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(Field("int", "size", 4, 3));
    nodes.push_back(Field("InputAxis", "data", -1, 3, kDescendantAligns, 3));
    AppendString(nodes, "m_Name", 4);
    AppendString(nodes, "descriptiveName", 4);
    AppendString(nodes, "descriptiveNegativeName", 4);
    AppendString(nodes, "negativeButton", 4);
    AppendString(nodes, "positiveButton", 4);
    AppendString(nodes, "altNegativeButton", 4);
    AppendString(nodes, "altPositiveButton", 4);
    nodes.push_back(Field("float", "gravity", 4, 4));
    nodes.push_back(Field("float", "dead", 4, 4));
    nodes.push_back(Field("float", "sensitivity", 4, 4));
    nodes.push_back(Field("bool", "snap", 1, 4));
    nodes.push_back(Field("bool", "invert", 1, 4, kAlignAfter));
    nodes.push_back(Field("int", "type", 4, 4));
    nodes.push_back(Field("int", "axis", 4, 4));
    nodes.push_back(Field("int", "joyNum", 4, 4));
    return NumberTree(nodes);
}

std::vector<ManagerObject> DefaultGlobalManagers()
{
    std::vector<ManagerObject> managers;
    ManagerObject input;
    input.slot = 1;
    input.classID = 13;
    input.tree = InputManagerTree();
    input.value = Value::Fields(
        {{"m_Axes", Value::List({
                        Axis("Horizontal", "left", "right", "a", "d", 3, 0.001, 3, 1, 0, 0),
                        Axis("Vertical", "down", "up", "s", "w", 3, 0.001, 3, 1, 0, 0),
                        Axis("Fire1", "", "left ctrl", "", "mouse 0", 1000, 0.001, 1000, 0, 0, 0),
                        Axis("Submit", "", "return", "", "joystick button 0", 1000, 0.001, 1000, 0, 0, 0),
                        Axis("Cancel", "", "escape", "", "joystick button 1", 1000, 0.001, 1000, 0, 0, 0),
                    })}});
    managers.push_back(input);

    ManagerObject time;
    time.slot = 7;
    time.classID = 5;
    time.tree = TimeManagerTree();
    time.value = Value::Fields({
        {"Fixed Timestep", Value::Real(0.02)},
        {"Maximum Allowed Timestep", Value::Real(1.0 / 3.0)},
        {"m_TimeScale", Value::Real(1.0)},
        {"Maximum Particle Timestep", Value::Real(0.03)},
    });
    managers.push_back(time);
    return managers;
}

sfbuild::SerializedFileBuilder MakeGlobalGameManagers(const std::vector<ManagerObject>& managers,
                                                      const Options& options)
{
    std::vector<const ManagerObject*> bySlot;
    for (const ManagerObject& manager : managers)
        bySlot.push_back(&manager);
    // The object table is ordered by path identifier.
    std::sort(bySlot.begin(), bySlot.end(),
              [](const ManagerObject* a, const ManagerObject* b) { return a->slot < b->slot; });

    sfbuild::SerializedFileBuilder builder;
    builder.bigEndian = options.bigEndian;
    builder.hasTypeTrees = options.typeTrees;
    for (const ManagerObject* manager : bySlot)
    {
        uint32_t typeIndex = 0;
        while (typeIndex < builder.types.size() && builder.types[typeIndex].classID != manager->classID)
            ++typeIndex;
        if (typeIndex == builder.types.size())
        {
            sfbuild::TypeRecord type;
            type.classID = manager->classID;
            if (options.typeTrees)
                type.tree = manager->tree;
            builder.types.push_back(type);
        }
        sfbuild::ObjectRecord object;
        object.pathID = manager->slot + 1;
        object.type = typeIndex;
        object.data = manager->tree.empty()
                          ? std::vector<uint8_t>()
                          : sfbuild::WriteValue(manager->tree, manager->value, options.bigEndian);
        builder.objects.push_back(object);
    }
    return builder;
}

bool WriteDataFolder(const std::string& folder, const std::vector<ManagerObject>& managers,
                     const Options& options)
{
    const std::vector<uint8_t> bytes = MakeGlobalGameManagers(managers, options).Build();
    const std::string path = folder + "/globalgamemanagers";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return written && closed;
}
} // namespace datafolder
