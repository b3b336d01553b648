#pragma once
// The state shader passes are applied with. So far only the process-wide default context and the
// one switch the device reads of it: whether asynchronous render commands may spread over the job
// workers. Main thread.

struct ShaderPassContext
{
    bool spreadAsyncCommandsOverWorkers = false; // false at creation

    // The global default context, made by the shader module's initialisation.
    static void CreateDefault() noexcept;
    static void DestroyDefault() noexcept;
};

// Null before the shader module's initialisation and after its clean-up.
ShaderPassContext* GetDefaultPassContext() noexcept;
