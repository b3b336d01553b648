// Feeds untrusted shader text to the OpenGL ES program's source patching and uniform-name reading:
// the first line is a reported uniform name, the rest the stage text. The header split must cover
// the text exactly, the vendor define only adds its line, and a parsed name never grows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/log/LogAssert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const char* newline = static_cast<const char*>(std::memchr(text, '\n', size));
    const size_t nameLength = newline != nullptr ? size_t(newline - text) : size;
    core::string name;
    name.append(text, nameLength);
    core::string source;
    if (newline != nullptr)
        source.append(newline + 1, size - nameLength - 1);

    // The split and the define work on C strings: a zero byte ends the text.
    const core::string stage(source.c_str());
    core::string header, body;
    GlslGpuProgramGLES::SplitVersionAndExtensionHeader(stage, header, body);
    if (header.size() + body.size() != stage.size() ||
        std::memcmp(header.c_str(), stage.c_str(), header.size()) != 0)
        std::abort();
    const core::string patched = GlslGpuProgramGLES::InsertAdrenoDefine(stage);
    if (patched.size() != stage.size() + std::strlen("#define VEMRO_ADRENO_ES3 1\n"))
        std::abort();

    const int reportedSize = nameLength > 0 ? int(uint8_t(text[0]) % 40) : 1;
    GlslGpuProgramGLES::UniformName parsed;
    if (GlslGpuProgramGLES::ParseUniformName(name.c_str(), reportedSize, 0x8B5C /* mat4 */, parsed) &&
        parsed.name.size() > std::strlen(name.c_str()))
        std::abort();
    return 0;
}
