#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <tuple>
#include <utility>

#include "Classes/Vemro/GLESContext.h"
#include "Classes/VemroAppController.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESContextManager.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/FloatToHalfTables.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/utilities/CommandLine.h"
#include "Runtime/graphics/GenericDynamicVBO.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/TextureDecompression.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
const char* const kGfxDeviceGLESFile = "Runtime/GfxDevice/opengles/GfxDeviceGLES";

// Whether a colour buffer of the first GL base format holds every channel of the second (a copy
// between them loses nothing the destination has).
bool ComponentsCover(GLenum source, GLenum destination) noexcept
{
    auto classify = [](GLenum base, int& components, bool& alpha)
    {
        alpha = false;
        switch (base)
        {
        case GL_RED:
        case GL_RED_INTEGER:
            components = 1;
            return true;
        case GL_ALPHA:
            components = 0, alpha = true;
            return true;
        case GL_RG:
        case GL_RG_INTEGER:
            components = 2;
            return true;
        case GL_RGB:
        case GL_RGB_INTEGER:
            components = 3;
            return true;
        case GL_RGBA:
        case GL_RGBA_INTEGER:
            components = 3, alpha = true;
            return true;
        default:
            components = 0;
            return false;
        }
    };
    int sourceComponents = 0, destinationComponents = 0;
    bool sourceAlpha = false, destinationAlpha = false;
    return classify(source, sourceComponents, sourceAlpha) &&
           classify(destination, destinationComponents, destinationAlpha) &&
           sourceComponents >= destinationComponents && (sourceAlpha || !destinationAlpha);
}

template <class T>
void DeleteGLESStates(dynamic_array<T*>& states)
{
    for (T* state : states)
        DeleteWithLabel(state, kMemGfxDevice);
    states.clear();
}

GfxDeviceGLES* gCurrentGfxDeviceGLES = nullptr;
} // namespace

VertexDeclaration*
VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelLayout& layout) noexcept
{
    return VEMRO_NEW(VertexDeclarationGLES, kMemGfxDevice)(layout);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration) noexcept
{
    DeleteWithLabel(declaration, kMemGfxDevice);
}

GfxDeviceGLES* GetCurrentGfxDeviceGLES() noexcept
{
    return gCurrentGfxDeviceGLES;
}

GfxDevice* CreateGfxDeviceGLES(GfxDeviceRenderer renderer) noexcept
{
    GfxDeviceGLES* device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(renderer);
    if (!device->Init())
    {
        DeleteWithLabel(device, kMemGfxDevice);
        return nullptr;
    }
    return device;
}

GfxDeviceGLES::GfxDeviceGLES(GfxDeviceRenderer renderer) noexcept
    : GfxThreadableDevice(kMemGfxDevice), m_Contexts(nullptr), m_BufferPool(nullptr),
      m_MainContext(kGLESNoContext), m_MainFramebuffer(0), m_MainColorRenderbuffer(0),
      m_MainDepthRenderbuffer(0), m_MainWidth(1), m_MainHeight(1), m_ProgramChanged(true), m_Program(nullptr),
      m_ProgramParameters(nullptr), m_CurrentDepth(nullptr), m_CurrentStencil(nullptr),
      m_CurrentBlend(nullptr), m_CurrentRaster(nullptr), m_DepthStates(kMemGfxDevice),
      m_StencilStates(kMemGfxDevice), m_BlendStates(kMemGfxDevice), m_RasterStates(kMemGfxDevice),
      m_DefaultDepth(nullptr), m_NoColorWriteBlend(nullptr), m_StencilReference(-1),
      m_WorldWindingFlip(false), m_ScissorEnabled(false), m_RequestedSRGB(false), m_FramebufferState(nullptr),
      m_TextureEntries(kMemGfxDevice), m_DefaultSamplers(), m_PendingMipGeneration(kMemGfxDevice),
      m_SparseTextures(kMemGfxDevice), m_ConstantBuffers(kMemGfxDevice)
{
    SetRenderer(renderer);
    SetBackendInteger(0);
    SetThreadable(true);
}

GfxDeviceGLES::~GfxDeviceGLES() noexcept
{
    const bool initialised = m_Contexts != nullptr;
    if (initialised)
        GLESMakeCurrent();
    DestroyImmediateModeData();
    DestroyDefaultVertexStreams();
    EndGeometryJobFrame();
    if (DynamicVBO* vbo = GetDynamicVBOIfCreated())
        static_cast<GenericDynamicVBO*>(vbo)->ReleaseBuffers();
    for (GfxBufferListNode* head = GetBufferListHead(); head->next != head;)
        DeleteBuffer(static_cast<GfxBuffer*>(head->next));
    RenderSurfaceBase* color = GetBackBufferColorSurface();
    RenderSurfaceBase* depth = GetBackBufferDepthSurface();
    SetBackBufferSurfaces(nullptr, nullptr);
    DeallocRenderSurface(color);
    DeallocRenderSurface(depth);
    for (ConstantBufferGLES& buffer : m_ConstantBuffers)
    {
        if (initialised)
            m_Api.DeleteBuffer(buffer.buffer);
        FreeWithLabel(buffer.data, kMemGfxDevice);
    }
    m_ConstantBuffers.clear();
    for (const OwnedTextureEntryGLES& owned : m_TextureEntries)
    {
        UnregisterNativeTextureFromRegistry(owned.texture);
        if (initialised)
            m_Api.DeleteTexture(owned.entry->name);
        DeleteWithLabel(owned.entry, kMemGfxDevice);
    }
    m_TextureEntries.clear();
    if (initialised)
    {
        m_Contexts->ReleaseAll(m_Api);
        for (uint32_t& sampler : m_DefaultSamplers)
            m_Api.DeleteSampler(sampler);
        m_Api.DeleteFramebuffer(m_MainFramebuffer, m_MainContext);
        m_Api.DeleteRenderbuffer(m_MainColorRenderbuffer);
        m_Api.DeleteRenderbuffer(m_MainDepthRenderbuffer);
    }
    DestroyComputeState();
    if (m_BufferPool != nullptr)
        DeleteWithLabel(m_BufferPool, kMemGfxDevice);
    m_VertexDeclarations.Clear();
    DeleteGLESStates(m_BlendStates);
    DeleteGLESStates(m_DepthStates);
    DeleteGLESStates(m_StencilStates);
    DeleteGLESStates(m_RasterStates);
    if (m_Contexts != nullptr)
        DeleteWithLabel(m_Contexts, kMemGfxDevice);
    if (gCurrentGfxDeviceGLES == this)
        gCurrentGfxDeviceGLES = nullptr;
    if (initialised)
        GLESShutdownMainContext();
}

int GfxDeviceGLES::RequestedLevelForRenderer(GfxDeviceRenderer renderer, int selectedApi) noexcept
{
    int level = 0;
    if (renderer == kGfxRendererOpenGLES20)
        level = 1;
    else if (renderer == kGfxRendererOpenGLES3x)
        level = 4;
    else if (renderer == kGfxRendererOpenGLESExtra)
        level = 12;
    if (level == 4 && selectedApi >= 2 && selectedApi <= 5)
        level = selectedApi - 1;
    return level;
}

bool GfxDeviceGLES::Init() noexcept
{
    return InitAtLevel(
        RequestedLevelForRenderer(GfxDeviceRenderer(GetRenderer()), GetSelectedRenderingApi()));
}

bool GfxDeviceGLES::InitAtLevel(int level) noexcept
{
    if (!GLESInitMainContext(level == 1 ? 2 : 3))
    {
        ErrorString("OPENGL LOG: no OpenGL ES context could be created");
        return false;
    }
    gCurrentGfxDeviceGLES = this;
    if (level == 1)
        SetRenderer(kGfxRendererOpenGLES20);
    else if (level >= 2 && level <= 4)
        SetRenderer(kGfxRendererOpenGLES3x);
    else if (level >= 5 && level <= 12)
        SetRenderer(kGfxRendererOpenGLESExtra);

    m_Contexts = VEMRO_NEW(GLESContextManager, kMemGfxDevice)();
    m_Api.Init(m_Contexts, level);
    if (GraphicsCaps* caps = GetGraphicsCaps())
        caps->gles.contextLevel = level;
    if (level == 1)
        SetRenderer(kGfxRendererOpenGLES20);
    else if (level >= 2 && level <= 4)
        SetRenderer(kGfxRendererOpenGLES3x);
    m_MainContext = m_Api.GetCurrentContext();
    m_BufferPool = VEMRO_NEW(GLESBufferPool, kMemGfxDevice)(m_Api);
    CreateMainFramebuffer();
    SetActiveContext(reinterpret_cast<void*>(1));

    const GraphicsCaps& caps = *GetGraphicsCaps();
    PrintfConsole(
        "OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
        IsGLLevelES(level) ? " ES " : " ", caps.gles.majorVersion, caps.gles.minorVersion,
        GetGLLevelDescription(level, caps.gles.isClamped), int(uint32_t(m_MainContext & 0xffffffffu)));

    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = 0;
    m_DefaultDepth = static_cast<const DeviceDepthStateGLES*>(CreateDepthState(depth));
    GfxBlendState noColor;
    noColor.renderTargetWriteMask = 0;
    m_NoColorWriteBlend = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(noColor));
    InvalidateState();
    SetGlobalDepthBias(0.f, 0.f);
    return true;
}

void GfxDeviceGLES::CreateMainFramebuffer() noexcept
{
    GLESGetMainDisplaySize(m_MainWidth, m_MainHeight);
    m_MainColorRenderbuffer = m_Api.CreateRenderbuffer(1, 3, m_MainWidth, m_MainHeight);
    m_MainDepthRenderbuffer = m_Api.CreateRenderbuffer(1, 36, m_MainWidth, m_MainHeight);
    m_MainFramebuffer = m_Api.CreateFramebuffer();
    m_Api.gl.glBindFramebuffer(GL_FRAMEBUFFER, m_MainFramebuffer);
    m_Api.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                       m_MainColorRenderbuffer);
    const GLenum depthAttachment =
        GetGraphicsCaps()->gles.hasPackedDepthStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    m_Api.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER,
                                       m_MainDepthRenderbuffer);
    RenderSurfaceBase* color =
        CreateSurfaceFromNativeGLES(nullptr, true, TextureID(), kTexDim2D, m_MainColorRenderbuffer, GL_RGBA8,
                                    m_MainWidth, m_MainHeight, 1, 0, true);
    RenderSurfaceBase* depth =
        CreateSurfaceFromNativeGLES(nullptr, false, TextureID(), kTexDim2D, m_MainDepthRenderbuffer,
                                    GL_DEPTH24_STENCIL8, m_MainWidth, m_MainHeight, 1, 0, true);
    SetBackBufferSurfaces(color, depth);
    m_FramebufferState = &GetFramebufferState();
    m_FramebufferState->SetDefaultSurfaces(color, depth, m_MainFramebuffer);
}

int GfxDeviceGLES::GetContextLevel() const noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr ? caps->gles.contextLevel : 0;
}

int GfxDeviceGLES::GetDeviceLevel() const noexcept
{
    return GetContextLevel();
}

void GfxDeviceGLES::ResetStateCache() noexcept
{
    m_Program = nullptr;
    m_ProgramParameters = nullptr;
    m_StencilReference = -1;
    m_WorldWindingFlip = false;
    m_ScissorEnabled = false;
    m_RequestedSRGB = false;
    m_Api.ResetState(m_Contexts);
    ResetDeviceStates();
}

void GfxDeviceGLES::ResetDeviceStates() noexcept
{
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = 0;
    bool created = false;
    m_CurrentDepth = FindOrCreateState(m_DepthStates, depth, created);
    if (created)
        const_cast<DeviceDepthStateGLES*>(m_CurrentDepth)->function = GL_ALWAYS;
    m_CurrentBlend = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(GfxBlendState()));
    m_CurrentStencil = static_cast<const DeviceStencilStateGLES*>(CreateStencilState(GfxStencilState()));
    m_CurrentRaster = static_cast<const DeviceRasterStateGLES*>(CreateRasterState(GfxRasterState()));
}

void GfxDeviceGLES::ApplyFrontFace() noexcept
{
    m_Api.gl.glFrontFace(m_WorldWindingFlip == GetUserBackfaceMode() ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::InvalidateState() noexcept
{
    GfxDevice::InvalidateState();
    m_ProgramChanged = true;
    ResetStateCache();
    ApplyFrontFace();
    if (m_FramebufferState != nullptr)
        m_FramebufferState->InvalidateShadows();
}

void GfxDeviceGLES::BeforePluginRender() noexcept
{
    ApplyPendingFramebuffer();
    m_Api.CheckError("OPENGL NATIVE PLUG-IN ERROR", kGfxDeviceGLESFile, __LINE__);
}

void GfxDeviceGLES::AfterPluginRender() noexcept
{
    m_Api.CheckError("OPENGL NATIVE PLUG-IN ERROR", kGfxDeviceGLESFile, __LINE__);
    InvalidateState();
}

template <class Device, class Source>
Device* GfxDeviceGLES::FindOrCreateState(dynamic_array<Device*>& cache, const Source& source,
                                         bool& created) noexcept
{
    created = false;
    for (Device* state : cache)
        if (std::memcmp(&state->sourceState, &source, sizeof(Source)) == 0)
            return state;
    Device* state = VEMRO_NEW(Device, kMemGfxDevice)();
    state->sourceState = source;
    cache.push_back(state);
    created = true;
    return state;
}

const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state) noexcept
{
    bool created = false;
    DeviceDepthStateGLES* result = FindOrCreateState(m_DepthStates, state, created);
    if (created)
        result->function = TranslateGLES::GetComparison(state.depthFunc);
    return result;
}

const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state) noexcept
{
    bool created = false;
    DeviceStencilStateGLES* result = FindOrCreateState(m_StencilStates, state, created);
    if (created)
        result->desc =
            GLESStencilDesc{state.stencilEnable,       state.readMask,           state.writeMask,
                            state.stencilFuncFront,    state.stencilPassOpFront, state.stencilFailOpFront,
                            state.stencilZFailOpFront, state.stencilFuncBack,    state.stencilPassOpBack,
                            state.stencilFailOpBack,   state.stencilZFailOpBack};
    return result;
}

const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state) noexcept
{
    bool created = false;
    DeviceBlendStateGLES* result = FindOrCreateState(m_BlendStates, state, created);
    if (!created)
        return result;
    result->source = TranslateGLES::GetBlendFactor(state.srcBlend);
    result->destination = TranslateGLES::GetBlendFactor(state.dstBlend);
    result->sourceAlpha = TranslateGLES::GetBlendFactor(state.srcBlendAlpha);
    result->destinationAlpha = TranslateGLES::GetBlendFactor(state.dstBlendAlpha);
    result->equation = TranslateGLES::GetBlendEquation(state.blendOp);
    result->equationAlpha = TranslateGLES::GetBlendEquation(state.blendOpAlpha);
    const bool minMax =
        state.blendOp == 3 || state.blendOp == 4 || state.blendOpAlpha == 3 || state.blendOpAlpha == 4;
    const bool advanced = (state.blendOp >= 21 && state.blendOp <= 35) ||
                          (state.blendOpAlpha >= 21 && state.blendOpAlpha <= 35);
    result->equationKind = uint16_t((minMax ? 1 : 0) | (advanced ? 2 : 0));
    result->blendEnabled = state.srcBlend != 1 || state.dstBlend != 0 || state.srcBlendAlpha != 1 ||
                           state.dstBlendAlpha != 0 || state.blendOp != 0 || state.blendOpAlpha != 0;
    return result;
}

const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state) noexcept
{
    bool created = false;
    return FindOrCreateState(m_RasterStates, state, created);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state) noexcept
{
    const DeviceDepthStateGLES* next = static_cast<const DeviceDepthStateGLES*>(state);
    if (m_FramebufferState->GetActiveDepth() != nullptr &&
        (m_FramebufferState->GetActiveDepth()->flags & 0x40) != 0)
        next = m_DefaultDepth;
    if (next == nullptr || next == m_CurrentDepth)
        return;
    const DeviceDepthStateGLES* previous = m_CurrentDepth;
    m_CurrentDepth = next;
    if (previous == nullptr || previous->function != next->function)
        m_Api.gl.glDepthFunc(next->function);
    if (previous == nullptr || previous->sourceState.depthWrite != next->sourceState.depthWrite)
        m_Api.gl.glDepthMask(next->sourceState.depthWrite != 0 ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef) noexcept
{
    const DeviceStencilStateGLES* next = static_cast<const DeviceStencilStateGLES*>(state);
    if (next == nullptr || (next == m_CurrentStencil && stencilRef == m_StencilReference))
        return;
    m_CurrentStencil = next;
    m_StencilReference = stencilRef;
    m_Api.SetStencilState(&next->desc, stencilRef);
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state) noexcept
{
    const DeviceRasterStateGLES* next =
        static_cast<const DeviceRasterStateGLES*>(state != nullptr ? state : m_CurrentRaster);
    if (next == nullptr)
        return;
    float bias = 0.f, slopeBias = 0.f;
    GetGlobalDepthBias(bias, slopeBias);
    if (bias != 0.f || slopeBias != 0.f)
    {
        GfxRasterState biased = next->sourceState;
        biased.depthBias = int32_t(float(biased.depthBias) + bias);
        biased.slopeScaledDepthBias += slopeBias;
        next = static_cast<const DeviceRasterStateGLES*>(CreateRasterState(biased));
    }
    if (GetForcedCullMode() != -1)
    {
        GfxRasterState forced = next->sourceState;
        forced.cullMode = GetForcedCullMode();
        next = static_cast<const DeviceRasterStateGLES*>(CreateRasterState(forced));
    }
    if (next == m_CurrentRaster && m_Api.IsCacheValid())
        return;
    const DeviceRasterStateGLES* previous = m_CurrentRaster;
    m_CurrentRaster = next;
    m_Api.SetCullMode(next->sourceState.cullMode);
    if (previous == nullptr || previous->sourceState.depthBias != next->sourceState.depthBias ||
        previous->sourceState.slopeScaledDepthBias != next->sourceState.slopeScaledDepthBias)
    {
        m_Api.gl.glPolygonOffset(next->sourceState.slopeScaledDepthBias, float(next->sourceState.depthBias));
        if (next->sourceState.depthBias != 0 || next->sourceState.slopeScaledDepthBias != 0.f)
            m_Api.Enable(kGLCapPolygonOffsetFill);
        else
            m_Api.Disable(kGLCapPolygonOffsetFill);
    }
}

void GfxDeviceGLES::ApplyBlendState(const DeviceBlendStateGLES* next, bool force) noexcept
{
    const DeviceBlendStateGLES* previous = m_CurrentBlend;
    if (!force && next == previous)
        return;
    m_CurrentBlend = next;
    const bool fullApply = force || previous == nullptr || !previous->blendEnabled;
    const GfxBlendState& n = next->sourceState;
    const auto writeMask = [&m = n.renderTargetWriteMask]()
    {
        return std::make_tuple(GLboolean((m & 8) != 0), GLboolean((m & 4) != 0), GLboolean((m & 2) != 0),
                               GLboolean((m & 1) != 0));
    };
    const bool maskChanged = force || previous == nullptr ||
                             previous->sourceState.renderTargetWriteMask != n.renderTargetWriteMask;
    if (maskChanged)
    {
        const auto [r, g, b, a] = writeMask();
        m_Api.gl.glColorMask(r, g, b, a);
    }
    if (next->blendEnabled)
    {
        m_Api.Enable(kGLCapBlend);
        if (fullApply || previous->source != next->source || previous->destination != next->destination ||
            previous->sourceAlpha != next->sourceAlpha ||
            previous->destinationAlpha != next->destinationAlpha)
            m_Api.gl.glBlendFuncSeparate(next->source, next->destination, next->sourceAlpha,
                                         next->destinationAlpha);
        if (fullApply || previous->equation != next->equation ||
            previous->equationAlpha != next->equationAlpha)
        {
            const GraphicsCaps& caps = *GetGraphicsCaps();
            if ((next->equationKind & 1) != 0 && !caps.hasBlendMinMax)
            {
            }
            else if ((next->equationKind & 2) != 0)
            {
                if (caps.hasBlendAdvanced)
                    m_Api.gl.glBlendEquation(next->equation);
            }
            else
                m_Api.gl.glBlendEquationSeparate(next->equation, next->equationAlpha);
        }
    }
    else
        m_Api.Disable(kGLCapBlend);
    if (n.alphaToMask != 0)
        m_Api.Enable(kGLCapAlphaToCoverage);
    else
        m_Api.Disable(kGLCapAlphaToCoverage);
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state) noexcept
{
    const DeviceBlendStateGLES* next = static_cast<const DeviceBlendStateGLES*>(state);
    if (next == nullptr)
        return;
    if (m_FramebufferState->GetActiveColor(0) != nullptr &&
        (m_FramebufferState->GetActiveColor(0)->flags & 0x40) != 0)
    {
        GfxBlendState masked = next->sourceState;
        masked.renderTargetWriteMask = 0;
        next = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(masked));
    }
    else if (next->sourceState.renderTargetWriteMask == 0 && m_NoColorWriteBlend != nullptr)
        next = m_NoColorWriteBlend;
    ApplyBlendState(next, false);
}

void GfxDeviceGLES::SetSRGBWrite(bool enable) noexcept
{
    m_RequestedSRGB = enable;
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable) noexcept
{
    if (enable == GetUserBackfaceMode())
        return;
    SetUserBackfaceModeValue(enable);
    ApplyFrontFace();
}

void GfxDeviceGLES::SetWorldWindingFlip(bool flip) noexcept
{
    if (flip == m_WorldWindingFlip)
        return;
    m_WorldWindingFlip = flip;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetForceCullMode(int mode) noexcept
{
    if (mode == GetForcedCullMode())
        return;
    SetForcedCullModeValue(mode);
    const DeviceRasterStateGLES* current = m_CurrentRaster;
    m_CurrentRaster = nullptr;
    SetRasterState(current);
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix) noexcept
{
    GfxDevice::SetWorldMatrix(matrix);
    m_ProgramChanged = true;
}

void GfxDeviceGLES::SetViewport(const RectInt& rect) noexcept
{
    m_FramebufferState->SetViewport(rect);
}

RectInt GfxDeviceGLES::GetViewport() const noexcept
{
    return m_FramebufferState != nullptr ? m_FramebufferState->GetViewport() : RectInt();
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect) noexcept
{
    m_Api.Enable(kGLCapScissorTest);
    m_ScissorEnabled = true;
    m_FramebufferState->SetScissor(rect);
}

RectInt GfxDeviceGLES::GetScissorRect() const noexcept
{
    return m_FramebufferState != nullptr ? m_FramebufferState->GetScissor() : RectInt();
}

void GfxDeviceGLES::DisableScissor() noexcept
{
    m_Api.Disable(kGLCapScissorTest);
    m_ScissorEnabled = false;
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth,
                          uint32_t stencil) noexcept
{
    m_FramebufferState->Clear(clearFlags, color, depth, stencil);
}

void GfxDeviceGLES::ClearBoundTargets(uint32_t clearFlags, const ColorRGBAf& color, float depth,
                                      uint32_t stencil) noexcept
{
    GLbitfield bits = 0;
    if ((clearFlags & kGfxClearColor) != 0)
    {
        GfxBlendState all = m_CurrentBlend != nullptr ? m_CurrentBlend->sourceState : GfxBlendState();
        all.renderTargetWriteMask = 15;
        ApplyBlendState(static_cast<const DeviceBlendStateGLES*>(CreateBlendState(all)), false);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((clearFlags & kGfxClearDepth) != 0)
    {
        GfxDepthState writing = m_CurrentDepth != nullptr ? m_CurrentDepth->sourceState : GfxDepthState();
        writing.depthWrite = 1;
        SetDepthState(CreateDepthState(writing));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((clearFlags & kGfxClearStencil) != 0)
    {
        GfxStencilState writing =
            m_CurrentStencil != nullptr ? m_CurrentStencil->sourceState : GfxStencilState();
        writing.writeMask = 255;
        SetStencilState(CreateStencilState(writing), m_StencilReference);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    m_Api.Clear(bits, rgba, false, int(stencil), depth);
}

void GfxDeviceGLES::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const TextureEntryGLES* entry = FindTexture(textures[i].textureID);
        if (entry != nullptr)
            BindTextureWithSampler(entry->name, entry->target, textures[i].bindIndex, 4);
        else
            BindTextureWithSampler(0, GL_TEXTURE_2D, textures[i].bindIndex, 4);
    }
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap,
                                     int anisoLevel, float mipBias, bool hasMipMap) noexcept
{
    if (dimension < kTexDim2D || dimension > kTexDimCubeArray)
        return;
    const GLenum target = m_Api.GetTranslation().GetTextureTarget(dimension);
    TextureEntryGLES* entry = GetOrCreateTexture(texture, target);
    if (entry == nullptr)
        return;
    m_Api.BindTextureUnit(0, entry->name, entry->target);
    if (!hasMipMap && filter == 2)
        filter = 1;
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const GLenum wrapMode = wrap == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    m_Api.gl.glTexParameteri(entry->target, GL_TEXTURE_WRAP_S, GLint(wrapMode));
    m_Api.gl.glTexParameteri(entry->target, GL_TEXTURE_WRAP_T, GLint(wrapMode));
    if (caps.has3DTextures)
        m_Api.gl.glTexParameteri(entry->target, GL_TEXTURE_WRAP_R, GLint(wrapMode));
    static const GLenum minPlain[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    static const GLenum minMips[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                      GL_LINEAR_MIPMAP_LINEAR};
    const int f = filter < 0 ? 0 : (filter > 2 ? 2 : filter);
    m_Api.gl.glTexParameteri(entry->target, GL_TEXTURE_MAG_FILTER, GLint(f == 0 ? GL_NEAREST : GL_LINEAR));
    m_Api.gl.glTexParameteri(entry->target, GL_TEXTURE_MIN_FILTER,
                             GLint(hasMipMap ? minMips[f] : minPlain[f]));
    if (anisoLevel > 0 && caps.hasAnisoFilter)
        m_Api.gl.glTexParameterf(entry->target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                 float(anisoLevel < caps.maxAnisoLevel ? anisoLevel : caps.maxAnisoLevel));
    // Level-of-detail bias is a desktop parameter.
    if (caps.hasMipLevelBias)
        m_Api.gl.glTexParameterf(entry->target, 0x8501 /* GL_TEXTURE_LOD_BIAS */, mipBias);
}

void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                         const GpuProgramParameters* const parameters[kShaderTypeCount],
                                         const uint8_t* const parameterBuffers[kShaderTypeCount]) noexcept
{
    GpuProgram* program = programs != nullptr ? programs[kShaderVertex] : nullptr;
    if (program != nullptr && program->GetImplementationKind() == 6)
    {
        m_Program = static_cast<GlslGpuProgramGLES*>(program);
        m_ProgramParameters = parameters != nullptr ? parameters[kShaderVertex] : nullptr;
        if (m_ProgramParameters != nullptr)
            m_Program->ApplyGpuProgram(*m_ProgramParameters, parameterBuffers[kShaderVertex]);
        else
            m_Api.BindProgram(m_Program->GetGLProgram(), false);
    }
    else
    {
        m_Program = nullptr;
        m_ProgramParameters = nullptr;
    }
    m_ProgramChanged = true;
}

void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& properties) noexcept
{
    if (m_Program == nullptr || m_ProgramParameters == nullptr)
        return;
    dynamic_array<uint8_t>& scratch = GetParamScratchBuffer();
    scratch.clear();
    m_ProgramParameters->PrepareValuesFromSheet(properties, scratch);
    m_Program->ApplyGpuProgram(*m_ProgramParameters, scratch.data());
}

bool GfxDeviceGLES::IsShaderActive(ShaderType stage) const noexcept
{
    if (m_Program == nullptr)
        return false;
    if (stage == kShaderVertex)
        return m_Program->HasStage(1);
    if (stage == kShaderFragment)
        return m_Program->HasStage(2);
    return false;
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program) noexcept
{
    if (program == nullptr)
        return;
    if (program == m_Program)
    {
        m_Program = nullptr;
        m_ProgramParameters = nullptr;
    }
    GfxDevice::DestroyGpuProgram(program);
}

int GfxDeviceGLES::FindConstantBuffer(int32_t nameID, int32_t size) const noexcept
{
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
        if (m_ConstantBuffers[i].nameID == nameID && m_ConstantBuffers[i].size == size)
            return int(i);
    return -1;
}

void GfxDeviceGLES::UpdateConstantBuffer(int id, const void* data, size_t size) noexcept
{
    int index = FindConstantBuffer(id, int32_t(size));
    if (index < 0)
    {
        ConstantBufferGLES buffer{id, int32_t(size), nullptr, 0, -1, true};
        buffer.data = static_cast<uint8_t*>(
            MallocWithLabel(size != 0 ? size : 1, kMemGfxDevice, 16, __FILE__, __LINE__));
        std::memset(buffer.data, 0, size);
        buffer.buffer = m_Api.CreateBuffer(kGLBufferArray, size != 0 ? size : 1, nullptr, GL_DYNAMIC_DRAW);
        m_ConstantBuffers.push_back(buffer);
        index = int(m_ConstantBuffers.size() - 1);
    }
    if (data != nullptr)
        WriteConstantBuffer(index, 0, data, uint32_t(size));
}

void GfxDeviceGLES::ResetConstantBufferBindings() noexcept
{
    for (ConstantBufferGLES& buffer : m_ConstantBuffers)
        buffer.binding = -1;
}

int GfxDeviceGLES::SetConstantBufferBindSlot(int32_t nameID, int32_t size, int binding) noexcept
{
    int index = FindConstantBuffer(nameID, size);
    if (index < 0)
    {
        UpdateConstantBuffer(nameID, nullptr, size_t(size));
        index = FindConstantBuffer(nameID, size);
    }
    m_ConstantBuffers[size_t(index)].binding = binding;
    return index;
}

void GfxDeviceGLES::WriteConstantBuffer(int index, uint32_t offset, const void* data, uint32_t size) noexcept
{
    if (index < 0 || size_t(index) >= m_ConstantBuffers.size())
        return;
    ConstantBufferGLES& buffer = m_ConstantBuffers[size_t(index)];
    // A write past the block's end is clipped to it.
    if (offset >= uint32_t(buffer.size))
        return;
    if (size > uint32_t(buffer.size) - offset)
        size = uint32_t(buffer.size) - offset;
    if (std::memcmp(buffer.data + offset, data, size) == 0)
        return;
    std::memcpy(buffer.data + offset, data, size);
    buffer.dirty = true;
}

void GfxDeviceGLES::WriteConstantBufferValue(int index, const GpuProgramValueParam& param, uint32_t elements,
                                             const uint8_t* data) noexcept
{
    if (param.index < 0)
        return;
    const uint32_t offset = uint32_t(param.index);
    if (param.rows == 1 && param.arraySize == 0)
    {
        uint8_t converted[16];
        std::memcpy(converted, data, size_t(param.columns) * 4);
        if (param.type != 0)
            for (int c = 0; c < param.columns; ++c)
            {
                float value;
                std::memcpy(&value, data + c * 4, 4);
                const int32_t integer = int32_t(value);
                std::memcpy(converted + c * 4, &integer, 4);
            }
        WriteConstantBuffer(index, offset, converted, uint32_t(param.columns) * 4);
    }
    else if (param.rows == 1)
        WriteConstantBuffer(index, offset, data, elements * 16);
    else if (param.rows == 4 && param.columns == 4)
        WriteConstantBuffer(index, offset, data, elements * 64);
    else if (param.rows == 3 && param.columns == 3)
        for (uint32_t e = 0; e < elements; ++e)
            for (int c = 0; c < 3; ++c)
                WriteConstantBuffer(index, offset + e * 36 + uint32_t(c) * 12,
                                    data + e * 64 + uint32_t(c) * 16, 12);
}

void GfxDeviceGLES::UploadProgramMatrices() noexcept
{
    if (m_ProgramParameters == nullptr)
        return;
    const uint32_t dirty = GetMatrixChangeFlags();
    const bool programChanged = m_ProgramChanged;
    if (!programChanged && dirty == 0)
        return;
    const Matrix4x4f& world = GetWorldMatrix();
    const BuiltinShaderParamValues& builtins = GetBuiltinParamValues();
    for (int slot = 0; slot < kShaderProgramMatrixCount; ++slot)
    {
        const GpuProgramMatrixParam& param = m_ProgramParameters->GetProgramMatrix(slot);
        if (param.location < 0)
            continue;
        const bool upload =
            slot <= kProgramMatWorldToObject ? programChanged : (programChanged || dirty != 0);
        if (!upload)
            continue;
        Matrix4x4f matrix;
        switch (slot)
        {
        case kProgramMatObjectToWorld:
            matrix = world;
            break;
        case kProgramMatWorldToObject:
            Matrix4x4f::InvertAffine(world, matrix);
            break;
        case kProgramMatView:
            matrix = builtins.GetMatrix(kShaderMatView);
            break;
        case kProgramMatInvView:
            matrix = builtins.GetMatrix(kShaderMatInvView);
            break;
        case kProgramMatProj:
            matrix = builtins.GetMatrix(kShaderMatProj);
            break;
        default:
            matrix = builtins.GetMatrix(kShaderMatViewProj);
            break;
        }
        if (param.constantBufferBinding != 0)
        {
            for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
                if ((uint32_t(m_ConstantBuffers[i].nameID) & 0xffffu) ==
                        (param.constantBufferBinding & 0xffffu) &&
                    uint32_t(m_ConstantBuffers[i].size) == (param.constantBufferBinding >> 16) &&
                    m_ConstantBuffers[i].binding >= 0)
                    WriteConstantBuffer(int(i), uint32_t(param.location), matrix.GetPtr(), 64);
        }
        else if (param.flag)
            m_Api.gl.glUniform4fv(param.location, 4, matrix.GetPtr());
        else
            m_Api.gl.glUniformMatrix4fv(param.location, 1, GL_FALSE, matrix.GetPtr());
    }
    ClearMatrixChangeFlags();
}

void GfxDeviceGLES::BeforeDrawCall() noexcept
{
    ApplyPendingFramebuffer();
    UploadProgramMatrices();
    m_ProgramChanged = false;
    for (ConstantBufferGLES& buffer : m_ConstantBuffers)
    {
        if (buffer.binding < 0)
            continue;
        if (buffer.dirty)
        {
            const GLenum target = m_Api.BindBuffer(kGLBufferArray, buffer.buffer);
            m_Api.gl.glBufferSubData(target, 0, buffer.size, buffer.data);
            buffer.dirty = false;
        }
        m_Api.BindUniformBuffer(buffer.binding, buffer.buffer);
    }
}

void GfxDeviceGLES::SetupVertexAttributes(uint32_t channelMask, const VertexDeclarationGLES& declaration,
                                          const VertexStreamSource* streams, int streamCount, int baseVertex,
                                          uint32_t vertexCount) noexcept
{
    const int maxAttributes = GetGraphicsCaps()->gles.maxVertexAttribs;
    uint32_t used = 0;
    int location = 0;
    for (int channel = 0; channel < kShaderChannelCount && (channelMask >> channel) != 0; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const int current = location++;
        const ChannelInfo& info = declaration.layout.channels[channel];
        if (info.dimension == 0 || info.stream > streamCount ||
            (vertexCount == 0 && info.stream == streamCount))
            continue;
        GfxBuffer* buffer;
        uint32_t stride;
        if (info.stream == streamCount)
            buffer = GetDefaultVertexStream(channel == 1 || channel == 7 ? 1 : 0, vertexCount, stride);
        else
        {
            buffer = streams[info.stream].buffer;
            stride = streams[info.stream].stride;
        }
        if (buffer == nullptr)
            continue;
        if (current >= maxAttributes)
        {
            PrintfConsole("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n",
                          current, maxAttributes);
            continue;
        }
        const int kind =
            info.format == kChannelFormatUInt32 ? 2 : (info.format == kChannelFormatColor ? 1 : 0);
        const int components = info.format == kChannelFormatColor ? 4 : info.dimension;
        m_Api.BindVertexAttrib(current, static_cast<BufferGLES*>(buffer)->GetGLName(), kind, components,
                               info.format, int(stride),
                               uintptr_t(info.offset) + uintptr_t(baseVertex) * stride);
        used |= 1u << current;
    }
    for (int index = 1; index < maxAttributes; ++index)
        if ((used & (1u << index)) == 0)
            m_Api.DisableVertexAttrib(index);
}

void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                const DrawBuffersRange* ranges, int rangeCount,
                                VertexDeclaration* declaration, uint32_t channelMask) noexcept
{
    if (declaration == nullptr)
        return;
    const VertexDeclarationGLES& layout = *static_cast<VertexDeclarationGLES*>(declaration);
    const bool baseVertexDraws = GetGraphicsCaps()->gles.hasDrawBaseVertex;
    uint32_t maxVertices = 0;
    for (int i = 0; i < rangeCount; ++i)
        if (ranges[i].vertexCount > maxVertices)
            maxVertices = ranges[i].vertexCount;
    if (baseVertexDraws)
        SetupVertexAttributes(channelMask, layout, streams, streamCount, 0, maxVertices);
    BeforeDrawCall();
    int setupBaseVertex = -1;
    GfxDeviceStats& stats = GetFrameStats();
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        int baseVertex = int(range.baseVertex);
        if (!baseVertexDraws)
        {
            if (baseVertex != setupBaseVertex)
            {
                SetupVertexAttributes(channelMask, layout, streams, streamCount, baseVertex, maxVertices);
                setupBaseVertex = baseVertex;
            }
            baseVertex = 0;
        }
        const int instances = int(range.instanceCount);
        // Program point size is a desktop switch: OpenGL ES always takes the size the program writes
        // and refuses the enable.
        const bool points = range.topology == kPrimitivePoints && GetGraphicsCaps()->gles.isDesktop;
        if (points)
            m_Api.Enable(kGLCapProgramPointSize);
        uint32_t n;
        if (indexBuffer != nullptr)
        {
            BufferGLES* indices = static_cast<BufferGLES*>(indexBuffer);
            m_Api.BindElementArrayBuffer(indices->GetGLName());
            m_Api.DrawElements(range.topology, range.firstIndexByte, int(range.indexCount), baseVertex,
                               instances);
            n = range.indexCount;
        }
        else
        {
            m_Api.DrawArrays(range.topology, int(range.firstVertex), int(range.vertexCount), instances);
            n = range.vertexCount;
        }
        const uint32_t instanceCount = instances > 1 ? uint32_t(instances) : 1u;
        ++stats.counters.drawCalls;
        stats.counters.primitives +=
            int32_t(GetPrimitiveCountForIndices(GfxPrimitiveType(range.topology), n) * instanceCount);
        stats.counters.vertices += int32_t(range.vertexCount * instanceCount);
        if (points)
            m_Api.Disable(kGLCapProgramPointSize);
    }
    if (indexBuffer != nullptr)
        static_cast<BufferGLES*>(indexBuffer)->MarkUsed();
    for (int s = 0; s < streamCount; ++s)
        if (streams[s].buffer != nullptr)
            static_cast<BufferGLES*>(streams[s].buffer)->MarkUsed();
    AfterDrawCall();
}

void GfxDeviceGLES::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) noexcept
{
    BeforeDrawCall();
    m_Api.DrawArrays(topology, 0, vertexCount, instanceCount);
}

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc, const void* initialData) noexcept
{
    BufferGLES* buffer = VEMRO_NEW(BufferGLES, kMemGfxDevice)(*m_BufferPool, desc, initialData);
    LinkGfxBuffer(*this, buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size) noexcept
{
    if (buffer != nullptr && data != nullptr)
        static_cast<BufferGLES*>(buffer)->Update(data, size);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) noexcept
{
    return buffer != nullptr ? static_cast<BufferGLES*>(buffer)->BeginWrite(offset, size) : nullptr;
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) noexcept
{
    if (buffer != nullptr)
        static_cast<BufferGLES*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer) noexcept
{
    if (buffer == nullptr)
        return;
    UnlinkGfxBuffer(*this, buffer);
    DeleteWithLabel(buffer, kMemGfxDevice);
}

void* GfxDeviceGLES::GetNativeVertexBufferPointer(GfxBuffer* buffer) noexcept
{
    return buffer != nullptr
               ? reinterpret_cast<void*>(uintptr_t(static_cast<BufferGLES*>(buffer)->GetGLName()))
               : nullptr;
}

void* GfxDeviceGLES::GetNativeIndexBufferPointer(GfxBuffer* buffer) noexcept
{
    return GetNativeVertexBufferPointer(buffer);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelLayout& layout) noexcept
{
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) noexcept
{
    if (source == nullptr || destination == nullptr || !source->colorSurface || !destination->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const RenderSurfaceGLES* from = static_cast<const RenderSurfaceGLES*>(source);
    const TextureEntryGLES* entry = FindTexture(destination->textureID);
    if (entry == nullptr || entry->name == 0 || entry->name == kGLESInvalidName || from->renderbuffer == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    const GraphicsCaps& caps = *GetGraphicsCaps();
    if (!caps.hasMultiSample || caps.hasMultiSampleAutoResolve || !caps.gles.hasBlitFramebuffer)
        return;
    ApplyPendingFramebuffer();
    // The source is read from a framebuffer of its own: it need not be the bound target.
    const uint32_t read = m_FramebufferState->GetColorFramebuffer(source);
    const int width = destination->width < source->width ? destination->width : source->width;
    const int height = destination->height < source->height ? destination->height : source->height;
    BlitColor(read, m_FramebufferState->GetTextureFramebuffer(destination), 0, 0, width, height);
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle& surface) noexcept
{
    m_FramebufferState->DiscardContents(surface);
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int index) const noexcept
{
    return m_FramebufferState != nullptr ? m_FramebufferState->GetActiveColor(index) : nullptr;
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() const noexcept
{
    return m_FramebufferState != nullptr ? m_FramebufferState->GetActiveDepth() : nullptr;
}

int GfxDeviceGLES::GetActiveRenderTargetCount() const noexcept
{
    return m_FramebufferState != nullptr ? m_FramebufferState->GetActiveColorCount() : 1;
}

bool GfxDeviceGLES::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept
{
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(surface);
    gles->formatIndex =
        m_Api.GetTranslation().GetRenderTextureFormatIndex(format, (surface->flags & 0x4) != 0);
    if (gles->formatIndex <= 0 && !IsPlaceholderSurface(surface))
    {
        gles->refCount = nullptr;
        gles->renderbuffer = gles->stencilRenderbuffer = 0;
        return false;
    }
    return CreateSurfaceStorage(gles, true);
}

bool GfxDeviceGLES::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept
{
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(surface);
    gles->formatIndex = m_Api.GetTranslation().GetDepthFormatIndex(format);
    if (!CreateSurfaceStorage(gles, false))
        return false;
    // Without packed depth-stencil a depth buffer asked for with stencil gets a stencil buffer of
    // its own (the format table then holds depth alone for it).
    const GraphicsCapsGLES& caps = GetGraphicsCaps()->gles;
    const bool wantsStencil = format == 2 || m_Api.GetTranslation().IsDepthStencilFormat(gles->formatIndex);
    if (gles->renderbuffer != 0 && gles->stencilRenderbuffer == 0 && !caps.noDepthCubeMaps &&
        !caps.hasPackedDepthStencil && wantsStencil)
        gles->stencilRenderbuffer =
            m_Api.CreateRenderbuffer(surface->samples, 37, surface->width, surface->height);
    return true;
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) noexcept
{
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(surface);
    if (m_FramebufferState != nullptr && !surface->backBuffer)
    {
        m_Contexts->ForgetSurfaceInOtherContexts(m_Api.GetCurrentContext(), surface);
        m_FramebufferState->DestroySurface(surface);
    }
    for (size_t i = 0; i < m_PendingMipGeneration.size();)
        if (m_PendingMipGeneration[i] == surface)
            m_PendingMipGeneration.erase(m_PendingMipGeneration.begin() + i);
        else
            ++i;
    if (surface->backBuffer)
        return;
    ReleaseSurfaceStorage(gles);
}

TextureEntryGLES* GfxDeviceGLES::FindTexture(TextureID texture) const noexcept
{
    if (texture.m_ID == 0 || !HasNativeTextureRegistry())
        return nullptr;
    return reinterpret_cast<TextureEntryGLES*>(LookupNativeTexture(texture));
}

TextureEntryGLES* GfxDeviceGLES::GetOrCreateTexture(TextureID texture, GLenum target) noexcept
{
    if (texture.m_ID == 0 || !HasNativeTextureRegistry())
        return nullptr;
    TextureEntryGLES* entry = FindTexture(texture);
    if (entry == nullptr)
    {
        entry = VEMRO_NEW(TextureEntryGLES, kMemGfxDevice)();
        entry->target = target;
        if (!AddTextureEntry(texture, entry))
            return nullptr;
    }
    if (entry->name == 0 || entry->name == kGLESInvalidName)
    {
        entry->name = m_Api.GenTexture();
        entry->target = target;
    }
    return entry;
}

bool GfxDeviceGLES::AddTextureEntry(TextureID texture, TextureEntryGLES* entry) noexcept
{
    if (!RegisterNativeTextureInRegistry(texture, reinterpret_cast<intptr_t>(entry)))
    {
        DeleteWithLabel(entry, kMemGfxDevice);
        return false;
    }
    m_TextureEntries.push_back(OwnedTextureEntryGLES{texture, entry});
    return true;
}

void GfxDeviceGLES::RemoveTextureEntry(TextureID texture, TextureEntryGLES* entry) noexcept
{
    UnregisterNativeTextureFromRegistry(texture);
    for (size_t i = 0; i < m_TextureEntries.size(); ++i)
        if (m_TextureEntries[i].entry == entry)
        {
            m_TextureEntries.erase(m_TextureEntries.begin() + i);
            break;
        }
    DeleteWithLabel(entry, kMemGfxDevice);
}

int GetUploadFormatGLES(int format) noexcept
{
    const GraphicsCaps& caps = *GetGraphicsCaps();
    if (IsUnsupportedCompressedFormat(format))
        return format == kTexFormatBC6H && caps.IsFormatSupported(kTexFormatRGBAHalf)
                   ? int(kTexFormatRGBAHalf)
                   : int(kTexFormatRGBA32);
    switch (format)
    {
    case kTexFormatAlpha8:
        return caps.gles.textureSwizzleSupport != 2 && !caps.gles.isES ? int(kTexFormatRGBA32) : format;
    case kTexFormatARGB4444:
        return kTexFormatRGBA4444;
    case kTexFormatARGB32:
        return kTexFormatRGBA32;
    case kTexFormatARGBFloat:
        if (caps.IsFormatSupported(format))
            return format;
        return caps.IsFormatSupported(kTexFormatRGBAFloat) ? int(kTexFormatRGBAFloat) : int(kTexFormatRGBA32);
    case kTexFormatBGR24:
        return kTexFormatRGB24;
    case kTexFormatBGRA32:
        return caps.IsFormatSupported(format) ? format : int(kTexFormatRGBA32);
    default:
        return format;
    }
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                    size_t dataSize, int width, int height, int format, int mipCount,
                                    uint32_t uploadFlags) noexcept
{
    if (width <= 0 || height <= 0 || !IsValidTextureFormat(format))
        return;
    TextureEntryGLES* entry = GetOrCreateTexture(texture, GL_TEXTURE_2D);
    if (entry == nullptr)
        return;
    UploadTextureLevels(*entry, kTexDim2D, format, data, dataSize, 0, width, height, 1, mipCount);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize,
                                      size_t faceDataSize, int size, int format, int mipCount,
                                      uint32_t uploadFlags) noexcept
{
    UploadLayeredTexture(texture, kTexDimCUBE, data, dataSize, faceDataSize, size, size, 6, format, mipCount);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width,
                                    int height, int depth, int format, int mipCount,
                                    uint32_t uploadFlags) noexcept
{
    UploadLayeredTexture(texture, kTexDim3D, data, dataSize, 0, width, height, depth, format, mipCount);
}

void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize,
                                         int width, int height, int depth, int format, int mipCount,
                                         uint32_t uploadFlags) noexcept
{
    UploadLayeredTexture(texture, kTexDim2DArray, data, elementSize * size_t(depth > 0 ? depth : 0),
                         elementSize, width, height, depth, format, mipCount);
}

void GfxDeviceGLES::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize,
                                           int size, int count, int format, int mipCount,
                                           uint32_t uploadFlags) noexcept
{
    // Each cube is six layers; the element size covers one cube.
    const int layers = count > 0 && count < (1 << 24) ? count * 6 : 0;
    UploadLayeredTexture(texture, kTexDimCubeArray, data, elementSize * size_t(count > 0 ? count : 0),
                         elementSize / 6, size, size, layers, format, mipCount);
}

void GfxDeviceGLES::UploadLayeredTexture(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                         size_t dataSize, size_t layerBytes, int width, int height,
                                         int layers, int format, int mipCount) noexcept
{
    const GLenum target = m_Api.GetTranslation().GetTextureTarget(dimension);
    if (target == kGLESNoTranslation || width <= 0 || height <= 0 || layers <= 0 ||
        !IsValidTextureFormat(format))
        return;
    TextureEntryGLES* entry = GetOrCreateTexture(texture, target);
    if (entry == nullptr)
        return;
    UploadTextureLevels(*entry, dimension, format, data, dataSize, layerBytes, width, height, layers,
                        mipCount);
}

void GfxDeviceGLES::UploadTextureLevels(TextureEntryGLES& entry, TextureDimension dimension, int format,
                                        const uint8_t* data, size_t dataSize, size_t layerBytes, int width,
                                        int height, int layers, int mipCount) noexcept
{
    const TranslateGLES& translate = m_Api.GetTranslation();
    const GLenum target = translate.GetTextureTarget(dimension);
    const bool decompress = IsUnsupportedCompressedFormat(format);
    const int uploadFormat = GetUploadFormatGLES(format);
    const int formatIndex = translate.GetTextureFormatIndex(uploadFormat, false);
    const GLESFormatDesc& desc = translate.GetFormat(formatIndex);
    const bool compressed = (desc.flags & kGLFormatCompressed) != 0;
    const bool volume = dimension == kTexDim3D;
    const bool cube = dimension == kTexDimCUBE;
    const bool layered = volume || dimension == kTexDim2DArray || dimension == kTexDimCubeArray;
    const bool immutable = (desc.flags & kGLFormatImmutable) != 0 && m_Api.gl.glTexStorage2D != nullptr;
    // Compressed volumes and arrays can only be allocated as immutable storage.
    if (formatIndex == 0 || (compressed && layered && !immutable))
    {
        core::string message = FormatString(
            "Texture format %d cannot be uploaded as a cube, volume or array texture here", format);
        ErrorString(message.c_str());
        return;
    }
    if (decompress)
        PrintDecompressionWarning(format);
    // Storage is made again: a texture's size and format may change between uploads.
    m_Api.DeleteTexture(entry.name);
    entry.name = m_Api.GenTexture();
    entry.target = target;
    entry.formatIndex = formatIndex;
    entry.width = width;
    entry.height = height;
    entry.depth = cube ? 6 : (layered ? layers : 1);
    entry.internalFormat = desc.internalFormat;
    BindTextureWithSampler(entry.name, target, 0, 4);
    int levels = mipCount > 0 ? mipCount : 1;
    const bool allocated = immutable || layered;
    if (allocated)
        levels = m_Api.TextureStorage(entry.name, target, formatIndex, levels, width, height,
                                      layered ? layers : 1);
    entry.mipCount = levels;

    const bool convert = decompress || uploadFormat != format;
    dynamic_array<uint8_t> temporary(kMemTempAlloc);
    if (convert)
        temporary.resize_uninitialized(
            size_t(CalculateImageSize(width < 4 ? 4 : width, height < 4 ? 4 : height, uploadFormat)) *
            size_t(volume ? layers : 1));
    const int faces = cube ? 6 : (volume ? 1 : layers);
    size_t running = 0;
    for (int face = 0; face < faces; ++face)
    {
        size_t offset = layerBytes != 0 ? size_t(face) * layerBytes : running;
        for (int mip = 0; mip < levels; ++mip)
        {
            const int w = width >> mip > 0 ? width >> mip : 1;
            const int h = height >> mip > 0 ? height >> mip : 1;
            const int d = volume ? (layers >> mip > 0 ? layers >> mip : 1) : 1;
            const size_t sliceBytes = size_t(CalculateImageSize(w, h, format));
            const size_t uploadSliceBytes = size_t(CalculateImageSize(w, h, uploadFormat));
            const size_t bytes = sliceBytes * size_t(d);
            if (data != nullptr && offset + bytes > dataSize)
                break;
            const uint8_t* pixels = data != nullptr ? data + offset : nullptr;
            if (pixels == nullptr && allocated)
                break; // the storage is there; nothing to fill it with
            if (pixels != nullptr && convert)
            {
                for (int slice = 0; slice < d; ++slice)
                {
                    const uint8_t* from = pixels + size_t(slice) * sliceBytes;
                    uint8_t* to = temporary.data() + size_t(slice) * uploadSliceBytes;
                    if (decompress)
                    {
                        if (!DecompressNativeTextureFormat(format, uploadFormat, w, h, from, w, h, to))
                            std::memset(to, 0, uploadSliceBytes);
                        else if (format == kTexFormatDXT3 || format == kTexFormatDXT5)
                            for (size_t p = 0; p < size_t(w) * size_t(h); ++p)
                                std::swap(to[p * 4], to[p * 4 + 3]), std::swap(to[p * 4 + 1], to[p * 4 + 2]);
                    }
                    else
                    {
                        ImageView destination(w, h, GetRowBytesFromWidthAndFormat(w, uploadFormat),
                                              uploadFormat, to);
                        destination.BlitImage(ImageView(w, h, GetRowBytesFromWidthAndFormat(w, format),
                                                        format, const_cast<uint8_t*>(from)));
                    }
                }
                pixels = temporary.data();
            }
            const GLenum faceTarget = cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : target;
            const GLsizei size = GLsizei(uploadSliceBytes * size_t(d));
            const int z = volume ? 0 : face;
            if (allocated && layered)
            {
                if (compressed)
                    m_Api.gl.glCompressedTexSubImage3D(target, mip, 0, 0, z, w, h, d, desc.internalFormat,
                                                       size, pixels);
                else
                    m_Api.gl.glTexSubImage3D(target, mip, 0, 0, z, w, h, d, desc.externalFormat, desc.type,
                                             pixels);
            }
            else if (allocated)
            {
                if (compressed)
                    m_Api.gl.glCompressedTexSubImage2D(faceTarget, mip, 0, 0, w, h, desc.internalFormat, size,
                                                       pixels);
                else
                    m_Api.gl.glTexSubImage2D(faceTarget, mip, 0, 0, w, h, desc.externalFormat, desc.type,
                                             pixels);
            }
            else if (compressed)
                m_Api.gl.glCompressedTexImage2D(faceTarget, mip, desc.internalFormat, w, h, 0, size, pixels);
            else
                m_Api.gl.glTexImage2D(faceTarget, mip, m_Api.TexImageInternalFormat(desc), w, h, 0,
                                      desc.externalFormat, desc.type, pixels);
            offset += bytes;
        }
        running = offset;
    }
    if (GetGraphicsCaps()->gles.textureSwizzleSupport == 2 &&
        (format == kTexFormatAlpha8 || format == kTexFormatBGR24 || format == kTexFormatR16 ||
         format == kTexFormatBGRA32))
    {
        const GLenum* swizzle = TranslateGLES::GetSwizzle(int(desc.swizzle));
        m_Api.gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, GLint(swizzle[0]));
        m_Api.gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, GLint(swizzle[1]));
        m_Api.gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, GLint(swizzle[2]));
        m_Api.gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GLint(swizzle[3]));
    }
    m_Api.gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, entry.mipCount - 1);
    m_Api.gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                             entry.mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    m_Api.gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize,
                                           int mipLevel, int x, int y, int width, int height,
                                           int format) noexcept
{
    TextureEntryGLES* entry = FindTexture(texture);
    if (entry == nullptr || data == nullptr || width <= 0 || height <= 0 || !IsValidTextureFormat(format) ||
        size_t(CalculateImageSize(width, height, format)) > dataSize)
        return;
    // The rectangle goes in the format the texture was uploaded in, converted like the whole was.
    const bool decompress = IsUnsupportedCompressedFormat(format);
    const int uploadFormat = GetUploadFormatGLES(format);
    const GLESFormatDesc& desc = m_Api.GetTranslation().GetTextureFormat(uploadFormat, false);
    dynamic_array<uint8_t> temporary(kMemTempAlloc);
    const uint8_t* pixels = data;
    if (decompress || uploadFormat != format)
    {
        temporary.resize_uninitialized(
            size_t(CalculateImageSize(width < 4 ? 4 : width, height < 4 ? 4 : height, uploadFormat)));
        if (decompress)
        {
            if (!DecompressNativeTextureFormat(format, uploadFormat, width, height, data, width, height,
                                               temporary.data()))
                return;
            if (format == kTexFormatDXT3 || format == kTexFormatDXT5)
                for (size_t p = 0; p < size_t(width) * size_t(height); ++p)
                    std::swap(temporary[p * 4], temporary[p * 4 + 3]),
                        std::swap(temporary[p * 4 + 1], temporary[p * 4 + 2]);
        }
        else
        {
            ImageView destination(width, height, GetRowBytesFromWidthAndFormat(width, uploadFormat),
                                  uploadFormat, temporary.data());
            destination.BlitImage(ImageView(width, height, GetRowBytesFromWidthAndFormat(width, format),
                                            format, const_cast<uint8_t*>(data)));
        }
        pixels = temporary.data();
    }
    m_Api.BindTextureUnit(0, entry->name, entry->target);
    if ((desc.flags & kGLFormatCompressed) != 0)
        m_Api.gl.glCompressedTexSubImage2D(entry->target, mipLevel, x, y, width, height, desc.internalFormat,
                                           GLsizei(CalculateImageSize(width, height, uploadFormat)), pixels);
    else
        m_Api.gl.glTexSubImage2D(entry->target, mipLevel, x, y, width, height, desc.externalFormat, desc.type,
                                 pixels);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture) noexcept
{
    TextureEntryGLES* entry = FindTexture(texture);
    if (entry == nullptr)
        return;
    for (size_t i = 0; i < m_SparseTextures.size(); ++i)
        if (m_SparseTextures[i].textureID == texture.m_ID)
        {
            m_SparseTextures.erase(m_SparseTextures.begin() + i);
            break;
        }
    m_Api.DeleteTexture(entry->name);
    RemoveTextureEntry(texture, entry);
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture,
                                          TextureDimension dimension) noexcept
{
    if (texture.m_ID == 0 || !HasNativeTextureRegistry())
        return;
    TextureEntryGLES* entry = FindTexture(texture);
    if (entry == nullptr)
    {
        entry = VEMRO_NEW(TextureEntryGLES, kMemGfxDevice)();
        if (!AddTextureEntry(texture, entry))
            return;
    }
    entry->name = uint32_t(nativeTexture);
    // A GL name binds only to the target it was created with; a dimension without one is taken as 2D.
    const GLenum target = m_Api.GetTranslation().GetTextureTarget(dimension);
    entry->target = target != kGLESNoTranslation ? target : GLenum(GL_TEXTURE_2D);
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture) noexcept
{
    TextureEntryGLES* entry = FindTexture(texture);
    if (entry == nullptr)
        return;
    // The GL texture belongs to whoever registered it.
    RemoveTextureEntry(texture, entry);
}

intptr_t GfxDeviceGLES::GetNativeTexturePointer(TextureID texture) noexcept
{
    const TextureEntryGLES* entry = FindTexture(texture);
    return entry != nullptr ? intptr_t(entry->name) : 0;
}

void GfxDeviceGLES::GenerateMips(TextureID texture) noexcept
{
    const TextureEntryGLES* entry = FindTexture(texture);
    if (entry == nullptr || entry->name == 0)
        return;
    m_Api.BindTextureUnit(0, entry->name, entry->target);
    m_Api.gl.glGenerateMipmap(entry->target);
}

bool GfxDeviceGLES::FindCopyTextures(TextureID source, TextureID destination, TextureEntryGLES*& outSource,
                                     TextureEntryGLES*& outDestination) noexcept
{
    outSource = FindTexture(source);
    outDestination = FindTexture(destination);
    if (outSource == nullptr || outSource->name == 0)
    {
        ErrorString(
            "Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture "
            "that is not created yet?");
        return false;
    }
    if (outDestination == nullptr || outDestination->name == 0)
    {
        ErrorString("Graphics.CopyTexture could not find destination GL texture object. Maybe it is a "
                    "RenderTexture that is not created yet?");
        return false;
    }
    const GLESFormatDesc& from = m_Api.GetTranslation().GetFormat(outSource->formatIndex);
    const GLESFormatDesc& to = m_Api.GetTranslation().GetFormat(outDestination->formatIndex);
    if (from.blockBytes != to.blockBytes)
    {
        core::string message = FormatString(
            "Graphics.CopyTexture can only copy between same texture format groups "
            "(OpenGL internal formats: src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
            int(from.internalFormat), int(from.blockBytes), int(to.internalFormat), int(to.blockBytes));
        ErrorString(message.c_str());
        return false;
    }
    return GetGraphicsCaps()->gles.hasCopyImage && m_Api.gl.glCopyImageSubData != nullptr;
}

void GfxDeviceGLES::CopyTexture(TextureID source, TextureID destination) noexcept
{
    TextureEntryGLES* from = nullptr;
    TextureEntryGLES* to = nullptr;
    if (!FindCopyTextures(source, destination, from, to))
        return;
    for (int mip = 0; mip < from->mipCount; ++mip)
    {
        const int width = from->width >> mip > 0 ? from->width >> mip : 1;
        const int height = from->height >> mip > 0 ? from->height >> mip : 1;
        // A volume's levels get thinner too: each is copied as one box.
        if (from->target == GL_TEXTURE_3D)
        {
            const int depth = from->depth >> mip > 0 ? from->depth >> mip : 1;
            m_Api.gl.glCopyImageSubData(from->name, from->target, mip, 0, 0, 0, to->name, to->target, mip, 0,
                                        0, 0, width, height, depth);
            continue;
        }
        for (int layer = 0; layer < from->depth; ++layer)
            m_Api.gl.glCopyImageSubData(from->name, from->target, mip, 0, 0, layer, to->name, to->target, mip,
                                        0, 0, layer, width, height, 1);
    }
}

void GfxDeviceGLES::CopyTextureElement(TextureID source, int sourceElement, int sourceMip,
                                       TextureID destination, int destinationElement,
                                       int destinationMip) noexcept
{
    TextureEntryGLES* from = nullptr;
    TextureEntryGLES* to = nullptr;
    if (!FindCopyTextures(source, destination, from, to))
        return;
    const int width = from->width >> sourceMip > 0 ? from->width >> sourceMip : 1;
    const int height = from->height >> sourceMip > 0 ? from->height >> sourceMip : 1;
    m_Api.gl.glCopyImageSubData(from->name, from->target, sourceMip, 0, 0, sourceElement, to->name,
                                to->target, destinationMip, 0, 0, destinationElement, width, height, 1);
}

void GfxDeviceGLES::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceX,
                                      int sourceY, int width, int height, TextureID destination,
                                      int destinationElement, int destinationMip, int destinationX,
                                      int destinationY) noexcept
{
    TextureEntryGLES* from = nullptr;
    TextureEntryGLES* to = nullptr;
    if (!FindCopyTextures(source, destination, from, to))
        return;
    m_Api.gl.glCopyImageSubData(from->name, from->target, sourceMip, sourceX, sourceY, sourceElement,
                                to->name, to->target, destinationMip, destinationX, destinationY,
                                destinationElement, width, height, 1);
}

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name) noexcept
{
    if (const TextureEntryGLES* entry = FindTexture(texture))
        m_Api.ObjectLabel(7, entry->name, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) noexcept
{
    if (surface == nullptr || (surface->flags & 0x40) != 0)
        return;
    if (surface->textureID.m_ID == 0)
        m_Api.ObjectLabel(8, static_cast<RenderSurfaceGLES*>(surface)->renderbuffer, name);
    else
        SetTextureName(surface->textureID, name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name) noexcept
{
    if (buffer != nullptr)
        m_Api.ObjectLabel(0, static_cast<BufferGLES*>(buffer)->GetGLName(), name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name) noexcept
{
    if (program != nullptr && program->IsSupported() && program->GetImplementationKind() == 6 &&
        static_cast<GlslGpuProgramGLES*>(program)->GetGLProgram() != 0)
        m_Api.ObjectLabel(2, static_cast<GlslGpuProgramGLES*>(program)->GetGLProgram(), name);
}

FramebufferStateGLES& GfxDeviceGLES::GetFramebufferState() noexcept
{
    GLESContextRecord& record = m_Contexts->GetRecord(m_Api.GetCurrentContext());
    if (record.framebufferState == nullptr)
        record.framebufferState =
            VEMRO_NEW(FramebufferStateGLES, kMemGfxDevice)(*this, m_Api, *m_Contexts, record.context);
    return *record.framebufferState;
}

void GfxDeviceGLES::BlitColor(uint32_t from, uint32_t to, int x, int y, int width, int height) noexcept
{
    const uint64_t context = m_Api.GetCurrentContext();
    m_Api.BlitFramebuffer(GLESNameWithContext{from, context}, 1, GLESNameWithContext{to, context},
                          GLESNameWithContext{}, RectInt{x, y, width, height}, RectInt{0, 0, width, height},
                          0);
    m_FramebufferState->InvalidateShadows();
}

uint32_t GfxDeviceGLES::ResolveIntoTemporary(RenderSurfaceBase* surface, uint32_t& texture,
                                             uint32_t& framebuffer) noexcept
{
    texture = framebuffer = 0;
    const RenderSurfaceGLES* source = static_cast<const RenderSurfaceGLES*>(surface);
    if (source == nullptr || source->backBuffer || source->samples <= 1 || source->renderbuffer == 0 ||
        !GetGraphicsCaps()->gles.hasBlitFramebuffer)
        return m_FramebufferState->GetActiveFramebuffer();
    const uint64_t context = m_Api.GetCurrentContext();
    texture = m_Api.CreateTexture(GL_TEXTURE_2D, source->formatIndex, 1, source->width, source->height);
    framebuffer = m_Api.CreateFramebuffer();
    m_Api.BindFramebuffer(0, framebuffer, context);
    m_Api.gl.glFramebufferTexture2D(m_Api.GetTranslation().GetFramebufferTarget(0), GL_COLOR_ATTACHMENT0,
                                    GL_TEXTURE_2D, texture, 0);
    BlitColor(m_FramebufferState->GetActiveFramebuffer(), framebuffer, 0, 0, source->width, source->height);
    return framebuffer;
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                          int width, int height) noexcept
{
    if (color == nullptr || color->backBuffer || width <= 0 || height <= 0)
        return;
    TextureEntryGLES* destination = FindTexture(color->textureID);
    RenderSurfaceGLES* source = static_cast<RenderSurfaceGLES*>(m_FramebufferState->GetActiveColor(0));
    if (destination == nullptr || source == nullptr)
        return;
    ApplyPendingFramebuffer();
    const uint64_t context = m_Api.GetCurrentContext();
    const uint32_t current = m_FramebufferState->GetActiveFramebuffer();
    uint32_t readFrom = current;
    uint32_t temporaryTexture = 0;
    uint32_t temporaryFramebuffer = 0;
    const RenderSurfaceGLES* target = static_cast<const RenderSurfaceGLES*>(color);
    if (source->samples > 1 && GetGraphicsCaps()->gles.hasBlitFramebuffer)
    {
        if (x == 0 && y == 0 && width == source->width && height == source->height &&
            source->formatIndex == target->formatIndex)
        {
            // The whole multisampled target resolves straight into the texture.
            BlitColor(current, m_FramebufferState->GetTextureFramebuffer(color), 0, 0, width, height);
            return;
        }
        // A part of it resolves into a temporary texture first, and is copied from there.
        readFrom = ResolveIntoTemporary(source, temporaryTexture, temporaryFramebuffer);
    }
    const TranslateGLES& translate = m_Api.GetTranslation();
    const TextureEntryGLES* sourceTexture =
        source->backBuffer || source->renderbuffer != 0 ? nullptr : FindTexture(source->textureID);
    if (temporaryFramebuffer == 0 && sourceTexture != nullptr && sourceTexture->target == GL_TEXTURE_2D &&
        !translate.IsIntegerFormat(source->formatIndex) && !translate.IsIntegerFormat(target->formatIndex))
    {
        // A texture is drawn into the destination: that converts between any two colour formats.
        BlitProgramGLES& blit = m_FramebufferState->GetBlitProgram();
        if (blit.Create(*this, 1, 0))
        {
            const RenderTargetSetup previous = m_FramebufferState->GetActiveSetup();
            const RectInt viewport = m_FramebufferState->GetViewport();
            RenderTargetSetup into;
            into.color[0] = color;
            into.colorCount = 1;
            SetRenderTargets(into);
            blit.DrawRect(*this, source->width, source->height, source->textureID, x, y, width, height, 0, 0,
                          width, height);
            RenderTargetSetup back = previous;
            back.flags = 0x10;
            SetRenderTargets(back);
            SetViewport(viewport);
            return;
        }
    }
    // Pixels are copied where GL copies between the two formats, else blitted, else read and
    // uploaded as 8-bit RGBA.
    const int from = source->formatIndex != 0 ? source->formatIndex : 3;
    const int to = target->formatIndex;
    const bool fromInteger = translate.IsIntegerFormat(from);
    const bool sameKind = fromInteger == translate.IsIntegerFormat(to);
    bool copy = from == to;
    if (!copy && sameKind)
        copy = IsGLLevelDesktop(GetContextLevel()) ||
               (!translate.IsFloatFormat(from) && !translate.IsFloatFormat(to) &&
                ComponentsCover(translate.GetFormat(from).externalFormat,
                                translate.GetFormat(to).externalFormat));
    m_Api.BindFramebuffer(1, readFrom, context);
    if (copy)
    {
        m_Api.BindTextureUnit(0, destination->name, destination->target);
        m_Api.gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    }
    else if (sameKind && GetGraphicsCaps()->gles.hasBlitFramebuffer)
    {
        m_Api.BlitFramebuffer(GLESNameWithContext{readFrom, context}, 1,
                              GLESNameWithContext{m_FramebufferState->GetTextureFramebuffer(color), context},
                              GLESNameWithContext{}, RectInt{x, y, width, height},
                              RectInt{0, 0, width, height}, 0);
    }
    else if (to == 3 && !fromInteger)
    {
        dynamic_array<uint8_t> pixels(kMemTempAlloc);
        pixels.resize_uninitialized(size_t(width) * size_t(height) * 4);
        m_Api.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        m_Api.BindTextureUnit(0, destination->name, destination->target);
        m_Api.gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                                 pixels.data());
    }
    else
    {
        core::string message = FormatString("Unsupported render texture format :%d", to);
        ErrorString(message.c_str());
    }
    if (temporaryFramebuffer != 0)
    {
        m_Api.DeleteFramebuffer(temporaryFramebuffer, context);
        m_Api.DeleteTexture(temporaryTexture);
    }
    m_FramebufferState->InvalidateShadows();
}

void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup& setup) noexcept
{
    m_FramebufferState->SetRenderTarget(setup);
}

void GfxDeviceGLES::ApplyPendingFramebuffer() noexcept
{
    if (!m_FramebufferState->ApplyPending(m_ScissorEnabled))
        return;
    // Targets that make their own mips get them once rendering into them has moved on.
    for (RenderSurfaceBase* surface : m_PendingMipGeneration)
        GenerateMips(surface->textureID);
    m_PendingMipGeneration.clear();
    const RenderTargetSetup& active = m_FramebufferState->GetActiveSetup();
    for (int i = 0; i < active.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (active.color[i] != nullptr && (active.color[i]->flags & 0x82) == 0x82)
            m_PendingMipGeneration.push_back(active.color[i]);
    const GLbitfield bits = m_FramebufferState->ApplyLoadActions();
    if (bits == 0)
        return;
    const bool scissor = m_Api.IsEnabled(kGLCapScissorTest);
    m_Api.Disable(kGLCapScissorTest);
    m_Api.gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_Api.gl.glDepthMask(GL_TRUE);
    m_Api.gl.glStencilMask(0xFF);
    const float black[4] = {0.f, 0.f, 0.f, 1.f};
    m_Api.Clear(bits, black, false, 0, 1.f);
    if (scissor)
        m_Api.Enable(kGLCapScissorTest);
    if (m_CurrentBlend != nullptr)
    {
        const uint8_t mask = m_CurrentBlend->sourceState.renderTargetWriteMask;
        m_Api.gl.glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
    }
    if (m_CurrentDepth != nullptr)
        m_Api.gl.glDepthMask(m_CurrentDepth->sourceState.depthWrite != 0 ? GL_TRUE : GL_FALSE);
    if (m_CurrentStencil != nullptr)
        m_Api.gl.glStencilMask(m_CurrentStencil->desc.writeMask);
}

void GfxDeviceGLES::BeginFrame() noexcept
{
    SetInsideFrame(true);
    m_FramebufferState->BeginFrame(FramebufferStateGLES::kFrameDefault, true);
}

void GfxDeviceGLES::EndFrame() noexcept
{
    // The back buffer's depth and stencil are not kept from frame to frame.
    m_FramebufferState->InvalidateDepthStencil(true);
    m_BufferPool->EndFrame();
    SetInsideFrame(false);
    FlushPendingVertexDeclarations();
}

void GfxDeviceGLES::PresentFrame() noexcept
{
    GLESPresent();
}

bool GfxDeviceGLES::HandleInvalidState() noexcept
{
    bool lost = false;
    if (!GLESHandleInvalidState(&lost))
        return false;
    if (lost)
        ReloadResources();
    InvalidateState();
    return true;
}

void GfxDeviceGLES::FlushCommands() noexcept
{
    m_Api.gl.glFlush();
}

void GfxDeviceGLES::FinishCommands() noexcept
{
    m_Api.gl.glFinish();
}

void GfxDeviceGLES::AcquireDeviceThread() noexcept
{
    GLESMakeCurrent();
}

void GfxDeviceGLES::ReleaseDeviceThread() noexcept
{
    m_Api.gl.glFlush();
    GLESReleaseContext();
}

void GfxDeviceGLES::SetActiveContext(void* context) noexcept
{
    // The context switch resets GL's state and binds the context's default framebuffer; the
    // framebuffer state then starts from that binding.
    if (m_Contexts->MakeCurrent(m_Api, uint64_t(uintptr_t(context))) == nullptr)
        return;
    m_FramebufferState = &GetFramebufferState();
    m_Program = nullptr;
    m_ProgramParameters = nullptr;
    m_StencilReference = -1;
    m_WorldWindingFlip = false;
    m_ScissorEnabled = false;
    m_RequestedSRGB = false;
    ResetDeviceStates();
    m_FramebufferState->Reset();
}

void GfxDeviceGLES::ReloadResources() noexcept
{
    m_BufferPool->ReleaseAll();
    m_Contexts->ReleaseAll(m_Api);
    SetActiveContext(reinterpret_cast<void*>(1));
    InvalidateState();
}

int GfxDeviceGLES::GetDefaultRenderTextureFormat() const noexcept
{
    return GetGraphicsCaps()->gles.defaultRenderTextureFormat;
}

int GfxDeviceGLES::GetDefaultHDRRenderTextureFormat() const noexcept
{
    return GetGraphicsCaps()->renderTextureFormatSupport[2] ? 2 : GetDefaultRenderTextureFormat();
}

void GfxDeviceGLES::NotifyOwnerThread(bool onRenderThread) noexcept
{
    m_OnRenderThread = onRenderThread;
    if (DynamicVBO* vbo = GetDynamicVBOIfCreated())
        vbo->SetOwnedByRenderThread(onRenderThread);
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO() noexcept
{
    // Drivers that map ranges without synchronising take many chunks per buffer; others get a
    // buffer per chunk that the driver may orphan.
    const bool subAllocated = GetGraphicsCaps()->hasSubAllocatedDynamicVBO;
    return VEMRO_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, subAllocated ? 2u : 1u, subAllocated ? 1048576u : 0u,
                                                       subAllocated ? 65536u : 0u, m_OnRenderThread);
}

bool GfxDeviceGLES::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) noexcept
{
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    ApplyPendingFramebuffer();
    m_Api.BindFramebuffer(1, m_FramebufferState->GetActiveFramebuffer(), m_Api.GetCurrentContext());
    m_Api.gl.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

bool GfxDeviceGLES::ReadbackImage(const ImageView& image, int left, int bottom, int width, int height,
                                  int destX, int destY) noexcept
{
    const int format = image.GetFormat();
    int pixelBytes;
    switch (format)
    {
    case kTexFormatAlpha8:
        pixelBytes = 1;
        break;
    case kTexFormatRGB24:
        pixelBytes = 3;
        break;
    case kTexFormatRGBA32:
        pixelBytes = 4;
        break;
    case kTexFormatRGB565:
        pixelBytes = 2;
        break;
    case kTexFormatRGBAHalf:
        pixelBytes = 8;
        break;
    case kTexFormatRGBAFloat:
        pixelBytes = 16;
        break;
    default:
        return false;
    }
    // Rectangles outside the image are refused instead of written past it.
    if (width <= 0 || height <= 0 || destX < 0 || destY < 0 || destX + width > image.GetWidth() ||
        destY + height > image.GetHeight() || image.GetImageData() == nullptr)
        return false;
    ApplyPendingFramebuffer();
    // A multisampled target cannot be read: it is resolved into a temporary texture first.
    uint32_t temporaryTexture = 0;
    uint32_t temporaryFramebuffer = 0;
    const uint32_t readFramebuffer =
        ResolveIntoTemporary(m_FramebufferState->GetActiveColor(0), temporaryTexture, temporaryFramebuffer);
    m_Api.BindFramebuffer(1, readFramebuffer, m_Api.GetCurrentContext());
    // Float targets are read as floats and everything else as bytes: both layouts are ones every
    // driver must give, and the pixels are converted from the layout actually read.
    const RenderSurfaceGLES* source =
        static_cast<const RenderSurfaceGLES*>(m_FramebufferState->GetActiveColor(0));
    const bool floatSource =
        source != nullptr && !source->backBuffer && m_Api.GetTranslation().IsFloatFormat(source->formatIndex);
    const size_t count = size_t(width) * size_t(height);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    dynamic_array<float> floats(kMemTempAlloc);
    if (floatSource)
    {
        floats.resize_uninitialized(count * 4);
        m_Api.gl.glReadPixels(left, bottom, width, height, GL_RGBA, GL_FLOAT, floats.data());
    }
    else
    {
        bytes.resize_uninitialized(count * 4);
        m_Api.gl.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    }
    auto channel = [&](size_t pixel, int c) -> float
    { return floatSource ? floats[pixel * 4 + size_t(c)] : float(bytes[pixel * 4 + size_t(c)]) / 255.f; };
    auto toByte = [&](size_t pixel, int c) -> uint8_t
    {
        if (!floatSource)
            return bytes[pixel * 4 + size_t(c)];
        const float value = floats[pixel * 4 + size_t(c)];
        return uint8_t(value <= 0.f ? 0.f : (value >= 1.f ? 255.f : value * 255.f + 0.5f));
    };
    for (int row = 0; row < height; ++row)
    {
        uint8_t* destination = image.GetRowPtr(destY + row) + size_t(destX) * size_t(pixelBytes);
        for (int x = 0; x < width; ++x)
        {
            const size_t pixel = size_t(row) * size_t(width) + size_t(x);
            uint8_t* out = destination + size_t(x) * size_t(pixelBytes);
            switch (format)
            {
            case kTexFormatAlpha8:
                out[0] = toByte(pixel, 3);
                break;
            case kTexFormatRGB24:
                for (int c = 0; c < 3; ++c)
                    out[c] = toByte(pixel, c);
                break;
            case kTexFormatRGBA32:
                for (int c = 0; c < 4; ++c)
                    out[c] = toByte(pixel, c);
                break;
            case kTexFormatRGB565:
            {
                const uint16_t value = uint16_t((toByte(pixel, 0) >> 3) << 11 | (toByte(pixel, 1) >> 2) << 5 |
                                                (toByte(pixel, 2) >> 3));
                std::memcpy(out, &value, 2);
                break;
            }
            case kTexFormatRGBAHalf:
                for (int c = 0; c < 4; ++c)
                {
                    const uint16_t half = FloatToHalfTruncated(channel(pixel, c));
                    std::memcpy(out + c * 2, &half, 2);
                }
                break;
            default:
                for (int c = 0; c < 4; ++c)
                {
                    const float value = channel(pixel, c);
                    std::memcpy(out + c * 4, &value, 4);
                }
                break;
            }
        }
    }
    if (temporaryFramebuffer != 0)
    {
        m_Api.DeleteFramebuffer(temporaryFramebuffer, m_Api.GetCurrentContext());
        m_Api.DeleteTexture(temporaryTexture);
    }
    return true;
}
