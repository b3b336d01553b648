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

    // The record of the context, made on first use; the first record ever made is the main one.
    GLESContextRecord& GetRecord(uint64_t context) noexcept;
    // The native context is current on this thread now (1 stands for the main context): its
    // record, made on first use, becomes current and GL's state is reset for it, even when it was
    // current already. Null when no context is known (the no-context value is refused).
    GLESContextRecord* MakeCurrent(GLESApi& api, uint64_t context) noexcept;
    GLESContextRecord* GetCurrentRecord() noexcept { return FindRecord(m_Current); }
    uint64_t GetCurrentContext() const noexcept { return m_Current; }
    uint64_t GetMainContext() const noexcept { return m_Main; }
    // The contexts' GL objects are gone or about to be: every record drops its framebuffers and
    // blit program and binds its default vertex array again; no context is current afterwards.
    void ReleaseAll(GLESApi& api) noexcept;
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
    uint64_t m_Current;
    uint64_t m_Main;
};
