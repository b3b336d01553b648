#include "Runtime/GfxDevice/opengles/GLESApi.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "Classes/Vemro/GLESContext.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESContextManager.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/utilities/CommandLine.h"

namespace
{
GLESApi* gCurrentGLESApi = nullptr;

void* OpenProcessImage() noexcept
{
    static void* const image = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    return image;
}

template <class Slot>
void LoadCore(Slot& slot, const char* name) noexcept
{
    void* image = OpenProcessImage();
    slot = reinterpret_cast<Slot>(image != nullptr ? dlsym(image, name) : nullptr);
}

// Extension functions come from the driver only when it reports their extension: the dispatch
// library answers any name, the unknown ones with a silent stub.
template <class Slot>
void LoadExtension(Slot& slot, const char* name, bool replace = false) noexcept
{
    if (slot != nullptr && !replace)
        return;
    if (void* function = GLESGetProcAddress(name))
        slot = reinterpret_cast<Slot>(function);
}

const char* GLESErrorText(GLenum error) noexcept
{
    switch (error)
    {
    case 0x500:
        return "GL_INVALID_ENUM: enum argument out of range";
    case 0x501:
        return "GL_INVALID_VALUE: Numeric argument out of range";
    case 0x502:
        return "GL_INVALID_OPERATION: Operation illegal in current state";
    case 0x503:
        return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
    case 0x504:
        return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
    case 0x505:
        return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
    case 0x506:
        return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
    default:
        return "Unknown error";
    }
}
} // namespace

GLESApi* GetCurrentGLESApi() noexcept
{
    return gCurrentGLESApi;
}

GLESApi::GLESApi() noexcept
    : gl(), m_Translate(VEMRO_NEW(TranslateGLES, kMemGfxDevice)()), m_Program(0),
      m_ProgramHasTessellation(false), m_Framebuffers{{0, ~0ull}, {0, ~0ull}}, m_Buffers(),
      m_UniformBuffers(), m_StorageBuffers(), m_AtomicCounterBuffers(), m_VertexArray{0, ~0ull},
      m_Attributes(), m_DefaultVertexArray{0, ~0ull}, m_EnabledAttributes(0), m_CullMode(0),
      m_PatchVertices(0), m_StencilDesc(nullptr), m_StencilReference(0), m_EnabledCaps(0), m_Wireframe(false),
      m_ClipDistances(0), m_ActiveUnit(0), m_Units(), m_CurrentContext(kGLESNoContext),
      m_OwnerThread(Thread::GetCurrentThreadID()), m_CacheValid(false), m_Level(0)
{
}

GLESApi::~GLESApi() noexcept
{
    DeleteWithLabel(m_Translate, kMemGfxDevice);
    if (gCurrentGLESApi == this)
        gCurrentGLESApi = nullptr;
}

void GLESApi::Init(GLESContextManager* registry, int& level) noexcept
{
    void* native = GLESGetCurrentContext();
    m_CurrentContext = native != nullptr ? uint64_t(uintptr_t(native)) : kGLESNoContext;
    gCurrentGLESApi = this;
    GraphicsCaps* caps = GetGraphicsCaps();
    if (caps != nullptr)
        caps->gles.contextLevel = level;
    LoadEntryPoints(level);
    if (caps != nullptr)
        InitGLESCaps(*this, *caps, level);
    if (caps != nullptr)
        BuildTranslation(*caps, level);
    for (TextureUnit& unit : m_Units)
        unit.target = GL_TEXTURE_2D;
    if (caps != nullptr)
        InitRenderTextureFormatSupport(*this, *caps);
    (void)registry;
}

void GLESApi::BuildTranslation(const GraphicsCaps& caps, int level) noexcept
{
    m_Level = level;
    m_Translate->Build(caps, level);
}

void GLESApi::LoadEntryPoints(int level) noexcept
{
    m_Level = level;
    gl = GLESEntryPoints();
#define VEMRO_GLES_LOAD_CORE(name) LoadCore(gl.name, #name);
    VEMRO_GLES_CORE_ENTRY_POINTS(VEMRO_GLES_LOAD_CORE)
#undef VEMRO_GLES_LOAD_CORE
    const bool es = IsGLLevelES(level);
    const bool desktop = IsGLLevelDesktop(level);
    if (QueryExtension("GL_ARB_draw_buffers_blend"))
    {
        LoadExtension(gl.glBlendFuncSeparatei, "glBlendFuncSeparateiARB");
        LoadExtension(gl.glBlendEquationi, "glBlendEquationiARB");
        LoadExtension(gl.glBlendEquationSeparatei, "glBlendEquationSeparateiARB");
    }
    if (QueryExtension("GL_EXT_multisampled_render_to_texture"))
    {
        LoadExtension(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT", true);
        LoadExtension(gl.glFramebufferTexture2DMultisampleEXT, "glFramebufferTexture2DMultisampleEXT");
    }
    if (QueryExtension("GL_IMG_multisampled_render_to_texture"))
    {
        LoadExtension(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
        LoadExtension(gl.glFramebufferTexture2DMultisampleEXT, "glFramebufferTexture2DMultisampleIMG");
    }
    if (QueryExtension("GL_APPLE_framebuffer_multisample"))
    {
        LoadExtension(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
        LoadExtension(gl.glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    }
    if (QueryExtension("GL_NV_framebuffer_multisample"))
        LoadExtension(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");
    if (es && QueryExtension("GL_KHR_debug"))
    {
        LoadExtension(gl.glDebugMessageControl, "glDebugMessageControlKHR");
        LoadExtension(gl.glDebugMessageCallback, "glDebugMessageCallbackKHR");
        LoadExtension(gl.glDebugMessageInsert, "glDebugMessageInsertKHR");
        LoadExtension(gl.glObjectLabel, "glObjectLabelKHR");
        LoadExtension(gl.glGetObjectLabel, "glGetObjectLabelKHR");
        LoadExtension(gl.glPushDebugGroup, "glPushDebugGroupKHR");
        LoadExtension(gl.glPopDebugGroup, "glPopDebugGroupKHR");
    }
    if (desktop)
    {
        LoadCore(gl.glDebugMessageControl, "glDebugMessageControl");
        LoadCore(gl.glDebugMessageCallback, "glDebugMessageCallback");
        LoadCore(gl.glDebugMessageInsert, "glDebugMessageInsert");
        LoadCore(gl.glObjectLabel, "glObjectLabel");
        LoadCore(gl.glGetObjectLabel, "glGetObjectLabel");
        LoadCore(gl.glPushDebugGroup, "glPushDebugGroup");
        LoadCore(gl.glPopDebugGroup, "glPopDebugGroup");
    }
    if (QueryExtension("GL_EXT_debug_marker"))
    {
        LoadExtension(gl.glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
        LoadExtension(gl.glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    }
    if (QueryExtension("GL_EXT_debug_label"))
    {
        LoadExtension(gl.glLabelObjectEXT, "glLabelObjectEXT");
        LoadExtension(gl.glGetObjectLabelEXT, "glGetObjectLabelEXT");
    }
    if (QueryExtension("GL_EXT_disjoint_timer_query") || QueryExtension("GL_EXT_occlusion_query_boolean"))
    {
        LoadExtension(gl.glGenQueries, "glGenQueriesEXT");
        LoadExtension(gl.glDeleteQueries, "glDeleteQueriesEXT");
        LoadExtension(gl.glBeginQuery, "glBeginQueryEXT");
        LoadExtension(gl.glEndQuery, "glEndQueryEXT");
    }
    if (QueryExtension("GL_EXT_disjoint_timer_query"))
        LoadExtension(gl.glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    if (QueryExtension("GL_NV_timer_query"))
        LoadExtension(gl.glGetQueryObjectui64v, "glGetQueryObjectui64vNV");
    if ((level == 3 || level == 4) && QueryExtension("GL_EXT_texture_buffer"))
        LoadExtension(gl.glTexBuffer, "glTexBufferEXT");
    if (level >= 10 && level <= 12)
        LoadCore(gl.glTexBuffer, "glTexBuffer");
    if (QueryExtension("GL_OES_texture_3D"))
    {
        LoadExtension(gl.glTexImage3D, "glTexImage3DOES");
        LoadExtension(gl.glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (QueryExtension("GL_OES_vertex_array_object"))
    {
        LoadExtension(gl.glBindVertexArray, "glBindVertexArrayOES");
        LoadExtension(gl.glDeleteVertexArrays, "glDeleteVertexArraysOES");
        LoadExtension(gl.glGenVertexArrays, "glGenVertexArraysOES");
        LoadExtension(gl.glIsVertexArray, "glIsVertexArrayOES");
    }
    if (QueryExtension("GL_EXT_draw_buffers"))
        LoadExtension(gl.glDrawBuffers, "glDrawBuffersEXT");
    else if (QueryExtension("GL_NV_draw_buffers"))
        LoadExtension(gl.glDrawBuffers, "glDrawBuffersNV");
    if (QueryExtension("GL_NV_read_buffer"))
        LoadExtension(gl.glReadBuffer, "glReadBufferNV");
    if (QueryExtension("GL_NV_framebuffer_blit"))
        LoadExtension(gl.glBlitFramebuffer, "glBlitFramebufferNV");
    if (QueryExtension("GL_EXT_discard_framebuffer"))
        LoadExtension(gl.glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (QueryExtension("GL_EXT_map_buffer_range"))
    {
        LoadExtension(gl.glMapBufferRange, "glMapBufferRangeEXT");
        LoadExtension(gl.glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        LoadExtension(gl.glUnmapBuffer, "glUnmapBufferOES");
        LoadExtension(gl.glUnmapBuffer, "glUnmapBufferEXT");
    }
    if (QueryExtension("GL_OES_mapbuffer"))
    {
        LoadExtension(gl.glMapBufferOES, "glMapBufferOES");
        LoadExtension(gl.glUnmapBuffer, "glUnmapBufferOES");
    }
    if (QueryExtension("GL_OES_get_program_binary"))
    {
        LoadExtension(gl.glGetProgramBinary, "glGetProgramBinaryOES");
        LoadExtension(gl.glProgramBinary, "glProgramBinaryOES");
    }
    if (QueryExtension("GL_OES_copy_image"))
        LoadExtension(gl.glCopyImageSubData, "glCopyImageSubDataOES");
    else if (QueryExtension("GL_EXT_copy_image"))
        LoadExtension(gl.glCopyImageSubData, "glCopyImageSubDataEXT");
    if (QueryExtension("GL_OES_tessellation_shader"))
        LoadExtension(gl.glPatchParameteri, "glPatchParameteriOES");
    else if (QueryExtension("GL_EXT_tessellation_shader"))
        LoadExtension(gl.glPatchParameteri, "glPatchParameteriEXT");
    if (QueryExtension("GL_OES_draw_elements_base_vertex"))
    {
        LoadExtension(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        LoadExtension(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (QueryExtension("GL_EXT_draw_elements_base_vertex"))
    {
        LoadExtension(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        LoadExtension(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (QueryExtension("GL_ARB_sparse_texture"))
        LoadExtension(gl.glTexPageCommitment, "glTexPageCommitmentARB");
    else if (QueryExtension("GL_EXT_sparse_texture"))
        LoadExtension(gl.glTexPageCommitment, "glTexPageCommitmentEXT");
    if (QueryExtension("GL_EXT_texture_storage"))
    {
        LoadExtension(gl.glTexStorage2D, "glTexStorage2DEXT");
        LoadExtension(gl.glTexStorage3D, "glTexStorage3DEXT");
    }
    if (QueryExtension("GL_KHR_blend_equation_advanced"))
        LoadExtension(gl.glBlendBarrier, "glBlendBarrierKHR");
    else if (QueryExtension("GL_NV_blend_equation_advanced"))
        LoadExtension(gl.glBlendBarrier, "glBlendBarrierNV");
    if (level >= 2 && level <= 4 && QueryExtension("GL_OVR_multiview"))
    {
        LoadExtension(gl.glFramebufferTextureMultiviewOVR, "glFramebufferTextureMultiviewOVR");
        if (QueryExtension("GL_OVR_multiview_multisampled_render_to_texture"))
            LoadExtension(gl.glFramebufferTextureMultisampleMultiviewOVR,
                          "glFramebufferTextureMultisampleMultiviewOVR");
    }
    if (QueryExtension("GL_ARB_direct_state_access"))
        LoadExtension(gl.glGetTextureParameteriv, "glGetTextureParameteriv");
}

bool GLESApi::QueryExtension(const char* name) const noexcept
{
    if (HasCommandLineArgument("no-extensions") || name == nullptr)
        return false;
    if (m_Level == kGLLevelES2 || gl.glGetStringi == nullptr)
    {
        if (gl.glGetString == nullptr)
            return false;
        const char* extensions = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
        if (extensions == nullptr)
            return false;
        const size_t length = std::strlen(name);
        // Every occurrence counts: a longer name beginning with this one must not hide it.
        for (const char* found = std::strstr(extensions, name); found != nullptr;
             found = std::strstr(found + 1, name))
        {
            const char after = found[length];
            const bool starts = found == extensions || found[-1] == ' ';
            if (starts && (after == '\0' || after == ' '))
                return true;
        }
        return false;
    }
    GLint count = 0;
    if (gl.glGetIntegerv != nullptr)
        gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* extension = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (extension != nullptr && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

core::string GLESApi::GetExtensionsString() const noexcept
{
    core::string result;
    if (m_Level == kGLLevelES2 || gl.glGetStringi == nullptr)
    {
        const char* extensions = gl.glGetString != nullptr
                                     ? reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS))
                                     : nullptr;
        if (extensions != nullptr)
            result = extensions;
        return result;
    }
    GLint count = 0;
    gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* extension = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, GLuint(i)));
        result += " ";
        if (extension != nullptr)
            result += extension;
    }
    return result;
}

const char* GLESApi::GetDriverString(int kind) const noexcept
{
    if (gl.glGetString == nullptr)
        return "";
    const char* text = reinterpret_cast<const char*>(gl.glGetString(GLenum(GL_VENDOR + kind)));
    return text != nullptr ? text : "";
}

int GLESApi::GetInteger(GLenum name) const noexcept
{
    GLint value = 0;
    if (gl.glGetIntegerv != nullptr)
        gl.glGetIntegerv(name, &value);
    return value;
}

void GLESApi::Submit(int kind) noexcept
{
    if (kind == 0)
        gl.glFlush();
    else if (kind == 1)
        gl.glFinish();
}

bool GLESApi::SetCurrentContext(uint64_t context) noexcept
{
    if (context == kGLESNoContext)
        return false;
    m_CurrentContext = context;
    return true;
}

GLenum GLESApi::TranslatedCapability(GLESCapability cap) const noexcept
{
    return TranslateGLES::GetCapability(cap);
}

void GLESApi::ResetState(GLESContextManager* registry) noexcept
{
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    void* native = GLESGetCurrentContext();
    if (native != nullptr)
        m_CurrentContext = uint64_t(uintptr_t(native));
    m_OwnerThread = Thread::GetCurrentThreadID();
    m_CacheValid = false;
    m_EnabledCaps = 0;

    Disable(kGLCapDepthTest);
    Disable(kGLCapBlend);
    Disable(kGLCapAlphaToCoverage);
    Disable(kGLCapStencilTest);
    Disable(kGLCapPolygonOffsetFill);
    Disable(kGLCapScissorTest);
    Enable(kGLCapDither);
    if (gles.isDesktop && caps.hasMultiSample)
        Enable(kGLCapMultisample);
    if (gles.useDesktopContextFlag && gles.isDesktop)
        Enable(kGLCapSeamlessCubeMap);

    gl.glDepthMask(GL_FALSE);
    Enable(kGLCapDepthTest);
    gl.glDepthFunc(GL_ALWAYS);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GLenum(GL_FRONT), GLenum(GL_BACK)})
    {
        gl.glStencilFuncSeparate(face, GL_ALWAYS, 0, 0xFF);
        gl.glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    gl.glStencilMask(0xFF);
    m_StencilDesc = nullptr;

    SetCullMode(2);
    gl.glFrontFace(GL_CW);
    if (gles.isDesktop)
        SetWireframe(false);
    SetClipDistances(0);

    const int units = caps.maxTextureUnits < kMaxTextureUnits ? caps.maxTextureUnits : int(kMaxTextureUnits);
    for (TextureUnit& unit : m_Units)
        unit.sampler = kGLESInvalidName;
    if (gles.hasSamplerObjects)
        for (int unit = 0; unit < units; ++unit)
        {
            m_Units[unit].sampler = 0;
            gl.glBindSampler(GLuint(unit), 0);
        }

    for (uint32_t& buffer : m_Buffers)
        buffer = kGLESInvalidName;
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (gles.hasDrawIndirect)
        gl.glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    if (gles.hasCopyBuffer)
    {
        gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    if (gles.hasUniformBuffers)
        for (int slot = 0; slot < gles.maxUniformBufferBindings && slot < kMaxUniformBufferBindings; ++slot)
        {
            m_UniformBuffers[slot] = kGLESInvalidName;
            gl.glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(slot), 0);
        }
    m_PatchVertices = -1;
    if (caps.hasComputeShaders)
    {
        for (int slot = 0;
             slot < gles.maxShaderStorageBufferBindings && slot < kMaxShaderStorageBufferBindings; ++slot)
        {
            m_StorageBuffers[slot] = kGLESInvalidName;
            gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, GLuint(slot), 0);
        }
        for (int slot = 0;
             slot < gles.maxAtomicCounterBufferBindings && slot < kMaxAtomicCounterBufferBindings; ++slot)
        {
            m_AtomicCounterBuffers[slot] = kGLESInvalidName;
            gl.glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, GLuint(slot), 0);
        }
        gl.glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    }

    m_Program = 0;
    m_ProgramHasTessellation = false;
    gl.glUseProgram(0);

    m_ActiveUnit = -1;
    for (int unit = units - 1; unit >= 0; --unit)
    {
        m_Units[unit].name = 0;
        BindTextureUnit(unit, 0, GL_TEXTURE_2D);
    }

    if (gles.isDesktop || (m_Level >= 2 && m_Level <= 4))
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    m_Framebuffers[0] = m_Framebuffers[1] = GLESNameWithContext{kGLESInvalidName, kGLESNoContext};
    const uint32_t defaultFramebuffer =
        registry != nullptr ? registry->GetDefaultFramebuffer(m_CurrentContext) : 0;
    BindFramebuffer(0, defaultFramebuffer, m_CurrentContext);
    BindFramebuffer(1, 0, ~0ull);

    const uint32_t defaultVertexArray =
        registry != nullptr && gl.glGenVertexArrays != nullptr && gles.isES3OrAbove
            ? registry->GetDefaultVertexArray(*this, m_CurrentContext)
            : 0;
    m_DefaultVertexArray = GLESNameWithContext{defaultVertexArray, m_CurrentContext};
    // ES 3 contexts draw client-less: a vertex array must be bound for attribute arrays to apply.
    if (gles.isES31OrAbove || (gles.isES3OrAbove && defaultVertexArray != 0))
    {
        m_VertexArray = GLESNameWithContext{kGLESInvalidName, kGLESNoContext};
        BindVertexArray(defaultVertexArray, m_CurrentContext);
    }

    for (int index = 0; index < gles.maxVertexAttribs && index < kMaxVertexAttributes; ++index)
        if ((m_EnabledAttributes & (1u << index)) != 0)
            gl.glDisableVertexAttribArray(GLuint(index));
    m_EnabledAttributes = 0;
    std::memset(m_Attributes, 0, sizeof(m_Attributes));

    m_CacheValid = true;
}

bool GLESApi::CheckError(const char* what, const char* file, int line) noexcept
{
    if (gl.glGetError == nullptr)
        return true;
    int reported = 0;
    bool clean = true;
    for (;;)
    {
        const GLenum error = gl.glGetError();
        if (error == GL_NO_ERROR)
            break;
        clean = false;
        core::string text;
        if (what != nullptr && what[0] != '\0')
        {
            text = what;
            text += ": ";
        }
        text += GLESErrorText(error);
        LogMessage(text.c_str(), 0, file != nullptr ? file : "", line, kAssert, 0, 0, nullptr);
        // Past the eleventh report the rest stays queued for whoever looks next.
        if (++reported == kMaxErrorReports + 1)
        {
            PrintfConsole("GLES: error count exceeds %i, stop reporting errors\n", int(kMaxErrorReports));
            break;
        }
    }
    return clean;
}

void GLESApi::BindProgram(uint32_t program, bool hasTessellation) noexcept
{
    if (m_CacheValid && program == m_Program)
        return;
    gl.glUseProgram(program);
    m_Program = program;
    m_ProgramHasTessellation = hasTessellation;
}

void GLESApi::Enable(GLESCapability cap) noexcept
{
    const uint32_t bit = 1u << cap;
    if (m_CacheValid && (m_EnabledCaps & bit) != 0)
        return;
    gl.glEnable(TranslatedCapability(cap));
    m_EnabledCaps |= bit;
}

void GLESApi::Disable(GLESCapability cap) noexcept
{
    const uint32_t bit = 1u << cap;
    if (m_CacheValid && (m_EnabledCaps & bit) == 0)
        return;
    gl.glDisable(TranslatedCapability(cap));
    m_EnabledCaps &= ~bit;
}

void GLESApi::ActivateTextureUnit(int unit) noexcept
{
    if (m_CacheValid && unit == m_ActiveUnit)
        return;
    gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    m_ActiveUnit = unit;
}

void GLESApi::BindTexture(uint32_t name, GLenum target) noexcept
{
    const int unit = m_ActiveUnit >= 0 && m_ActiveUnit < kMaxTextureUnits ? m_ActiveUnit : 0;
    if (m_CacheValid && m_Units[unit].name == name)
        return;
    gl.glBindTexture(target, name);
    m_Units[unit].name = name;
    m_Units[unit].target = target;
}

void GLESApi::BindTextureUnit(int unit, uint32_t name, GLenum target) noexcept
{
    if (unit < 0 || unit >= kMaxTextureUnits)
        return;
    if (m_CacheValid && unit == m_ActiveUnit && m_Units[unit].name == name)
        return;
    ActivateTextureUnit(unit);
    BindTexture(name, target);
}

void GLESApi::BindSampler(int unit, uint32_t sampler) noexcept
{
    if (unit < 0 || unit >= kMaxTextureUnits || (m_CacheValid && m_Units[unit].sampler == sampler))
        return;
    gl.glBindSampler(GLuint(unit), sampler);
    m_Units[unit].sampler = sampler;
}

GLenum GLESApi::BindBuffer(int targetIndex, uint32_t name) noexcept
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps()->gles;
    if (!gles.isMaliCopy)
        targetIndex = gles.defaultBufferTarget;
    const GLenum target = TranslateGLES::GetBufferTarget(targetIndex);
    if (m_CacheValid && m_Buffers[targetIndex] == name)
        return target;
    gl.glBindBuffer(target, name);
    m_Buffers[targetIndex] = name;
    return target;
}

void GLESApi::UnbindBuffer(int targetIndex) noexcept
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps()->gles;
    if (!gles.isMaliCopy)
        targetIndex = gles.defaultBufferTarget;
    m_Buffers[targetIndex] = 0;
    gl.glBindBuffer(TranslateGLES::GetBufferTarget(targetIndex), 0);
}

void GLESApi::BindElementArrayBuffer(uint32_t name) noexcept
{
    if (m_CacheValid && m_Buffers[kGLBufferElementArray] == name)
        return;
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    m_Buffers[kGLBufferElementArray] = name;
}

bool GLESApi::BindUniformBuffer(int slot, uint32_t name) noexcept
{
    if (slot < 0 || slot >= kMaxUniformBufferBindings)
        return false;
    if (m_CacheValid && m_UniformBuffers[slot] == name)
        return true;
    gl.glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(slot), name);
    m_UniformBuffers[slot] = name;
    return true;
}

bool GLESApi::BindShaderStorageBuffer(int slot, uint32_t name) noexcept
{
    if (slot < 0 || slot >= kMaxShaderStorageBufferBindings)
        return false;
    if (m_CacheValid && m_StorageBuffers[slot] == name)
        return true;
    gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, GLuint(slot), name);
    m_StorageBuffers[slot] = name;
    return true;
}

bool GLESApi::BindAtomicCounterBuffer(int slot, uint32_t name) noexcept
{
    if (slot < 0 || slot >= kMaxAtomicCounterBufferBindings)
        return false;
    if (m_CacheValid && m_AtomicCounterBuffers[slot] == name)
        return true;
    gl.glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, GLuint(slot), name);
    m_AtomicCounterBuffers[slot] = name;
    return true;
}

namespace
{
// GL_EXT_framebuffer_multisample_blit_scaled: resolves and scales a multisampled source in one blit.
constexpr GLenum kGLScaledResolveFastest = 0x90BA;
} // namespace

void GLESApi::BindFramebuffer(int index, uint32_t name, uint64_t context) noexcept
{
    index &= 1;
    if (name == 0 && m_Framebuffers[index].name == 0)
        return;
    const GLESNameWithContext pair{name, context};
    if (pair == m_Framebuffers[index])
        return;
    const GLenum target = m_Translate->GetFramebufferTarget(index);
    if (target == GL_FRAMEBUFFER)
        m_Framebuffers[0] = m_Framebuffers[1] = pair;
    else
        m_Framebuffers[index] = pair;
    // Another context's name is bound as an invalid one, so GL reports the misuse.
    const uint32_t bound = name != 0 && context != m_CurrentContext ? kGLESInvalidName : name;
    gl.glBindFramebuffer(target, bound);
}

bool GLESApi::BlitFramebuffer(GLESNameWithContext source, int sourceColorBuffer,
                              GLESNameWithContext destination, GLESNameWithContext temporary,
                              const RectInt& sourceRect, const RectInt& destinationRect,
                              int maskIndex) noexcept
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps()->gles;
    const GLESNameWithContext previousDraw = m_Framebuffers[0];
    const GLESNameWithContext previousRead = m_Framebuffers[1];
    BindFramebuffer(0, source.name, source.context);
    GLint samples = 0;
    gl.glGetIntegerv(GL_SAMPLES, &samples);
    const bool multisampled = samples != 0;

    const GLbitfield mask = TranslateGLES::GetBlitMask(maskIndex);
    const bool scaled =
        sourceRect.width != destinationRect.width || sourceRect.height != destinationRect.height;
    // GL filters only colour: a linear blit of depth or stencil is refused and copies nothing.
    const GLenum scaledFilter =
        (mask & GL_COLOR_BUFFER_BIT) != 0 && (mask & ~GLbitfield(GL_COLOR_BUFFER_BIT)) == 0
            ? GLenum(GL_LINEAR)
            : GLenum(GL_NEAREST);
    GLenum filter = scaled ? scaledFilter : GL_NEAREST;
    bool twoSteps = false;
    if (scaled && multisampled)
    {
        if (gles.hasBlitScaled && scaledFilter == GL_LINEAR)
            filter = kGLScaledResolveFastest;
        else
            twoSteps = true;
    }
    if (twoSteps && (temporary.name == 0 || temporary.name == kGLESInvalidName))
    {
        BindFramebuffer(0, previousDraw.name, previousDraw.context);
        return false;
    }

    BindFramebuffer(1, source.name, source.context);
    // The read buffer belongs to the framebuffer bound for reading: it is put back on the source
    // itself, or later reads of the source would come from the attachment blitted here.
    GLint previousReadBuffer = GL_NONE;
    bool readBufferChanged = false;
    if (sourceColorBuffer != 1 && gl.glReadBuffer != nullptr)
    {
        gl.glGetIntegerv(GL_READ_BUFFER, &previousReadBuffer);
        const GLenum buffer =
            source.name == 0 ? GLenum(GL_BACK) : TranslateGLES::GetColorBuffer(sourceColorBuffer);
        if (buffer != kGLESNoTranslation && GLint(buffer) != previousReadBuffer)
        {
            gl.glReadBuffer(buffer);
            readBufferChanged = true;
        }
    }
    // A blit is cut by the scissor like a draw; a copy of whole rectangles must not be.
    const bool scissor = IsEnabled(kGLCapScissorTest);
    Disable(kGLCapScissorTest);

    const RectInt& from = sourceRect;
    const RectInt& to = destinationRect;
    if (twoSteps)
    {
        BindFramebuffer(0, temporary.name, temporary.context);
        gl.glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, from.x, from.y,
                             from.x + from.width, from.y + from.height, mask, GL_NEAREST);
        if (readBufferChanged)
            gl.glReadBuffer(GLenum(previousReadBuffer));
        readBufferChanged = false;
        BindFramebuffer(1, temporary.name, temporary.context);
        BindFramebuffer(0, destination.name, destination.context);
        gl.glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y,
                             to.x + to.width, to.y + to.height, mask, scaledFilter);
    }
    else
    {
        BindFramebuffer(0, destination.name, destination.context);
        gl.glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y,
                             to.x + to.width, to.y + to.height, mask, filter);
    }

    if (scissor)
        Enable(kGLCapScissorTest);
    if (readBufferChanged)
    {
        BindFramebuffer(1, source.name, source.context);
        gl.glReadBuffer(GLenum(previousReadBuffer));
    }
    BindFramebuffer(1, previousRead.name, previousRead.context);
    BindFramebuffer(0, previousDraw.name, previousDraw.context);
    return true;
}

bool GLESApi::BlitWhole(GLESNameWithContext source, int sourceColorBuffer, GLESNameWithContext destination,
                        int width, int height, int maskIndex) noexcept
{
    if (!GetGraphicsCaps()->gles.hasBlitFramebuffer)
        return false;
    const RectInt whole{0, 0, width, height};
    return BlitFramebuffer(source, sourceColorBuffer, destination, GLESNameWithContext{}, whole, whole,
                           maskIndex);
}

void GLESApi::BindVertexArray(uint32_t name, uint64_t context) noexcept
{
    if (name == 0 && m_VertexArray.name == 0)
        return;
    const GLESNameWithContext pair{name, context};
    if (pair == m_VertexArray)
        return;
    m_VertexArray = pair;
    gl.glBindVertexArray(name != 0 && context != m_CurrentContext ? kGLESInvalidName : name);
}

bool GLESApi::IsVertexArray(uint32_t name, uint64_t context) const noexcept
{
    return gl.glIsVertexArray(context != m_CurrentContext ? kGLESInvalidName : name) == GL_TRUE;
}

void GLESApi::BindVertexAttrib(int index, uint32_t buffer, int kind, int components, int type, int stride,
                               uintptr_t pointer) noexcept
{
    if (index < 0 || index >= kMaxVertexAttributes)
        return;
    const uint32_t bit = 1u << index;
    if (!m_CacheValid || (m_EnabledAttributes & bit) == 0)
    {
        gl.glEnableVertexAttribArray(GLuint(index));
        m_EnabledAttributes |= bit;
    }
    static const uint8_t kComponentCodes[5] = {3, 0, 4, 8, 12};
    static const uint8_t kTypeCodes[5] = {0, 16, 48, 32, 64};
    const uint8_t key =
        uint8_t(kind | (components >= 0 && components <= 4 ? kComponentCodes[components] : 0) |
                (type >= 0 && type <= 4 ? kTypeCodes[type] : 0));
    VertexAttribute& record = m_Attributes[index];
    if (m_CacheValid && record.pointer == pointer && record.stride == stride && record.buffer == buffer &&
        record.formatKey == key)
        return;
    record = VertexAttribute{pointer, stride, buffer, key};
    if (!m_CacheValid || m_Buffers[kGLBufferArray] != buffer)
    {
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
        m_Buffers[kGLBufferArray] = buffer;
    }
    const GLenum glType = m_Translate->GetVertexComponentType(type);
    if (kind == 2)
        gl.glVertexAttribIPointer(GLuint(index), components, glType, stride,
                                  reinterpret_cast<const void*>(pointer));
    else
        gl.glVertexAttribPointer(GLuint(index), components, glType, kind == 1 ? GL_TRUE : GL_FALSE, stride,
                                 reinterpret_cast<const void*>(pointer));
}

void GLESApi::DisableVertexAttrib(int index) noexcept
{
    if (index < 0 || index >= kMaxVertexAttributes)
        return;
    const uint32_t bit = 1u << index;
    if ((m_EnabledAttributes & bit) == 0)
        return;
    gl.glDisableVertexAttribArray(GLuint(index));
    m_EnabledAttributes &= ~bit;
}

void GLESApi::SetPatchVertices(int count) noexcept
{
    if (m_CacheValid && count == m_PatchVertices)
        return;
    if (gl.glPatchParameteri != nullptr)
        gl.glPatchParameteri(GL_PATCH_VERTICES, count);
    m_PatchVertices = count;
}

void GLESApi::SetCullMode(int mode) noexcept
{
    if (m_CacheValid && mode == m_CullMode)
        return;
    m_CullMode = mode;
    if (mode == 0)
        Disable(kGLCapCullFace);
    else if (mode == 1 || mode == 2)
    {
        gl.glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
        Enable(kGLCapCullFace);
    }
}

void GLESApi::SetWireframe(bool on) noexcept
{
    if (!GetGraphicsCaps()->gles.isDesktop || (m_CacheValid && on == m_Wireframe) ||
        gl.glPolygonMode == nullptr)
        return;
    m_Wireframe = on;
    if (on)
        Enable(kGLCapPolygonOffsetLine);
    else
        Disable(kGLCapPolygonOffsetLine);
    gl.glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}

void GLESApi::SetClipDistances(uint32_t mask) noexcept
{
    if (!GetGraphicsCaps()->gles.hasClipDistance || (m_CacheValid && mask == m_ClipDistances))
        return;
    const uint32_t changed = m_CacheValid ? mask ^ m_ClipDistances : 0xFFu;
    for (int bit = 0; bit < 8; ++bit)
        if ((changed & (1u << bit)) != 0)
        {
            if ((mask & (1u << bit)) != 0)
                gl.glEnable(GLenum(GL_CLIP_DISTANCE0_EXT + bit));
            else
                gl.glDisable(GLenum(GL_CLIP_DISTANCE0_EXT + bit));
        }
    m_ClipDistances = mask;
}

void GLESApi::SetStencilState(const GLESStencilDesc* descriptor, int reference) noexcept
{
    if (descriptor == nullptr || (descriptor == m_StencilDesc && reference == m_StencilReference))
        return;
    m_StencilDesc = descriptor;
    m_StencilReference = reference;
    if (descriptor->enable != 0)
        Enable(kGLCapStencilTest);
    else
        Disable(kGLCapStencilTest);
    gl.glStencilFuncSeparate(GL_FRONT, TranslateGLES::GetComparison(descriptor->frontCompare), reference,
                             descriptor->readMask);
    gl.glStencilOpSeparate(GL_FRONT, TranslateGLES::GetStencilOperation(descriptor->frontFail),
                           TranslateGLES::GetStencilOperation(descriptor->frontDepthFail),
                           TranslateGLES::GetStencilOperation(descriptor->frontPass));
    gl.glStencilFuncSeparate(GL_BACK, TranslateGLES::GetComparison(descriptor->backCompare), reference,
                             descriptor->readMask);
    gl.glStencilOpSeparate(GL_BACK, TranslateGLES::GetStencilOperation(descriptor->backFail),
                           TranslateGLES::GetStencilOperation(descriptor->backDepthFail),
                           TranslateGLES::GetStencilOperation(descriptor->backPass));
    gl.glStencilMask(descriptor->writeMask);
}

void GLESApi::DrawArrays(int topology, int first, int count, int instances) noexcept
{
    const GLenum mode = m_ProgramHasTessellation ? GLenum(GL_PATCHES) : TranslateGLES::GetTopology(topology);
    if (instances >= 2 && GetGraphicsCaps()->hasInstancing)
        gl.glDrawArraysInstanced(mode, first, count, instances);
    else
        gl.glDrawArrays(mode, first, count);
}

void GLESApi::DrawElements(int topology, uintptr_t indexOffset, int count, int baseVertex,
                           int instances) noexcept
{
    const GLenum mode = m_ProgramHasTessellation ? GLenum(GL_PATCHES) : TranslateGLES::GetTopology(topology);
    const bool instanced = instances >= 2 && GetGraphicsCaps()->hasInstancing;
    const void* offset = reinterpret_cast<const void*>(indexOffset);
    if (baseVertex != 0 && GetGraphicsCaps()->gles.hasDrawBaseVertex)
    {
        if (instanced)
            gl.glDrawElementsInstancedBaseVertex(mode, count, GL_UNSIGNED_SHORT, offset, instances,
                                                 baseVertex);
        else
            gl.glDrawElementsBaseVertex(mode, count, GL_UNSIGNED_SHORT, offset, baseVertex);
        return;
    }
    if (instanced)
        gl.glDrawElementsInstanced(mode, count, GL_UNSIGNED_SHORT, offset, instances);
    else
        gl.glDrawElements(mode, count, GL_UNSIGNED_SHORT, offset);
}

void GLESApi::Clear(GLbitfield mask, const float color[4], bool alphaOnly, int stencil, float depth) noexcept
{
    if (mask == 0)
        return;
    if (alphaOnly)
        gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    if ((mask & GL_COLOR_BUFFER_BIT) != 0)
        gl.glClearColor(color[0], color[1], color[2], color[3]);
    if ((mask & GL_DEPTH_BUFFER_BIT) != 0)
    {
        if (GetGraphicsCaps()->gles.hasClearDepthf)
            gl.glClearDepthf(depth);
        else
            gl.glClearDepth(depth);
    }
    if ((mask & GL_STENCIL_BUFFER_BIT) != 0)
        gl.glClearStencil(stencil);
    gl.glClear(mask);
    if (alphaOnly)
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

uint32_t GLESApi::CompileShader(int stage, const char* source) noexcept
{
    const uint32_t shader = gl.glCreateShader(TranslateGLES::GetShaderStage(stage));
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

bool GLESApi::CheckShader(uint32_t& shader) noexcept
{
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;
    GLint length = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length != 0)
    {
        char* log =
            static_cast<char*>(MallocWithLabel(size_t(length) + 1, kMemTempAlloc, 16, __FILE__, __LINE__));
        log[0] = '\0';
        gl.glGetShaderInfoLog(shader, length, nullptr, log);
        log[length] = '\0';
        PrintfConsole("%s\n", log);
        FreeWithLabel(log, kMemTempAlloc);
    }
    else
        ErrorString("GLSL compilation failed, no infolog provided");
    DeleteShader(shader);
    return false;
}

void GLESApi::DeleteShader(uint32_t& shader) noexcept
{
    if (shader == 0 || shader == kGLESInvalidName)
        return;
    gl.glDeleteShader(shader);
    shader = kGLESInvalidName;
}

uint32_t GLESApi::CreateGraphicsProgram(uint32_t vertex, uint32_t control, uint32_t evaluation,
                                        uint32_t geometry, uint32_t fragment) noexcept
{
    const uint32_t program = gl.glCreateProgram();
    for (uint32_t shader : {vertex, control, evaluation, geometry, fragment})
        if (shader != 0 && shader != kGLESInvalidName)
            gl.glAttachShader(program, shader);
    return program;
}

void GLESApi::LinkProgram(uint32_t program) noexcept
{
    gl.glLinkProgram(program);
}

bool GLESApi::CheckProgram(uint32_t& program) noexcept
{
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    GLint length = 0;
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length != 0)
    {
        char* log =
            static_cast<char*>(MallocWithLabel(size_t(length) + 1, kMemTempAlloc, 16, __FILE__, __LINE__));
        log[0] = '\0';
        gl.glGetProgramInfoLog(program, length, nullptr, log);
        log[length] = '\0';
        core::string text = "-------- GLSL link error: ";
        text += log;
        text += "\n\n";
        ErrorString(text.c_str());
        FreeWithLabel(log, kMemTempAlloc);
    }
    else
        ErrorString("-------- GLSL link failed, no info log provided.");
    DeleteProgram(program);
    return false;
}

void GLESApi::DeleteProgram(uint32_t& program) noexcept
{
    if (program == 0 || program == kGLESInvalidName)
        return;
    if (program == m_Program)
    {
        m_Program = 0;
        m_ProgramHasTessellation = false;
        gl.glUseProgram(0);
    }
    gl.glDeleteProgram(program);
    program = kGLESInvalidName;
}

uint32_t GLESApi::CreateBuffer(int targetIndex, size_t size, const void* data, GLenum usage) noexcept
{
    GLuint buffer = 0;
    gl.glGenBuffers(1, &buffer);
    const GLenum target = targetIndex == kGLBufferElementArray
                              ? (BindElementArrayBuffer(buffer), GLenum(GL_ELEMENT_ARRAY_BUFFER))
                              : BindBuffer(targetIndex, buffer);
    gl.glBufferData(target, GLsizeiptr(size), data, usage);
    return buffer;
}

void GLESApi::DeleteBuffer(uint32_t& buffer) noexcept
{
    if (buffer == 0 || buffer == kGLESInvalidName)
        return;
    for (uint32_t& bound : m_Buffers)
        if (bound == buffer)
            bound = kGLESInvalidName;
    for (uint32_t& bound : m_UniformBuffers)
        if (bound == buffer)
            bound = kGLESInvalidName;
    for (VertexAttribute& attribute : m_Attributes)
        if (attribute.buffer == buffer)
            attribute = VertexAttribute{};
    gl.glDeleteBuffers(1, &buffer);
    buffer = kGLESInvalidName;
}

uint32_t GLESApi::GenTexture() noexcept
{
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    return texture;
}

void GLESApi::DeleteTexture(uint32_t& texture) noexcept
{
    if (texture == 0 || texture == kGLESInvalidName)
        return;
    for (TextureUnit& unit : m_Units)
        if (unit.name == texture)
            unit.name = kGLESInvalidName;
    gl.glDeleteTextures(1, &texture);
    texture = kGLESInvalidName;
}

uint32_t GLESApi::CreateTexture(GLenum target, int formatIndex, int mipCount, int width, int height) noexcept
{
    const uint32_t texture = GenTexture();
    BindTextureUnit(0, texture, target);
    const GLESFormatDesc& format = m_Translate->GetFormat(formatIndex);
    if ((format.flags & kGLFormatImmutable) != 0 && gl.glTexStorage2D != nullptr)
        gl.glTexStorage2D(target, mipCount, format.internalFormat, width, height);
    else
        for (int mip = 0; mip < mipCount; ++mip)
            gl.glTexImage2D(target, mip, TexImageInternalFormat(format), width > 1 ? width >> mip : 1,
                            height > 1 ? height >> mip : 1, 0, format.externalFormat, format.type, nullptr);
    return texture;
}

int GLESApi::ReducedMipCount(int formatIndex, GLenum target, int requested) const noexcept
{
    if (requested < 2)
        return requested;
    int minimumSize = 1;
    if (formatIndex == 50 || formatIndex == 51 || formatIndex == 54 || formatIndex == 55)
        minimumSize = 16;
    else if (formatIndex == 52 || formatIndex == 53 || formatIndex == 56 || formatIndex == 57)
        minimumSize = target == GL_TEXTURE_2D ? 8 : 16;
    else if ((m_Translate->GetFormat(formatIndex).flags & kGLFormatETC) != 0)
        minimumSize = 4;
    // The levels of a whole chain for a square of the minimum size: those below it are dropped.
    int chain = 1;
    for (int size = minimumSize; size > 1; size >>= 1)
        ++chain;
    return requested < chain ? 1 : requested - chain + 1;
}

int GLESApi::TextureStorage(uint32_t name, GLenum target, int formatIndex, int mipCount, int width,
                            int height, int depth) noexcept
{
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    const GLESFormatDesc& format = m_Translate->GetFormat(formatIndex);
    // More levels than the chain of the largest side has would make the allocation fail.
    int largest = width > height ? width : height;
    if (target == GL_TEXTURE_3D && depth > largest)
        largest = depth;
    int chain = 1;
    while (largest > 1)
        largest >>= 1, ++chain;
    if (mipCount > chain)
        mipCount = chain;
    const int levels = ReducedMipCount(formatIndex, target, mipCount);
    const int storageLevels = gles.hasTextureMaxLevel ? mipCount : levels;
    const int unit = m_ActiveUnit >= 0 && m_ActiveUnit < kMaxTextureUnits ? m_ActiveUnit : 0;
    const uint32_t previousName = m_Units[unit].name;
    const GLenum previousTarget = m_Units[unit].target;
    BindTexture(name, target);
    GLint immutable = 0;
    if (gles.hasTextureStorage)
        gl.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    if (immutable != 1)
    {
        gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                           mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (gles.isNotES2)
            gl.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        if (caps.hasMipMaxLevel)
            gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
        const bool layered =
            target == GL_TEXTURE_3D || target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
        const bool compressed = (format.flags & kGLFormatCompressed) != 0;
        if ((format.flags & kGLFormatImmutable) != 0 && gl.glTexStorage2D != nullptr)
        {
            if (layered)
                gl.glTexStorage3D(target, storageLevels, format.internalFormat, width, height, depth);
            else
                gl.glTexStorage2D(target, storageLevels, format.internalFormat, width, height);
        }
        else if (compressed && layered)
        {
            // Compressed volumes and arrays cannot be allocated without immutable storage: the upload
            // refuses them before this point.
        }
        else
        {
            const int faces = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
            for (int face = 0; face < faces; ++face)
            {
                const GLenum faceTarget = faces == 6 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : target;
                if (compressed)
                    gl.glCompressedTexImage2D(faceTarget, 0, format.internalFormat, width, height, 0, 0,
                                              nullptr);
                else if (layered)
                    gl.glTexImage3D(target, 0, TexImageInternalFormat(format), width, height, depth, 0,
                                    format.externalFormat, format.type, nullptr);
                else
                    gl.glTexImage2D(faceTarget, 0, TexImageInternalFormat(format), width, height, 0,
                                    format.externalFormat, format.type, nullptr);
            }
            if (mipCount >= 2)
                gl.glGenerateMipmap(target);
        }
    }
    // A unit whose texture was deleted has nothing to go back to.
    if (previousName != kGLESInvalidName)
        BindTexture(previousName, previousTarget);
    return levels;
}

uint32_t GLESApi::CreateSampler(int filter, int wrap, int anisotropy) noexcept
{
    const GraphicsCaps& caps = *GetGraphicsCaps();
    GLuint sampler = 0;
    gl.glGenSamplers(1, &sampler);
    const GLint wrapMode = wrap == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrapMode);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrapMode);
    if (caps.has3DTextures)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrapMode);
    const GLint filterMode = filter == 0 ? GL_NEAREST : GL_LINEAR;
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filterMode);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filterMode);
    if (anisotropy > 0 && caps.hasAnisoFilter)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                               anisotropy < caps.maxAnisoLevel ? anisotropy : caps.maxAnisoLevel);
    return sampler;
}

void GLESApi::DeleteSampler(uint32_t& sampler) noexcept
{
    if (sampler == 0 || sampler == kGLESInvalidName)
        return;
    for (TextureUnit& unit : m_Units)
        if (unit.sampler == sampler)
            unit.sampler = kGLESInvalidName;
    gl.glDeleteSamplers(1, &sampler);
    sampler = kGLESInvalidName;
}

bool GLESApi::TexBuffer(uint32_t name, int formatIndex, uint32_t buffer) noexcept
{
    if (!GetGraphicsCaps()->gles.hasTextureBuffer || gl.glTexBuffer == nullptr)
        return false;
    const int unit = m_ActiveUnit >= 0 && m_ActiveUnit < kMaxTextureUnits ? m_ActiveUnit : 0;
    const uint32_t previousName = m_Units[unit].name;
    const GLenum previousTarget = m_Units[unit].target;
    BindTexture(name, GL_TEXTURE_BUFFER);
    gl.glTexBuffer(GL_TEXTURE_BUFFER, m_Translate->GetFormat(formatIndex).internalFormat, buffer);
    // A unit whose texture was deleted has nothing to go back to.
    if (previousName != kGLESInvalidName)
        BindTexture(previousName, previousTarget);
    return true;
}

bool GLESApi::CreateSparseTexture(GLenum target, int formatIndex, int mipCount, int width, int height,
                                  int& tileWidth, int& tileHeight, int& mipTailStart) noexcept
{
    tileWidth = tileHeight = mipTailStart = 0;
    // Without the commitment function the driver has no sparse textures, and asking it for page
    // sizes would only raise GL errors.
    if (gl.glTexPageCommitment == nullptr || gl.glGetInternalformativ == nullptr)
        return false;
    const GLenum internalFormat = m_Translate->GetFormat(formatIndex).internalFormat;
    GLint pageWidth = 0, pageHeight = 0;
    gl.glGetInternalformativ(target, internalFormat, GL_VIRTUAL_PAGE_SIZE_X_EXT, 1, &pageWidth);
    gl.glGetInternalformativ(target, internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_EXT, 1, &pageHeight);
    tileWidth = pageWidth;
    tileHeight = pageHeight;
    if (pageWidth <= 0 || pageHeight <= 0 || width % pageWidth != 0 || height % pageHeight != 0)
    {
        char message[200];
        std::snprintf(message, sizeof(message),
                      "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is "
                      "%ix%i; trying to create texture of size %ix%i",
                      pageWidth, pageHeight, width, height);
        ErrorString(message);
        return false;
    }
    gl.glTexParameteri(target, GL_TEXTURE_SPARSE_EXT, 1);
    gl.glTexStorage2D(target, mipCount, internalFormat, width, height);
    GLint tail = 0;
    gl.glGetTexParameteriv(target, GL_NUM_SPARSE_LEVELS_EXT, &tail);
    mipTailStart = tail;
    if (tail < mipCount)
        gl.glTexPageCommitment(target, tail, 0, 0, 0, width >> tail > 0 ? width >> tail : 1,
                               height >> tail > 0 ? height >> tail : 1, 1, GL_TRUE);
    return true;
}

void GLESApi::CommitSparsePages(GLenum target, int level, int x, int y, int z, int width, int height,
                                int depth, bool commit) noexcept
{
    if (gl.glTexPageCommitment != nullptr)
        gl.glTexPageCommitment(target, level, x, y, z, width, height, depth, commit ? GL_TRUE : GL_FALSE);
}

void GLESApi::AttachSurfaceTexture(GLenum attachment, uint32_t texture, int dimension, int mipLevel,
                                   int cubeFace, int slice, int samples) noexcept
{
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const GLenum target = m_Translate->GetFramebufferTarget(0);
    if (mipLevel > 0 && !caps.gles.hasRenderToMipmap)
    {
        WarningString("Warning: Rendering to mipmap levels other than zero is not supported on this device");
        mipLevel = 0;
    }
    // Layered attachments only mean something to geometry shaders.
    const bool layeredAvailable = gl.glFramebufferTexture != nullptr && caps.gles.hasGeometryShaders;
    if (dimension == kTexDimCUBE)
    {
        if (slice == -1 && layeredAvailable)
            gl.glFramebufferTexture(target, attachment, texture, mipLevel);
        else
        {
            const int face = cubeFace < 0 ? 0 : (cubeFace > 5 ? 5 : cubeFace);
            gl.glFramebufferTexture2D(target, attachment, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                                      texture, mipLevel);
        }
        return;
    }
    if (dimension == kTexDim3D || dimension == kTexDim2DArray || dimension == kTexDimCubeArray)
    {
        if (slice == -1 && layeredAvailable)
        {
            gl.glFramebufferTexture(target, attachment, texture, mipLevel);
            return;
        }
        gl.glFramebufferTextureLayer(target, attachment, texture, mipLevel, slice < 0 ? 0 : slice);
        return;
    }
    if (samples > 1 && caps.hasMultiSampleAutoResolve && gl.glFramebufferTexture2DMultisampleEXT != nullptr)
        gl.glFramebufferTexture2DMultisampleEXT(target, attachment, GL_TEXTURE_2D, texture, mipLevel,
                                                samples);
    else
        gl.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture, mipLevel);
}

uint32_t GLESApi::CreateRenderbuffer(int samples, int formatIndex, int width, int height) noexcept
{
    GLuint renderbuffer = 0;
    gl.glGenRenderbuffers(1, &renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    const GLenum internalFormat = m_Translate->GetFormat(formatIndex).internalFormat;
    if (samples > 1 && gl.glRenderbufferStorageMultisample != nullptr)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return renderbuffer;
}

void GLESApi::DeleteRenderbuffer(uint32_t& renderbuffer) noexcept
{
    if (renderbuffer == 0 || renderbuffer == kGLESInvalidName)
        return;
    gl.glDeleteRenderbuffers(1, &renderbuffer);
    renderbuffer = kGLESInvalidName;
}

uint32_t GLESApi::CreateFramebuffer() noexcept
{
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    return framebuffer;
}

void GLESApi::DeleteFramebuffer(uint32_t& framebuffer, uint64_t context) noexcept
{
    if (framebuffer == 0 || framebuffer == kGLESInvalidName)
        return;
    for (GLESNameWithContext& bound : m_Framebuffers)
        if (bound.name == framebuffer && bound.context == context)
            bound = GLESNameWithContext{kGLESInvalidName, kGLESNoContext};
    // A name of another context is not this context's to delete.
    if (context == m_CurrentContext)
        gl.glDeleteFramebuffers(1, &framebuffer);
    framebuffer = kGLESInvalidName;
}

GLenum GLESApi::CheckFramebuffer(int index) noexcept
{
    return gl.glCheckFramebufferStatus(m_Translate->GetFramebufferTarget(index));
}

bool GLESApi::CheckFramebufferComplete(uint32_t framebuffer, uint64_t context, bool verbose) noexcept
{
    const GLESNameWithContext previous = m_Framebuffers[0];
    BindFramebuffer(0, framebuffer, context);
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE && verbose)
    {
        const char* reason = "unknown error";
        switch (status)
        {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
            reason = "INCOMPLETE_ATTACHMENT";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
            reason = "INCOMPLETE_MISSING_ATTACHMENT";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS:
            reason = "INCOMPLETE_DIMENSIONS";
            break;
        case 0x8CDA: // incomplete formats (OpenGL ES 2.0)
            reason = "INCOMPLETE_FORMATS";
            break;
        case 0x8CDB: // incomplete draw buffer (desktop)
            reason = "INCOMPLETE_DRAW_BUFFER";
            break;
        case 0x8CDC: // incomplete read buffer (desktop)
            reason = "INCOMPLETE_READ_BUFFER";
            break;
        case GL_FRAMEBUFFER_UNSUPPORTED:
            reason = "UNSUPPORTED";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
            reason = "INCOMPLETE_MULTISAMPLE";
            break;
        case 0x9633: // incomplete multiview targets
            reason = "INCOMPLETE_VIEW_TARGETS_OVR";
            break;
        default:
            break;
        }
        core::string report = FormatString("Framebuffer fail: %s\nDetailed description:\n", reason);
        auto describe = [&](GLenum attachment, const core::string& name)
        {
            GLint type = GL_NONE, value = 0;
            gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                                     GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
            if (type == GL_NONE)
                return;
            gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                                     GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &value);
            report += FormatString("%s Type:%s Value:%d\n", name.c_str(),
                                   type == GL_RENDERBUFFER ? "GL_RENDERBUFFER"
                                   : type == GL_TEXTURE    ? "GL_TEXTURE"
                                                           : "GL_NONE",
                                   value);
        };
        const int targets = GetGraphicsCaps()->maxRenderTargets;
        for (int i = 0; i < targets && i < 8; ++i)
            describe(GLenum(GL_COLOR_ATTACHMENT0 + i), FormatString("GL_COLOR_ATTACHMENT%d", i));
        describe(GL_DEPTH_ATTACHMENT, "GL_DEPTH_ATTACHMENT");
        describe(GL_STENCIL_ATTACHMENT, "GL_STENCIL_ATTACHMENT");
        ErrorString(report.c_str());
    }
    if (previous.name != kGLESInvalidName)
        BindFramebuffer(0, previous.name, previous.context);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

void GLESApi::QueryFramebufferBits(int& red, int& green, int& blue) noexcept
{
    red = GetInteger(GL_RED_BITS);
    green = GetInteger(GL_GREEN_BITS);
    blue = GetInteger(GL_BLUE_BITS);
}

namespace
{
GLenum GLESLabelKind(int kind) noexcept
{
    static const GLenum kinds[10] = {GL_BUFFER_OBJECT_EXT,
                                     GL_SHADER_OBJECT_EXT,
                                     GL_PROGRAM_OBJECT_EXT,
                                     GL_VERTEX_ARRAY_OBJECT_EXT,
                                     GL_QUERY_OBJECT_EXT,
                                     GL_TRANSFORM_FEEDBACK,
                                     GL_SAMPLER,
                                     GL_TEXTURE,
                                     GL_RENDERBUFFER,
                                     GL_FRAMEBUFFER};
    return kind >= 0 && kind < 10 ? kinds[kind] : GL_TEXTURE;
}
} // namespace

void GLESApi::ObjectLabel(int kind, uint32_t name, const char* label) noexcept
{
    if (!GetGraphicsCaps()->gles.hasDebugLabel || label == nullptr)
        return;
    gl.glLabelObjectEXT(GLESLabelKind(kind), name, 0, label);
}

bool GLESApi::GetObjectLabel(int kind, uint32_t name, int bufferSize, int* length, char* label) noexcept
{
    if (!GetGraphicsCaps()->gles.hasDebugLabel)
        return false;
    gl.glGetObjectLabelEXT(GLESLabelKind(kind), name, bufferSize, length, label);
    return true;
}
