#pragma once
// The shaders and materials of a scene's shared-assets file. Both are laid out by the engine's own
// writers (the shader builder for the two unlit shaders, the material's transfer for each described
// material), so this part of the scene writer links the engine's shader module, as the built-in
// resources do (see InitializeShaderBuilderRuntime).
#include <string>

#include "tools/datafolder/SceneBuilder.h"
#include "tools/sfbuild/SerializedFileBuilder.h"

namespace datafolder
{
// Adds the unlit colour and texture shaders and the described materials to `shared` (made by
// MakeSceneSharedAssets from the same description) at the path identifiers SceneBuilder.h lists;
// nothing for a description without assets. False when a shader cannot be laid out.
bool AddSceneShadersAndMaterials(sfbuild::SerializedFileBuilder& shared, const SceneDescription& description);

// Writes folder/"level<index>" and folder/"sharedassets<index>.assets" of the description; false with
// a message on stderr when one cannot be written.
bool WriteSceneWithAssets(const std::string& folder, int index, const SceneDescription& description);
} // namespace datafolder
