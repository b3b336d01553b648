#pragma once
// A shader written by the shader builder from a description and read back as a loaded shader is,
// for tests and benchmarks that draw with programs of their own.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/shaders/Shader.h"
#include "tools/shaderbuild/ShaderBuilder.h"

namespace vemro_test
{
// The built shader, or null when the builder refuses the description.
inline Shader* LoadBuiltShader(const ShaderDescription& description)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!WriteBuiltShaderObject(description, bytes))
        return nullptr;
    Shader* shader =
        static_cast<Shader*>(Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread));
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(*shader).TransferVirtual(reader);
    shader->AfterLoadOnLoaderThread();
    shader->AfterLoad(kAfterLoadDefault);
    shader->EnsureBuilt();
    return shader;
}
} // namespace vemro_test
