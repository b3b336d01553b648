#pragma once
// The state shader passes are applied with: the keywords enabled now, the global property sheet,
// whether a pass applies its own stencil state, whether render work is recorded for jobs, and
// whether asynchronous render commands may spread over the job workers. The module's default
// context is the global one; a render loop copies it into a working context. Main thread, or the
// job that owns a working copy.
#include <cstdint>

#include "Runtime/shaders/ShaderKeywordSet.h"

class ShaderPropertySheet;

struct ShaderPassContext
{
    ShaderKeywordSet keywords;
    ShaderPropertySheet* properties = nullptr; // the global sheet; not owned
    bool applyPassStencil = true;
    bool jobified = false;
    bool spreadAsyncCommandsOverWorkers = false; // false at creation

    // The global default context, made by the shader module's initialisation.
    static void CreateDefault() noexcept;
    static void DestroyDefault() noexcept;
};

// Null before the shader module's initialisation and after its clean-up.
ShaderPassContext* GetDefaultPassContext() noexcept;
