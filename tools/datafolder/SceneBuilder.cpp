#include "tools/datafolder/SceneBuilder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "tools/sfbuild/CameraTree.h"
#include "tools/sfbuild/FileWriter.h"
#include "tools/sfbuild/LightingTrees.h"
#include "tools/sfbuild/MeshComponentTrees.h"
#include "tools/sfbuild/MeshRecords.h"
#include "tools/sfbuild/TextureRecords.h"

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

namespace
{
// Numbers of the description: finite, the whole word read.
bool ReadSceneFloat(const std::string& word, float& out)
{
    if (word.empty() || std::isspace(static_cast<unsigned char>(word[0])))
        return false;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(word.c_str(), &end);
    if (end != word.c_str() + word.size() || errno != 0 || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool ReadSceneUnsigned(const std::string& word, uint32_t highest, uint32_t& out)
{
    if (word.empty() || !std::isdigit(static_cast<unsigned char>(word[0])))
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(word.c_str(), &end, 0);
    if (end != word.c_str() + word.size() || errno != 0 || value > highest)
        return false;
    out = uint32_t(value);
    return true;
}

// Exactly `count` numbers separated by commas.
bool ReadSceneFloats(const std::string& word, float* out, size_t count)
{
    size_t begin = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t comma = word.find(',', begin);
        const bool last = i + 1 == count;
        if (last != (comma == std::string::npos))
            return false;
        if (!ReadSceneFloat(word.substr(begin, last ? std::string::npos : comma - begin), out[i]))
            return false;
        begin = comma + 1;
    }
    return true;
}

bool ReadSceneColorBytes(const std::string& word, uint8_t out[4])
{
    float values[4];
    if (!ReadSceneFloats(word, values, 4))
        return false;
    for (int c = 0; c < 4; ++c)
    {
        if (values[c] < 0.0f || values[c] > 255.0f || values[c] != std::floor(values[c]))
            return false;
        out[c] = uint8_t(values[c]);
    }
    return true;
}

std::vector<std::string> SplitSceneWords(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// The settings after " | " on an object line; an empty string when all are read, else what is wrong.
std::string ReadObjectSettings(const std::string& text, SceneObject& object)
{
    for (const std::string& word : SplitSceneWords(text))
    {
        if (word == "camera")
        {
            object.camera = true;
            continue;
        }
        const size_t equals = word.find('=');
        if (equals == std::string::npos)
            return "unknown setting \"" + word + "\"";
        const std::string key = word.substr(0, equals);
        const std::string value = word.substr(equals + 1);
        bool read = false;
        if (key == "position")
            read = ReadSceneFloats(value, object.position, 3);
        else if (key == "rotation")
            read = ReadSceneFloats(value, object.rotation, 3);
        else if (key == "scale")
            read = ReadSceneFloats(value, object.scale, 3);
        else if (key == "layer")
            read = ReadSceneUnsigned(value, 31, object.layer);
        else if (key == "fov")
            read = ReadSceneFloat(value, object.fieldOfView) && object.fieldOfView > 0.0f &&
                   object.fieldOfView < 180.0f;
        else if (key == "near")
            read = ReadSceneFloat(value, object.nearClip) && object.nearClip > 0.0f;
        else if (key == "far")
            read = ReadSceneFloat(value, object.farClip) && object.farClip > 0.0f;
        else if (key == "mask")
            read = ReadSceneUnsigned(value, 0xFFFFFFFFu, object.cullingMask);
        else if (key == "clear")
            read = ReadSceneFloats(value, object.background, 4);
        else if (key == "mesh" || key == "material")
        {
            (key == "mesh" ? object.mesh : object.material) = value;
            read = !value.empty();
        }
        else
            return "unknown setting \"" + key + "\"";
        if (!read)
            return "bad value for \"" + key + "\"";
    }
    if (object.mesh.empty() != object.material.empty())
        return "a mesh renderer needs both a mesh and a material";
    if (object.camera && object.farClip <= object.nearClip)
        return "the far plane must lie beyond the near plane";
    return std::string();
}

template <class Asset>
bool NamedIn(const std::vector<Asset>& assets, const std::string& name)
{
    return std::any_of(assets.begin(), assets.end(), [&](const Asset& asset) { return asset.name == name; });
}

// An "@kind NAME: ..." line; an empty string when it is read, else what is wrong.
std::string ReadAssetLine(const std::string& line, SceneDescription& description)
{
    const size_t space = line.find(' ');
    const size_t colon = line.find(": ");
    if (space == std::string::npos || colon == std::string::npos || colon <= space + 1)
        return "an asset line reads \"@kind NAME: ...\"";
    const std::string kind = line.substr(1, space - 1);
    const std::string name = line.substr(space + 1, colon - space - 1);
    const std::vector<std::string> words = SplitSceneWords(line.substr(colon + 2));
    if (name.find(' ') != std::string::npos)
        return "an asset's name has no spaces";
    if (NamedIn(description.meshes, name) || NamedIn(description.textures, name) ||
        NamedIn(description.materials, name))
        return "\"" + name + "\" is described twice";
    if (std::max({description.meshes.size(), description.textures.size(), description.materials.size()}) >=
        kSceneMaxAssetsOfAKind)
        return "at most " + std::to_string(kSceneMaxAssetsOfAKind) + " assets of a kind";
    if (kind == "mesh")
    {
        SceneMesh mesh;
        mesh.name = name;
        if (words.empty() || words.size() > 2 || (words.size() == 2 && words[1] != "compressed"))
            return "a mesh is \"cube\" or \"quad\", optionally \"compressed\"";
        if (words[0] == "cube")
            mesh.shape = SceneMeshShape::kCube;
        else if (words[0] == "quad")
            mesh.shape = SceneMeshShape::kQuad;
        else
            return "unknown mesh shape \"" + words[0] + "\"";
        mesh.compressed = words.size() == 2;
        description.meshes.push_back(mesh);
        return std::string();
    }
    if (kind == "texture")
    {
        SceneTexture texture;
        texture.name = name;
        const size_t x = words.empty() ? std::string::npos : words[0].find('x');
        uint32_t width = 0, height = 0, cells = 2;
        if (words.size() < 4 || words.size() > 5 || words[1] != "checker" || x == std::string::npos ||
            !ReadSceneUnsigned(words[0].substr(0, x), 1024, width) ||
            !ReadSceneUnsigned(words[0].substr(x + 1), 1024, height) || width == 0 || height == 0 ||
            !ReadSceneColorBytes(words[2], texture.colors[0]) ||
            !ReadSceneColorBytes(words[3], texture.colors[1]))
            return "a texture reads \"WxH checker r,g,b,a r,g,b,a [cells=n]\", at most 1024 on a side";
        if (words.size() == 5 &&
            (words[4].rfind("cells=", 0) != 0 ||
             !ReadSceneUnsigned(words[4].substr(6), std::min(width, height), cells) || cells == 0))
            return "bad checker cell count";
        texture.width = int(width);
        texture.height = int(height);
        texture.cells = int(cells);
        description.textures.push_back(texture);
        return std::string();
    }
    if (kind == "material")
    {
        SceneMaterial material;
        material.name = name;
        if (words.size() == 2 && words[0] == "colour" && ReadSceneFloats(words[1], material.color, 4))
        {
            description.materials.push_back(material);
            return std::string();
        }
        if (words.size() == 2 && words[0] == "texture")
        {
            if (!NamedIn(description.textures, words[1]))
                return "no texture \"" + words[1] + "\" is described before it";
            material.textured = true;
            material.texture = words[1];
            description.materials.push_back(material);
            return std::string();
        }
        return "a material reads \"colour r,g,b,a\" or \"texture NAME\"";
    }
    return "unknown asset kind \"" + kind + "\"";
}
} // namespace

bool ParseSceneDescription(const std::string& text, std::vector<SceneObject>& objects, std::string& error)
{
    SceneDescription description;
    if (!ParseSceneDescription(text, description, error))
    {
        objects.clear();
        return false;
    }
    objects = std::move(description.objects);
    return true;
}

bool ParseSceneDescription(const std::string& text, SceneDescription& description, std::string& error)
{
    description = SceneDescription();
    std::vector<SceneObject>& objects = description.objects;
    std::vector<int> openAtDepth; // the last object seen at each depth
    std::vector<int> objectLines;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    const auto fail = [&](int at, const std::string& what)
    {
        error = "line " + std::to_string(at) + ": " + what;
        description = SceneDescription();
        return false;
    };
    while (std::getline(lines, line))
    {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || line[indent] == '#')
            continue;
        if (indent == 0 && line[0] == '@')
        {
            const std::string wrong = ReadAssetLine(line, description);
            if (!wrong.empty())
                return fail(number, wrong);
            continue;
        }
        if (indent % 2 != 0 || indent / 2 > openAtDepth.size())
            return fail(number, "indentation must be two spaces per level below the parent");
        const size_t depth = indent / 2;
        SceneObject object;
        object.name = line.substr(indent);
        const size_t bar = object.name.find(" | ");
        if (bar != std::string::npos)
        {
            const std::string wrong = ReadObjectSettings(object.name.substr(bar + 3), object);
            if (!wrong.empty())
                return fail(number, wrong);
            object.name.erase(bar);
        }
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
        objectLines.push_back(number);
    }
    // Assets may be described after the objects that use them.
    for (size_t i = 0; i < objects.size(); ++i)
    {
        if (!objects[i].mesh.empty() && !NamedIn(description.meshes, objects[i].mesh))
            return fail(objectLines[i], "no mesh \"" + objects[i].mesh + "\" is described");
        if (!objects[i].material.empty() && !NamedIn(description.materials, objects[i].material))
            return fail(objectLines[i], "no material \"" + objects[i].material + "\" is described");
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

namespace
{
// A pointer into the scene's shared-assets file, its first external file.
Value SharedAssetPointer(int64_t pathID)
{
    return Value::Fields({{"m_FileID", Value::Int(1)}, {"m_PathID", Value::Int(pathID)}});
}

template <class Asset>
int64_t AssetIndex(const std::vector<Asset>& assets, const std::string& name)
{
    for (size_t k = 0; k < assets.size(); ++k)
        if (assets[k].name == name)
            return int64_t(k);
    return 0;
}

Value SceneVector3(const float v[3])
{
    return Value::Fields({{"x", Value::Real(v[0])}, {"y", Value::Real(v[1])}, {"z", Value::Real(v[2])}});
}

// Turned about z, then x, then y: q = qy * qx * qz, each (x, y, z, w).
void SceneEulerToQuaternion(const float euler[3], double q[4])
{
    const double half = 3.14159265358979323846 / 360.0;
    const auto multiply = [](const double a[4], const double b[4], double out[4])
    {
        out[0] = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
        out[1] = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
        out[2] = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
        out[3] = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    };
    const double qx[4] = {std::sin(euler[0] * half), 0, 0, std::cos(euler[0] * half)};
    const double qy[4] = {0, std::sin(euler[1] * half), 0, std::cos(euler[1] * half)};
    const double qz[4] = {0, 0, std::sin(euler[2] * half), std::cos(euler[2] * half)};
    double yx[4];
    multiply(qy, qx, yx);
    multiply(yx, qz, q);
}

// The objects' cameras, mesh filters and renderers; their components are listed by AddComponents.
int64_t ComponentPathID(size_t index, int slot)
{
    return kSceneFirstComponentPathID + 4 * int64_t(index) + slot;
}

void AddRenderComponents(sfbuild::SerializedFileBuilder& builder, const SceneDescription& description,
                         size_t i, const Options& options)
{
    const SceneObject& object = description.objects[i];
    const Value owner = Pointer(GameObjectPathID(i));
    if (object.camera)
    {
        const float* c = object.background;
        AddSceneObject(builder, 20, sfbuild::CameraTree(), ComponentPathID(i, 0),
                       Value::Fields({
                           {"m_GameObject", owner},
                           {"m_Enabled", Value::Int(1)},
                           {"m_ClearFlags", Value::Int(2)}, // a solid colour
                           {"m_BackGroundColor", Value::Fields({{"r", Value::Real(c[0])},
                                                                {"g", Value::Real(c[1])},
                                                                {"b", Value::Real(c[2])},
                                                                {"a", Value::Real(c[3])}})},
                           {"m_NormalizedViewPortRect",
                            Value::Fields({{"width", Value::Real(1)}, {"height", Value::Real(1)}})},
                           {"near clip plane", Value::Real(object.nearClip)},
                           {"far clip plane", Value::Real(object.farClip)},
                           {"field of view", Value::Real(object.fieldOfView)},
                           {"orthographic size", Value::Real(5)},
                           {"m_CullingMask", Value::Fields({{"m_Bits", Value::Int(object.cullingMask)}})},
                           {"m_RenderingPath", Value::Int(-1)}, // the graphics settings' path
                           {"m_TargetEye", Value::Int(3)},
                           {"m_StereoConvergence", Value::Real(10)},
                           {"m_StereoSeparation", Value::Real(0.022)},
                       }),
                       options);
    }
    if (object.mesh.empty())
        return;
    AddSceneObject(builder, 33, sfbuild::MeshFilterTree(), ComponentPathID(i, 1),
                   Value::Fields({
                       {"m_GameObject", owner},
                       {"m_Mesh", SharedAssetPointer(kSceneFirstMeshPathID +
                                                     AssetIndex(description.meshes, object.mesh))},
                   }),
                   options);
    const auto vector4 = [](double x, double y, double z, double w)
    {
        return Value::Fields(
            {{"x", Value::Real(x)}, {"y", Value::Real(y)}, {"z", Value::Real(z)}, {"w", Value::Real(w)}});
    };
    AddSceneObject(
        builder, 23, sfbuild::MeshRendererTree(), ComponentPathID(i, 2),
        Value::Fields({
            {"m_GameObject", owner},
            {"m_Enabled", Value::Int(1)},
            {"m_LightmapIndex", Value::Int(0xFFFF)},
            {"m_LightmapIndexDynamic", Value::Int(0xFFFF)},
            {"m_LightmapTilingOffset", vector4(1, 1, 0, 0)},
            {"m_LightmapTilingOffsetDynamic", vector4(1, 1, 0, 0)},
            {"m_Materials",
             Value::List({SharedAssetPointer(kSceneFirstMaterialPathID +
                                             AssetIndex(description.materials, object.material))})},
        }),
        options);
}

sfbuild::SerializedFileBuilder MakeSceneFileOf(const SceneDescription& description, int index,
                                               const Options& options)
{
    const std::vector<SceneObject>& objects = description.objects;
    sfbuild::SerializedFileBuilder builder;
    builder.bigEndian = options.bigEndian;
    builder.hasTypeTrees = options.typeTrees;
    if (description.HasRenderAssets())
    {
        sfbuild::ExternalRecord shared;
        shared.pathName = "sharedassets" + std::to_string(index) + ".assets";
        builder.externals.push_back(shared);
    }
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
        if (objects[i].camera)
            components.push_back(Value::Fields({{"component", Pointer(ComponentPathID(i, 0))}}));
        if (!objects[i].mesh.empty())
            for (int slot : {1, 2})
                components.push_back(Value::Fields({{"component", Pointer(ComponentPathID(i, slot))}}));
        AddRenderComponents(builder, description, i, options);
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
                           {"m_Layer", Value::Int(objects[i].layer)},
                           {"m_Name", Value::Text(objects[i].name)},
                           {"m_IsActive", Value::Int(1)},
                       }),
                       options);
        double rotation[4];
        SceneEulerToQuaternion(objects[i].rotation, rotation);
        AddSceneObject(builder, 4, transformTree, gameObject + 1,
                       Value::Fields({
                           {"m_GameObject", Pointer(gameObject)},
                           {"m_LocalRotation", Value::Fields({{"x", Value::Real(rotation[0])},
                                                              {"y", Value::Real(rotation[1])},
                                                              {"z", Value::Real(rotation[2])},
                                                              {"w", Value::Real(rotation[3])}})},
                           {"m_LocalPosition", SceneVector3(objects[i].position)},
                           {"m_LocalScale", SceneVector3(objects[i].scale)},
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
} // namespace

sfbuild::SerializedFileBuilder MakeSceneFile(const std::vector<SceneObject>& objects, const Options& options)
{
    SceneDescription description;
    description.objects = objects;
    return MakeSceneFileOf(description, 0, options);
}

sfbuild::SerializedFileBuilder MakeSceneFile(const SceneDescription& description, int index,
                                             const Options& options)
{
    return MakeSceneFileOf(description, index, options);
}

void SceneMeshGeometry(SceneMeshShape shape, std::vector<float>& positions, std::vector<float>& uv,
                       std::vector<uint16_t>& indices)
{
    positions.clear();
    uv.clear();
    indices.clear();
    // Each face: its centre's axis and sign, and the two axes its corners spread along.
    struct Face
    {
        int axis;
        float sign;
        int u, v;
    };
    static const Face kCubeFaces[] = {{2, -1, 0, 1}, {2, 1, 0, 1},  {0, -1, 2, 1},
                                      {0, 1, 2, 1},  {1, -1, 0, 2}, {1, 1, 0, 2}};
    static const Face kQuadFace[] = {{2, 0, 0, 1}};
    const Face* faces = shape == SceneMeshShape::kCube ? kCubeFaces : kQuadFace;
    const size_t faceCount = shape == SceneMeshShape::kCube ? 6 : 1;
    for (size_t f = 0; f < faceCount; ++f)
    {
        const uint16_t first = uint16_t(positions.size() / 3);
        for (int corner = 0; corner < 4; ++corner)
        {
            const float cu = float(corner & 1), cv = float(corner >> 1);
            float p[3];
            p[faces[f].axis] = 0.5f * faces[f].sign;
            p[faces[f].u] = cu - 0.5f;
            p[faces[f].v] = cv - 0.5f;
            positions.insert(positions.end(), p, p + 3);
            uv.push_back(cu);
            uv.push_back(cv);
        }
        for (uint16_t k : {0, 1, 2, 2, 1, 3})
            indices.push_back(uint16_t(first + k));
    }
}

std::vector<uint8_t> SceneTexturePixels(const SceneTexture& texture)
{
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(texture.width) * size_t(texture.height) * 4);
    for (int y = 0; y < texture.height; ++y)
        for (int x = 0; x < texture.width; ++x)
        {
            const int cell = (x * texture.cells / texture.width + y * texture.cells / texture.height) % 2;
            pixels.insert(pixels.end(), texture.colors[cell], texture.colors[cell] + 4);
        }
    return pixels;
}

namespace
{
Value SceneByteList(const std::vector<uint8_t>& bytes)
{
    std::vector<Value> elements;
    elements.reserve(bytes.size());
    for (uint8_t b : bytes)
        elements.push_back(Value::Int(b));
    return Value::List(elements);
}

std::vector<uint8_t> SceneMeshBytes(const SceneMesh& mesh)
{
    std::vector<float> positions, uv;
    std::vector<uint16_t> indices;
    SceneMeshGeometry(mesh.shape, positions, uv, indices);
    const uint32_t vertexCount = uint32_t(positions.size() / 3);
    const float half[3] = {0.5f, 0.5f, mesh.shape == SceneMeshShape::kCube ? 0.5f : 0.0f};
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    const Value bounds =
        Value::Fields({{"m_Center", SceneVector3(centre)}, {"m_Extent", SceneVector3(half)}});
    const Value subMesh = Value::Fields({{"firstByte", Value::Int(0)},
                                         {"indexCount", Value::Int(int64_t(indices.size()))},
                                         {"topology", Value::Int(0)},
                                         {"firstVertex", Value::Int(0)},
                                         {"vertexCount", Value::Int(vertexCount)},
                                         {"localAABB", bounds}});
    std::vector<std::pair<std::string, Value>> fields = {
        {"m_Name", Value::Text(mesh.name)},
        {"m_SubMeshes", Value::List({subMesh})},
        {"m_MeshCompression", Value::Int(mesh.compressed ? 1 : 0)},
        // Kept readable: tests and tools read the loaded vertices back.
        {"m_IsReadable", Value::Int(1)},
        {"m_LocalAABB", bounds},
    };
    std::vector<uint32_t> indexItems(indices.begin(), indices.end());
    if (mesh.compressed)
    {
        fields.push_back(
            {"m_CompressedMesh", Value::Fields({{"m_Vertices", sfbuild::PackedFloatValue(positions, 16)},
                                                {"m_UV", sfbuild::PackedFloatValue(uv, 10)},
                                                {"m_Triangles", sfbuild::PackedIntValue(indexItems)},
                                                {"m_UVInfo", Value::Int(0x5)}})});
    }
    else
    {
        std::vector<uint8_t> indexBytes;
        for (uint16_t index : indices)
        {
            indexBytes.push_back(uint8_t(index));
            indexBytes.push_back(uint8_t(index >> 8));
        }
        // Interleaved: the position (three floats) then the first texture coordinates (two floats).
        std::vector<float> interleaved;
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            interleaved.insert(interleaved.end(), &positions[v * 3], &positions[v * 3] + 3);
            interleaved.insert(interleaved.end(), &uv[v * 2], &uv[v * 2] + 2);
        }
        std::vector<sfbuild::StoredChannel> channels(8, sfbuild::StoredChannel{0, 0, 0, 0});
        channels[0] = {0, 0, 0, 3};
        channels[3] = {0, 12, 0, 2};
        fields.push_back({"m_IndexBuffer", SceneByteList(indexBytes)});
        fields.push_back({"m_VertexData", sfbuild::VertexDataValue(1u | 8u, vertexCount, channels,
                                                                   sfbuild::FloatBytes(interleaved, false))});
    }
    return sfbuild::WriteValue(sfbuild::MeshTree(), Value::Fields(fields), false);
}
} // namespace

sfbuild::SerializedFileBuilder MakeSceneSharedAssets(const SceneDescription& description)
{
    Options plain;
    plain.typeTrees = false;
    sfbuild::SerializedFileBuilder builder = MakeGlobalGameManagers({DefaultPreloadData()}, plain);
    if (!description.HasRenderAssets())
        return builder;
    const auto addType = [&builder](int32_t classID)
    {
        sfbuild::TypeRecord type;
        type.classID = classID;
        builder.types.push_back(type);
        return uint32_t(builder.types.size() - 1);
    };
    const uint32_t meshType = addType(43);
    for (size_t k = 0; k < description.meshes.size(); ++k)
    {
        sfbuild::ObjectRecord object;
        object.pathID = kSceneFirstMeshPathID + int64_t(k);
        object.type = meshType;
        object.data = SceneMeshBytes(description.meshes[k]);
        builder.objects.push_back(object);
    }
    const uint32_t textureType = addType(sfbuild::kTexture2DClassID);
    for (size_t k = 0; k < description.textures.size(); ++k)
    {
        const SceneTexture& source = description.textures[k];
        sfbuild::StoredTexture2D texture;
        texture.name = source.name;
        texture.width = source.width;
        texture.height = source.height;
        texture.wrapMode = 1;    // clamped, so that no edge blends with the opposite one
        texture.readable = true; // as the meshes: the loaded pixels can be read back
        texture.pixels = SceneTexturePixels(source);
        sfbuild::ObjectRecord object;
        object.pathID = kSceneFirstTexturePathID + int64_t(k);
        object.type = textureType;
        object.data =
            sfbuild::WriteValue(sfbuild::Texture2DTree(), sfbuild::Texture2DValue(texture, nullptr), false);
        builder.objects.push_back(object);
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
