#pragma once
// Per native context records. Framebuffer and vertex-array names live in the context that made
// them, so every context the device renders with keeps its own default framebuffer (the one the
// back buffer means there) and its own default vertex array. Used on the GL thread only.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

class GLESApi;

struct GLESContextRecord
{
    uint64_t context = 0;
    uint32_t defaultFramebuffer = 0;
    uint32_t defaultVertexArray = 0;
};

class GLESContextRegistry
{
public:
    GLESContextRegistry() noexcept;
    GLESContextRegistry(const GLESContextRegistry&) = delete;
    GLESContextRegistry& operator=(const GLESContextRegistry&) = delete;

    // The record of the context, made on first use.
    GLESContextRecord& GetRecord(uint64_t context) noexcept;
    GLESContextRecord* FindRecord(uint64_t context) noexcept;
    // The default framebuffer of the context (0 when none was registered).
    uint32_t GetDefaultFramebuffer(uint64_t context) noexcept;
    // The context's default vertex array; made again when GL no longer knows it (0 without vertex
    // array support).
    uint32_t GetDefaultVertexArray(GLESApi& api, uint64_t context) noexcept;

private:
    dynamic_array<GLESContextRecord> m_Records;
};
