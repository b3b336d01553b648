#pragma once
// Turning a shader's parsed form into its run-time form: the default property sheet, subshaders
// with their passes, render state, tags and programs, and each compiled variant into a SubProgram
// with its GPU program parameters. A variant of a player build carries only an index into the
// running platform's program blob; its code, bindings and parameters come from that entry.
//
// Main thread: building creates GPU programs and resolves other shaders by name.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Object.h"

class IntShader;
class Pass;
class Program;
class Shader;
class SubProgram;
struct SerializedPass;
struct SerializedProgram;
struct SerializedShader;
struct SerializedSubProgram;
struct ParserBindChannels;

// How names are resolved during one shader's build; handed to the run-time form's fallback and
// dependency lookups.
struct ShaderBuildLookup
{
    dynamic_array<PPtr<Shader>>* dependencies;
    bool bakedOnly;
};

// Never null; may hold no subshader. Unless bakedOnly, dependencies is emptied first and records
// again every shader the build resolves.
IntShader* BuildRuntimeShaderFromParsed(const SerializedShader& parsed,
                                        dynamic_array<PPtr<Shader>>& dependencies, bool bakedOnly,
                                        Shader* shader) noexcept;
// A normal pass, or null for a deferred pass on a device without deferred shading.
Pass* BuildPass(const SerializedPass& serializedPass, Shader* shader) noexcept;
Pass* BuildGrabPass(const SerializedPass& serializedPass) noexcept;
// One reference, the caller's.
Program* BuildProgram(const SerializedProgram& serializedProgram, int32_t programType, int32_t gpuProgramID,
                      dynamic_array<int32_t>& usedProperties, Shader* shader) noexcept;

// Null for a variant of another hardware tier, of a program type the device cannot create, or
// beyond the device's texture or random-write limits.
SubProgram* CreateSubProgram(const SerializedSubProgram& record, dynamic_array<int32_t>& usedProperties,
                             Shader* shader) noexcept;
bool IsGpuProgramTypeSupported(int32_t programType) noexcept;
// A new record (label "Shader") from one program blob entry, or null when the entry is cut short
// or lacks the magic.
SerializedSubProgram* ReadBlobEntry(const uint8_t* begin, const uint8_t* end) noexcept;
void DestroyBlobEntry(SerializedSubProgram* record) noexcept;
// The entry's program type when it is at least 8 bytes and starts with the magic, else 0.
int32_t PeekBlobEntryProgramType(const uint8_t* begin, const uint8_t* end) noexcept;

// Vertex channel bindings: a refused binding adds the parser error "Invalid channel binding (%d to
// %d)" to errors when given.
bool IsValidChannelBinding(int32_t source, int32_t target, dynamic_array<core::string>* errors) noexcept;
void AddChannelBinding(ParserBindChannels& channels, int32_t source, int32_t target, bool validate,
                       dynamic_array<core::string>* errors) noexcept;
