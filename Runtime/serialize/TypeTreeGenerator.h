#pragma once
// Builds a class's TypeTree by walking its transfer function: every field visit adds a node (name,
// type name, byte size, index, meta flags, version) under the node that is open. Values are never
// read or written, only their addresses are used to record byte offsets.
//
// One thread at a time; a generator lives for one tree.
#include <cstddef>
#include <cstdint>

#include "Runtime/serialize/StreamingInfo.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TransferTraits.h"
#include "Runtime/serialize/TypeTree.h"

class TypeTreeGenerator
{
public:
    TypeTreeGenerator(uint32_t options, TypeTree& tree, const void* objectAddress,
                      size_t instanceSize) noexcept;
    TypeTreeGenerator(const TypeTreeGenerator&) = delete;
    TypeTreeGenerator& operator=(const TypeTreeGenerator&) = delete;

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    uint32_t GetFlags() const noexcept { return m_Options; }

    // Addresses inside [address, address + size) are recorded with bit 31 set (script behaviours'
    // managed instance data).
    void SetSecondRange(const void* address, size_t size) noexcept
    {
        m_SecondRangeAddress = static_cast<const uint8_t*>(address);
        m_SecondRangeSize = size;
    }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0) noexcept
    {
        if constexpr (kIsTransferPrimitive<T>)
        {
            BeginTransfer(name, GetTransferTypeString<T>(), &data, metaFlags);
            m_Tree.GetNode(m_Current).m_ByteSize = int32_t(sizeof(T));
            EndTransfer();
        }
        else if constexpr (std::is_same_v<T, core::string>)
            TransferString(name, &data, metaFlags);
        else if constexpr (IsPPtr<T>::value)
        {
            const core::string typeName = GetPPtrTypeString<typename PPtrTarget<T>::Type>();
            BeginTransfer(name, typeName.c_str(), &data, metaFlags);
            TransferPPtrFields();
            EndTransfer();
        }
        else if constexpr (IsDynamicArray<T>::value)
        {
            BeginTransfer(name, GetArrayTypeString<T>(), &data, metaFlags);
            int32_t count = 0;
            BeginArrayTransfer("Array", "Array", count, 0);
            // The element node describes every element; it comes from a value of its own, so it
            // gets no byte offset.
            typename T::value_type element{};
            Transfer(element, "data", 0);
            EndArrayTransfer();
            EndTransfer();
        }
        else
        {
            BeginTransfer(name, GetTransferTypeString<T>(), &data, metaFlags);
            data.Transfer(*this);
            EndTransfer();
        }
    }

    void BeginTransfer(const char* name, const char* typeName, const void* fieldAddress,
                       uint32_t metaFlags) noexcept;
    void EndTransfer() noexcept;
    void BeginArrayTransfer(const char* name, const char* typeName, int32_t& count,
                            uint32_t metaFlags) noexcept;
    void EndArrayTransfer() noexcept;
    void Align() noexcept;
    void SetVersion(int16_t version) noexcept;
    // The generator describes the current layout only.
    static constexpr bool IsCurrentVersion() { return true; }
    static constexpr bool IsVersion(int16_t) { return false; }
    static constexpr bool IsVersionAtMost(int16_t) { return false; }

    void TransferTypelessData(uint32_t& byteCount, const char* name, uint32_t metaFlags = 0) noexcept;
    void TransferTypelessDataBytes(uint32_t, const void*) noexcept {}
    void TransferStreamingInfo(StreamingInfo& info, const char* name) noexcept;

    // The node that is open; empty before the first field and after the root is closed.
    TypeTreeIterator GetCurrentNode() const noexcept { return m_Current; }
    TypeTree& GetTree() noexcept { return m_Tree; }

private:
    template <class T>
    struct PPtrTarget;
    template <class T>
    struct PPtrTarget<PPtr<T>>
    {
        typedef T Type;
    };

    void TransferString(const char* name, const void* address, uint32_t metaFlags) noexcept;
    void TransferPPtrFields() noexcept;
    void AddPrimitive(const char* name, const char* typeName, int32_t byteSize, const void* address,
                      uint32_t metaFlags) noexcept;

    uint32_t m_Options;
    TypeTree& m_Tree;
    TypeTreeIterator m_Current;
    const uint8_t* m_ObjectAddress;
    size_t m_InstanceSize;
    const uint8_t* m_SecondRangeAddress = nullptr;
    size_t m_SecondRangeSize = 0;
    int32_t m_NextIndex = 0;
};

class Object;

// Empties the tree and fills it from the object's generator transfer (which opens the root node,
// see TransferRoot.h).
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t options) noexcept;
