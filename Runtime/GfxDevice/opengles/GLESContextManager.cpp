#include "Runtime/GfxDevice/opengles/GLESContextManager.h"

#include "Classes/Vemro/GLESContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/core/memory/MemoryMacros.h"

GLESContextManager::GLESContextManager() noexcept
    : m_Records(kMemGfxDevice), m_Current(kGLESNoContext), m_Main(kGLESNoContext)
{
}

GLESContextManager::~GLESContextManager() noexcept
{
    for (GLESContextRecord& record : m_Records)
        if (record.framebufferState != nullptr)
            DeleteWithLabel(record.framebufferState, kMemGfxDevice);
}

void GLESContextManager::ForgetSurfaceInOtherContexts(uint64_t current,
                                                      const RenderSurfaceBase* surface) noexcept
{
    for (GLESContextRecord& record : m_Records)
        if (record.context != current && record.framebufferState != nullptr)
            record.framebufferState->ForgetSurface(surface);
}

GLESContextRecord* GLESContextManager::FindRecord(uint64_t context) noexcept
{
    for (GLESContextRecord& record : m_Records)
        if (record.context == context)
            return &record;
    return nullptr;
}

GLESContextRecord& GLESContextManager::GetRecord(uint64_t context) noexcept
{
    if (GLESContextRecord* record = FindRecord(context))
        return *record;
    GLESContextRecord record;
    record.context = context;
    m_Records.push_back(record);
    if (m_Records.size() == 1)
        m_Main = context;
    return m_Records.back();
}

GLESContextRecord* GLESContextManager::MakeCurrent(GLESApi& api, uint64_t context) noexcept
{
    if (context == 1)
    {
        void* platform = GLESGetCurrentContext();
        if (platform != nullptr)
            api.SetCurrentContext(uint64_t(uintptr_t(platform)));
        if (!m_Records.empty())
        {
            m_Current = m_Main;
            api.ResetState(this);
            return FindRecord(m_Current);
        }
        context = api.GetCurrentContext();
    }
    else if (!api.SetCurrentContext(context))
        return nullptr;
    if (context == kGLESNoContext)
        return nullptr;
    if (context != m_Current)
    {
        GetRecord(context);
        m_Current = context;
    }
    api.ResetState(this);
    return FindRecord(m_Current);
}

void GLESContextManager::ReleaseAll(GLESApi& api) noexcept
{
    for (GLESContextRecord& record : m_Records)
    {
        if (record.framebufferState != nullptr)
            record.framebufferState->ReleaseAll();
        if (record.context == api.GetCurrentContext() && record.defaultVertexArray != 0 &&
            api.gl.glBindVertexArray != nullptr)
            api.BindVertexArray(record.defaultVertexArray, record.context);
    }
    m_Current = kGLESNoContext;
}

uint32_t GLESContextManager::GetDefaultFramebuffer(uint64_t context) noexcept
{
    GLESContextRecord* record = FindRecord(context);
    return record != nullptr ? record->defaultFramebuffer : 0;
}

uint32_t GLESContextManager::GetDefaultVertexArray(GLESApi& api, uint64_t context) noexcept
{
    if (api.gl.glGenVertexArrays == nullptr || api.gl.glIsVertexArray == nullptr)
        return 0;
    GLESContextRecord& record = GetRecord(context);
    if (record.defaultVertexArray == 0 || !api.gl.glIsVertexArray(record.defaultVertexArray))
        api.gl.glGenVertexArrays(1, &record.defaultVertexArray);
    return record.defaultVertexArray;
}
