#include "tools/datafolder/SceneBuilder.h"

#include <algorithm>
#include <sstream>

#include "tools/sfbuild/FileWriter.h"
#include "tools/sfbuild/LightingTrees.h"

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
// A field kept only in built data, and a switch shown as a check box.
constexpr uint32_t kStoredOnly = 0x10;
constexpr uint32_t kOnOffValue = 0x100;

// `flags` are the field's own meta flags; its descendants inherit all but the align mark.
void AppendSceneString(TreeNodes& nodes, const char* name, uint8_t depth, uint32_t flags = 0)
{
    nodes.push_back(FieldNode("string", name, -1, depth, kDescendantAligns | flags));
    flags &= ~uint32_t(kAlignAfter);
    TreeNode array = FieldNode("Array", "Array", -1, uint8_t(depth + 1), kStringArrayFlags | flags);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, uint8_t(depth + 2), kInternal | flags));
    nodes.push_back(FieldNode("char", "data", 1, uint8_t(depth + 2), kInternal | flags));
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

// The engine's maths types mark their stored form so that text forms write them as one value.
constexpr uint32_t kVectorValue = 0x200000;

// Script arrays and lists: a "vector" node named after the field, whose elements are `data`.
void AppendScriptArray(TreeNodes& nodes, const char* name, uint8_t depth, const char* nodeType = "vector")
{
    nodes.push_back(FieldNode(nodeType, name, -1, depth));
    TreeNode array = FieldNode("Array", "Array", -1, uint8_t(depth + 1));
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, uint8_t(depth + 2)));
}

void AppendSampleCount(TreeNodes& nodes, const char* name, uint8_t depth)
{
    nodes.push_back(FieldNode("SampleCount", name, 8, depth));
    nodes.push_back(FieldNode("int", "balls", 4, uint8_t(depth + 1)));
    nodes.push_back(FieldNode("int", "strikes", 4, uint8_t(depth + 1)));
}

// The sample behaviour's own fields in declaration order, as the engine's script writer lays them
// out: arrays and lists alike as counted arrays, a struct inline, an array of structs under the
// struct's name, a nested class field by field, a reference to a transform.
void AppendSampleBehaviourFields(TreeNodes& nodes)
{
    AppendScriptArray(nodes, "pitchCounts", 1);
    nodes.push_back(FieldNode("int", "data", 4, 3));
    AppendScriptArray(nodes, "speeds", 1);
    nodes.push_back(FieldNode("float", "data", 4, 3));
    AppendScriptArray(nodes, "bases", 1);
    nodes.push_back(FieldNode("Vector3f", "data", 12, 3, kVectorValue));
    for (const char* axis : {"x", "y", "z"})
        nodes.push_back(FieldNode("float", axis, 4, 4, kVectorValue));
    AppendSampleCount(nodes, "count", 1);
    AppendScriptArray(nodes, "history", 1, "SampleCount");
    AppendSampleCount(nodes, "data", 3);
    nodes.push_back(FieldNode("SampleUmpire", "umpire", -1, 1, kDescendantAligns));
    AppendSceneString(nodes, "name", 2);
    AppendSampleCount(nodes, "count", 2);
    nodes.push_back(FieldNode("PPtr<$Transform>", "plate", 12, 1));
    nodes.push_back(FieldNode("int", "m_FileID", 4, 2, kInternal));
    nodes.push_back(FieldNode("SInt64", "m_PathID", 8, 2, kInternal));
    nodes.push_back(FieldNode("AnimationCurve", "fatigue", -1, 1, 0, 2));
    AppendScriptArray(nodes, "m_Curve", 2);
    for (size_t i = nodes.size() - 3; i < nodes.size(); ++i)
        nodes[i].metaFlags = kInternal;
    nodes.push_back(FieldNode("Keyframe", "data", 16, 4, kInternal, 2));
    for (const char* part : {"time", "value", "inSlope", "outSlope"})
        nodes.push_back(FieldNode("float", part, 4, 5, kInternal));
    for (const char* part : {"m_PreInfinity", "m_PostInfinity", "m_RotationOrder"})
        nodes.push_back(FieldNode("int", part, 4, 2, kInternal));
}

constexpr int64_t kFirstScriptPathID = 10;
constexpr int64_t kFirstBehaviourPathID = 1000000;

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

// Behaviours of different script classes store different fields: each script's layout gets a type
// record of its own, told apart by the script identifier that behaviour records carry (here the
// script asset's path identifier), so that a reader compares and converts each against its own tree.
void AddSceneObject(sfbuild::SerializedFileBuilder& builder, int32_t classID, const TreeNodes& tree,
                    int64_t pathID, const Value& value, const Options& options, uint32_t scriptKey = 0)
{
    uint32_t typeIndex = 0;
    while (typeIndex < builder.types.size() &&
           (builder.types[typeIndex].classID != classID || builder.types[typeIndex].scriptID[0] != scriptKey))
        ++typeIndex;
    if (typeIndex == builder.types.size())
    {
        sfbuild::TypeRecord type;
        type.classID = classID;
        type.scriptID[0] = scriptKey;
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
        const size_t open = object.name.rfind(" [");
        if (open != std::string::npos && object.name.back() == ']')
        {
            std::istringstream classes(object.name.substr(open + 2, object.name.size() - open - 3));
            std::string script;
            while (classes >> script)
                object.scripts.push_back(script);
            object.name.erase(open);
        }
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

TreeNodes MonoScriptTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("MonoScript", "Base", -1, 0, kDescendantAligns, 4));
    AppendSceneString(nodes, "m_Name", 1);
    nodes.push_back(FieldNode("int", "m_ExecutionOrder", 4, 1, kStoredOnly));
    nodes.push_back(FieldNode("Hash128", "m_PropertiesHash", 16, 1, kStoredOnly));
    for (int i = 0; i < 16; ++i)
    {
        static const char* const kBytes[] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                             "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                             "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                             "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        nodes.push_back(FieldNode("UInt8", kBytes[i], 1, 2, kStoredOnly));
    }
    for (const char* name : {"m_ClassName", "m_Namespace", "m_AssemblyName"})
        AppendSceneString(nodes, name, 1, kAlignAfter | kStoredOnly);
    nodes.push_back(FieldNode("bool", "m_IsEditorScript", 1, 1, kInternal));
    return NumberTree(nodes);
}

TreeNodes MonoBehaviourTree(const std::string& scriptClass)
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("MonoBehaviour", "Base", -1, 0, kDescendantAligns));
    AppendPointer(nodes, "PPtr<GameObject>", "m_GameObject", 1, kStrongInternal);
    nodes.push_back(FieldNode("UInt8", "m_Enabled", 1, 1, kAlignAfter | kOnOffValue | kInternal));
    nodes.push_back(FieldNode("PPtr<MonoScript>", "m_Script", 12, 1));
    nodes.push_back(FieldNode("int", "m_FileID", 4, 2, kInternal));
    nodes.push_back(FieldNode("SInt64", "m_PathID", 8, 2, kInternal));
    AppendSceneString(nodes, "m_Name", 1, kAlignAfter | kInternal);
    if (scriptClass == "SampleBehaviour")
        AppendSampleBehaviourFields(nodes);
    return NumberTree(nodes);
}

Value SampleScriptValues(const std::string& scriptClass, const std::vector<SceneObject>& objects)
{
    if (scriptClass != "SampleBehaviour")
        return Value::Fields({});
    int64_t plate = 0;
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].name == "Home Plate")
            plate = GameObjectPathID(i) + 1;
    const auto count = [](int64_t balls, int64_t strikes) {
        return Value::Fields({{"balls", Value::Int(balls)}, {"strikes", Value::Int(strikes)}});
    };
    const auto vector = [](double x, double y, double z) {
        return Value::Fields({{"x", Value::Real(x)}, {"y", Value::Real(y)}, {"z", Value::Real(z)}});
    };
    const auto key = [](double time, double value, double inSlope, double outSlope)
    {
        return Value::Fields({{"time", Value::Real(time)},
                              {"value", Value::Real(value)},
                              {"inSlope", Value::Real(inSlope)},
                              {"outSlope", Value::Real(outSlope)}});
    };
    return Value::Fields({
        {"pitchCounts", Value::List({Value::Int(12), Value::Int(15), Value::Int(9)})},
        {"speeds", Value::List({Value::Real(93.5), Value::Real(88.25)})},
        {"bases", Value::List({vector(19.5, 0, 19.5), vector(0, 0, 39), vector(-19.5, 0, 19.5)})},
        {"count", count(3, 2)},
        {"history", Value::List({count(0, 1), count(1, 1), count(2, 2)})},
        {"umpire", Value::Fields({{"name", Value::Text("Kim")}, {"count", count(1, 2)}})},
        {"plate", Pointer(plate)},
        {"fatigue", Value::Fields({
                        {"m_Curve", Value::List({key(0, 1, 0, -0.02), key(6, 0.88, -0.02, -0.05),
                                                 key(9, 0.75, -0.05, 0)})},
                        {"m_PreInfinity", Value::Int(2)},
                        {"m_PostInfinity", Value::Int(8)},
                        {"m_RotationOrder", Value::Int(4)},
                    })},
    });
}

sfbuild::SerializedFileBuilder MakeSceneFile(const std::vector<SceneObject>& objects, const Options& options)
{
    sfbuild::SerializedFileBuilder builder;
    builder.bigEndian = options.bigEndian;
    builder.hasTypeTrees = options.typeTrees;
    int64_t pathID = 1;
    for (const SceneManagerClass& manager : kSceneManagerClasses)
    {
        // The render settings store the scene's lighting environment; the others store nothing yet.
        if (manager.classID == 104)
            AddSceneObject(builder, manager.classID, sfbuild::RenderSettingsTree(), pathID++,
                           sfbuild::DefaultRenderSettingsValue(), options);
        else
            AddSceneObject(builder, manager.classID, SceneManagerTree(manager.name), pathID++, Value(),
                           options);
    }

    std::vector<std::string> scriptClasses;
    for (const SceneObject& object : objects)
        for (const std::string& script : object.scripts)
            if (std::find(scriptClasses.begin(), scriptClasses.end(), script) == scriptClasses.end())
                scriptClasses.push_back(script);
    const TreeNodes scriptTree = MonoScriptTree();
    for (size_t k = 0; k < scriptClasses.size(); ++k)
        AddSceneObject(builder, 115, scriptTree, kFirstScriptPathID + int64_t(k),
                       Value::Fields({
                           {"m_Name", Value::Text(scriptClasses[k])},
                           {"m_ClassName", Value::Text(scriptClasses[k])},
                           {"m_AssemblyName", Value::Text(kSampleScriptImage)},
                       }),
                       options);

    const TreeNodes gameObjectTree = GameObjectTree();
    const TreeNodes transformTree = TransformTree();
    int64_t nextBehaviour = kFirstBehaviourPathID;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const int64_t gameObject = GameObjectPathID(i);
        std::vector<Value> children;
        for (size_t j = 0; j < objects.size(); ++j)
            if (objects[j].parent == int(i))
                children.push_back(Pointer(GameObjectPathID(j) + 1));
        std::vector<Value> components{Value::Fields({{"component", Pointer(gameObject + 1)}})};
        for (const std::string& script : objects[i].scripts)
        {
            const int64_t behaviour = nextBehaviour++;
            const int64_t scriptID =
                kFirstScriptPathID + int64_t(std::find(scriptClasses.begin(), scriptClasses.end(), script) -
                                             scriptClasses.begin());
            components.push_back(Value::Fields({{"component", Pointer(behaviour)}}));
            Value fields = SampleScriptValues(script, objects);
            fields.fields.insert(fields.fields.begin(), {
                                                            {"m_GameObject", Pointer(gameObject)},
                                                            {"m_Enabled", Value::Int(1)},
                                                            {"m_Script", Pointer(scriptID)},
                                                        });
            AddSceneObject(builder, 114, MonoBehaviourTree(script), behaviour, fields, options,
                           uint32_t(scriptID));
        }
        AddSceneObject(builder, 1, gameObjectTree, gameObject,
                       Value::Fields({
                           {"m_Component", Value::List(components)},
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
    std::sort(builder.objects.begin(), builder.objects.end(),
              [](const sfbuild::ObjectRecord& a, const sfbuild::ObjectRecord& b)
              { return a.pathID < b.pathID; });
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
