#pragma once
// Writes a scene of the player's data folder from a plain description: the scene file ("level0",
// "level1", ...) with the four scene managers and one game object with a transform per described
// object, and its shared-assets file ("sharedassets0.assets", ...) whose first object is the
// scene's (empty) preload data.
//
// A description is text, one game object per line: its name, indented by two spaces per level
// below its parent, and optionally the script classes of its behaviours in brackets after a space
// ("Pitcher [Windup Tracker]"), each a class of the sample script image. Empty lines and lines
// starting with "#" say nothing.
//
// After the name (and its scripts) a line may carry " | " and settings, separated by spaces:
// "position=x,y,z", "rotation=x,y,z" (Euler angles in degrees, turned about z, then x, then y),
// "scale=x,y,z" and "layer=n" place the object; "camera" gives it a camera looking down its z axis
// ("fov=", "near=", "far=", "mask=" (the culling mask, 0x... or decimal), "clear=r,g,b,a" (its
// background colour)); "mesh=NAME material=NAME" give it a mesh filter and a mesh renderer.
// Lines starting with "@" describe the assets those name (names without spaces), kept in the scene's
// shared-assets file:
//   "@mesh NAME: cube|quad [compressed]"   a unit cube or a unit quad facing -z, with texture
//                                           coordinates; compressed meshes keep only the packed record
//   "@texture NAME: WxH checker r,g,b,a r,g,b,a [cells=n]"   an RGBA32 checkerboard of two colours
//   "@material NAME: colour r,g,b,a"       the unlit colour shader with that "_Color"
//   "@material NAME: texture TEXTURE"      the unlit texture shader with that "_MainTex"
//
// As the rest of the builder it lays the objects out along hand-written type trees; the data-folder
// test checks each tree against the class's own layout, the player's script test each sample
// behaviour's tree against a behaviour bound to that script.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datafolder/DataFolderBuilder.h"

namespace datafolder
{
struct SceneObject
{
    std::string name;
    int parent = -1;                  // index of the parent in the description, -1 for a root
    std::vector<std::string> scripts; // class names of its script behaviours, in order
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f}; // Euler angles in degrees
    float scale[3] = {1.0f, 1.0f, 1.0f};
    uint32_t layer = 0;
    bool camera = false;
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float background[4] = {49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f}; // a new camera's
    std::string mesh; // with a material: a mesh filter and a mesh renderer
    std::string material;
};

enum class SceneMeshShape
{
    kCube,
    kQuad
};

struct SceneMesh
{
    std::string name;
    SceneMeshShape shape = SceneMeshShape::kCube;
    bool compressed = false;
};

struct SceneTexture
{
    std::string name;
    int width = 0;
    int height = 0;
    int cells = 2; // checker cells along each side
    uint8_t colors[2][4] = {};
};

struct SceneMaterial
{
    std::string name;
    bool textured = false;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string texture; // a texture of the description when textured
};

struct SceneDescription
{
    std::vector<SceneObject> objects;
    std::vector<SceneMesh> meshes;
    std::vector<SceneTexture> textures;
    std::vector<SceneMaterial> materials;

    bool HasRenderAssets() const { return !meshes.empty() || !textures.empty() || !materials.empty(); }
};

// The vertices of a mesh shape: positions (x, y, z) and texture coordinates (u, v), and its triangles.
void SceneMeshGeometry(SceneMeshShape shape, std::vector<float>& positions, std::vector<float>& uv,
                       std::vector<uint16_t>& indices);
// A texture's pixels, rows bottom first, four bytes each.
std::vector<uint8_t> SceneTexturePixels(const SceneTexture& texture);

// The objects of a description in line order; false with the line number in `error` when an
// indentation skips a level or a line is indented by an odd number of spaces.
bool ParseSceneDescription(const std::string& text, std::vector<SceneObject>& objects, std::string& error);
// The whole description; false with the line number in `error` also for a setting or an asset line
// that cannot be read, a name used twice, or a mesh, material or texture no line describes.
bool ParseSceneDescription(const std::string& text, SceneDescription& description, std::string& error);

sfbuild::TreeNodes GameObjectTree();
sfbuild::TreeNodes TransformTree();
// The tree of a scene manager of the given class (the four store no fields).
sfbuild::TreeNodes SceneManagerTree(const char* className);
sfbuild::TreeNodes MonoScriptTree();
// A behaviour's fixed fields, then the stored fields of the sample script class it runs (none for
// a class the sample image does not have).
sfbuild::TreeNodes MonoBehaviourTree(const std::string& scriptClass = std::string());
// The values a scene stores for a behaviour of that sample script class, beside its fixed fields.
// The sample behaviour's transform reference points at the object named "Home Plate" (null when
// the scene has none), by its path identifier in MakeSceneFile's numbering.
sfbuild::Value SampleScriptValues(const std::string& scriptClass, const std::vector<SceneObject>& objects);

// The image the described script classes belong to.
constexpr const char* kSampleScriptImage = "SampleScripts.dll";

// Path identifiers: the scene managers at 1 to 4, the script asset of the k-th distinct script class
// at 10 + k, the game object of description entry i at 100 + 2i and its transform at 101 + 2i, and
// the n-th script behaviour of the scene at 1000000 + n. Script assets come first, so that each is
// bound to its class before a behaviour that names it is read.
sfbuild::SerializedFileBuilder MakeSceneFile(const std::vector<SceneObject>& objects,
                                             const Options& options = Options());
sfbuild::SerializedFileBuilder MakeSceneSharedAssets(const Options& options = Options());

// Path identifiers in the shared-assets file of a scene with assets: the preload data at 1, the two
// unlit shaders at 10 and 11, mesh k at 1000 + k, texture k at 2000 + k, material k at 3000 + k (a
// description holds at most kSceneMaxAssetsOfAKind of each).
inline constexpr int64_t kSceneUnlitColourShaderPathID = 10;
inline constexpr int64_t kSceneUnlitTextureShaderPathID = 11;
inline constexpr int64_t kSceneFirstMeshPathID = 1000;
inline constexpr int64_t kSceneFirstTexturePathID = 2000;
inline constexpr int64_t kSceneFirstMaterialPathID = 3000;
inline constexpr size_t kSceneMaxAssetsOfAKind = 1000;
// The components of description entry i: its camera at kSceneFirstComponentPathID + 4i, its mesh
// filter one above and its mesh renderer two above, clear of the game objects' range. A scene with
// assets names its shared-assets file as its one external file ("sharedassets<index>.assets").
inline constexpr int64_t kSceneFirstComponentPathID = int64_t(1) << 32;
sfbuild::SerializedFileBuilder MakeSceneFile(const SceneDescription& description, int index,
                                             const Options& options = Options());
// The preload data, the meshes and the textures, always little endian and without type trees: the
// shaders and materials the engine's writers lay out join them in the same plain form
// (AddSceneShadersAndMaterials in SceneAssets.h).
sfbuild::SerializedFileBuilder MakeSceneSharedAssets(const SceneDescription& description);

// Writes folder/"level<index>" and folder/"sharedassets<index>.assets"; false with a message on
// stderr when one cannot be written.
bool WriteScene(const std::string& folder, int index, const std::vector<SceneObject>& objects,
                const Options& options = Options());
} // namespace datafolder
