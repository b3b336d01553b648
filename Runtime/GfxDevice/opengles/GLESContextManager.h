#pragma once
// Per native context records. Framebuffer and vertex-array names live in the context that made
// them, so every context the device renders with keeps its own default framebuffer (the one the
// back buffer means there) and its own default vertex array. Used on the GL thread only.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

class FramebufferStateGLES;
class GLESApi;
struct RenderSurfaceBase;

struct GLESContextRecord
{
    uint64_t context = 0;
    uint32_t defaultFramebuffer = 0;
    uint32_t defaultVertexArray = 0;
    FramebufferStateGLES* framebufferState = nullptr; // owned; made by the device on first use
};

class GLESContextManager
{
public:
    GLESContextManager() noexcept;
    ~GLESContextManager() noexcept;
    GLESContextManager(const GLESContextManager&) = delete;
    GLESContextManager& operator=(const GLESContextManager&) = delete;

    // The record of the context, made on first use.
    GLESContextRecord& GetRecord(uint64_t context) noexcept;
    GLESContextRecord* FindRecord(uint64_t context) noexcept;
    // The default framebuffer of the context (0 when none was registered).
    uint32_t GetDefaultFramebuffer(uint64_t context) noexcept;
    // The context's default vertex array; made again when GL no longer knows it (0 without vertex
    // array support).
    uint32_t GetDefaultVertexArray(GLESApi& api, uint64_t context) noexcept;

    // A surface is being destroyed: every context but the current one drops its framebuffers the
    // next time it is current.
    void ForgetSurfaceInOtherContexts(uint64_t current, const RenderSurfaceBase* surface) noexcept;
    template <class Function>
    void ForEachRecord(Function&& function) noexcept
    {
        for (GLESContextRecord& record : m_Records)
            function(record);
    }

private:
    dynamic_array<GLESContextRecord> m_Records;
};
