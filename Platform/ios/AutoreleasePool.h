#pragma once
// The platform's autorelease pool as a scope: objects the platform hands back for the caller to
// release go when the innermost scope ends. The host layer's objects are released by their
// owners, so the scope has nothing to collect here; callers that make many platform objects in a
// loop (the render thread, per command) still open one, for the layers that will fill it.
class AutoreleasePoolScope
{
public:
    AutoreleasePoolScope() noexcept {}
    ~AutoreleasePoolScope() noexcept {}
    AutoreleasePoolScope(const AutoreleasePoolScope&) = delete;
    AutoreleasePoolScope& operator=(const AutoreleasePoolScope&) = delete;
};
