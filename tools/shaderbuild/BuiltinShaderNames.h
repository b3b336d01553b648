#pragma once
// The names the builder's shaders carry in their parsed form, as the script mapper and materials
// find them. Kept apart from the builder so the data-folder writer, which never links the engine,
// can enter the sample shader in the script mapper under the same name.

inline constexpr const char* kErrorShaderName = "Hidden/Internal-ErrorShader";
inline constexpr const char* kClearShaderName = "Hidden/Internal-Clear";
inline constexpr const char* kSampleShaderName = "Vemro/Sample Vertex Colour";
// The unlit shaders of the sample scene's materials: a plain colour, and a texture.
inline constexpr const char* kUnlitColourShaderName = "Vemro/Unlit Colour";
inline constexpr const char* kUnlitTextureShaderName = "Vemro/Unlit Texture";
