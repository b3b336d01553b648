#include "Runtime/serialize/JsonTransferWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The pretty writer of this RapidJSON release drops its flags argument when it names its base, so
// the flag that allows NaN and the infinities has to be the default for this file's writers.
#ifdef RAPIDJSON_WRITER_H_
#error "RapidJSON's writer was included before its default flags were set"
#endif
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag
#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{
// Text goes straight into a TempAlloc byte buffer. RapidJSON reserves before it writes a token, so
// the unchecked put below is its fast path (found by argument-dependent lookup).
class JsonTextBuffer
{
public:
    typedef char Ch;
    JsonTextBuffer() noexcept : m_Bytes(kMemTempAlloc), m_Used(0) { m_Bytes.resize_uninitialized(4096); }
    void Reserve(size_t count) noexcept
    {
        if (m_Used + count > m_Bytes.size())
            m_Bytes.resize_uninitialized(std::max(m_Bytes.size() * 2, m_Used + count));
    }
    void PutUnchecked(char c) noexcept { m_Bytes[m_Used++] = c; }
    void Put(char c) noexcept
    {
        Reserve(1);
        PutUnchecked(c);
    }
    void Flush() noexcept {}
    const char* Data() const noexcept { return m_Bytes.data(); }
    size_t Size() const noexcept { return m_Used; }

private:
    dynamic_array<char> m_Bytes;
    size_t m_Used;
};

inline void PutReserve(JsonTextBuffer& buffer, size_t count)
{
    buffer.Reserve(count);
}
inline void PutUnsafe(JsonTextBuffer& buffer, char c)
{
    buffer.PutUnchecked(c);
}

// Zero of either sign is written 0.0: the text form has one zero, and it keeps the point that marks
// a floating-point value.
template <class Base>
class EngineJsonTextWriter : public Base
{
public:
    explicit EngineJsonTextWriter(JsonTextBuffer& buffer, JsonTempAllocator* allocator) noexcept
        : Base(buffer, allocator)
    {
    }
    bool Double(double value)
    {
        if (value == 0.0)
            return Base::RawValue("0.0", 3, rapidjson::kNumberType);
        return Base::Double(value);
    }
};

static_assert(rapidjson::kWriteDefaultFlags == rapidjson::kWriteNanAndInfFlag,
              "NaN and infinities are written");
typedef EngineJsonTextWriter<
    rapidjson::Writer<JsonTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonTempAllocator>>
    CompactTextWriter;
typedef EngineJsonTextWriter<
    rapidjson::PrettyWriter<JsonTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonTempAllocator>>
    PrettyTextWriter;
} // namespace

JsonTransferWriter::JsonTransferWriter(uint32_t options) noexcept
    : m_Options(options), m_MetaFlags(kMemTempAlloc), m_CurrentNode(nullptr),
      m_PoolAllocator(kJsonPoolChunkCapacity, &m_BaseAllocator),
      m_Document(&m_PoolAllocator, 1024, &m_BaseAllocator), m_Conversion(GetDefaultPPtrConversion())
{
    m_MetaFlags.reserve(64);
    m_MetaFlags.push_back(0);
    m_Document.SetObject();
    m_CurrentNode = &m_Document;
}

bool JsonTransferWriter::BeginVisit(uint32_t metaFlags, JsonValue& node, JsonValue*& parent) noexcept
{
    if ((metaFlags & kJsonExcluded) && (m_Options & kJsonSkipExcluded))
        return false;
    m_MetaFlags.push_back(metaFlags | CurrentMetaFlags());
    parent = m_CurrentNode;
    m_CurrentNode = &node;
    return true;
}

void JsonTransferWriter::EndVisit(JsonValue* parent, const char* name, JsonValue& node) noexcept
{
    AddToParent(parent, name, node);
    m_MetaFlags.pop_back();
    m_CurrentNode = parent;
}

void JsonTransferWriter::AddToParent(JsonValue* parent, const char* name, JsonValue& node) noexcept
{
    if (parent->IsArray())
        parent->PushBack(node, m_PoolAllocator);
    else if (parent->IsObject())
    {
        // No check for a member of the same name: a derived class may reuse a base field's name.
        JsonValue key(name, static_cast<rapidjson::SizeType>(std::strlen(name)), m_PoolAllocator);
        parent->AddMember(key, node, m_PoolAllocator);
    }
    else
        ErrorString("Unexpected node type.");
}

void JsonTransferWriter::WriteVersion(int version) noexcept
{
    char text[16];
    const int length = std::snprintf(text, sizeof(text), "%d", version);
    JsonValue value(text, static_cast<rapidjson::SizeType>(length), m_PoolAllocator);
    JsonValue key("serializedVersion", m_PoolAllocator);
    if (m_CurrentNode->IsObject())
        m_CurrentNode->AddMember(key, value, m_PoolAllocator);
    else
        ErrorString("Unexpected node type.");
}

void JsonTransferWriter::WriteToText(core::string& output, bool pretty) noexcept
{
    JsonTextBuffer buffer;
    if (pretty)
    {
        PrettyTextWriter writer(buffer, &m_BaseAllocator);
        m_Document.Accept(writer);
    }
    else
    {
        CompactTextWriter writer(buffer, &m_BaseAllocator);
        m_Document.Accept(writer);
    }
    output.assign(buffer.Data(), buffer.Size());
}

// ---- scalars ----

void JsonTransferWriter::WriteValue(uint8_t value) noexcept
{
    if (CurrentMetaFlags() & kOnOffValue)
        m_CurrentNode->SetBool(value != 0);
    else
        m_CurrentNode->SetUint(value);
}

void JsonTransferWriter::WriteValue(int64_t value) noexcept
{
    if (CurrentMetaFlags() & kJsonHex64)
    {
        char text[16];
        BytesToHexString(&value, sizeof(value), text);
        m_CurrentNode->SetString(text, 16, m_PoolAllocator);
    }
    else
        m_CurrentNode->SetInt64(value);
}

void JsonTransferWriter::WriteValue(uint64_t value) noexcept
{
    if (CurrentMetaFlags() & kJsonHex64)
    {
        char text[16];
        BytesToHexString(&value, sizeof(value), text);
        m_CurrentNode->SetString(text, 16, m_PoolAllocator);
    }
    else
        m_CurrentNode->SetUint64(value);
}

void JsonTransferWriter::WriteValue(core::string& value) noexcept
{
    // Text ends at its first zero character.
    const char* text = value.c_str();
    m_CurrentNode->SetString(text, static_cast<rapidjson::SizeType>(std::strlen(text)), m_PoolAllocator);
}

// ---- composites ----

void JsonTransferWriter::WriteValue(Vector2f& value) noexcept
{
    m_MetaFlags.back() |= kJsonVectorValue;
    Transfer(value.x, "x");
    Transfer(value.y, "y");
}

void JsonTransferWriter::WriteValue(Vector3f& value) noexcept
{
    m_MetaFlags.back() |= kJsonVectorValue;
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.z, "z");
}

void JsonTransferWriter::WriteValue(Vector4f& value) noexcept
{
    m_MetaFlags.back() |= kJsonVectorValue;
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.z, "z");
    Transfer(value.w, "w");
}

void JsonTransferWriter::WriteValue(Quaternionf& value) noexcept
{
    m_MetaFlags.back() |= kJsonVectorValue;
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.z, "z");
    Transfer(value.w, "w");
}

void JsonTransferWriter::WriteValue(ColorRGBAf& value) noexcept
{
    m_MetaFlags.back() |= kJsonVectorValue;
    Transfer(value.r, "r", kInternalField);
    Transfer(value.g, "g", kInternalField);
    Transfer(value.b, "b", kInternalField);
    Transfer(value.a, "a", kInternalField);
}

void JsonTransferWriter::WriteValue(ColorRGBA32& value) noexcept
{
    Transfer(value.r, "r");
    Transfer(value.g, "g");
    Transfer(value.b, "b");
    Transfer(value.a, "a");
}

void JsonTransferWriter::WriteValue(Rectf& value) noexcept
{
    WriteVersion(2);
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.width, "width");
    Transfer(value.height, "height");
}

void JsonTransferWriter::WriteValue(AABB& value) noexcept
{
    Transfer(value.m_Center, "m_Center");
    Transfer(value.m_Extent, "m_Extent");
}

void JsonTransferWriter::WriteValue(Matrix4x4f& value) noexcept
{
    char name[4] = {'e', '0', '0', '\0'};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            name[1] = char('0' + row);
            name[2] = char('0' + column);
            Transfer(value.m_Data[column * 4 + row], name);
        }
}

void JsonTransferWriter::WriteValue(BitField& value) noexcept
{
    WriteVersion(2);
    Transfer(value.m_Bits, "m_Bits", kStoredOnlyBits | kInternalField);
}

void JsonTransferWriter::WriteValue(Keyframe& value) noexcept
{
    WriteVersion(2);
    Transfer(value.time, "time");
    Transfer(value.value, "value");
    Transfer(value.inSlope, "inSlope");
    Transfer(value.outSlope, "outSlope");
}

void JsonTransferWriter::WriteValue(AnimationCurve& value) noexcept
{
    WriteVersion(2);
    Transfer(value.GetKeysForEditing(), "m_Curve", kInternalField);
    int32_t preInfinity = value.GetPreInfinityInternal();
    int32_t postInfinity = value.GetPostInfinityInternal();
    int32_t rotationOrder = value.GetRotationOrder();
    Transfer(preInfinity, "m_PreInfinity", kInternalField);
    Transfer(postInfinity, "m_PostInfinity", kInternalField);
    Transfer(rotationOrder, "m_RotationOrder", kInternalField);
}

void JsonTransferWriter::WriteValue(Gradient& value) noexcept
{
    WriteVersion(2);
    char name[8];
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        std::snprintf(name, sizeof(name), "key%d", i);
        Transfer(value.m_Keys[i], name, kInternalField);
    }
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        std::snprintf(name, sizeof(name), "ctime%d", i);
        Transfer(value.m_ColorTimes[i], name, kInternalField);
    }
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        std::snprintf(name, sizeof(name), "atime%d", i);
        Transfer(value.m_AlphaTimes[i], name, kInternalField);
    }
    Transfer(value.m_Mode, "m_Mode", kInternalField);
    Transfer(value.m_NumColorKeys, "m_NumColorKeys", kInternalField);
    Transfer(value.m_NumAlphaKeys, "m_NumAlphaKeys", kInternalField);
}

void JsonTransferWriter::WriteInstanceID(int32_t instanceID) noexcept
{
    int32_t fileID = instanceID;
    int64_t pathID = 0;
    if (m_Options & kFileForm)
    {
        if (m_Conversion.instanceIDToLocal == nullptr ||
            !m_Conversion.instanceIDToLocal(m_Conversion.context, instanceID, fileID, pathID))
        {
            fileID = 0;
            pathID = 0;
        }
    }
    Transfer(fileID, "m_FileID", kInternalField);
    Transfer(pathID, "m_PathID", kInternalField);
}
