#pragma once
// The transfer kind that fills objects from JSON text. The text is parsed in place into a DOM;
// then each field visit asks for the member of its name under the current node and converts
// whatever JSON value it finds into the field's type. The reader is lenient on purpose: scripts
// rely on a missing member leaving its field alone and on a value of another kind reading as a
// converted value or zero. Only a parse error, a root that is not an object and an array member
// that is not an array are reported.
//
// One reader serves one read on one thread; readers on different threads share nothing. The
// parsed buffer must outlive the reader, since string nodes point into it.
#include <cstdint>
#include <type_traits>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Gradient.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/serialize/BitField.h"
#include "Runtime/serialize/JsonDocument.h"
#include "Runtime/serialize/PPtrConversion.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TransferTraits.h"

// The converter type name of a value: it keys the former-name lookup of the members read below it.
template <class T>
inline const char* GetJsonTypeName() noexcept
{
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (kIsTransferPrimitive<T> || std::is_same_v<T, core::string>)
        return GetTransferTypeString<T>();
    else if constexpr (IsPPtr<T>::value)
        return "PPtr<$>";
    else if constexpr (IsDynamicArray<T>::value)
        return GetArrayTypeString<T>();
    else if constexpr (std::is_same_v<T, Vector2f>)
        return "Vector2f";
    else if constexpr (std::is_same_v<T, Vector3f>)
        return "Vector3f";
    else if constexpr (std::is_same_v<T, Vector4f>)
        return "Vector4f";
    else if constexpr (std::is_same_v<T, Quaternionf>)
        return "Quaternionf";
    else if constexpr (std::is_same_v<T, ColorRGBAf> || std::is_same_v<T, ColorRGBA32>)
        return "ColorRGBA";
    else if constexpr (std::is_same_v<T, Rectf>)
        return "Rectf";
    else if constexpr (std::is_same_v<T, AABB>)
        return "AABB";
    else if constexpr (std::is_same_v<T, Matrix4x4f>)
        return "Matrix4x4f";
    else if constexpr (std::is_same_v<T, BitField>)
        return "BitField";
    else if constexpr (std::is_same_v<T, AnimationCurve>)
        return "AnimationCurve";
    else if constexpr (std::is_same_v<T, Keyframe>)
        return "Keyframe";
    else if constexpr (std::is_same_v<T, Gradient>)
        return "Gradient";
    else
        return T::GetTypeString();
}

class JsonTransferReader
{
public:
    // Use CreateJsonReader: a reader is only useful once its text parsed.
    JsonTransferReader(uint32_t flags, MemLabelIdentifier label) noexcept;
    ~JsonTransferReader() noexcept = default;
    JsonTransferReader(const JsonTransferReader&) = delete;
    JsonTransferReader& operator=(const JsonTransferReader&) = delete;

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    uint32_t GetFlags() const noexcept { return m_Flags; }
    // Whether the last member read found its member; callers store a result only then.
    bool DidReadLastProperty() const noexcept { return m_DidReadLastProperty; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0) noexcept
    {
        if constexpr (IsDynamicArray<T>::value)
            TransferArray(data, name, metaFlags);
        else
        {
            MemberScope scope;
            if (BeginMember(name, metaFlags, GetJsonTypeName<T>(), scope))
                ReadValue(data);
            EndMember(scope);
        }
    }

    template <class Container>
    void TransferArray(Container& array, const char* name, uint32_t metaFlags = 0) noexcept
    {
        typedef std::remove_reference_t<decltype(array[0])> Element;
        MemberScope scope;
        if (BeginMember(name, metaFlags, GetArrayTypeString<Container>(), scope))
        {
            const JsonValue* node = m_CurrentNode;
            if (node->IsNull())
                array.resize_initialized(0);
            else if (!node->IsArray())
                LogUnexpectedNodeType();
            else
            {
                if (array.capacity() == 0 && array.owns_data())
                    array.set_memory_label(m_MemLabel);
                const rapidjson::SizeType count = node->Size();
                array.resize_initialized(count);
                for (rapidjson::SizeType i = 0; i < count; ++i)
                {
                    m_CurrentNode = &(*node)[i];
                    m_CurrentTypeName = GetJsonTypeName<Element>();
                    ReadValue(array[i]);
                }
            }
        }
        EndMember(scope);
    }

    // A member holding an object whose fields someone else reads (a managed object's nested
    // class): fill runs with the member current and typeName as its former-name key. Returns
    // whether the member was there.
    template <class Fill>
    bool TransferObject(const char* name, const char* typeName, uint32_t metaFlags, Fill&& fill) noexcept
    {
        MemberScope scope;
        if (BeginMember(name, metaFlags, typeName, scope))
            fill();
        EndMember(scope);
        return scope.found;
    }

    // A member holding an array of such objects. resize(count) is told the element count first (0
    // for null and for a member that is no array, which is also reported); then element(i) runs
    // with element i current, for as many elements as resize accepted.
    template <class Resize, class Element>
    bool TransferObjectArray(const char* name, const char* elementTypeName, uint32_t metaFlags,
                             Resize&& resize, Element&& element) noexcept
    {
        MemberScope scope;
        if (BeginMember(name, metaFlags, "Array", scope))
        {
            const JsonValue* node = m_CurrentNode;
            if (!node->IsArray())
            {
                if (!node->IsNull())
                    LogUnexpectedNodeType();
                resize(0);
            }
            else if (resize(int32_t(node->Size())))
                for (rapidjson::SizeType i = 0; i < node->Size(); ++i)
                {
                    m_CurrentNode = &(*node)[i];
                    m_CurrentTypeName = elementTypeName;
                    element(int32_t(i));
                }
        }
        EndMember(scope);
        return scope.found;
    }

    // The former-name lookup falls back on the process's table of allowed field-name conversions.
    const JsonValue* FindMember(const JsonValue* node, const char* name) noexcept;
    // The "serializedVersion" of the value being read: cached in the top meta-flag entry, so the
    // elements of an array share what the first element said. 1 when the value has none.
    int GetStoredVersion() noexcept;

    // Parses the zero-terminated buffer in place; false with the error text set on failure.
    bool Parse(char* text, core::string& error) noexcept;

private:
    struct MetaFlagEntry
    {
        int32_t version; // -1 while unknown
        uint32_t flags;
    };
    // Objects with many members get a name index on first lookup, so reading an object of n fields
    // costs about n lookups instead of n * n / 2 comparisons. The DOM does not change while it is
    // read, so node addresses key the index; a few are kept for the nesting levels in use.
    struct MemberIndex
    {
        const JsonValue* node;
        dynamic_array<uint32_t> slots; // member index + 1 of each name's first occurrence; 0 is empty
        uint32_t useStamp;
    };
    enum
    {
        kMemberIndexThreshold = 16,
        kMemberIndexCacheSize = 4,
    };
    const JsonValue* FindMemberByName(const JsonValue& node, const char* name) noexcept;
    const MemberIndex& GetMemberIndex(const JsonValue& node) noexcept;

    struct MemberScope
    {
        const JsonValue* savedNode;
        const char* savedTypeName;
        bool found;
    };

    bool BeginMember(const char* name, uint32_t metaFlags, const char* typeName, MemberScope& scope) noexcept;
    void EndMember(const MemberScope& scope) noexcept;
    uint32_t CurrentMetaFlags() const noexcept { return m_MetaFlags.back().flags; }
    void LogUnexpectedNodeType() noexcept;

    void ReadValue(int8_t& value) noexcept;
    void ReadValue(uint8_t& value) noexcept;
    void ReadValue(int16_t& value) noexcept;
    void ReadValue(uint16_t& value) noexcept;
    void ReadValue(int32_t& value) noexcept;
    void ReadValue(uint32_t& value) noexcept;
    void ReadValue(int64_t& value) noexcept;
    void ReadValue(uint64_t& value) noexcept;
    void ReadValue(float& value) noexcept;
    void ReadValue(double& value) noexcept;
    void ReadValue(bool& value) noexcept;
    void ReadValue(core::string& value) noexcept;
    void ReadValue(Vector2f& value) noexcept;
    void ReadValue(Vector3f& value) noexcept;
    void ReadValue(Vector4f& value) noexcept;
    void ReadValue(Quaternionf& value) noexcept;
    void ReadValue(ColorRGBAf& value) noexcept;
    void ReadValue(ColorRGBA32& value) noexcept;
    void ReadValue(Rectf& value) noexcept;
    void ReadValue(AABB& value) noexcept;
    void ReadValue(Matrix4x4f& value) noexcept;
    void ReadValue(BitField& value) noexcept;
    void ReadValue(Keyframe& value) noexcept;
    void ReadValue(AnimationCurve& value) noexcept;
    void ReadValue(Gradient& value) noexcept;
    void ReadInstanceID(int32_t& instanceID) noexcept;
    template <class T>
    void ReadValue(PPtr<T>& pointer) noexcept
    {
        int32_t instanceID = pointer.GetInstanceID();
        ReadInstanceID(instanceID);
        pointer.SetInstanceID(instanceID);
    }
    // Native structures with a transfer function of their own read their members through it.
    template <class T>
    void ReadValue(T& data) noexcept
    {
        data.Transfer(*this);
    }

    uint32_t m_Flags;
    MemLabelIdentifier m_MemLabel;
    const char* m_CurrentTypeName;
    bool m_DidReadLastProperty;
    const JsonValue* m_CurrentNode;
    dynamic_array<MetaFlagEntry> m_MetaFlags;
    JsonTempAllocator m_BaseAllocator;
    JsonPoolAllocator m_PoolAllocator;
    JsonDocument m_Document;
    dynamic_array<uint32_t> m_ArrayCursor;
    PPtrConversion m_Conversion;
    MemberIndex m_MemberIndices[kMemberIndexCacheSize];
    uint32_t m_MemberIndexStamp;
};

// Parses text (zero-terminated, writable; altered by the parse) and returns a reader on its root,
// allocated under TempAlloc (free it with VEMRO_DELETE(reader, kMemTempAlloc)), or null with error
// set to the parse error's text or "JSON must represent an object type.".
JsonTransferReader* CreateJsonReader(char* text, core::string& error, uint32_t flags) noexcept;
