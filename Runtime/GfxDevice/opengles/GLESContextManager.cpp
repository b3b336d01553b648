#include "Runtime/GfxDevice/opengles/GLESContextManager.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/core/memory/MemoryMacros.h"

GLESContextManager::GLESContextManager() noexcept : m_Records(kMemGfxDevice) {}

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
    return m_Records.back();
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
