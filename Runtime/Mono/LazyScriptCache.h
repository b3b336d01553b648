#pragma once
// Methods found by name, remembered per class: message sends, delayed invocations and coroutines
// started by name look the same names up every frame. A miss is remembered too.
//
// Entries are keyed on the class and a 32-bit hash of the name, and the name is compared as well:
// two names whose hashes collide on one class are two entries, never one method for the other.
// Entries hold class and method handles of one managed domain, so the cache is emptied whenever
// the domain is set up again. Main thread only; no lock.
#include <cstdint>

#include "Runtime/Mono/MonoScriptCache.h"

// The method (null when the class and its bases have none of that name); null class gives null.
CachedMethod FindMethodCached(ScriptingClass* klass, const char* name) noexcept;
// Empties the cache back to its first size.
void ClearLazyScriptCache() noexcept;
// The number of entries, misses included, and of class searches made so far (for tests).
size_t GetLazyScriptCacheEntryCount() noexcept;
size_t GetLazyScriptCacheSearchCount() noexcept;
// The hash the cache keys on.
uint32_t LazyScriptCacheHash(const char* name) noexcept;
