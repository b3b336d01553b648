#pragma once
// Reads an object whose stored layout may differ from its class's current one. The tree stored
// with the data is walked alongside the class's transfer function: each field the class asks for
// is looked up by name among the stored fields; the same type is read directly, another type goes
// through a registered conversion, a field the data lacks keeps the value the object holds, and
// stored fields the class no longer asks for are passed over.
//
// A reader lives for one object read and belongs to the thread that reads it. Counts read from the
// data are bounded by the bytes left in the object before anything is resized, and skipping never
// walks past the object's end.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/serialize/CachedBlockReader.h"
#include "Runtime/serialize/PPtrConversion.h"
#include "Runtime/serialize/StoredPrimitive.h"
#include "Runtime/serialize/StreamingInfo.h"
#include "Runtime/serialize/TransferConversions.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TransferTraits.h"
#include "Runtime/serialize/TypeTree.h"

class TypeCheckedReader
{
public:
    // Results of BeginTransfer.
    enum
    {
        kNeedsConversion = -1,
        kNotStored = 0,
        kMatchesType = 1,   // same type; variable size or aligned
        kFastPathMatch = 2, // same type, fixed size, no alignment inside or after it
    };
    // BeginTransfer flag: any stored type name is accepted.
    enum
    {
        kIgnoreStoredTypeName = 1,
    };

    explicit TypeCheckedReader(CacheReaderBase& cacher,
                               const PPtrConversion& conversion = GetDefaultPPtrConversion()) noexcept;
    ~TypeCheckedReader() noexcept;
    TypeCheckedReader(const TypeCheckedReader&) = delete;
    TypeCheckedReader& operator=(const TypeCheckedReader&) = delete;

    // The object's data is [startPosition, startPosition + byteSize) of the source.
    void SetStoredType(TypeTreeIterator root, size_t startPosition, size_t byteSize, uint32_t options,
                       MemLabelIdentifier label) noexcept;

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    uint32_t GetFlags() const noexcept { return m_Options; }
    MemLabelIdentifier GetMemLabel() const noexcept { return m_Label; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0) noexcept
    {
        const char* typeName;
        core::string pointerTypeName;
        if constexpr (IsPPtr<T>::value)
        {
            pointerTypeName = GetPPtrTypeString<typename PPtrTarget<T>::Type>();
            typeName = pointerTypeName.c_str();
        }
        else if constexpr (IsDynamicArray<T>::value)
            typeName = GetArrayTypeString<T>();
        else
            typeName = GetTransferTypeString<T>();

        ConversionFunction conversion = nullptr;
        const int result = BeginTransfer(name, typeName, &conversion, 0);
        if (result == kNotStored)
            return;
        if (result > 0)
            TransferStoredField(data);
        else if (conversion != nullptr)
            conversion(&data, *this);
        EndTransfer();
    }

    int BeginTransfer(const char* name, const char* typeName, ConversionFunction* outConversion,
                      uint32_t flags) noexcept;
    void EndTransfer() noexcept;
    // 0 when the field is not stored (count unchanged); else 1, with count from the stored "size"
    // (unchanged when "size" is missing).
    int BeginArrayTransfer(const char* name, const char* typeName, int32_t& count) noexcept;
    void EndArrayTransfer() noexcept;

    // Positions come from the stored tree, which carries its own align points.
    void Align() noexcept {}

    void SetVersion(int16_t version) noexcept;
    bool IsVersion(int16_t version) const noexcept;
    bool IsVersionAtMost(int16_t version) const noexcept;
    bool IsCurrentVersion() const noexcept;

    void TransferTypelessData(uint32_t& byteCount, const char* name, uint32_t metaFlags = 0) noexcept;
    void TransferTypelessDataBytes(uint32_t byteCount, void* buffer) noexcept;
    void TransferStreamingInfo(StreamingInfo& info, const char* name) noexcept;

    // Position after one stored node that starts at position.
    size_t SkipNode(TypeTreeIterator node, size_t position, bool swap) noexcept;
    // Raw bytes at the current position (the second half of a byte block).
    void TransferDirectBytes(size_t count, void* buffer) noexcept;
    void ReadDirect(void* buffer, size_t n) noexcept { TransferDirectBytes(n, buffer); }
    // Replaces the expected type name of the field that is open.
    void SetCurrentTypeName(const char* typeName) noexcept;

    // For callers that read an array's elements themselves (script data): the stored count bounded
    // by the bytes left; the open element's record moved to a position; the element lookup started
    // again at element 0 after a probing BeginTransfer("data").
    int32_t BoundElementCount(int32_t count) const noexcept;
    void MoveCurrentTo(size_t position) noexcept;
    void RestartArrayElements() noexcept
    {
        if (m_CurrentArray != nullptr)
            m_CurrentArray->nextElementIndex = 0;
    }
    const PPtrConversion& GetPPtrConversion() const noexcept { return m_Conversion; }

    // For conversions: the stored value of the open field, in the stored width, byte-swapped when
    // the data has the other byte order.
    template <class T>
    T ReadStoredValue() noexcept
    {
        T value{};
        if (m_Current != nullptr)
            ReadValueAt(m_Current->position, value);
        return value;
    }

    // The stored node and data position of the field that is open.
    TypeTreeIterator GetCurrentStoredNode() const noexcept
    {
        return m_Current != nullptr ? m_Current->node : TypeTreeIterator();
    }
    size_t GetCurrentPosition() const noexcept
    {
        return m_Current != nullptr ? m_Current->position : m_Start;
    }
    // 0 after BeginTransfer, 1 after EndTransfer.
    bool DidReadLastProperty() const noexcept { return m_DidReadLastProperty; }
    CachedBlockReader& GetCachedReader() noexcept { return m_Cache; }

private:
    template <class T>
    struct PPtrTarget;
    template <class T>
    struct PPtrTarget<PPtr<T>>
    {
        typedef T Type;
    };

    struct PositionRecord
    {
        TypeTreeIterator node;
        const char* expectedTypeName;
        size_t position;
        int16_t expectedVersion;
        TypeTreeIterator nextChildNode;
        size_t nextChildPosition;
    };
    struct ArrayRecord
    {
        int32_t nextElementIndex;
        size_t cachedElementPosition;
        int32_t cachedElementIndex;
    };

    bool IsSwapping() const noexcept { return (m_Options & kOtherByteOrder) != 0; }
    size_t GetEnd() const noexcept { return m_Start + m_Size; }
    void PushRecord(TypeTreeIterator node, const char* typeName, size_t position) noexcept;
    void RefreshCurrent() noexcept;
    TypeTreeIterator FindChild(PositionRecord& record, const char* name, size_t& position) noexcept;
    size_t ElementPosition(TypeTreeIterator element, size_t firstElementPosition) noexcept;
    bool ReadBytesAt(size_t position, void* destination, size_t n) noexcept;
    int32_t ReadCountAt(size_t position, bool swap) noexcept;

    template <class T>
    void ReadValueAt(size_t position, T& value) noexcept
    {
        typedef typename StoredPrimitive<T>::Raw Raw;
        Raw raw{};
        ReadBytesAt(position, &raw, sizeof(Raw));
        if constexpr (sizeof(Raw) > 1)
            if (IsSwapping())
            {
                uint8_t bytes[sizeof(Raw)];
                std::memcpy(bytes, &raw, sizeof(Raw));
                for (size_t i = 0; i < sizeof(Raw) / 2; ++i)
                    std::swap(bytes[i], bytes[sizeof(Raw) - 1 - i]);
                std::memcpy(&raw, bytes, sizeof(Raw));
            }
        value = StoredPrimitive<T>::Decode(raw);
    }

    // The body of a field whose stored type is the requested one; its record is open.
    template <class T>
    void TransferStoredField(T& data) noexcept
    {
        if constexpr (kIsTransferPrimitive<T>)
            ReadValueAt(m_Current->position, data);
        else if constexpr (std::is_same_v<T, core::string>)
            TransferStringContents(data);
        else if constexpr (IsPPtr<T>::value)
        {
            int32_t fileID = 0;
            int64_t pathID = 0;
            Transfer(fileID, "m_FileID", kInternalField);
            Transfer(pathID, "m_PathID", kInternalField);
            if ((m_Options & kFileForm) == 0)
                data.SetInstanceID(fileID);
            else
                data.SetInstanceID(m_Conversion.localToInstanceID != nullptr
                                       ? m_Conversion.localToInstanceID(m_Conversion.context, fileID, pathID)
                                       : 0);
        }
        else if constexpr (IsDynamicArray<T>::value)
            TransferArrayContents(data);
        else
            data.Transfer(*this);
    }

    void TransferStringContents(core::string& text) noexcept;

    template <class Container>
    void TransferArrayContents(Container& data) noexcept
    {
        typedef typename Container::value_type Element;
        int32_t count = int32_t(data.size());
        if (BeginArrayTransfer("Array", "Array", count) == kNotStored)
            return;
        count = BoundElementCount(count);
        data.clear();
        data.resize_initialized(size_t(count));
        if (count != 0)
        {
            const char* elementType;
            core::string pointerTypeName;
            if constexpr (IsPPtr<Element>::value)
            {
                pointerTypeName = GetPPtrTypeString<typename PPtrTarget<Element>::Type>();
                elementType = pointerTypeName.c_str();
            }
            else if constexpr (IsDynamicArray<Element>::value)
                elementType = GetArrayTypeString<Element>();
            else
                elementType = GetTransferTypeString<Element>();

            ConversionFunction conversion = nullptr;
            const int result = BeginTransfer("data", elementType, &conversion, 0);
            m_CurrentArray->nextElementIndex = 0;
            if (result == kFastPathMatch)
            {
                const size_t first = m_Current->position;
                const size_t elementSize = size_t(m_Current->node.ByteSize());
                for (int32_t i = 0; i < count; ++i)
                {
                    MoveCurrentTo(first + size_t(i) * elementSize);
                    TransferStoredField(data[size_t(i)]);
                }
                EndTransfer();
            }
            else if (result != kNotStored)
            {
                EndTransfer();
                for (int32_t i = 0; i < count; ++i)
                    Transfer(data[size_t(i)], "data");
            }
        }
        EndArrayTransfer();
    }

    uint32_t m_Options = 0;
    CachedBlockReader m_Cache;
    CacheReaderBase& m_Cacher;
    MemLabelIdentifier m_Label = kMemBaseObject;
    size_t m_Start = 0;
    size_t m_Size = 0;
    TypeTreeIterator m_OldBaseType;
    PositionRecord* m_Current = nullptr;
    ArrayRecord* m_CurrentArray = nullptr;
    dynamic_array<PositionRecord> m_PositionStack;
    dynamic_array<ArrayRecord> m_ArrayStack;
    bool m_DidReadLastProperty = false;
    PPtrConversion m_Conversion;
    // Where the second half of a byte block reads, and how many bytes are stored there.
    size_t m_TypelessDataPosition = 0;
    uint32_t m_TypelessDataSize = 0;
};

// Logs that reading an object consumed another number of bytes than its stored size.
void ReportLayoutMismatch(const TypeRTTI* type, int expectedSize, int bytesRead, Object* object) noexcept;
