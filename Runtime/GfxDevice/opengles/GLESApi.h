#pragma once
// The one object through which the OpenGL ES back end talks to the driver: the table of entry
// points, resolved by name at start-up, and a shadow of the GL state this object set itself, so
// that callers bind and enable freely while redundant calls never reach the driver. It also
// answers extension queries, reports GL errors and wraps compiles, links, draws and clears.
//
// One per device; GLESApi::Init makes it the current API for code without a device at hand (the
// buffer pool). Used only by the thread that owns the GL context, recorded by ResetState; no
// locking. Nobody else may change GL state behind it: after foreign rendering the device resets it.
#include <cstdint>

#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Thread.h"

// Context levels: 1 ES 2.0, 2 ES 3.0, 3 ES 3.1, 4 ES 3.1 AEP, 5..12 desktop 3.2 .. 4.5.
enum GLLevel : int32_t
{
    kGLLevelNone = 0,
    kGLLevelES2 = 1,
    kGLLevelES3 = 2,
    kGLLevelES31 = 3,
    kGLLevelES31AEP = 4,
    kGLLevelDesktopFirst = 5,
    kGLLevelDesktopLast = 12,
};

inline bool IsGLLevelES(int level) noexcept
{
    return level >= 1 && level <= 4;
}
inline bool IsGLLevelDesktop(int level) noexcept
{
    return level >= 5 && level <= 12;
}

// A framebuffer or vertex-array name with the native context that created it.
struct GLESNameWithContext
{
    uint32_t name = 0;
    uint64_t context = ~0ull;

    friend bool operator==(const GLESNameWithContext&, const GLESNameWithContext&) = default;
};

// Stands for "no native context".
constexpr uint64_t kGLESNoContext = 0xDEADDEADDEADDEADull;
constexpr uint32_t kGLESInvalidName = 0xFFFFFFFFu;

class GLESContextManager;
struct GraphicsCaps;
struct RectInt;

// The indices of the capability table (bit n of the enabled mask).
enum GLESCapability : int32_t
{
    kGLCapBlend = 0,
    kGLCapCullFace = 1,
    kGLCapDebugOutput = 2,
    kGLCapDebugOutputSynchronous = 3,
    kGLCapDepthTest = 4,
    kGLCapDither = 5,
    kGLCapFramebufferSRGB = 6,
    kGLCapLineSmooth = 7,
    kGLCapMultisample = 8,
    kGLCapPolygonOffsetFill = 9,
    kGLCapPolygonOffsetLine = 10,
    kGLCapRasterizerDiscard = 11,
    kGLCapAlphaToCoverage = 12,
    kGLCapScissorTest = 13,
    kGLCapStencilTest = 14,
    kGLCapSeamlessCubeMap = 15,
    kGLCapProgramPointSize = 16,
    kGLCapCount = 17,
};

// Buffer target indices of the plain buffer bindings.
enum GLESBufferTarget : int32_t
{
    kGLBufferElementArray = 0,
    kGLBufferArray = 1,
    kGLBufferCopyWrite = 2,
    kGLBufferCopyRead = 3,
    kGLBufferDispatchIndirect = 4,
    kGLBufferDrawIndirect = 5,
    kGLBufferTargetCount = 6,
};

// Engine stencil descriptor as the API applies it (8-bit fields).
struct GLESStencilDesc
{
    uint8_t enable;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t frontCompare, frontPass, frontFail, frontDepthFail;
    uint8_t backCompare, backPass, backFail, backDepthFail;
};

class GLESApi
{
public:
    enum
    {
        kMaxTextureUnits = 32,
        kMaxUniformBufferBindings = 64,
        kMaxShaderStorageBufferBindings = 24,
        kMaxAtomicCounterBufferBindings = 8,
        kMaxVertexAttributes = 15,
        kMaxErrorReports = 10,
    };

    GLESApi() noexcept;
    ~GLESApi() noexcept;
    GLESApi(const GLESApi&) = delete;
    GLESApi& operator=(const GLESApi&) = delete;

    // Records the current context, loads the entry points, lets the capabilities be detected,
    // builds the translation tables and probes the render-texture formats. The level is in and
    // out: the effective one on return.
    void Init(GLESContextManager* registry, int& level) noexcept;
    void LoadEntryPoints(int level) noexcept;
    // Tests drive the detection with a scripted driver: the table is used as given.
    void SetEntryPoints(const GLESEntryPoints& table, int level) noexcept
    {
        gl = table;
        m_Level = level;
    }
    // Builds the translation tables from the capabilities (after the detection).
    void BuildTranslation(const GraphicsCaps& caps, int level) noexcept;

    bool QueryExtension(const char* name) const noexcept;
    core::string GetExtensionsString() const noexcept;
    // 0 vendor, 1 renderer, 2 version, 3 extensions.
    const char* GetDriverString(int kind) const noexcept;
    int GetInteger(GLenum name) const noexcept;
    void Submit(int kind) noexcept;

    uint64_t GetCurrentContext() const noexcept { return m_CurrentContext; }
    bool SetCurrentContext(uint64_t context) noexcept;
    bool IsCacheValid() const noexcept { return m_CacheValid; }
    void ResetState(GLESContextManager* registry) noexcept;
    bool CheckError(const char* what, const char* file, int line) noexcept;

    // State operations; each skips the GL call when the shadow already holds the value.
    void BindProgram(uint32_t program, bool hasTessellation) noexcept;
    uint32_t GetBoundProgram() const noexcept { return m_Program; }
    void Enable(GLESCapability cap) noexcept;
    void Disable(GLESCapability cap) noexcept;
    bool IsEnabled(GLESCapability cap) const noexcept { return (m_EnabledCaps & (1u << cap)) != 0; }
    void ActivateTextureUnit(int unit) noexcept;
    void BindTexture(uint32_t name, GLenum target) noexcept;
    void BindTextureUnit(int unit, uint32_t name, GLenum target) noexcept;
    void BindSampler(int unit, uint32_t sampler) noexcept;
    GLenum BindBuffer(int targetIndex, uint32_t name) noexcept;
    void UnbindBuffer(int targetIndex) noexcept;
    void BindElementArrayBuffer(uint32_t name) noexcept;
    // False (nothing bound) for a slot past the shadow arrays.
    bool BindUniformBuffer(int slot, uint32_t name) noexcept;
    bool BindShaderStorageBuffer(int slot, uint32_t name) noexcept;
    bool BindAtomicCounterBuffer(int slot, uint32_t name) noexcept;
    void BindFramebuffer(int index, uint32_t name, uint64_t context) noexcept;
    GLESNameWithContext GetFramebufferBinding(int index) const noexcept { return m_Framebuffers[index]; }
    void BindVertexArray(uint32_t name, uint64_t context) noexcept;
    bool IsVertexArray(uint32_t name, uint64_t context) const noexcept;
    // kind: 0 float, 1 normalised, 2 integer; type: engine vertex component format.
    void BindVertexAttrib(int index, uint32_t buffer, int kind, int components, int type, int stride,
                          uintptr_t pointer) noexcept;
    void DisableVertexAttrib(int index) noexcept;
    void SetPatchVertices(int count) noexcept;
    void SetCullMode(int mode) noexcept;
    void SetWireframe(bool on) noexcept;
    void SetClipDistances(uint32_t mask) noexcept;
    void SetStencilState(const GLESStencilDesc* descriptor, int reference) noexcept;

    // Draws and clears.
    void DrawArrays(int topology, int first, int count, int instances) noexcept;
    void DrawElements(int topology, uintptr_t indexOffset, int count, int baseVertex, int instances) noexcept;
    void Clear(GLbitfield mask, const float color[4], bool alphaOnly, int stencil, float depth) noexcept;

    // Shaders and programs.
    uint32_t CompileShader(int stage, const char* source) noexcept;
    bool CheckShader(uint32_t& shader) noexcept;
    void DeleteShader(uint32_t& shader) noexcept;
    uint32_t CreateGraphicsProgram(uint32_t vertex, uint32_t control, uint32_t evaluation, uint32_t geometry,
                                   uint32_t fragment) noexcept;
    void LinkProgram(uint32_t program) noexcept;
    bool CheckProgram(uint32_t& program) noexcept;
    void DeleteProgram(uint32_t& program) noexcept;

    // Buffers, textures and framebuffers.
    uint32_t CreateBuffer(int targetIndex, size_t size, const void* data, GLenum usage) noexcept;
    void DeleteBuffer(uint32_t& buffer) noexcept;
    uint32_t GenTexture() noexcept;
    void DeleteTexture(uint32_t& texture) noexcept;
    // Allocates storage for a 2D texture bound at unit 0 (immutable when the format asks for it).
    uint32_t CreateTexture(GLenum target, int formatIndex, int mipCount, int width, int height) noexcept;
    // The levels a chain keeps once the levels below the format's smallest size are dropped (PVRTC
    // needs 8 or 16 pixels a side, ETC 4).
    int ReducedMipCount(int formatIndex, GLenum target, int requested) const noexcept;
    // Allocates a texture's levels (faces, slices) unless it is already immutable and answers the
    // levels it holds; the active unit's binding is put back.
    int TextureStorage(uint32_t name, GLenum target, int formatIndex, int mipCount, int width, int height,
                       int depth) noexcept;
    // filter: 0 point, 1 bilinear, 2 trilinear; wrap: 0 repeat, otherwise clamp.
    uint32_t CreateSampler(int filter, int wrap, int anisotropy) noexcept;
    void DeleteSampler(uint32_t& sampler) noexcept;
    // Makes the texture show the buffer's contents; false without buffer textures.
    bool TexBuffer(uint32_t name, int formatIndex, uint32_t buffer) noexcept;
    // Sparse storage for the texture bound on the active unit; false (with the tile-size error) when
    // the size is not made of whole tiles or the driver has no sparse textures.
    bool CreateSparseTexture(GLenum target, int formatIndex, int mipCount, int width, int height,
                             int& tileWidth, int& tileHeight, int& mipTailStart) noexcept;
    void CommitSparsePages(GLenum target, int level, int x, int y, int z, int width, int height, int depth,
                           bool commit) noexcept;
    // Attaches a level, face or slice of a texture of the given dimension (slice or face -1: every
    // layer where the driver can).
    void AttachSurfaceTexture(GLenum attachment, uint32_t texture, int dimension, int mipLevel, int cubeFace,
                              int slice, int samples) noexcept;
    uint32_t CreateRenderbuffer(int samples, int formatIndex, int width, int height) noexcept;
    void DeleteRenderbuffer(uint32_t& renderbuffer) noexcept;
    uint32_t CreateFramebuffer() noexcept;
    void DeleteFramebuffer(uint32_t& framebuffer, uint64_t context) noexcept;
    GLenum CheckFramebuffer(int index) noexcept;
    // Whether the framebuffer is complete; verbose reports a failure with what is attached.
    bool CheckFramebufferComplete(uint32_t framebuffer, uint64_t context, bool verbose) noexcept;
    // Copies a rectangle of the source's colour buffer (see TranslateGLES::GetColorBuffer) or of its
    // depth or stencil (mask index, TranslateGLES::GetBlitMask) into a rectangle of the destination,
    // filtered when the sizes differ. A multisampled source cannot be resolved and scaled at once
    // without the scaled-resolve extension: it is resolved into the temporary framebuffer (which
    // must hold the source rectangle) and scaled from there; false, with nothing copied, when that
    // is needed and no temporary is given. The bindings, the source's read buffer and the scissor
    // test are as before afterwards.
    bool BlitFramebuffer(GLESNameWithContext source, int sourceColorBuffer, GLESNameWithContext destination,
                         GLESNameWithContext temporary, const RectInt& sourceRect,
                         const RectInt& destinationRect, int maskIndex) noexcept;
    // The same rectangle (0, 0, width, height) of both, unscaled; nothing without framebuffer blits.
    bool BlitWhole(GLESNameWithContext source, int sourceColorBuffer, GLESNameWithContext destination,
                   int width, int height, int maskIndex) noexcept;
    // The default framebuffer's red, green and blue bit counts.
    void QueryFramebufferBits(int& red, int& green, int& blue) noexcept;

    // Object labels (kind: 0 buffer, 1 shader, 2 program, 3 vertex array, 4 query, 5 transform
    // feedback, 6 sampler, 7 texture, 8 renderbuffer, 9 framebuffer); nothing without label support.
    void ObjectLabel(int kind, uint32_t name, const char* label) noexcept;
    bool GetObjectLabel(int kind, uint32_t name, int bufferSize, int* length, char* label) noexcept;

    const TranslateGLES& GetTranslation() const noexcept { return *m_Translate; }
    // The internal format a non-immutable texture level is specified with: OpenGL ES 2.0 takes
    // the pixel format itself.
    GLint TexImageInternalFormat(const GLESFormatDesc& format) const noexcept
    {
        return GLint(m_Level == kGLLevelES2 ? format.externalFormat : format.internalFormat);
    }

    // The entry points; callers test the capabilities, not the slots, before optional calls.
    GLESEntryPoints gl;

private:
    GLenum TranslatedCapability(GLESCapability cap) const noexcept;

    TranslateGLES* m_Translate;
    uint32_t m_Program;
    bool m_ProgramHasTessellation;
    GLESNameWithContext m_Framebuffers[2];
    uint32_t m_Buffers[kGLBufferTargetCount];
    uint32_t m_UniformBuffers[kMaxUniformBufferBindings];
    uint32_t m_StorageBuffers[kMaxShaderStorageBufferBindings];
    uint32_t m_AtomicCounterBuffers[kMaxAtomicCounterBufferBindings];
    GLESNameWithContext m_VertexArray;
    struct VertexAttribute
    {
        uintptr_t pointer; // 64-bit offset or pointer
        int32_t stride;
        uint32_t buffer;
        uint8_t formatKey;
    } m_Attributes[kMaxVertexAttributes];
    GLESNameWithContext m_DefaultVertexArray;
    uint32_t m_EnabledAttributes;
    int32_t m_CullMode;
    int32_t m_PatchVertices;
    const GLESStencilDesc* m_StencilDesc;
    int32_t m_StencilReference;
    uint32_t m_EnabledCaps;
    bool m_Wireframe;
    uint32_t m_ClipDistances;
    int32_t m_ActiveUnit;
    struct TextureUnit
    {
        uint32_t name;
        GLenum target;
        uint32_t sampler;
    } m_Units[kMaxTextureUnits];
    uint64_t m_CurrentContext;
    ThreadId m_OwnerThread;
    bool m_CacheValid;
    int32_t m_Level;
};

// The API of the device that initialised last (code without a device at hand); null before.
GLESApi* GetCurrentGLESApi() noexcept;
