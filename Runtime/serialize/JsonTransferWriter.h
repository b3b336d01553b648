#pragma once
// The transfer kind that writes objects as JSON text. Each field visit adds one node to a document
// held in memory; when the whole object has been visited the document is rendered, compact or
// pretty printed. Native code uses it directly (construct, transfer, WriteToText once, destroy);
// all of its memory is TempAlloc, so a write leaves nothing long-lived behind.
//
// One writer serves one write on the calling thread; writers share no state.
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

class JsonTransferWriter
{
public:
    explicit JsonTransferWriter(uint32_t options) noexcept;
    ~JsonTransferWriter() noexcept = default;
    JsonTransferWriter(const JsonTransferWriter&) = delete;
    JsonTransferWriter& operator=(const JsonTransferWriter&) = delete;

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    uint32_t GetFlags() const noexcept { return m_Options; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0) noexcept
    {
        if constexpr (IsDynamicArray<T>::value)
            TransferArray(data, name, metaFlags);
        else
        {
            JsonValue node(rapidjson::kObjectType);
            JsonValue* parent;
            if (!BeginVisit(metaFlags, node, parent))
                return;
            WriteValue(data);
            EndVisit(parent, name, node);
        }
    }

    template <class Container>
    void TransferArray(Container& container, const char* name, uint32_t metaFlags = 0) noexcept
    {
        JsonValue node(rapidjson::kArrayType);
        JsonValue* parent;
        if (!BeginVisit(metaFlags, node, parent))
            return;
        node.Reserve(static_cast<rapidjson::SizeType>(container.size()), m_PoolAllocator);
        for (auto& element : container)
            Transfer(element, "data");
        EndVisit(parent, name, node);
    }

    // An object member whose members fill writes through this writer (a managed object's nested
    // class).
    template <class Fill>
    void TransferObject(const char* name, uint32_t metaFlags, Fill&& fill) noexcept
    {
        JsonValue node(rapidjson::kObjectType);
        JsonValue* parent;
        if (!BeginVisit(metaFlags, node, parent))
            return;
        fill();
        EndVisit(parent, name, node);
    }

    // An array member of count objects, element(i) filling object i.
    template <class Element>
    void TransferObjectArray(const char* name, uint32_t metaFlags, int32_t count, Element&& element) noexcept
    {
        JsonValue node(rapidjson::kArrayType);
        JsonValue* parent;
        if (!BeginVisit(metaFlags, node, parent))
            return;
        for (int32_t i = 0; i < count; ++i)
            TransferObject("data", 0, [&element, i]() { element(i); });
        EndVisit(parent, name, node);
    }

    // A "serializedVersion" member holding the version as a string, added without a visit.
    void WriteVersion(int version) noexcept;
    // Renders the document into output, which keeps its own memory label; call it once, last.
    void WriteToText(core::string& output, bool pretty) noexcept;

private:
    bool BeginVisit(uint32_t metaFlags, JsonValue& node, JsonValue*& parent) noexcept;
    void EndVisit(JsonValue* parent, const char* name, JsonValue& node) noexcept;
    void AddToParent(JsonValue* parent, const char* name, JsonValue& node) noexcept;
    uint32_t CurrentMetaFlags() const noexcept { return m_MetaFlags.back(); }

    void WriteValue(int8_t value) noexcept { m_CurrentNode->SetInt(value); }
    void WriteValue(int16_t value) noexcept { m_CurrentNode->SetInt(value); }
    void WriteValue(int32_t value) noexcept { m_CurrentNode->SetInt(value); }
    void WriteValue(uint16_t value) noexcept { m_CurrentNode->SetUint(value); }
    void WriteValue(uint32_t value) noexcept { m_CurrentNode->SetUint(value); }
    void WriteValue(uint8_t value) noexcept;
    void WriteValue(int64_t value) noexcept;
    void WriteValue(uint64_t value) noexcept;
    void WriteValue(float value) noexcept { m_CurrentNode->SetDouble(static_cast<double>(value)); }
    void WriteValue(double value) noexcept { m_CurrentNode->SetDouble(value); }
    void WriteValue(bool value) noexcept { m_CurrentNode->SetBool(value); }
    void WriteValue(core::string& value) noexcept;
    void WriteValue(Vector2f& value) noexcept;
    void WriteValue(Vector3f& value) noexcept;
    void WriteValue(Vector4f& value) noexcept;
    void WriteValue(Quaternionf& value) noexcept;
    void WriteValue(ColorRGBAf& value) noexcept;
    void WriteValue(ColorRGBA32& value) noexcept;
    void WriteValue(Rectf& value) noexcept;
    void WriteValue(AABB& value) noexcept;
    void WriteValue(Matrix4x4f& value) noexcept;
    void WriteValue(BitField& value) noexcept;
    void WriteValue(Keyframe& value) noexcept;
    void WriteValue(AnimationCurve& value) noexcept;
    void WriteValue(Gradient& value) noexcept;
    void WriteInstanceID(int32_t instanceID) noexcept;
    template <class T>
    void WriteValue(PPtr<T>& pointer) noexcept
    {
        WriteInstanceID(pointer.GetInstanceID());
    }
    // Native structures with a transfer function of their own fill the object node through it.
    template <class T>
    void WriteValue(T& data) noexcept
    {
        data.Transfer(*this);
    }

    uint32_t m_Options;
    dynamic_array<uint32_t> m_MetaFlags;
    JsonValue* m_CurrentNode;
    JsonTempAllocator m_BaseAllocator;
    JsonPoolAllocator m_PoolAllocator;
    JsonDocument m_Document;
    PPtrConversion m_Conversion;
};
