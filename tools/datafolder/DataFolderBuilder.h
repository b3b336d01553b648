#pragma once
// Writes the data folder the player starts from: "globalgamemanagers", the file of global managers
// that the start-up sequence reads, with the manager of table slot i at path identifier i + 1, and
// "globalgamemanagers.assets", whose preload data the second loading step needs.
//
// Like the serialized-file builder it uses, it never runs the engine's transfer functions: every
// manager is a hand-written type tree and a value laid out along it. A manager joins the default
// list when its class exists in the engine; the data-folder test checks each hand-written tree
// against the class's own layout.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sfbuild/SerializedFileBuilder.h"
#include "tools/sfbuild/ValueWriter.h"

namespace datafolder
{
struct ManagerObject
{
    int slot;        // the manager table slot; the object's path identifier is slot + 1
    int32_t classID; // the class identifier stored in the type record
    sfbuild::TreeNodes tree;
    sfbuild::Value value;
};

// Numbers a pre-order tree the way the engine numbers its trees: 0, 1, 2, ... from the root.
sfbuild::TreeNodes NumberTree(sfbuild::TreeNodes nodes);

sfbuild::TreeNodes TimeManagerTree();
sfbuild::TreeNodes InputManagerTree();
sfbuild::TreeNodes PlayerSettingsTree();
sfbuild::TreeNodes TagManagerTree();
sfbuild::TreeNodes DelayedCallManagerTree();
sfbuild::TreeNodes BuildSettingsTree();
// Version 12 is the current layout; data of version 10 and older had other light-intensity rules.
sfbuild::TreeNodes GraphicsSettingsTree(int16_t version = 12);
// Every built-in shader on (mode 1, no shader), sort axis (0, 0, 1), forward rendering on every
// tier.
sfbuild::Value DefaultGraphicsSettingsValue();
sfbuild::TreeNodes QualitySettingsTree();
sfbuild::TreeNodes RuntimeInitializeOnLoadManagerTree();
sfbuild::TreeNodes MonoManagerTree();
sfbuild::TreeNodes PreloadDataTree();
sfbuild::TreeNodes ScriptMapperTree();

// The engine's built-in resources file as the data folder's managers refer to it: always their
// first external file (file identifier 1), found by the engine under this name wherever it lies.
inline constexpr const char* kDefaultResourcesPathName = "library/vemro default resources";
// Its file name inside the data folder.
inline constexpr const char* kDefaultResourcesFileName = "vemro default resources";
// The local identifiers of the shaders in it: the error and clear shaders where the engine's
// built-in resource table expects them, and the sample shader the script mapper lists, outside
// that table.
inline constexpr int64_t kErrorShaderFileID = 17;
inline constexpr int64_t kClearShaderFileID = 68;
inline constexpr int64_t kSampleShaderFileID = 20000;
// The sample material of the sample shader, beside it; the player draws the sample mesh with it
// when the data folder has it.
inline constexpr int64_t kSampleMaterialFileID = 20001;
// The colour it saves for the shader's "_Color".
inline constexpr float kSampleMaterialColor[4] = {1.0f, 0.75f, 0.5f, 1.0f};

// The managers whose classes exist, with the values a new project starts with.
std::vector<ManagerObject> DefaultGlobalManagers();
// The empty preload data of "globalgamemanagers.assets", at path identifier 1.
ManagerObject DefaultPreloadData();

struct Options
{
    bool bigEndian = false;
    // Without type trees the player reads each object with the plain reader and must agree with
    // the stored layout exactly.
    bool typeTrees = true;
};

// The builder for the global-managers file of the given managers (any order, one per slot), with
// the built-in resources file as its one external file.
sfbuild::SerializedFileBuilder MakeGlobalGameManagers(const std::vector<ManagerObject>& managers,
                                                      const Options& options = Options());

// Writes folder/"globalgamemanagers" and folder/"globalgamemanagers.assets" (the preload data); false
// with a message on stderr when one cannot be written.
bool WriteDataFolder(const std::string& folder, const std::vector<ManagerObject>& managers,
                     const Options& options = Options());
} // namespace datafolder
