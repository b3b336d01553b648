#pragma once
// The shaders the tools put into a data folder: the built-in error and clear shaders of the
// default resources, and the sample shader the player's sample draw uses.
#include "tools/shaderbuild/BuiltinShaderNames.h"
#include "tools/shaderbuild/ShaderBuilder.h"

// Draws everything in opaque magenta, whatever the material holds.
ShaderDescription MakeErrorShaderDescription();
// Draws in the colour "_Color" without depth test, for clears inside a render pass.
ShaderDescription MakeClearShaderDescription();
// "_Color" times the vertex colour, transformed by the object-to-world and view-projection matrices.
ShaderDescription MakeSampleShaderDescription();
// "_Color" alone, transformed by the object-to-world and view-projection matrices.
ShaderDescription MakeUnlitColourShaderDescription();
// "_MainTex" at the first texture coordinates, transformed as above.
ShaderDescription MakeUnlitTextureShaderDescription();
