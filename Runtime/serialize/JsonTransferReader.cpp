#include "Runtime/serialize/JsonTransferReader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/serialize/TransferConversions.h"

namespace
{
// In place, because string nodes can then point into the caller's buffer; NaN and infinity because
// the writer produces them; iterative, because text from a server may nest deeper than any stack.
constexpr unsigned kJsonParseFlags =
    rapidjson::kParseInsituFlag | rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag;
constexpr size_t kParseStackCapacity = 1024;

const char* const kParseErrorTexts[] = {
    "No error.",
    "The document is empty.",
    "The document root must not follow by other values.",
    "Invalid value.",
    "Missing a name for object member.",
    "Missing a colon after a name of object member.",
    "Missing a comma or '}' after an object member.",
    "Missing a comma or ']' after an array element.",
    "Incorrect hex digit after \\u escape in string.",
    "The surrogate pair in string is invalid.",
    "Invalid escape character in string.",
    "Missing a closing quotation mark in string.",
    "Invalid encoding in string.",
    "Number too big to be stored in double.",
    "Miss fraction part in number.",
    "Miss exponent in number.",
    "Terminate parsing due to Handler error.",
    "Unspecific syntax error.",
};

// Truncation toward zero with saturation; the signed fields go through it too, which is what makes
// 3000000000 read into an int come out negative and -2.5 come out 0.
uint32_t DoubleToUInt32(double value) noexcept
{
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967296.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

// The leading decimal integer as atol reads it, without atol's undefined overflow.
long DecimalText(const char* text) noexcept
{
    return std::strtol(text, nullptr, 10);
}

// Both 64-bit converters accept any integer node; a double saturates to the field's range.
template <class T>
T DoubleToInt64(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (value >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

int HexDigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return 0;
}

// Two digits per byte, least significant byte first; a short text leaves the remaining bytes zero.
uint64_t HexTextToUInt64(const char* text) noexcept
{
    uint8_t bytes[8] = {};
    for (int i = 0; i < 8; ++i)
    {
        if (text[0] == '\0' || text[1] == '\0')
            break;
        bytes[i] = static_cast<uint8_t>(HexDigitValue(text[0]) * 16 + HexDigitValue(text[1]));
        text += 2;
    }
    uint64_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

template <class T>
T ReadInt64Node(const JsonValue& node, uint32_t metaFlags) noexcept
{
    if (node.IsInt64())
        return static_cast<T>(node.GetInt64());
    if (node.IsUint64())
        return static_cast<T>(node.GetUint64());
    if (node.IsNumber())
        return DoubleToInt64<T>(node.GetDouble());
    if (node.IsString())
    {
        if (metaFlags & kJsonHex64)
            return static_cast<T>(HexTextToUInt64(node.GetString()));
        if constexpr (std::is_signed_v<T>)
            return static_cast<T>(std::strtoll(node.GetString(), nullptr, 10));
        else
            return static_cast<T>(std::strtoull(node.GetString(), nullptr, 10));
    }
    return 0;
}

// Signed fields take the integer fast path for int nodes, unsigned ones for uint nodes; every other
// number goes through the saturating unsigned conversion and is cut to the field's width.
template <class T>
T ReadIntegerNode(const JsonValue& node, uint32_t metaFlags) noexcept
{
    if constexpr (std::is_signed_v<T>)
    {
        if (node.IsInt())
            return static_cast<T>(node.GetInt());
    }
    else
    {
        if (node.IsUint())
            return static_cast<T>(node.GetUint());
    }
    if (node.IsNumber())
        return static_cast<T>(DoubleToUInt32(node.GetDouble()));
    if (node.IsString())
        return static_cast<T>(DecimalText(node.GetString()));
    if constexpr (sizeof(T) == 1 && !std::is_signed_v<T>)
    {
        if (node.IsBool() && (metaFlags & kOnOffValue))
            return node.GetBool() ? 1 : 0;
    }
    return 0;
}
// FNV-1a: member names are short, and the index only has to spread them.
uint32_t HashMemberName(const char* name) noexcept
{
    uint32_t hash = 2166136261u;
    for (; *name != '\0'; ++name)
        hash = (hash ^ uint8_t(*name)) * 16777619u;
    return hash;
}
} // namespace

JsonTransferReader::JsonTransferReader(uint32_t flags, MemLabelIdentifier label) noexcept
    : m_Flags(flags), m_MemLabel(label), m_CurrentTypeName(nullptr), m_DidReadLastProperty(false),
      m_CurrentNode(nullptr), m_MetaFlags(kMemTempAlloc),
      m_PoolAllocator(kJsonPoolChunkCapacity, &m_BaseAllocator),
      m_Document(&m_PoolAllocator, kParseStackCapacity, &m_BaseAllocator), m_ArrayCursor(kMemTempAlloc),
      m_Conversion(GetDefaultPPtrConversion()),
      m_MemberIndices{{nullptr, dynamic_array<uint32_t>(kMemTempAlloc), 0},
                      {nullptr, dynamic_array<uint32_t>(kMemTempAlloc), 0},
                      {nullptr, dynamic_array<uint32_t>(kMemTempAlloc), 0},
                      {nullptr, dynamic_array<uint32_t>(kMemTempAlloc), 0}},
      m_MemberIndexStamp(0)
{
    m_MetaFlags.reserve(64);
    m_MetaFlags.push_back(MetaFlagEntry{-1, 0});
    m_ArrayCursor.push_back(0);
}

bool JsonTransferReader::Parse(char* text, core::string& error) noexcept
{
    m_Document.ParseInsitu<kJsonParseFlags>(text);
    if (m_Document.HasParseError())
    {
        const unsigned code = static_cast<unsigned>(m_Document.GetParseError());
        error = "JSON parse error: ";
        error += code < sizeof(kParseErrorTexts) / sizeof(kParseErrorTexts[0]) ? kParseErrorTexts[code]
                                                                               : "Unknown error.";
        return false;
    }
    if (!m_Document.IsObject())
    {
        error = "JSON must represent an object type.";
        return false;
    }
    m_CurrentNode = &m_Document;
    return true;
}

JsonTransferReader* CreateJsonReader(char* text, core::string& error, uint32_t flags) noexcept
{
    JsonTransferReader* reader =
        new (MallocWithLabel(sizeof(JsonTransferReader), kMemTempAlloc, 16, __FILE__, __LINE__))
            JsonTransferReader(flags | kSkipOwnerLinks, kMemDefault);
    if (!reader->Parse(text, error))
    {
        VEMRO_DELETE(reader, kMemTempAlloc);
        return nullptr;
    }
    return reader;
}

const JsonTransferReader::MemberIndex& JsonTransferReader::GetMemberIndex(const JsonValue& node) noexcept
{
    MemberIndex* oldest = &m_MemberIndices[0];
    for (MemberIndex& index : m_MemberIndices)
    {
        if (index.node == &node)
        {
            index.useStamp = ++m_MemberIndexStamp;
            return index;
        }
        if (index.useStamp < oldest->useStamp)
            oldest = &index;
    }
    MemberIndex& index = *oldest;
    index.node = &node;
    index.useStamp = ++m_MemberIndexStamp;
    size_t slotCount = 32;
    while (slotCount < size_t(node.MemberCount()) * 2)
        slotCount *= 2;
    index.slots.resize_initialized(0);
    index.slots.resize_initialized(slotCount, 0u);
    const size_t mask = slotCount - 1;
    uint32_t memberIndex = 0;
    for (auto it = node.MemberBegin(); it != node.MemberEnd(); ++it, ++memberIndex)
    {
        const char* memberName = it->name.GetString();
        for (size_t slot = HashMemberName(memberName) & mask;; slot = (slot + 1) & mask)
        {
            const uint32_t taken = index.slots[slot];
            if (taken == 0)
            {
                index.slots[slot] = memberIndex + 1;
                break;
            }
            // A repeated name keeps its first occurrence.
            if (std::strcmp(node.MemberBegin()[taken - 1].name.GetString(), memberName) == 0)
                break;
        }
    }
    return index;
}

const JsonValue* JsonTransferReader::FindMemberByName(const JsonValue& node, const char* name) noexcept
{
    if (node.MemberCount() < kMemberIndexThreshold)
    {
        // The first occurrence wins when a name is repeated.
        for (auto it = node.MemberBegin(); it != node.MemberEnd(); ++it)
            if (std::strcmp(it->name.GetString(), name) == 0)
                return &it->value;
        return nullptr;
    }
    const MemberIndex& index = GetMemberIndex(node);
    const size_t mask = index.slots.size() - 1;
    for (size_t slot = HashMemberName(name) & mask;; slot = (slot + 1) & mask)
    {
        const uint32_t taken = index.slots[slot];
        if (taken == 0)
            return nullptr;
        const auto member = node.MemberBegin() + (taken - 1);
        if (std::strcmp(member->name.GetString(), name) == 0)
            return &member->value;
    }
}

const JsonValue* JsonTransferReader::FindMember(const JsonValue* node, const char* name) noexcept
{
    if (node != nullptr && node->IsObject())
    {
        // A visit without a name only has a meaning inside an array.
        if (name == nullptr)
            return nullptr;
        if (const JsonValue* found = FindMemberByName(*node, name))
            return found;
    }
    else if (node != nullptr && node->IsArray())
    {
        uint32_t& index = m_ArrayCursor.back();
        if (index < node->Size())
            return &(*node)[index++];
        return nullptr;
    }
    if (node == nullptr || !node->IsObject() || m_CurrentTypeName == nullptr)
        return nullptr;
    const AllowNameConversionSet* formerNames =
        FindAllowedNameConversions(GetAllowedNameConversions(), m_CurrentTypeName, name);
    if (formerNames == nullptr)
        return nullptr;
    for (const char* former : *formerNames)
        if (const JsonValue* found = FindMemberByName(*node, former))
            return found;
    return nullptr;
}

bool JsonTransferReader::BeginMember(const char* name, uint32_t metaFlags, const char* typeName,
                                     MemberScope& scope) noexcept
{
    m_DidReadLastProperty = false;
    scope.savedNode = m_CurrentNode;
    scope.savedTypeName = m_CurrentTypeName;
    scope.found = false;
    if ((metaFlags & kJsonExcluded) && (m_Flags & kJsonSkipExcluded))
        return false;
    if (name != nullptr && (m_CurrentNode == nullptr || !m_CurrentNode->IsObject()))
        return false;
    const JsonValue* found = FindMember(m_CurrentNode, name);
    m_CurrentNode = found;
    m_CurrentTypeName = typeName;
    if (found == nullptr)
        return false;
    m_MetaFlags.push_back(MetaFlagEntry{-1, metaFlags | CurrentMetaFlags()});
    scope.found = true;
    return true;
}

void JsonTransferReader::EndMember(const MemberScope& scope) noexcept
{
    if (scope.found)
    {
        m_DidReadLastProperty = true;
        m_MetaFlags.pop_back();
    }
    m_CurrentNode = scope.savedNode;
    m_CurrentTypeName = scope.savedTypeName;
}

void JsonTransferReader::LogUnexpectedNodeType() noexcept
{
    ErrorString("Unexpected node type.");
}

int JsonTransferReader::GetStoredVersion() noexcept
{
    MetaFlagEntry& entry = m_MetaFlags.back();
    if (entry.version != -1)
        return entry.version;
    int version = 1;
    if (m_CurrentNode != nullptr && m_CurrentNode->IsObject())
    {
        auto it = m_CurrentNode->FindMember("serializedVersion");
        if (it != m_CurrentNode->MemberEnd())
            version = ReadIntegerNode<int32_t>(it->value, 0);
    }
    entry.version = version;
    return version;
}

// ---- scalars ----

void JsonTransferReader::ReadValue(int8_t& value) noexcept
{
    value = ReadIntegerNode<int8_t>(*m_CurrentNode, CurrentMetaFlags());
}
void JsonTransferReader::ReadValue(uint8_t& value) noexcept
{
    value = ReadIntegerNode<uint8_t>(*m_CurrentNode, CurrentMetaFlags());
}
void JsonTransferReader::ReadValue(int16_t& value) noexcept
{
    value = ReadIntegerNode<int16_t>(*m_CurrentNode, CurrentMetaFlags());
}
void JsonTransferReader::ReadValue(uint16_t& value) noexcept
{
    value = ReadIntegerNode<uint16_t>(*m_CurrentNode, CurrentMetaFlags());
}
void JsonTransferReader::ReadValue(int32_t& value) noexcept
{
    value = ReadIntegerNode<int32_t>(*m_CurrentNode, CurrentMetaFlags());
}
void JsonTransferReader::ReadValue(uint32_t& value) noexcept
{
    value = ReadIntegerNode<uint32_t>(*m_CurrentNode, CurrentMetaFlags());
}
void JsonTransferReader::ReadValue(int64_t& value) noexcept
{
    value = ReadInt64Node<int64_t>(*m_CurrentNode, CurrentMetaFlags());
}
void JsonTransferReader::ReadValue(uint64_t& value) noexcept
{
    value = ReadInt64Node<uint64_t>(*m_CurrentNode, CurrentMetaFlags());
}

void JsonTransferReader::ReadValue(float& value) noexcept
{
    const JsonValue& node = *m_CurrentNode;
    if (node.IsNumber())
        value = static_cast<float>(node.GetDouble());
    else if (node.IsString())
        value = SimpleStringToFloat(node.GetString());
    else
        value = 0.0f;
}

void JsonTransferReader::ReadValue(double& value) noexcept
{
    const JsonValue& node = *m_CurrentNode;
    if (node.IsNumber())
        value = node.GetDouble();
    else if (node.IsString())
        value = SimpleStringToFloat(node.GetString());
    else
        value = 0.0;
}

void JsonTransferReader::ReadValue(bool& value) noexcept
{
    const JsonValue& node = *m_CurrentNode;
    if (node.IsNumber())
        value = node.GetDouble() != 0.0;
    else if (node.IsString())
        value = strcasecmp(node.GetString(), "true") == 0;
    else if (node.IsBool())
        value = node.GetBool();
    else
        value = false;
}

void JsonTransferReader::ReadValue(core::string& value) noexcept
{
    const JsonValue& node = *m_CurrentNode;
    char buffer[64];
    if (node.IsInt())
        std::snprintf(buffer, sizeof(buffer), "%i", node.GetInt());
    else if (node.IsUint())
        std::snprintf(buffer, sizeof(buffer), "%u", node.GetUint());
    else if (node.IsInt64())
        std::snprintf(buffer, sizeof(buffer), "%lli", static_cast<long long>(node.GetInt64()));
    else if (node.IsUint64())
        std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(node.GetUint64()));
    else if (node.IsDouble())
    {
        // "%f" of a large double runs to hundreds of digits.
        value = FormatString("%f", node.GetDouble());
        return;
    }
    else if (node.IsString())
    {
        value.assign(node.GetString());
        return;
    }
    else if (node.IsBool())
    {
        value.assign(node.GetBool() ? "true" : "false");
        return;
    }
    else
    {
        value.assign("");
        return;
    }
    value.assign(buffer);
}

// ---- composites ----

void JsonTransferReader::ReadValue(Vector2f& value) noexcept
{
    m_MetaFlags.back().flags |= kJsonVectorValue;
    Transfer(value.x, "x");
    Transfer(value.y, "y");
}

void JsonTransferReader::ReadValue(Vector3f& value) noexcept
{
    m_MetaFlags.back().flags |= kJsonVectorValue;
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.z, "z");
}

void JsonTransferReader::ReadValue(Vector4f& value) noexcept
{
    m_MetaFlags.back().flags |= kJsonVectorValue;
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.z, "z");
    Transfer(value.w, "w");
}

void JsonTransferReader::ReadValue(Quaternionf& value) noexcept
{
    m_MetaFlags.back().flags |= kJsonVectorValue;
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.z, "z");
    Transfer(value.w, "w");
}

void JsonTransferReader::ReadValue(ColorRGBAf& value) noexcept
{
    m_MetaFlags.back().flags |= kJsonVectorValue;
    Transfer(value.r, "r", kInternalField);
    Transfer(value.g, "g", kInternalField);
    Transfer(value.b, "b", kInternalField);
    Transfer(value.a, "a", kInternalField);
}

void JsonTransferReader::ReadValue(ColorRGBA32& value) noexcept
{
    Transfer(value.r, "r");
    Transfer(value.g, "g");
    Transfer(value.b, "b");
    Transfer(value.a, "a");
}

void JsonTransferReader::ReadValue(Rectf& value) noexcept
{
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.width, "width");
    Transfer(value.height, "height");
}

void JsonTransferReader::ReadValue(AABB& value) noexcept
{
    Transfer(value.m_Center, "m_Center");
    Transfer(value.m_Extent, "m_Extent");
}

void JsonTransferReader::ReadValue(Matrix4x4f& value) noexcept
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

void JsonTransferReader::ReadValue(BitField& value) noexcept
{
    Transfer(value.m_Bits, "m_Bits", kStoredOnlyBits | kInternalField);
    // Masks stored before the second version kept only 16 bits; bit 5 stood for "everything above".
    if (GetStoredVersion() == 1 && (value.m_Bits & (1u << 5)))
        value.m_Bits |= 0xFFFF0000u;
}

void JsonTransferReader::ReadValue(Keyframe& value) noexcept
{
    Transfer(value.time, "time");
    Transfer(value.value, "value");
    Transfer(value.inSlope, "inSlope");
    Transfer(value.outSlope, "outSlope");
}

void JsonTransferReader::ReadValue(AnimationCurve& value) noexcept
{
    Transfer(value.GetKeysForEditing(), "m_Curve", kInternalField);
    int32_t preInfinity = value.GetPreInfinityInternal();
    int32_t postInfinity = value.GetPostInfinityInternal();
    int32_t rotationOrder = value.GetRotationOrder();
    Transfer(preInfinity, "m_PreInfinity", kInternalField);
    Transfer(postInfinity, "m_PostInfinity", kInternalField);
    Transfer(rotationOrder, "m_RotationOrder", kInternalField);
    value.SetPreInfinityInternal(preInfinity);
    value.SetPostInfinityInternal(postInfinity);
    value.SetRotationOrder(rotationOrder);
    value.InvalidateCache();
}

void JsonTransferReader::ReadValue(Gradient& value) noexcept
{
    char name[8];
    const bool floatKeys = GetStoredVersion() > 1;
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        std::snprintf(name, sizeof(name), "key%d", i);
        if (floatKeys)
            Transfer(value.m_Keys[i], name, kInternalField);
        else
        {
            // The first version stored its keys as bytes.
            ColorRGBA32 bytes(0, 0, 0, 0);
            Transfer(bytes, name, kInternalField);
            if (m_DidReadLastProperty)
                value.m_Keys[i] =
                    ColorRGBAf(bytes.r / 255.0f, bytes.g / 255.0f, bytes.b / 255.0f, bytes.a / 255.0f);
        }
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
    value.ValidateColorKeys();
    value.ValidateAlphaKeys();
}

void JsonTransferReader::ReadInstanceID(int32_t& instanceID) noexcept
{
    if (m_Flags & kFileForm)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        Transfer(fileID, "m_FileID", kInternalField);
        Transfer(pathID, "m_PathID", kInternalField);
        instanceID = m_Conversion.localToInstanceID != nullptr
                         ? m_Conversion.localToInstanceID(m_Conversion.context, fileID, pathID)
                         : 0;
        return;
    }
    // Without file form the file identifier is the running program's instance identifier.
    int64_t pathID = 0;
    instanceID = 0;
    Transfer(instanceID, "m_FileID", kInternalField);
    Transfer(pathID, "m_PathID", kInternalField);
}
