#pragma once
// The shared name string: either a pointer into the common-string buffer (free, compared by
// pointer) or into a reference-counted block {count, label, characters, NUL}. Counts change
// atomically, so a name may be shared between threads; assigning one needs the common-string
// table, which the runtime initialisers build.
#include <cstdint>

#include "Runtime/core/memory/MemLabels.h"

class ConstantString
{
public:
    ConstantString() noexcept;
    ConstantString(const char* text, MemLabelIdentifier label) noexcept;
    ConstantString(const ConstantString& other) noexcept;
    ConstantString& operator=(const ConstantString& other) noexcept;
    ~ConstantString() noexcept { Release(); }

    // A common name points into the buffer; any other text gets a block of its own, count 1.
    void Assign(const char* text, MemLabelIdentifier label) noexcept;
    // Shares the other's characters; a block's count goes up by one.
    void AssignShared(const ConstantString& other) noexcept;
    // Drops this reference (a block is freed with its last one); the string is then null.
    void Release() noexcept;

    // The empty string while null.
    const char* c_str() const noexcept;
    bool empty() const noexcept { return c_str()[0] == '\0'; }
    bool IsCommonString() const noexcept;
    // The block's reference count; 0 for common names and null.
    int32_t GetRefCount() const noexcept;

    bool operator==(const ConstantString& other) const noexcept;
    bool operator==(const char* text) const noexcept;

private:
    const char* m_Buffer;
};

static_assert(sizeof(ConstantString) == sizeof(void*), "one pointer to the characters");
