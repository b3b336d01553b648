#pragma once
// A pointer stored as the distance in bytes from its own location to its target, so that a block
// of such structures can be moved or loaded anywhere and read in place. 0 means null.
#include <cstdint>

template <class T>
class OffsetPtr
{
public:
    OffsetPtr() noexcept = default;
    // Copying would keep the distance and so point somewhere else.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    bool IsNull() const noexcept { return m_Offset == 0; }
    T* Get() const noexcept
    {
        return m_Offset == 0 ? nullptr
                             : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + intptr_t(m_Offset));
    }
    void Set(T* target) noexcept
    {
        m_Offset = target == nullptr
                       ? 0
                       : int64_t(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this));
    }
    T* operator->() const noexcept { return Get(); }
    T& operator[](size_t index) const noexcept { return Get()[index]; }

private:
    int64_t m_Offset = 0; // 8 bytes
};
static_assert(sizeof(OffsetPtr<int>) == 8, "one 64-bit distance");
