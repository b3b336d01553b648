#pragma once
// The built-in table of common names. Its byte offsets are stable: serialized type trees refer
// to these names by offset, so the order and spelling of the buffer never change.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemLabels.h"

enum : size_t
{
    kCommonStringBufferSize = 1058,
    kCommonStringBucketCount = 20,
};

// The 101 names, each NUL-terminated, followed by one empty string.
extern const char kCommonStringBuffer[kCommonStringBufferSize];

inline bool IsCommonStringPointer(const char* text) noexcept
{
    return text >= kCommonStringBuffer && text < kCommonStringBuffer + kCommonStringBufferSize;
}

// The empty string that ends the buffer.
inline const char* GetCommonStringEmpty() noexcept
{
    return kCommonStringBuffer + kCommonStringBufferSize - 1;
}

// Lookup from text to the buffer's copy. Built once at start-up, read-only afterwards, so any
// thread may search it.
class CommonStringTable
{
public:
    explicit CommonStringTable(MemLabelIdentifier label) noexcept;
    CommonStringTable(const CommonStringTable&) = delete;
    CommonStringTable& operator=(const CommonStringTable&) = delete;

    // The buffer's copy of text, or null. A pointer into the buffer comes back unchanged.
    const char* Find(const char* text) const noexcept;
    MemLabelIdentifier GetLabel() const noexcept { return m_Label; }

private:
    struct Entry
    {
        uint32_t hash;      // 32-bit FNV-1a of the characters
        const char* string; // into the buffer
    };

    MemLabelIdentifier m_Label;
    dynamic_array<Entry> m_Buckets[kCommonStringBucketCount];
};

// Creates and destroys the process's table (label String); registered with the runtime
// initialisers, callable directly where those do not run.
void InitializeCommonStringTable(void* userData = nullptr) noexcept;
void CleanupCommonStringTable(void* userData = nullptr) noexcept;
// The process's table, or null before it is built and after clean-up.
const CommonStringTable* GetCommonStringTable() noexcept;
