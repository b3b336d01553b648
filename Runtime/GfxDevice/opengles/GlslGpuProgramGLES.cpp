#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/utilities/LogMessageOnce.h"

namespace
{
constexpr int32_t kGlslImplementationKind = 6;

struct GlslAttributeRow
{
    const char* name;
    int channel;
};
const GlslAttributeRow kGlslAttributeTable[18] = {
    {"_glesVertex", 0},         {"in_POSITION0", 0}, {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
    {"_glesNormal", 1},         {"in_NORMAL0", 1},   {"_glesColor", 2},           {"in_COLOR0", 2},
    {"_glesMultiTexCoord0", 3}, {"in_TEXCOORD0", 3}, {"_glesMultiTexCoord1", 4},  {"in_TEXCOORD1", 4},
    {"_glesMultiTexCoord2", 5}, {"in_TEXCOORD2", 5}, {"_glesMultiTexCoord3", 6},  {"in_TEXCOORD3", 6},
    {"_glesTANGENT", 7},        {"in_TANGENT0", 7},
};

// Engine data types of value parameters.
enum GlslValueType
{
    kGlslFloat = 0,
    kGlslInt = 1,
    kGlslBool = 2,
    kGlslUInt = 5,
};

core::string TrimGlslText(const core::string& text) noexcept
{
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    while (begin < end && blank(*begin))
        ++begin;
    while (end > begin && blank(end[-1]))
        --end;
    return core::string(begin, size_t(end - begin));
}

bool GlslVectorType(GLenum type, int& outType, int& outColumns) noexcept
{
    switch (type)
    {
    case GL_FLOAT:
        outType = kGlslFloat;
        outColumns = 1;
        return true;
    case GL_FLOAT_VEC2:
        outType = kGlslFloat;
        outColumns = 2;
        return true;
    case GL_FLOAT_VEC3:
        outType = kGlslFloat;
        outColumns = 3;
        return true;
    case GL_FLOAT_VEC4:
        outType = kGlslFloat;
        outColumns = 4;
        return true;
    case GL_INT:
        outType = kGlslInt;
        outColumns = 1;
        return true;
    case GL_INT_VEC2:
        outType = kGlslInt;
        outColumns = 2;
        return true;
    case GL_INT_VEC3:
        outType = kGlslInt;
        outColumns = 3;
        return true;
    case GL_INT_VEC4:
        outType = kGlslInt;
        outColumns = 4;
        return true;
    case GL_BOOL:
        outType = kGlslBool;
        outColumns = 1;
        return true;
    case GL_BOOL_VEC2:
        outType = kGlslBool;
        outColumns = 2;
        return true;
    case GL_BOOL_VEC3:
        outType = kGlslBool;
        outColumns = 3;
        return true;
    case GL_BOOL_VEC4:
        outType = kGlslBool;
        outColumns = 4;
        return true;
    case GL_UNSIGNED_INT:
        outType = kGlslUInt;
        outColumns = 1;
        return true;
    case GL_UNSIGNED_INT_VEC2:
        outType = kGlslUInt;
        outColumns = 2;
        return true;
    case GL_UNSIGNED_INT_VEC3:
        outType = kGlslUInt;
        outColumns = 3;
        return true;
    case GL_UNSIGNED_INT_VEC4:
        outType = kGlslUInt;
        outColumns = 4;
        return true;
    default:
        return false;
    }
}

bool GlslMatrixType(GLenum type, int& outRows, int& outColumns) noexcept
{
    switch (type)
    {
    case GL_FLOAT_MAT2:
        outRows = 2;
        outColumns = 2;
        return true;
    case GL_FLOAT_MAT2x3:
        outRows = 3;
        outColumns = 2;
        return true;
    case GL_FLOAT_MAT2x4:
        outRows = 4;
        outColumns = 2;
        return true;
    case GL_FLOAT_MAT3x2:
        outRows = 2;
        outColumns = 3;
        return true;
    case GL_FLOAT_MAT3:
        outRows = 3;
        outColumns = 3;
        return true;
    case GL_FLOAT_MAT3x4:
        outRows = 4;
        outColumns = 3;
        return true;
    case GL_FLOAT_MAT4x2:
        outRows = 2;
        outColumns = 4;
        return true;
    case GL_FLOAT_MAT4x3:
        outRows = 3;
        outColumns = 4;
        return true;
    case GL_FLOAT_MAT4:
        outRows = 4;
        outColumns = 4;
        return true;
    default:
        return false;
    }
}

GLenum GlslMatrixTypeFor(int rows, int columns) noexcept
{
    static const GLenum types[3][3] = {{GL_FLOAT_MAT2, GL_FLOAT_MAT2x3, GL_FLOAT_MAT2x4},
                                       {GL_FLOAT_MAT3x2, GL_FLOAT_MAT3, GL_FLOAT_MAT3x4},
                                       {GL_FLOAT_MAT4x2, GL_FLOAT_MAT4x3, GL_FLOAT_MAT4}};
    return types[columns - 2][rows - 2];
}

uint32_t ReadValuesWord(const uint8_t*& cursor) noexcept
{
    uint32_t word;
    std::memcpy(&word, cursor, 4);
    cursor += 4;
    return word;
}

uint32_t ElementBytesOf(size_t index, int32_t floats, int32_t vectors) noexcept
{
    if (int32_t(index) < floats)
        return 4;
    if (int32_t(index) < floats + vectors)
        return 16;
    return 64;
}
} // namespace

GlslGpuProgramGLES::GlslGpuProgramGLES(int32_t programType, const char* source,
                                       CreateGpuProgramOutput& output) noexcept
    : m_ProgramType(programType), m_Source(source != nullptr ? source : ""), m_Shaders(), m_Program(0),
      m_ChannelMask(~0u), m_ClipDistanceMask(0), m_CacheOffsets(kMemGfxDevice), m_ValueCache(kMemGfxDevice)
{
    m_ImplementationKind = kGlslImplementationKind;
    GpuProgramParameters* parameters = CreateGpuProgramParameters(output);
    if (m_Source.empty() || GetCurrentGLESApi() == nullptr)
        return;
    m_NotSupported = true;
    if (!Create(m_Source))
    {
        PrintfConsole("Note: Creation of internal variant of shader '%s' failed.\n",
                      output.shaderName != nullptr && output.shaderName[0] != '\0' ? output.shaderName
                                                                                   : "<unknown>");
        return;
    }
    if (parameters != nullptr)
    {
        FillParams(*parameters);
        BuildUniformCacheLayout(m_CacheOffsets, m_ValueCache, *parameters);
        if (int(parameters->GetTextureParams().size()) > GetGraphicsCaps()->maxTextureUnits)
        {
            PrintfConsole(
                "Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                output.shaderName != nullptr && output.shaderName[0] != '\0' ? output.shaderName
                                                                             : "<unknown>");
            return;
        }
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES() noexcept
{
    GLESApi* api = GetCurrentGLESApi();
    if (api == nullptr)
        return;
    for (uint32_t& shader : m_Shaders)
        api->DeleteShader(shader);
    api->DeleteProgram(m_Program);
}

void GlslGpuProgramGLES::SplitVersionAndExtensionHeader(const core::string& text, core::string& header,
                                                        core::string& body) noexcept
{
    const char* start = text.c_str();
    const char* cursor = start;
    for (;;)
    {
        while (*cursor == ' ' || *cursor == '\t' || *cursor == '\n' || *cursor == '\r')
            ++cursor;
        if (cursor[0] == '#' &&
            (std::strncmp(cursor + 1, "ext", 3) == 0 || std::strncmp(cursor + 1, "ver", 3) == 0))
        {
            while (*cursor != '\0' && *cursor != '\n' && *cursor != '\r')
                ++cursor;
            continue;
        }
        break;
    }
    header = core::string(start, size_t(cursor - start));
    body = core::string(cursor);
}

core::string GlslGpuProgramGLES::InsertAdrenoDefine(const core::string& text) noexcept
{
    core::string header, body;
    SplitVersionAndExtensionHeader(text, header, body);
    core::string result = header;
    result += "#define VEMRO_ADRENO_ES3 1\n";
    result += body;
    return result;
}

bool GlslGpuProgramGLES::Create(const core::string& blob) noexcept
{
    core::string rest;
    const core::string vertexBlock = ExtractIfdefBlocks("VERTEX", blob, rest);
    core::string afterFragment;
    const core::string fragmentBlock = ExtractIfdefBlocks("FRAGMENT", rest, afterFragment);
    core::string afterGeometry, afterDomain, common;
    const core::string geometryBlock = ExtractIfdefBlocks("GEOMETRY", afterFragment, afterGeometry);
    const core::string domainBlock = ExtractIfdefBlocks("DOMAIN", afterGeometry, afterDomain);
    const core::string hullBlock = ExtractIfdefBlocks("HULL", afterDomain, common);
    const GraphicsCapsGLES& gles = GetGraphicsCaps()->gles;
    // Extra stages are not built by this back end: a program that needs one cannot run here.
    if ((geometryBlock.size() > 2 && !gles.hasGeometryShaders) ||
        ((hullBlock.size() > 2 || domainBlock.size() > 2) && !gles.hasTessellationShaders) ||
        geometryBlock.size() > 2 || hullBlock.size() > 2 || domainBlock.size() > 2)
        return false;
    core::string vertex = common;
    vertex += vertexBlock;
    core::string fragment = common;
    fragment += fragmentBlock;
    vertex = TrimGlslText(vertex);
    fragment = TrimGlslText(fragment);
    if (gles.hasClipDistance)
        for (const char* found = std::strstr(vertex.c_str(), "HLSLcc_ClipDistances_"); found != nullptr;
             found = std::strstr(found + 1, "HLSLcc_ClipDistances_"))
            m_ClipDistanceMask |= uint32_t(std::atoi(found + 21));
    return CompileProgram(vertex, fragment);
}

uint32_t GlslGpuProgramGLES::CompileFragmentShader(const core::string& text) noexcept
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps()->gles;
    core::string source = text;
    if (IsGLLevelES(gles.contextLevel) && std::strstr(source.c_str(), "precision highp float") == nullptr &&
        std::strstr(source.c_str(), "precision mediump float") == nullptr)
    {
        core::string header, body;
        SplitVersionAndExtensionHeader(source, header, body);
        source = header;
        source += gles.hasHighpFragment ? "precision highp float" : "precision mediump float";
        source += ";\n";
        source += body;
    }
    if (gles.isAdreno)
        source = InsertAdrenoDefine(source);
    return GetCurrentGLESApi()->CompileShader(4, source.c_str());
}

bool GlslGpuProgramGLES::CompileProgram(const core::string& vertex, const core::string& fragment) noexcept
{
    GLESApi& api = *GetCurrentGLESApi();
    const GraphicsCapsGLES& gles = GetGraphicsCaps()->gles;
    if (!vertex.empty())
    {
        if (gles.hasVertexTextures == 0 && (std::strstr(vertex.c_str(), "texture2D") != nullptr ||
                                            std::strstr(vertex.c_str(), "tex2D") != nullptr))
            ErrorString("GLES20: vprog textures are used, but not supported.\n");
        else
            m_Shaders[1] =
                api.CompileShader(0, (gles.isAdreno ? InsertAdrenoDefine(vertex) : vertex).c_str());
    }
    if (!fragment.empty())
        m_Shaders[2] = CompileFragmentShader(fragment);
    bool compiled = true;
    for (uint32_t& shader : m_Shaders)
        if (shader != 0 && !api.CheckShader(shader))
        {
            compiled = false;
            shader = 0;
        }
    if (!compiled || m_Shaders[1] == 0 || m_Shaders[2] == 0)
        return false;
    m_Program = api.CreateGraphicsProgram(m_Shaders[1], 0, 0, 0, m_Shaders[2]);
    BindVertexAttributes(vertex);
    api.LinkProgram(m_Program);
    if (!api.CheckProgram(m_Program))
    {
        m_Program = 0;
        return false;
    }
    return true;
}

void GlslGpuProgramGLES::BindVertexAttributes(const core::string& vertex) noexcept
{
    GLESApi& api = *GetCurrentGLESApi();
    const int limit = GetGraphicsCaps()->gles.maxVertexAttribs;
    uint32_t mask = 0;
    int location = 0;
    for (const GlslAttributeRow& row : kGlslAttributeTable)
    {
        if (std::strstr(vertex.c_str(), row.name) == nullptr)
            continue;
        if (location >= limit)
        {
            core::string message =
                FormatString("Shader uses too many vertex attributes for this platform (max is %i)", limit);
            ErrorString(message.c_str());
            return;
        }
        api.gl.glBindAttribLocation(m_Program, GLuint(location), row.name);
        mask |= 1u << row.channel;
        ++location;
    }
    m_ChannelMask = mask;
}

void GlslGpuProgramGLES::FillParams(GpuProgramParameters& parameters) noexcept
{
    GLESApi& api = *GetCurrentGLESApi();
    const GraphicsCaps& caps = *GetGraphicsCaps();
    api.BindProgram(m_Program, false);
    char name[1024];

    if (caps.gles.hasUniformBuffers)
    {
        GLint blocks = 0;
        api.gl.glGetProgramiv(m_Program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        for (GLint block = 0; block < blocks; ++block)
        {
            GLsizei length = 0;
            api.gl.glGetActiveUniformBlockName(m_Program, GLuint(block), sizeof(name), &length, name);
            GLint size = 0;
            api.gl.glGetActiveUniformBlockiv(m_Program, GLuint(block), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            const int32_t kind =
                IsInstancingConstantBufferName(name) ? kConstantBufferInstancing : kConstantBufferOrdinary;
            parameters.AddConstantBuffer(name, size, kind);
            api.gl.glUniformBlockBinding(m_Program, GLuint(block), GLuint(block));
        }
    }

    GLint uniforms = 0;
    api.gl.glGetProgramiv(m_Program, GL_ACTIVE_UNIFORMS, &uniforms);
    int nextUnit = 0;
    for (GLint i = 0; i < uniforms; ++i)
    {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        api.gl.glGetActiveUniform(m_Program, GLuint(i), sizeof(name), &length, &size, &type, name);
        if (std::strncmp(name, "gl_", 3) == 0)
            continue;
        int location = api.gl.glGetUniformLocation(m_Program, name);
        int block = -1;
        if (location == -1 && caps.gles.hasUniformBuffers)
        {
            const GLuint index = GLuint(i);
            GLint offset = -1;
            api.gl.glGetActiveUniformsiv(m_Program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            api.gl.glGetActiveUniformsiv(m_Program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
            location = offset;
        }
        UniformName parsed;
        if (!ParseUniformName(name, size, type, parsed))
            continue;
        type = GLenum(parsed.type);
        const core::string& paramName = parsed.name;
        const int arraySize = parsed.arraySize;
        const bool vectorArray = parsed.vectorArray;
        int valueType = 0, columns = 0, rows = 0;
        if (GlslVectorType(type, valueType, columns))
            parameters.AddVectorParam(paramName.c_str(), location, arraySize, valueType, columns, block,
                                      nullptr);
        else if (GlslMatrixType(type, rows, columns))
            parameters.AddMatrixParam(paramName.c_str(), location, arraySize, kGlslFloat, rows, columns,
                                      block, uint8_t(kGpuValueParamMatrix | (vectorArray ? 2u : 0u)),
                                      nullptr);
        else
        {
            const int dimension = api.GetTranslation().GetSamplerDimension(type);
            if (dimension > 0 && dimension != 7)
            {
                const int unit = nextUnit++;
                api.gl.glUniform1i(location, unit);
                parameters.AddTextureParam(paramName.c_str(), unit, unit, dimension, nullptr);
            }
        }
    }
    parameters.Finalize();
    // Every block is announced to the device, which keeps one CPU copy per name and size.
    if (GfxDeviceGLES* device = GetCurrentGfxDeviceGLES())
        for (const GpuProgramConstantBuffer& buffer : parameters.GetConstantBuffers())
            device->UpdateConstantBuffer(buffer.nameID, nullptr, size_t(buffer.size));
}

bool GlslGpuProgramGLES::ParseUniformName(const char* reported, int size, uint32_t type,
                                          UniformName& out) noexcept
{
    out = UniformName();
    out.type = type;
    out.name = reported;
    // A name too short to hold both digits and a name is a plain one.
    if (std::strncmp(reported, "hlslcc_mtx", 10) == 0 && std::strlen(reported) >= 13)
    {
        const int a = reported[10] - '0';
        const int b = reported[12] - '0';
        if (a >= 2 && a <= 4 && b >= 2 && b <= 4)
        {
            out.type = GlslMatrixTypeFor(a, b);
            size = size / b;
            out.name = core::string(reported + 13);
            out.vectorArray = true;
            if (size == 1 && out.name.size() > 3 &&
                std::strcmp(out.name.c_str() + out.name.size() - 3, "[0]") == 0)
                out.name = out.name.substr(0, out.name.size() - 3);
        }
    }
    bool endsInIndexZero = false;
    if (IsArrayUniformName(out.name.c_str(), int(out.name.size()), size, endsInIndexZero))
    {
        if (!endsInIndexZero)
        {
            core::string message = FormatString("GLSL: unsupported array parameter '%s'", out.name.c_str());
            ErrorString(message.c_str());
            return false;
        }
        out.name = out.name.substr(0, out.name.size() - 3);
        out.arraySize = size;
    }
    else if (std::strncmp(out.name.c_str(), "hlslcc_zcmp", 11) == 0)
        out.name = core::string(out.name.c_str() + 11);
    return true;
}

void GlslGpuProgramGLES::UploadValue(int location, int type, int columns, int rows, uint32_t elements,
                                     bool vectorArray, const uint8_t* data, uint32_t cacheOffset) noexcept
{
    GLESApi& api = *GetCurrentGLESApi();
    if (rows == 1)
    {
        // Pack the stream's 16-byte elements to the parameter's width.
        const uint32_t components = uint32_t(columns) * elements;
        float packed[256];
        int32_t* asInt = reinterpret_cast<int32_t*>(packed);
        const bool wide = components > 256;
        if (wide)
            return;
        const uint32_t stride = columns == 1 && elements == 1 ? 4 : 16;
        for (uint32_t e = 0; e < elements; ++e)
            for (int c = 0; c < columns; ++c)
            {
                float value;
                std::memcpy(&value, data + e * stride + uint32_t(c) * 4, 4);
                if (type == kGlslFloat)
                    packed[e * uint32_t(columns) + uint32_t(c)] = value;
                else
                    asInt[e * uint32_t(columns) + uint32_t(c)] = int32_t(value);
            }
        if (components <= 64 && cacheOffset + components <= m_ValueCache.size())
        {
            if (std::memcmp(&m_ValueCache[cacheOffset], packed, components * 4) == 0)
                return;
            std::memcpy(&m_ValueCache[cacheOffset], packed, components * 4);
        }
        const GLsizei count = GLsizei(elements);
        if (type == kGlslFloat)
        {
            switch (columns)
            {
            case 1:
                api.gl.glUniform1fv(location, count, packed);
                break;
            case 2:
                api.gl.glUniform2fv(location, count, packed);
                break;
            case 3:
                api.gl.glUniform3fv(location, count, packed);
                break;
            default:
                api.gl.glUniform4fv(location, count, packed);
                break;
            }
        }
        else if (type == kGlslUInt)
        {
            const GLuint* values = reinterpret_cast<const GLuint*>(packed);
            switch (columns)
            {
            case 1:
                api.gl.glUniform1uiv(location, count, values);
                break;
            case 2:
                api.gl.glUniform2uiv(location, count, values);
                break;
            case 3:
                api.gl.glUniform3uiv(location, count, values);
                break;
            default:
                api.gl.glUniform4uiv(location, count, values);
                break;
            }
        }
        else
        {
            switch (columns)
            {
            case 1:
                api.gl.glUniform1iv(location, count, asInt);
                break;
            case 2:
                api.gl.glUniform2iv(location, count, asInt);
                break;
            case 3:
                api.gl.glUniform3iv(location, count, asInt);
                break;
            default:
                api.gl.glUniform4iv(location, count, asInt);
                break;
            }
        }
        return;
    }
    const GLsizei count = GLsizei(elements);
    if (rows == 4 && columns == 4)
    {
        if (vectorArray)
            api.gl.glUniform4fv(location, count * 4, reinterpret_cast<const float*>(data));
        else
            api.gl.glUniformMatrix4fv(location, count, GL_FALSE, reinterpret_cast<const float*>(data));
    }
    else if (rows == 3 && columns == 3 && elements <= 16)
    {
        float cut[9 * 16];
        for (uint32_t e = 0; e < elements; ++e)
            for (int c = 0; c < 3; ++c)
                std::memcpy(&cut[e * 9 + uint32_t(c) * 3], data + e * 64 + uint32_t(c) * 16, 12);
        if (vectorArray)
            api.gl.glUniform3fv(location, count * 3, cut);
        else
            api.gl.glUniformMatrix3fv(location, count, GL_FALSE, cut);
    }
}

void GlslGpuProgramGLES::ApplyGpuProgram(const GpuProgramParameters& parameters,
                                         const uint8_t* values) noexcept
{
    if (m_Program == 0 || values == nullptr)
        return;
    GLESApi& api = *GetCurrentGLESApi();
    api.BindProgram(m_Program, false);
    api.SetClipDistances(m_ClipDistanceMask);
    GfxDeviceGLES* current = GetCurrentGfxDeviceGLES();
    if (current == nullptr)
        return;
    GfxDeviceGLES& device = *current;
    device.ResetConstantBufferBindings();

    const uint8_t* cursor = values;
    uint32_t cacheBase = 0;
    auto readScope = [&](const dynamic_array<GpuProgramValueParam>& list, int32_t floats, int32_t vectors,
                         int constantBuffer)
    {
        for (;;)
        {
            const uint32_t header = ReadValuesWord(cursor);
            if (header == kValuesScopeEnd)
                break;
            const size_t index = header & 0xffffu;
            const uint32_t elements = header >> 16;
            const uint32_t elementBytes = ElementBytesOf(index, floats, vectors);
            const uint8_t* data = cursor;
            cursor += size_t(elements) * elementBytes;
            if (index >= list.size())
                continue;
            const GpuProgramValueParam& param = list[index];
            const uint32_t cacheOffset =
                cacheBase + (index < m_CacheOffsets.size() ? m_CacheOffsets[index] : 0);
            if (constantBuffer < 0)
                UploadValue(param.index, param.type, param.columns, param.rows, elements,
                            (param.flags & 2u) != 0, data, cacheOffset);
            else
                device.WriteConstantBufferValue(constantBuffer, param, elements, data);
        }
    };
    readScope(parameters.GetValueParams(), parameters.GetFloatCount(), parameters.GetVectorCount(), -1);
    const dynamic_array<GpuProgramConstantBuffer>& buffers = parameters.GetConstantBuffers();
    size_t cacheIndex = parameters.GetValueParams().size();
    for (size_t b = 0; b < buffers.size(); ++b)
    {
        const GpuProgramConstantBuffer& buffer = buffers[b];
        const int slot = device.SetConstantBufferBindSlot(buffer.nameID, buffer.size, int(b));
        (void)cacheIndex;
        if (buffer.kind != kConstantBufferOrdinary)
        {
            ReadValuesWord(cursor);
            continue;
        }
        readScope(buffer.valueParams, buffer.floatCount, buffer.vectorCount, slot);
    }
    cursor = ApplyTextureBindings(cursor, device, kShaderVertex);
}
