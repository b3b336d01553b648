#pragma once
// Attaching an engine thread to the managed runtime, so that work it runs may touch managed
// objects (the preload thread). The main thread prepares the attachment before it starts the
// thread; the thread attaches itself with it first and detaches last.
struct ScriptingThreadAttachment;

// Main thread. Null when the managed runtime is not running: the thread then runs unattached.
ScriptingThreadAttachment* PrepareThreadAttach() noexcept;
// On the new thread; a null attachment does nothing.
void AttachThread(ScriptingThreadAttachment* attachment) noexcept;
// On the same thread before it ends; nothing when it is not attached.
void DetachThread() noexcept;

// Before a callback on a thread the engine did not start (audio mixing, the platform's own
// threads) enters managed code: attaches that thread to the domain unless it is the main thread
// or already attached.
void EnsureThreadAttachedToDomain() noexcept;
