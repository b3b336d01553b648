#include "Runtime/core/strings/ConstantString.h"

#include <atomic>
#include <cstring>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"

namespace
{
// Block header in front of the characters of a name that is not a common string.
struct ConstantStringBlock
{
    int32_t count;            // 4 bytes, changed atomically
    MemLabelIdentifier label; // 4 bytes
};
static_assert(sizeof(ConstantStringBlock) == 8, "the characters start 8 bytes into the block");

ConstantStringBlock* BlockOf(const char* chars) noexcept
{
    return reinterpret_cast<ConstantStringBlock*>(const_cast<char*>(chars) - sizeof(ConstantStringBlock));
}

bool IsBlock(const char* chars) noexcept
{
    return chars != nullptr && !IsCommonStringPointer(chars);
}

void AddReference(const char* chars) noexcept
{
    if (IsBlock(chars))
        std::atomic_ref<int32_t>(BlockOf(chars)->count).fetch_add(1, std::memory_order_relaxed);
}

void DropReference(const char* chars) noexcept
{
    if (!IsBlock(chars))
        return;
    ConstantStringBlock* block = BlockOf(chars);
    if (std::atomic_ref<int32_t>(block->count).fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeWithLabel(block, block->label);
}

// A new reference to text: the common-string copy, or a fresh block with count 1.
const char* MakeReference(const char* text, MemLabelIdentifier label) noexcept
{
    if (text == nullptr)
        text = "";
    if (const CommonStringTable* table = GetCommonStringTable())
    {
        if (const char* common = table->Find(text))
            return common;
    }
    const size_t length = std::strlen(text);
    void* memory = MallocWithLabel(length + 9, label, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return GetCommonStringEmpty();
    ConstantStringBlock* block = static_cast<ConstantStringBlock*>(memory);
    block->count = 1;
    block->label = label;
    char* chars = reinterpret_cast<char*>(block + 1);
    std::memcpy(chars, text, length + 1);
    return chars;
}
} // namespace

ConstantString::ConstantString() noexcept : m_Buffer(GetCommonStringEmpty()) {}

ConstantString::ConstantString(const char* text, MemLabelIdentifier label) noexcept : m_Buffer(nullptr)
{
    Assign(text, label);
}

ConstantString::ConstantString(const ConstantString& other) noexcept : m_Buffer(nullptr)
{
    AssignShared(other);
}

ConstantString& ConstantString::operator=(const ConstantString& other) noexcept
{
    AssignShared(other);
    return *this;
}

// The new reference is taken before the old one is dropped, so assigning a string its own
// characters never reads freed memory.
void ConstantString::Assign(const char* text, MemLabelIdentifier label) noexcept
{
    const char* fresh = MakeReference(text, label);
    const char* old = m_Buffer;
    m_Buffer = fresh;
    DropReference(old);
}

void ConstantString::AssignShared(const ConstantString& other) noexcept
{
    const char* shared = other.m_Buffer;
    AddReference(shared);
    const char* old = m_Buffer;
    m_Buffer = shared;
    DropReference(old);
}

void ConstantString::Release() noexcept
{
    const char* old = m_Buffer;
    m_Buffer = nullptr;
    DropReference(old);
}

const char* ConstantString::c_str() const noexcept
{
    return m_Buffer != nullptr ? m_Buffer : GetCommonStringEmpty();
}

bool ConstantString::IsCommonString() const noexcept
{
    return m_Buffer != nullptr && IsCommonStringPointer(m_Buffer);
}

int32_t ConstantString::GetRefCount() const noexcept
{
    if (!IsBlock(m_Buffer))
        return 0;
    return std::atomic_ref<int32_t>(BlockOf(m_Buffer)->count).load(std::memory_order_relaxed);
}

bool ConstantString::operator==(const ConstantString& other) const noexcept
{
    return c_str() == other.c_str() || std::strcmp(c_str(), other.c_str()) == 0;
}

bool ConstantString::operator==(const char* text) const noexcept
{
    return std::strcmp(c_str(), text != nullptr ? text : "") == 0;
}
