#include "Runtime/GfxDevice/opengles/BufferGLES.h"

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
GLenum GLUsageForPoolUsage(int usage) noexcept
{
    switch (usage)
    {
    case 0:
    case 4:
        return GL_STATIC_DRAW;
    case 2:
    case 6:
        return GL_STREAM_DRAW;
    default:
        return GL_DYNAMIC_DRAW;
    }
}

// Index storage is uploaded through the element-array target; everything else through the
// device's upload target.
GLenum BindForUpload(GLESApi& api, const DataBufferGLES& buffer) noexcept
{
    if (buffer.usage >= 4 && buffer.usage <= 6)
    {
        api.BindElementArrayBuffer(buffer.name);
        return GL_ELEMENT_ARRAY_BUFFER;
    }
    return api.BindBuffer(kGLBufferArray, buffer.name);
}
} // namespace

GLESBufferPool::GLESBufferPool(GLESApi& api) noexcept
    : m_Api(api), m_Free(kMemGfxDevice), m_Fences(kMemGfxDevice), m_Frame(1), m_CompletedFrame(0)
{
}

GLESBufferPool::~GLESBufferPool() noexcept
{
    ReleaseAll();
    for (const Fence& fence : m_Fences)
        if (fence.sync != nullptr && m_Api.gl.glDeleteSync != nullptr)
            m_Api.gl.glDeleteSync(fence.sync);
    m_Fences.clear();
}

DataBufferGLES* GLESBufferPool::Acquire(uint32_t size, int usage) noexcept
{
    const uint64_t limit = uint64_t(size) + uint64_t(size) / 2;
    for (size_t i = 0; i < m_Free.size(); ++i)
    {
        DataBufferGLES* candidate = m_Free[i];
        if (candidate->usage != usage || candidate->capacity < size || candidate->capacity > limit ||
            IsInUse(*candidate))
            continue;
        m_Free.erase(m_Free.begin() + i);
        return candidate;
    }
    DataBufferGLES* buffer = VEMRO_NEW(DataBufferGLES, kMemGfxDevice)();
    buffer->capacity = size;
    buffer->usage = usage;
    GLuint name = 0;
    m_Api.gl.glGenBuffers(1, &name);
    buffer->name = name;
    const GLenum target = BindForUpload(m_Api, *buffer);
    m_Api.gl.glBufferData(target, GLsizeiptr(size), nullptr, GLUsageForPoolUsage(usage));
    buffer->storageDefined = true;
    return buffer;
}

void GLESBufferPool::Release(DataBufferGLES* buffer) noexcept
{
    if (buffer != nullptr)
        m_Free.push_back(buffer);
}

void GLESBufferPool::DeleteBuffer(DataBufferGLES* buffer) noexcept
{
    uint32_t name = buffer->name;
    m_Api.DeleteBuffer(name);
    DeleteWithLabel(buffer, kMemGfxDevice);
}

void GLESBufferPool::RetireFences() noexcept
{
    size_t retired = 0;
    while (retired < m_Fences.size())
    {
        const Fence& fence = m_Fences[retired];
        const GLenum state = m_Api.gl.glClientWaitSync(fence.sync, 0, 0);
        if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED)
            break;
        m_CompletedFrame = fence.frame;
        m_Api.gl.glDeleteSync(fence.sync);
        ++retired;
    }
    if (retired != 0)
        m_Fences.erase(m_Fences.begin(), m_Fences.begin() + retired);
}

void GLESBufferPool::EndFrame() noexcept
{
    if (m_Api.gl.glFenceSync != nullptr && m_Api.gl.glClientWaitSync != nullptr)
    {
        RetireFences();
        GLsync sync = m_Api.gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        if (sync != nullptr)
            m_Fences.push_back(Fence{m_Frame, sync});
    }
    else
        m_CompletedFrame = m_Frame; // without fences the driver orders writes after earlier reads
    ++m_Frame;
    if (m_Frame % 10 == 0)
    {
        // Buffers idle for a while go back to the driver.
        for (size_t i = 0; i < m_Free.size();)
        {
            DataBufferGLES* buffer = m_Free[i];
            if (!IsInUse(*buffer) && buffer->lastUseFrame + 30 < m_Frame)
            {
                DeleteBuffer(buffer);
                m_Free.erase(m_Free.begin() + i);
            }
            else
                ++i;
        }
    }
}

void GLESBufferPool::ReleaseAll() noexcept
{
    for (DataBufferGLES* buffer : m_Free)
        DeleteBuffer(buffer);
    m_Free.clear();
}

BufferGLES::BufferGLES(GLESBufferPool& pool, const GfxBufferDesc& desc, const void* initialData) noexcept
    : GfxBuffer(desc), m_Pool(pool), m_Data(nullptr), m_Usage(UsageFor(desc)), m_Staging(kMemGfxDevice),
      m_Mapped(false), m_WriteOffset(0)
{
    EnsureStorage(desc.size);
    if (initialData != nullptr)
        Upload(0, desc.size, initialData);
}

BufferGLES::~BufferGLES() noexcept
{
    m_Pool.Release(m_Data);
}

int BufferGLES::UsageFor(const GfxBufferDesc& desc) noexcept
{
    if (desc.target == kGfxBufferTargetVertex)
        return desc.mode <= 3 ? int(desc.mode) : 1;
    if (desc.target == kGfxBufferTargetIndex)
        return desc.mode <= 2 ? int(desc.mode) + 4 : 5;
    return 0;
}

void BufferGLES::EnsureStorage(uint32_t size) noexcept
{
    if (size == 0)
        size = 1;
    if (m_Data != nullptr && m_Data->capacity >= size && !m_Pool.IsInUse(*m_Data))
        return;
    m_Pool.Release(m_Data);
    m_Data = m_Pool.Acquire(size, m_Usage);
}

void BufferGLES::Upload(uint32_t offset, uint32_t size, const void* data) noexcept
{
    if (m_Data == nullptr || size == 0 || data == nullptr)
        return;
    GLESApi& api = *GetCurrentGLESApi();
    const GLenum target = BindForUpload(api, *m_Data);
    api.gl.glBufferSubData(target, GLintptr(offset), GLsizeiptr(size), data);
}

void BufferGLES::Update(const void* data, size_t size) noexcept
{
    EnsureStorage(m_Desc.size);
    Upload(0, uint32_t(size < m_Desc.size ? size : m_Desc.size), data);
}

void* BufferGLES::BeginWrite(size_t offset, size_t size) noexcept
{
    // A write past the end has nowhere to go.
    if (offset > m_Desc.size || (size != 0 && size > m_Desc.size - offset))
        return nullptr;
    if (size == 0)
        size = m_Desc.size - offset;
    GLESApi& api = *GetCurrentGLESApi();
    if (GetGraphicsCaps()->gles.hasMapBufferRange)
    {
        GLbitfield access = 0;
        if (m_Usage == 1 || m_Usage == 5)
        {
            EnsureStorage(uint32_t(offset + size));
            access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
                     GL_MAP_UNSYNCHRONIZED_BIT;
        }
        else if (m_Usage == 2 || m_Usage == 6)
        {
            if (offset == 0)
                EnsureStorage(m_Desc.size);
            access = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        }
        else
            return nullptr;
        const GLenum target = BindForUpload(api, *m_Data);
        void* mapped = api.gl.glMapBufferRange(target, GLintptr(offset), GLsizeiptr(size), access);
        if (mapped == nullptr)
            return nullptr;
        m_Mapped = true;
        m_WriteOffset = offset;
        return mapped;
    }
    m_Staging.resize_uninitialized(m_Desc.size);
    m_WriteOffset = offset;
    return m_Staging.data() + offset;
}

void BufferGLES::EndWrite(size_t bytesWritten) noexcept
{
    GLESApi& api = *GetCurrentGLESApi();
    if (m_Mapped)
    {
        const GLenum target = BindForUpload(api, *m_Data);
        if (bytesWritten != 0)
            api.gl.glFlushMappedBufferRange(target, 0, GLsizeiptr(bytesWritten));
        api.gl.glUnmapBuffer(target);
        m_Mapped = false;
        return;
    }
    if (m_WriteOffset + bytesWritten > m_Staging.size())
        bytesWritten = m_Staging.size() > m_WriteOffset ? m_Staging.size() - m_WriteOffset : 0;
    EnsureStorage(uint32_t(m_WriteOffset + bytesWritten));
    Upload(uint32_t(m_WriteOffset), uint32_t(bytesWritten), m_Staging.data() + m_WriteOffset);
    if (m_Usage == 0 || m_Usage == 4)
        m_Staging.clear_dealloc();
}

void BufferGLES::MarkUsed() noexcept
{
    if (m_Data != nullptr)
        m_Pool.MarkUsed(*m_Data);
}
