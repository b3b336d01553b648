#pragma once
// The engine's growable array. Its storage is labelled like every other engine allocation, it
// grows by doubling, and it can wrap memory it does not own (the top bit of the capacity says so),
// which it then never frees or reallocates in place.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/core/memory/MemoryMacros.h"

template <class T>
class dynamic_array
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    static constexpr size_t kNotOwnedBit = size_t(1) << (sizeof(size_t) * 8 - 1);
    static constexpr size_t kAlignment = alignof(T) > kDefaultMemoryAlignment ? alignof(T)
                                                                              : kDefaultMemoryAlignment;

    dynamic_array() noexcept : m_Data(nullptr), m_Label(kMemDynamicArray), m_Size(0), m_Capacity(0) {}
    explicit dynamic_array(MemLabelIdentifier label) noexcept
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
    }
    dynamic_array(size_t count, MemLabelIdentifier label) noexcept : dynamic_array(label)
    {
        resize_initialized(count);
    }
    dynamic_array(size_t count, const T& value, MemLabelIdentifier label) noexcept : dynamic_array(label)
    {
        resize_initialized(count, value);
    }
    dynamic_array(std::initializer_list<T> values, MemLabelIdentifier label = kMemDynamicArray) noexcept
        : dynamic_array(label)
    {
        assign(values.begin(), values.end());
    }
    // A copy always owns its storage, even when the source wraps foreign memory.
    dynamic_array(const dynamic_array& other) noexcept : dynamic_array(other.m_Label)
    {
        assign(other.begin(), other.end());
    }
    dynamic_array(const dynamic_array& other, MemLabelIdentifier label) noexcept : dynamic_array(label)
    {
        assign(other.begin(), other.end());
    }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    ~dynamic_array() noexcept { clear_dealloc(); }

    dynamic_array& operator=(const dynamic_array& other) noexcept
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            clear_dealloc();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }

    // Element access; the caller keeps indices below size().
    T& operator[](size_t i) noexcept { return m_Data[i]; }
    const T& operator[](size_t i) const noexcept { return m_Data[i]; }
    T& front() noexcept { return m_Data[0]; }
    const T& front() const noexcept { return m_Data[0]; }
    T& back() noexcept { return m_Data[m_Size - 1]; }
    const T& back() const noexcept { return m_Data[m_Size - 1]; }
    T* data() noexcept { return m_Data; }
    const T* data() const noexcept { return m_Data; }

    iterator begin() noexcept { return m_Data; }
    iterator end() noexcept { return m_Data + m_Size; }
    const_iterator begin() const noexcept { return m_Data; }
    const_iterator end() const noexcept { return m_Data + m_Size; }

    size_t size() const noexcept { return m_Size; }
    bool empty() const noexcept { return m_Size == 0; }
    size_t capacity() const noexcept { return m_Capacity & ~kNotOwnedBit; }
    bool owns_data() const noexcept { return (m_Capacity & kNotOwnedBit) == 0; }
    MemLabelIdentifier get_memory_label() const noexcept { return m_Label; }
    // Only meaningful before the array has allocated: storage is always freed under its label.
    void set_memory_label(MemLabelIdentifier label) noexcept { m_Label = label; }

    // False when the storage could not be made (the memory manager has reported it); the array is
    // then unchanged.
    bool reserve(size_t count) noexcept
    {
        if (count > capacity())
            return reallocate(count);
        return true;
    }

    void push_back(const T& value) noexcept
    {
        if (m_Size == capacity())
        {
            // The value may live inside this array; copy it before the storage moves.
            T copy(value);
            if (!grow(m_Size + 1))
                return;
            new (m_Data + m_Size) T(std::move(copy));
        }
        else
            new (m_Data + m_Size) T(value);
        ++m_Size;
    }
    void push_back(T&& value) noexcept
    {
        if (m_Size == capacity())
        {
            T moved(std::move(value));
            if (!grow(m_Size + 1))
                return;
            new (m_Data + m_Size) T(std::move(moved));
        }
        else
            new (m_Data + m_Size) T(std::move(value));
        ++m_Size;
    }
    // Out of memory here has no element to hand back, so it is fatal like any null write would be.
    template <class... Args>
    T& emplace_back(Args&&... args) noexcept
    {
        if (m_Size == capacity() && !grow(m_Size + 1))
            __builtin_trap();
        T* slot = new (m_Data + m_Size) T(std::forward<Args>(args)...);
        ++m_Size;
        return *slot;
    }
    void pop_back() noexcept
    {
        --m_Size;
        m_Data[m_Size].~T();
    }

    // New elements are value-initialised (zero for plain data).
    void resize_initialized(size_t count) noexcept
    {
        resize_with(count, [](T* slot) { new (slot) T(); });
    }
    void resize_initialized(size_t count, const T& value) noexcept
    {
        if (count > capacity() && &value >= m_Data && &value < m_Data + m_Size)
        {
            T copy(value);
            resize_with(count, [&copy](T* slot) { new (slot) T(copy); });
        }
        else
            resize_with(count, [&value](T* slot) { new (slot) T(value); });
    }
    // New elements are left as they are: only for plain data that the caller fills in next.
    void resize_uninitialized(size_t count) noexcept requires std::is_trivially_copyable_v<T>
    {
        if (count > capacity() && !grow(count))
            return;
        m_Size = count;
    }

    template <class It>
    void assign(It first, It last) noexcept
    {
        clear();
        const size_t count = static_cast<size_t>(last - first);
        if (!reserve(count))
            return;
        for (; first != last; ++first)
            new (m_Data + m_Size++) T(*first);
    }

    // Wraps memory the array will never free; the first change of size past it copies it out.
    void assign_external(T* first, T* last) noexcept
    {
        clear_dealloc();
        m_Data = first;
        m_Size = static_cast<size_t>(last - first);
        m_Capacity = m_Size | kNotOwnedBit;
    }

    iterator insert(const_iterator where, const T& value) noexcept
    {
        const size_t index = static_cast<size_t>(where - m_Data);
        T copy(value);
        if (m_Size == capacity() && !grow(m_Size + 1))
            return m_Data + index;
        open_gap(index, 1);
        new (m_Data + index) T(std::move(copy));
        return m_Data + index;
    }
    template <class It>
    iterator insert(const_iterator where, It first, It last) noexcept
    {
        const size_t index = static_cast<size_t>(where - m_Data);
        const size_t count = static_cast<size_t>(last - first);
        if (count == 0)
            return m_Data + index;
        // The range may come from this array, so it is copied out before anything moves.
        dynamic_array<T> copy(m_Label);
        copy.assign(first, last);
        if (copy.size() != count || (m_Size + count > capacity() && !grow(m_Size + count)))
            return m_Data + index;
        open_gap(index, count);
        for (size_t i = 0; i < count; ++i)
            new (m_Data + index + i) T(std::move(copy[i]));
        return m_Data + index;
    }

    iterator erase(const_iterator where) noexcept { return erase(where, where + 1); }
    iterator erase(const_iterator first, const_iterator last) noexcept
    {
        const size_t index = static_cast<size_t>(first - m_Data);
        const size_t count = static_cast<size_t>(last - first);
        if (count == 0)
            return m_Data + index;
        for (size_t i = index; i + count < m_Size; ++i)
            m_Data[i] = std::move(m_Data[i + count]);
        for (size_t i = m_Size - count; i < m_Size; ++i)
            m_Data[i].~T();
        m_Size -= count;
        return m_Data + index;
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

    // Destroys the elements and keeps the storage.
    void clear() noexcept
    {
        for (size_t i = 0; i < m_Size; ++i)
            m_Data[i].~T();
        m_Size = 0;
    }
    // Destroys the elements and frees owned storage.
    void clear_dealloc() noexcept
    {
        clear();
        if (owns_data() && m_Data != nullptr)
            FreeWithLabel(m_Data, m_Label);
        m_Data = nullptr;
        m_Capacity = 0;
    }
    // Cuts the capacity down to the size.
    void shrink_to_fit() noexcept
    {
        if (owns_data() && capacity() > m_Size)
            reallocate(m_Size);
    }

private:
    bool grow(size_t needed) noexcept
    {
        const size_t current = capacity();
        size_t next = current == 0 ? 1 : current * 2;
        if (next < needed)
            next = needed;
        return reallocate(next);
    }

    // A failed allocation keeps the old storage and its elements: the memory manager has already
    // printed its report, and dropping the contents as well would lose data.
    bool reallocate(size_t newCapacity) noexcept
    {
        if (newCapacity == 0)
        {
            clear_dealloc();
            return true;
        }
        if (newCapacity > (SIZE_MAX >> 1) / sizeof(T))
        {
            // Refused like any other oversized request, so the manager reports it.
            MallocWithLabel(SIZE_MAX, m_Label, kAlignment, __FILE__, __LINE__);
            return false;
        }
        T* fresh;
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (owns_data() && m_Data != nullptr)
            {
                fresh = static_cast<T*>(ReallocWithLabel(m_Data, newCapacity * sizeof(T), kAlignment, m_Label,
                                                         kAllocateOptionNone, __FILE__, __LINE__));
                if (fresh == nullptr)
                    return false;
                m_Data = fresh;
                m_Capacity = newCapacity;
                return true;
            }
        }
        fresh = static_cast<T*>(
            MallocWithLabel(newCapacity * sizeof(T), m_Label, kAlignment, __FILE__, __LINE__));
        if (fresh == nullptr)
            return false;
        for (size_t i = 0; i < m_Size; ++i)
        {
            new (fresh + i) T(std::move(m_Data[i]));
            m_Data[i].~T();
        }
        if (owns_data() && m_Data != nullptr)
            FreeWithLabel(m_Data, m_Label);
        m_Data = fresh;
        m_Capacity = newCapacity;
        return true;
    }

    // Moves elements index.. up by count places into constructed-or-raw slots; capacity suffices.
    void open_gap(size_t index, size_t count) noexcept
    {
        for (size_t i = m_Size; i > index; --i)
        {
            new (m_Data + i - 1 + count) T(std::move(m_Data[i - 1]));
            m_Data[i - 1].~T();
        }
        m_Size += count;
    }

    template <class Construct>
    void resize_with(size_t count, Construct construct) noexcept
    {
        if (count > capacity() && !grow(count))
            return;
        for (size_t i = m_Size; i < count; ++i)
            construct(m_Data + i);
        for (size_t i = count; i < m_Size; ++i)
            m_Data[i].~T();
        m_Size = count;
    }

    T* m_Data;                  // 8 bytes
    MemLabelIdentifier m_Label; // 4 bytes (+4 padding)
    size_t m_Size;              // 8 bytes
    size_t m_Capacity;          // 8 bytes; top bit: the storage is not ours
};

static_assert(sizeof(dynamic_array<int>) == 32, "dynamic_array is data, label, size, capacity");
