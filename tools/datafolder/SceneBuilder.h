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
};

// The objects of a description in line order; false with the line number in `error` when an
// indentation skips a level or a line is indented by an odd number of spaces.
bool ParseSceneDescription(const std::string& text, std::vector<SceneObject>& objects, std::string& error);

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

// Writes folder/"level<index>" and folder/"sharedassets<index>.assets"; false with a message on
// stderr when one cannot be written.
bool WriteScene(const std::string& folder, int index, const std::vector<SceneObject>& objects,
                const Options& options = Options());
} // namespace datafolder
