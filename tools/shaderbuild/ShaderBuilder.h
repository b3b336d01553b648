#pragma once
// Turns a small shader description (properties, one sub-shader, passes with their render state)
// plus GLSL ES text into a stored `Shader` object whose program data the engine's own writer never
// produces: one compressed program blob per compiler platform, each decompressed blob a table of
// entries and every entry one compiled variant.
//
// Every variant of every pass gets one blob index, the same in every platform's blob; the parsed
// form's sub-program records carry only that index and program type 0, so the entry of the
// running platform says which program type the code is.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/shaders/SerializedShader.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/SubProgramBlob.h"

struct ShaderDescriptionVariant
{
    std::vector<std::string> keywords;
    // Both stages in one text, each fenced by "#ifdef VERTEX" / "#ifdef FRAGMENT": GLSL ES 3.00
    // for OpenGL ES 3 (platform 9) and GLSL ES 1.00 for OpenGL ES 2 (platform 5).
    std::string glslES3;
    std::string glslES2;
    uint32_t channelMask = 1; // the vertex channels the variant reads
    std::vector<SubProgramBlobParam> params;
    std::vector<SubProgramBlobBinding> bindings;
};

struct ShaderDescriptionPass
{
    SerializedShaderState state;
    std::vector<ShaderDescriptionVariant> variants;
};

struct ShaderDescription
{
    std::string name;
    std::string fallbackName;
    std::vector<SerializedProperty> properties;
    ShaderTagMap subShaderTags;
    int32_t subShaderLOD = 0;
    std::vector<ShaderDescriptionPass> passes;
};

// The stored layout of a `Shader` with its platform data, field for field as the engine reads it.
struct StoredShaderObject
{
    core::string name;
    SerializedShader form;
    dynamic_array<uint32_t> platforms = dynamic_array<uint32_t>(kMemTempAlloc);
    dynamic_array<uint32_t> offsets = dynamic_array<uint32_t>(kMemTempAlloc);
    dynamic_array<uint32_t> compressedLengths = dynamic_array<uint32_t>(kMemTempAlloc);
    dynamic_array<uint32_t> decompressedLengths = dynamic_array<uint32_t>(kMemTempAlloc);
    dynamic_array<uint8_t> blob = dynamic_array<uint8_t>(kMemTempAlloc);
    dynamic_array<PPtr<Shader>> dependencies = dynamic_array<PPtr<Shader>>(kMemTempAlloc);
    bool baked = true;

    static const char* GetTypeString() noexcept { return "Shader"; }
    void Transfer(BinaryStreamWriter& transfer) noexcept
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(form, "m_ParsedForm");
        transfer.Transfer(platforms, "platforms");
        transfer.Transfer(offsets, "offsets");
        transfer.Transfer(compressedLengths, "compressedLengths");
        transfer.Transfer(decompressedLengths, "decompressedLengths");
        transfer.Transfer(blob, "compressedBlob");
        transfer.Align();
        transfer.Transfer(dependencies, "m_Dependencies");
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
    }
};

// The compiler platforms the builder lays out, with the program type of their entries.
struct ShaderBuildPlatform
{
    uint32_t platform;
    uint32_t programType;
    bool es3;
};
inline constexpr ShaderBuildPlatform kShaderBuildPlatforms[] = {{9, 4, true}, {5, 5, false}};

// The blob entries of every variant of the description, pass by pass, for one platform.
std::vector<std::vector<uint8_t>> BuildShaderProgramEntries(const ShaderDescription& description,
                                                            const ShaderBuildPlatform& platform);

// One Metal sub-program's blob: the source offset (little-endian 32-bit), the entry-point name with
// its terminating zero, then the shading-language source (not terminated).
std::vector<uint8_t> WriteMetalProgramBlob(const std::string& entryPoint, const std::string& source);

// The decompressed program blob: the entry count, an offset and a length per entry, then the
// entries back to back (little-endian 32-bit words).
std::vector<uint8_t> LayOutShaderProgramBlob(const std::vector<std::vector<uint8_t>>& entries);

// The stored platform data of a shader: one LZ4 block per platform, back to back.
struct ShaderPlatformData
{
    std::vector<uint32_t> platforms;
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> compressedLengths;
    std::vector<uint32_t> decompressedLengths;
    std::vector<uint8_t> compressedBlob;
};

// The parsed form the description stands for, with blob indices numbered pass by pass.
void BuildShaderParsedForm(const ShaderDescription& description, SerializedShader& form) noexcept;
// The platform data of the description's variants; false when compression fails or a blob would
// not fit the stored 32-bit lengths.
bool BuildShaderPlatformData(const ShaderDescription& description, ShaderPlatformData& out) noexcept;
// The object data of the stored `Shader`, as the plain (little-endian) stream reader reads it.
bool WriteBuiltShaderObject(const ShaderDescription& description, dynamic_array<uint8_t>& out) noexcept;
