#pragma once
// The engine string: labelled, short texts inline, and able to wrap characters it does not own.
//
// Storage has three states:
//   inline    data null, up to kInlineCapacity characters in the 16-byte buffer;
//   heap      data owned, capacity in the first 8 bytes of the buffer, capacity + 1 elements;
//   external  data not owned, capacity 0; the characters must outlive the string and be
//             terminated at size. Anything that would write to them copies them out first.
// The characters are always terminated at size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "Runtime/core/memory/MemoryMacros.h"

namespace core
{

template <class T>
struct StringStorageDefault
{
    static constexpr size_t kInlineBytes = 16;
    static constexpr size_t kInlineCapacity = kInlineBytes / sizeof(T) - 1;
    static constexpr size_t kAlignment = 16;

    StringStorageDefault() noexcept : m_data(nullptr), m_size(0), m_label(kMemString) { m_buffer[0] = T(0); }
    explicit StringStorageDefault(MemLabelIdentifier label) noexcept
        : m_data(nullptr), m_size(0), m_label(label)
    {
        m_buffer[0] = T(0);
    }
    ~StringStorageDefault() noexcept { Deallocate(); }
    StringStorageDefault(const StringStorageDefault&) = delete;
    StringStorageDefault& operator=(const StringStorageDefault&) = delete;

    size_t GetCapacity() const noexcept
    {
        size_t capacity;
        std::memcpy(&capacity, m_buffer, sizeof(capacity));
        return capacity;
    }
    void SetCapacity(size_t capacity) noexcept { std::memcpy(m_buffer, &capacity, sizeof(capacity)); }

    bool IsInline() const noexcept { return m_data == nullptr; }
    bool IsExternal() const noexcept { return m_data != nullptr && GetCapacity() == 0; }
    bool OwnsHeap() const noexcept { return m_data != nullptr && GetCapacity() != 0; }

    const T* c_str() const noexcept { return m_data != nullptr ? m_data : m_buffer; }
    size_t size() const noexcept { return m_size; }
    MemLabelIdentifier get_memory_label() const noexcept { return m_label; }

    // What the string can hold without reallocating; an external reference holds exactly its size.
    size_t capacity() const noexcept
    {
        if (m_data == nullptr)
            return kInlineCapacity;
        return GetCapacity() != 0 ? GetCapacity() : m_size;
    }

    // Characters that may be written; an external reference is first copied into owned storage.
    T* GetWritableData() noexcept
    {
        if (IsExternal())
            Reallocate(m_size);
        return m_data != nullptr ? m_data : m_buffer;
    }

    // Sets up empty storage for length characters (inline below 16 elements); size stays as is.
    void AllocateFor(size_t length) noexcept
    {
        if (length <= kInlineCapacity)
        {
            m_data = nullptr;
            return;
        }
        m_data = static_cast<T*>(
            MallocWithLabel((length + 1) * sizeof(T), m_label, kAlignment, __FILE__, __LINE__));
        SetCapacity(length);
    }

    void AssignChars(const T* chars, size_t length) noexcept
    {
        T* current = m_data != nullptr ? m_data : m_buffer;
        if (!IsExternal() && chars >= current && chars < current + m_size)
        {
            // A piece of our own text: move it down in place, never past the current end.
            const size_t available = static_cast<size_t>(current + m_size - chars);
            if (length > available)
                length = available;
            std::memmove(current, chars, length * sizeof(T));
        }
        else if (!IsExternal() && capacity() >= length)
        {
            std::memcpy(current, chars, length * sizeof(T));
        }
        else
        {
            // Also reached for a piece of an external reference: its characters stay alive, and
            // writing into memory the string does not own would be wrong.
            if (OwnsHeap())
                FreeWithLabel(m_data, m_label);
            m_data = nullptr;
            AllocateFor(length);
            current = m_data != nullptr ? m_data : m_buffer;
            std::memcpy(current, chars, length * sizeof(T));
        }
        current[length] = T(0);
        m_size = length;
    }

    void AssignExternal(const T* chars, size_t length) noexcept
    {
        if (OwnsHeap())
            FreeWithLabel(m_data, m_label);
        m_data = const_cast<T*>(chars);
        SetCapacity(0);
        m_size = length;
    }

    void Reallocate(size_t newCapacity) noexcept
    {
        // The storage never shrinks below the characters it holds.
        if (newCapacity < m_size)
            newCapacity = m_size;
        if (m_data == nullptr)
        {
            if (newCapacity <= kInlineCapacity)
                return;
            T* heap = static_cast<T*>(
                MallocWithLabel((newCapacity + 1) * sizeof(T), m_label, kAlignment, __FILE__, __LINE__));
            std::memcpy(heap, m_buffer, (m_size + 1) * sizeof(T));
            m_data = heap;
            SetCapacity(newCapacity);
        }
        else if (GetCapacity() != 0)
        {
            if (newCapacity > kInlineCapacity)
            {
                m_data = static_cast<T*>(ReallocWithLabel(m_data, (newCapacity + 1) * sizeof(T), kAlignment,
                                                          m_label, kAllocateOptionNone, __FILE__, __LINE__));
                SetCapacity(newCapacity);
            }
            else
            {
                T* heap = m_data;
                std::memcpy(m_buffer, heap, m_size * sizeof(T));
                m_buffer[m_size] = T(0);
                FreeWithLabel(heap, m_label);
                m_data = nullptr;
            }
        }
        else
        {
            const T* external = m_data;
            if (newCapacity <= kInlineCapacity)
            {
                std::memcpy(m_buffer, external, m_size * sizeof(T));
                m_buffer[m_size] = T(0);
                m_data = nullptr;
            }
            else
            {
                T* heap = static_cast<T*>(
                    MallocWithLabel((newCapacity + 1) * sizeof(T), m_label, kAlignment, __FILE__, __LINE__));
                std::memcpy(heap, external, m_size * sizeof(T));
                heap[m_size] = T(0);
                m_data = heap;
                SetCapacity(newCapacity);
            }
        }
    }

    // New characters past the old size are left as they were; the terminator is written.
    void Resize(size_t length, bool growGeometrically) noexcept
    {
        const size_t current = capacity();
        if (length > current)
        {
            size_t next = length;
            if (growGeometrically && current * 2 >= length)
                next = current * 2;
            Reallocate(next);
        }
        else if (IsExternal())
        {
            // Shrinking would write a terminator into characters the string does not own.
            if (length < m_size)
                m_size = length;
            Reallocate(length);
        }
        T* chars = m_data != nullptr ? m_data : m_buffer;
        m_size = length;
        chars[length] = T(0);
    }

    void AppendChars(const T* chars, size_t length) noexcept
    {
        if (length == 0)
            return;
        const T* current = c_str();
        const bool own = chars >= current && chars < current + m_size;
        const size_t offset = own ? static_cast<size_t>(chars - current) : 0;
        const size_t oldSize = m_size;
        Resize(m_size + length, true);
        T* dest = m_data != nullptr ? m_data : m_buffer;
        const T* source = own ? dest + offset : chars;
        std::memmove(dest + oldSize, source, length * sizeof(T));
    }

    void Reserve(size_t length) noexcept
    {
        if (length >= capacity())
            Reallocate(length);
    }

    // Frees owned storage and leaves an empty inline string.
    void Deallocate() noexcept
    {
        if (OwnsHeap())
            FreeWithLabel(m_data, m_label);
        m_data = nullptr;
        m_size = 0;
        m_buffer[0] = T(0);
    }

    // Hands the whole state over; other is left empty and inline.
    void TakeFrom(StringStorageDefault& other) noexcept
    {
        Deallocate();
        m_data = other.m_data;
        std::memcpy(m_buffer, other.m_buffer, sizeof(m_buffer));
        m_size = other.m_size;
        m_label = other.m_label;
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_buffer[0] = T(0);
    }

    void SetLabelForEmpty(MemLabelIdentifier label) noexcept { m_label = label; }

    T* m_data; // 8 bytes
    // 16 bytes: the inline characters, or (while data is set) the capacity in the first 8 bytes,
    // 0 for an external reference. Read and written through GetCapacity and SetCapacity.
    alignas(size_t) T m_buffer[kInlineBytes / sizeof(T)];
    size_t m_size;              // 8 bytes
    MemLabelIdentifier m_label; // 4 bytes (+4 padding)
};

template <class T, class S = StringStorageDefault<T>>
class basic_string : private S
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    static constexpr size_t npos = static_cast<size_t>(-1);

    basic_string() noexcept : S(kMemString) {}
    explicit basic_string(MemLabelIdentifier label) noexcept : S(label) {}
    basic_string(const T* chars) noexcept : S(kMemString) { S::AssignChars(chars, Length(chars)); }
    basic_string(const T* chars, size_t length, MemLabelIdentifier label = kMemString) noexcept : S(label)
    {
        S::AssignChars(chars, length);
    }
    basic_string(const basic_string& other) noexcept : S(other.get_memory_label()) { Assign(other); }
    basic_string(const basic_string& other, MemLabelIdentifier label) noexcept : S(label) { Assign(other); }
    basic_string(basic_string&& other) noexcept : S(other.get_memory_label()) { S::TakeFrom(other); }
    ~basic_string() noexcept = default;

    basic_string& operator=(const basic_string& other) noexcept
    {
        Assign(other);
        return *this;
    }
    // A moved-to string takes the other's storage and its label with it.
    basic_string& operator=(basic_string&& other) noexcept
    {
        if (this != &other)
            S::TakeFrom(other);
        return *this;
    }
    basic_string& operator=(const T* chars) noexcept
    {
        S::AssignChars(chars, Length(chars));
        return *this;
    }

    // Self-assignment does nothing; an external reference is shared, anything else copied.
    void Assign(const basic_string& other) noexcept
    {
        if (this == &other)
            return;
        if (other.IsExternal())
            S::AssignExternal(other.c_str(), other.size());
        else
            S::AssignChars(other.c_str(), other.size());
    }
    using S::AppendChars;
    using S::AssignChars;
    using S::AssignExternal;
    using S::Deallocate;
    using S::Reallocate;
    using S::Reserve;
    using S::Resize;

    basic_string& assign(const T* chars, size_t length) noexcept
    {
        S::AssignChars(chars, length);
        return *this;
    }
    basic_string& assign(const T* chars) noexcept { return assign(chars, Length(chars)); }
    basic_string& assign(const basic_string& other) noexcept
    {
        Assign(other);
        return *this;
    }
    // Wraps text that outlives the string, without copying it.
    basic_string& assign_external(const T* chars, size_t length) noexcept
    {
        S::AssignExternal(chars, length);
        return *this;
    }
    basic_string& assign_external(const T* chars) noexcept { return assign_external(chars, Length(chars)); }

    using S::c_str;
    using S::capacity;
    using S::get_memory_label;
    using S::size;
    const T* data() const noexcept { return S::c_str(); }
    T* data() noexcept { return S::GetWritableData(); }
    size_t length() const noexcept { return S::size(); }
    bool empty() const noexcept { return S::size() == 0; }
    bool owns_data() const noexcept { return !S::IsExternal(); }
    bool is_external() const noexcept { return S::IsExternal(); }
    bool is_inline() const noexcept { return S::IsInline(); }

    const T& operator[](size_t i) const noexcept { return S::c_str()[i]; }
    T& operator[](size_t i) noexcept { return S::GetWritableData()[i]; }
    const T& back() const noexcept { return S::c_str()[S::size() - 1]; }
    const_iterator begin() const noexcept { return S::c_str(); }
    const_iterator end() const noexcept { return S::c_str() + S::size(); }
    iterator begin() noexcept { return S::GetWritableData(); }
    iterator end() noexcept { return S::GetWritableData() + S::size(); }

    basic_string& append(const T* chars, size_t length) noexcept
    {
        S::AppendChars(chars, length);
        return *this;
    }
    basic_string& append(const T* chars) noexcept { return append(chars, Length(chars)); }
    basic_string& append(const basic_string& other) noexcept { return append(other.c_str(), other.size()); }
    basic_string& append(size_t count, T c) noexcept
    {
        const size_t oldSize = S::size();
        S::Resize(oldSize + count, true);
        T* chars = S::GetWritableData();
        for (size_t i = 0; i < count; ++i)
            chars[oldSize + i] = c;
        return *this;
    }
    basic_string& operator+=(const basic_string& other) noexcept { return append(other); }
    basic_string& operator+=(const T* chars) noexcept { return append(chars); }
    basic_string& operator+=(T c) noexcept { return append(&c, 1); }
    void push_back(T c) noexcept { append(&c, 1); }

    void reserve(size_t length) noexcept { S::Reserve(length); }
    // Grows with the given character, or cuts.
    void resize(size_t length, T c = T(0)) noexcept
    {
        const size_t oldSize = S::size();
        S::Resize(length, false);
        if (length > oldSize)
        {
            T* chars = S::GetWritableData();
            for (size_t i = oldSize; i < length; ++i)
                chars[i] = c;
        }
    }
    // Empties the string and frees owned storage; the label stays.
    void clear() noexcept { S::Deallocate(); }

    // min(count, size - position) characters from position, under the same label.
    basic_string substr(size_t position, size_t count = npos) const noexcept
    {
        if (position > S::size())
            position = S::size();
        const size_t available = S::size() - position;
        return basic_string(S::c_str() + position, count < available ? count : available, get_memory_label());
    }

    size_t find(T c, size_t position = 0) const noexcept
    {
        for (size_t i = position; i < S::size(); ++i)
            if (S::c_str()[i] == c)
                return i;
        return npos;
    }
    size_t find(const T* chars, size_t position, size_t length) const noexcept
    {
        if (length == 0)
            return position <= S::size() ? position : npos;
        for (size_t i = position; i + length <= S::size(); ++i)
            if (std::memcmp(S::c_str() + i, chars, length * sizeof(T)) == 0)
                return i;
        return npos;
    }
    size_t find(const T* chars, size_t position = 0) const noexcept
    {
        return find(chars, position, Length(chars));
    }
    size_t find(const basic_string& other, size_t position = 0) const noexcept
    {
        return find(other.c_str(), position, other.size());
    }
    size_t rfind(T c, size_t position = npos) const noexcept
    {
        if (S::size() == 0)
            return npos;
        size_t i = position < S::size() ? position : S::size() - 1;
        for (;; --i)
        {
            if (S::c_str()[i] == c)
                return i;
            if (i == 0)
                return npos;
        }
    }

    int compare(const T* chars, size_t length) const noexcept
    {
        const size_t common = S::size() < length ? S::size() : length;
        for (size_t i = 0; i < common; ++i)
        {
            typedef std::make_unsigned_t<T> U;
            if (S::c_str()[i] != chars[i])
                return static_cast<U>(S::c_str()[i]) < static_cast<U>(chars[i]) ? -1 : 1;
        }
        if (S::size() == length)
            return 0;
        return S::size() < length ? -1 : 1;
    }
    int compare(const basic_string& other) const noexcept { return compare(other.c_str(), other.size()); }
    int compare(const T* chars) const noexcept { return compare(chars, Length(chars)); }

    friend bool operator==(const basic_string& a, const basic_string& b) noexcept
    {
        return a.compare(b) == 0;
    }
    friend bool operator==(const basic_string& a, const T* b) noexcept { return a.compare(b) == 0; }
    friend bool operator<(const basic_string& a, const basic_string& b) noexcept { return a.compare(b) < 0; }
    friend basic_string operator+(const basic_string& a, const basic_string& b) noexcept
    {
        basic_string result(a.get_memory_label());
        result.reserve(a.size() + b.size());
        result.append(a);
        result.append(b);
        return result;
    }
    friend basic_string operator+(const basic_string& a, const T* b) noexcept
    {
        basic_string result(a);
        result.append(b);
        return result;
    }

private:
    static size_t Length(const T* chars) noexcept { return std::char_traits<T>::length(chars); }
};

typedef basic_string<char> string;

static_assert(sizeof(StringStorageDefault<char>) == 40, "data, 16-byte buffer, size, label");
static_assert(sizeof(string) == 40, "the string adds nothing to its storage");
static_assert(StringStorageDefault<char>::kInlineCapacity == 15, "15 characters fit inline");

} // namespace core
