#pragma once
// Lays out a graph of plain structures joined by offset pointers as one relocatable byte block.
// The structures' own transfer functions visit their fields in order; each value goes to its
// aligned place in the current block, and the target of each non-null pointer opens a new block at
// the end of the output (depth first: a structure's block, then what its first pointer reaches,
// then its second's, and so on). Pointer fields are 8 bytes for 64-bit targets (19, 24, 25, -2)
// and 4 otherwise; option 0x200 byte-swaps every value written, offset pointers included.
//
// One writer per thread; the output belongs to the caller.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/serialize/OffsetPtr.h"
#include "Runtime/serialize/TransferOptions.h"

namespace blob_detail
{
template <class T>
inline constexpr bool kIsBlobPrimitive = std::is_arithmetic_v<T>;
template <class T>
struct IsOffsetPtr : std::false_type
{
};
template <class T>
struct IsOffsetPtr<OffsetPtr<T>> : std::true_type
{
};
inline bool IsWideTarget(int32_t target) noexcept
{
    return target == 19 || target == 24 || target == 25 || target == -2;
}
inline uint64_t AlignUp(uint64_t value, uint64_t alignment) noexcept
{
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace blob_detail

// The size pass: the bytes a structure takes in a blob, laid out as the writer lays it out.
class BlobSize
{
public:
    BlobSize(bool wide, bool debugPointers) noexcept
        : m_PointerSize(wide ? 8 : 4), m_DebugPointers(debugPointers)
    {
    }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }

    template <class T>
    void Transfer(T& value, const char* name) noexcept
    {
        if constexpr (blob_detail::kIsBlobPrimitive<T>)
            Add(sizeof(T), sizeof(T));
        else if constexpr (blob_detail::IsOffsetPtr<T>::value)
            AddPointer();
        else
        {
            m_Position = blob_detail::AlignUp(m_Position, 8);
            value.Transfer(*this);
            m_Position = blob_detail::AlignUp(m_Position, 8);
        }
    }
    template <class T>
    void TransferOffsetPtrArray(OffsetPtr<T>& pointer, uint32_t count, const char* name) noexcept
    {
        AddPointer();
    }

    template <class T>
    static uint64_t Of(T& value, bool wide, bool debugPointers) noexcept
    {
        BlobSize size(wide, debugPointers);
        value.Transfer(size);
        return blob_detail::AlignUp(size.m_Position, 8);
    }

private:
    void Add(uint64_t size, uint64_t alignment) noexcept
    {
        m_Position = blob_detail::AlignUp(m_Position, alignment) + size;
    }
    void AddPointer() noexcept
    {
        m_Position = blob_detail::AlignUp(m_Position, 8) + m_PointerSize * (m_DebugPointers ? 2 : 1);
    }

    uint64_t m_Position = 0;
    uint64_t m_PointerSize;
    bool m_DebugPointers;
};

class BlobWriter
{
public:
    BlobWriter(dynamic_array<uint8_t>& output, uint32_t options, int32_t target) noexcept;
    BlobWriter(const BlobWriter&) = delete;
    BlobWriter& operator=(const BlobWriter&) = delete;

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    uint32_t GetFlags() const noexcept { return m_Options; }
    bool HasDebugPointers() const noexcept { return false; }
    int32_t GetTargetPlatform() const noexcept { return m_Target; }

    // The root of a blob: its block is aligned to 16.
    template <class T>
    void TransferRoot(T& value) noexcept
    {
        const bool opened = m_StartBlock;
        if (opened)
            PushBlock(BlobSize::Of(value, m_Wide, HasDebugPointers()), &value, 16);
        AlignTop(16);
        value.Transfer(*this);
        if (opened)
            PopBlock();
    }

    template <class T>
    void Transfer(T& value, const char* name) noexcept
    {
        if constexpr (blob_detail::kIsBlobPrimitive<T>)
            TransferPrimitive(&value, sizeof(T));
        else if constexpr (blob_detail::IsOffsetPtr<T>::value)
            TransferOffsetPtr(value);
        else
        {
            const bool opened = m_StartBlock;
            if (opened)
                PushBlock(BlobSize::Of(value, m_Wide, HasDebugPointers()), &value, 8);
            AlignTop(8);
            value.Transfer(*this);
            if (opened)
                PopBlock();
        }
    }

    // An offset pointer to `count` elements; the count itself is another field of the structure.
    template <class T>
    void TransferOffsetPtrArray(OffsetPtr<T>& pointer, uint32_t count, const char* name) noexcept
    {
        const bool opened = m_StartBlock;
        if (opened)
            PushBlock(8, &pointer, 8);
        AlignTop(8);
        const bool present = !pointer.IsNull() && count > 0;
        WriteOffsetPointer(present, ElementAlignment<T>());
        if (present)
        {
            T* elements = pointer.Get();
            PushBlock(count * ElementSize(elements[0]), elements, ElementAlignment<T>());
            for (uint32_t i = 0; i < count; ++i)
                Transfer(elements[i], "data");
            PopBlock();
        }
        if (opened)
            PopBlock();
    }

    void PushBlock(uint64_t size, const void* source, uint64_t alignment) noexcept;
    void PopBlock() noexcept;
    void WriteOffsetPointer(bool isNotNull, uint64_t alignment) noexcept;

private:
    struct BlockContext
    {
        int64_t offset;     // 8 bytes: where the block starts in the output
        int64_t position;   // 8 bytes: bytes written so far in the block
        const void* source; // 8 bytes
        int64_t size;       // 8 bytes
    };
    static_assert(sizeof(BlockContext) == 32, "four 8-byte words");

    template <class T>
    uint64_t ElementSize(T& first) noexcept
    {
        if constexpr (blob_detail::kIsBlobPrimitive<T>)
            return sizeof(T);
        else if constexpr (blob_detail::IsOffsetPtr<T>::value)
            return 8;
        else
            return BlobSize::Of(first, m_Wide, HasDebugPointers());
    }
    template <class T>
    static constexpr uint64_t ElementAlignment() noexcept
    {
        if constexpr (blob_detail::kIsBlobPrimitive<T>)
            return sizeof(T);
        else
            return 8;
    }

    template <class T>
    void TransferOffsetPtr(OffsetPtr<T>& pointer) noexcept
    {
        const bool opened = m_StartBlock;
        if (opened)
            PushBlock(8, &pointer, 8);
        AlignTop(8);
        WriteOffsetPointer(!pointer.IsNull(), ElementAlignment<T>());
        if (!pointer.IsNull())
            Transfer(*pointer.Get(), "data");
        if (opened)
            PopBlock();
    }

    void TransferPrimitive(const void* value, uint32_t size) noexcept;
    void AlignTop(uint64_t alignment) noexcept;
    void WriteBytes(const void* value, uint32_t size) noexcept;

    uint32_t m_Options;
    dynamic_array<uint8_t>& m_Output;
    int32_t m_Target;
    bool m_StartBlock;
    bool m_Wide;
    bool m_Swap;
    dynamic_array<BlockContext> m_Blocks;
};
