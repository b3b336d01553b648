#pragma once
// Writes the engine's built-in resources file of a data folder, "vemro default resources": the
// error and clear shaders the shader system loads from it, and the sample shader the script mapper
// lists, each with its program blobs for both OpenGL ES platforms, and the sample shader's material.
//
// The sample shader rides in this file rather than beside the managers: the file is always little
// endian and without type trees, so the shader builder's bytes go in as they are, whatever byte
// order and type trees the rest of the data folder is written with.
//
// The shader builder runs the engine's shader writer, so its runtime must be up (see
// InitializeShaderBuilderRuntime).
#include <string>

#include "tools/sfbuild/SerializedFileBuilder.h"

namespace datafolder
{
// Brings up what the shader builder's writer needs in a tool of its own: the runtime initialisers,
// the common strings and the object model with the shader class.
void InitializeShaderBuilderRuntime();

// The built-in resources file; false when a shader cannot be laid out.
bool MakeDefaultResources(sfbuild::SerializedFileBuilder& out);
// Writes folder/"vemro default resources"; false with a message on stderr when it cannot.
bool WriteDefaultResources(const std::string& folder);
} // namespace datafolder
