#include "Runtime/serialize/TypeCheckedReader.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/objects/Object.h"

namespace
{
enum : size_t
{
    kInitialRecordCapacity = 64,
};

// Positions computed from corrupt sizes stop here instead of wrapping around.
constexpr size_t kMaxPosition = size_t(1) << 62;

size_t AddSaturated(size_t position, size_t bytes) noexcept
{
    return bytes > kMaxPosition || position > kMaxPosition - bytes ? kMaxPosition : position + bytes;
}

bool IsFixedSize(TypeTreeIterator node) noexcept
{
    return node.ByteSize() >= 0 && (node.MetaFlags() & (kAlignAfterField | kDescendantAligns)) == 0;
}
} // namespace

TypeCheckedReader::TypeCheckedReader(CacheReaderBase& cacher, const PPtrConversion& conversion) noexcept
    : m_Cacher(cacher), m_PositionStack(kMemTempAlloc), m_ArrayStack(kMemTempAlloc), m_Conversion(conversion)
{
    // Ordinary nesting stays inside the first allocation.
    m_PositionStack.reserve(kInitialRecordCapacity);
    m_ArrayStack.reserve(kInitialRecordCapacity);
}

TypeCheckedReader::~TypeCheckedReader() noexcept
{
    if (m_OldBaseType)
        m_Cache.EndReading();
}

void TypeCheckedReader::SetStoredType(TypeTreeIterator root, size_t startPosition, size_t byteSize,
                                      uint32_t options, MemLabelIdentifier label) noexcept
{
    m_OldBaseType = root;
    m_Start = startPosition;
    m_Size = byteSize;
    m_Options = options;
    m_Label = label;
    m_PositionStack.clear();
    m_ArrayStack.clear();
    m_Current = nullptr;
    m_CurrentArray = nullptr;
    m_Cache.InitRead(m_Cacher, startPosition, byteSize);
}

void TypeCheckedReader::RefreshCurrent() noexcept
{
    m_Current = m_PositionStack.empty() ? nullptr : &m_PositionStack.back();
    m_CurrentArray = m_ArrayStack.empty() ? nullptr : &m_ArrayStack.back();
}

void TypeCheckedReader::PushRecord(TypeTreeIterator node, const char* typeName, size_t position) noexcept
{
    PositionRecord record;
    record.node = node;
    record.expectedTypeName = typeName;
    record.position = position;
    record.expectedVersion = 1;
    record.nextChildNode = node.FirstChild();
    record.nextChildPosition = position;
    m_PositionStack.push_back(record);
    RefreshCurrent();
}

TypeTreeIterator TypeCheckedReader::FindChild(PositionRecord& record, const char* name,
                                              size_t& position) noexcept
{
    const bool swap = IsSwapping();
    // Fields read in stored order cost one comparison each: the search starts at the last found.
    TypeTreeIterator child = record.nextChildNode;
    position = record.nextChildPosition;
    for (; !child.IsNull(); child = child.NextSibling())
    {
        if (std::strcmp(child.Name(), name) == 0)
            return child;
        position = SkipNode(child, position, swap);
    }

    // A field asked for out of stored order, or stored under an older name.
    const AllowNameConversionSet* oldNames =
        FindAllowedNameConversions(GetAllowedNameConversions(), record.expectedTypeName, name);
    position = record.position;
    for (child = record.node.FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        const char* storedName = child.Name();
        if (std::strcmp(storedName, name) == 0 || (oldNames != nullptr && oldNames->count(storedName) != 0))
            return child;
        position = SkipNode(child, position, swap);
    }
    return TypeTreeIterator();
}

size_t TypeCheckedReader::ElementPosition(TypeTreeIterator element, size_t firstElementPosition) noexcept
{
    ArrayRecord* array = m_CurrentArray;
    if (array == nullptr)
        return firstElementPosition;
    const int32_t index = array->nextElementIndex;
    size_t position;
    if (IsFixedSize(element))
        position = AddSaturated(firstElementPosition, size_t(index) * size_t(element.ByteSize()));
    else
    {
        // Walk from the element reached last when it is not past the one asked for, so elements
        // read in order are walked once.
        int32_t reached = 0;
        position = firstElementPosition;
        if (array->cachedElementIndex <= index)
        {
            reached = array->cachedElementIndex;
            position = array->cachedElementPosition;
        }
        const bool swap = IsSwapping();
        for (; reached < index && position <= GetEnd(); ++reached)
            position = SkipNode(element, position, swap);
        array->cachedElementIndex = reached;
        array->cachedElementPosition = position;
    }
    array->nextElementIndex = index + 1;
    return position;
}

int TypeCheckedReader::BeginTransfer(const char* name, const char* typeName,
                                     ConversionFunction* outConversion, uint32_t flags) noexcept
{
    if (outConversion != nullptr)
        *outConversion = nullptr;
    m_DidReadLastProperty = false;

    if (m_Current == nullptr)
    {
        if (m_OldBaseType.IsNull())
            return kNotStored;
        if (std::strcmp(name, m_OldBaseType.Name()) != 0)
            LogMessage("name != m_OldBaseType.Name()", 0, __FILE__, __LINE__, kAssert, 0, 0, nullptr);
        PushRecord(m_OldBaseType, typeName, m_Start);
        return kMatchesType;
    }

    size_t position = 0;
    const TypeTreeIterator child = FindChild(*m_Current, name, position);
    if (child.IsNull())
        return kNotStored;
    m_Current->nextChildNode = child;
    m_Current->nextChildPosition = position;

    if (m_Current->node.IsArray() && !(child == m_Current->node.FirstChild()))
        position = ElementPosition(child, position);

    PushRecord(child, typeName, position);

    if ((flags & kIgnoreStoredTypeName) != 0 || std::strcmp(child.Type(), typeName) == 0)
        return IsFixedSize(child) ? kFastPathMatch : kMatchesType;

    if (outConversion != nullptr)
        *outConversion = FindConversion(child.Type(), typeName);
    return kNeedsConversion;
}

void TypeCheckedReader::EndTransfer() noexcept
{
    if (!m_PositionStack.empty())
        m_PositionStack.pop_back();
    RefreshCurrent();
    m_DidReadLastProperty = true;
}

int TypeCheckedReader::BeginArrayTransfer(const char* name, const char* typeName, int32_t& count) noexcept
{
    if (BeginTransfer(name, typeName, nullptr, 0) == kNotStored)
        return 0;

    ConversionFunction conversion = nullptr;
    const int result = BeginTransfer("size", "int", &conversion, 0);
    if (result > 0)
        ReadValueAt(m_Current->position, count);
    else if (result < 0 && conversion != nullptr)
        conversion(&count, *this);
    if (result != kNotStored)
        EndTransfer();

    ArrayRecord array;
    array.nextElementIndex = 0;
    array.cachedElementPosition = size_t(-1);
    array.cachedElementIndex = 2147483647;
    m_ArrayStack.push_back(array);
    RefreshCurrent();
    return 1;
}

void TypeCheckedReader::EndArrayTransfer() noexcept
{
    if (!m_ArrayStack.empty())
        m_ArrayStack.pop_back();
    EndTransfer();
}

int32_t TypeCheckedReader::BoundElementCount(int32_t count) const noexcept
{
    if (count <= 0 || m_Current == nullptr)
        return 0;
    // Elements follow the 4-byte "size"; each takes at least one byte, fixed-size ones their size.
    const size_t first = m_Current->position + 4;
    const size_t remaining = GetEnd() > first ? GetEnd() - first : 0;
    const TypeTreeIterator element = m_Current->node.FirstChild().NextSibling();
    const size_t elementSize = !element.IsNull() && element.ByteSize() > 0 ? size_t(element.ByteSize()) : 1;
    return int32_t(std::min(size_t(count), remaining / elementSize));
}

void TypeCheckedReader::MoveCurrentTo(size_t position) noexcept
{
    m_Current->position = position;
    m_Current->nextChildNode = m_Current->node.FirstChild();
    m_Current->nextChildPosition = position;
}

bool TypeCheckedReader::ReadBytesAt(size_t position, void* destination, size_t n) noexcept
{
    if (n == 0)
        return true;
    const size_t end = GetEnd();
    if (m_Cache.IsOutOfBounds() || position < m_Start || position > end || n > end - position)
    {
        // The block reader reports the first read outside the object's data; later ones yield zeros.
        m_Cache.SetPosition(position < m_Start ? position : std::max(position, end) + 1);
        std::memset(destination, 0, n);
        return false;
    }
    m_Cache.SetPosition(position);
    m_Cache.ReadDirect(destination, n);
    return !m_Cache.IsOutOfBounds();
}

int32_t TypeCheckedReader::ReadCountAt(size_t position, bool swap) noexcept
{
    // Skipping stays quiet about data it cannot reach: a count outside the object is 0.
    if (position < m_Start || position > GetEnd() || GetEnd() - position < 4 || m_Cache.IsOutOfBounds())
        return 0;
    uint32_t count = 0;
    m_Cache.SetPosition(position);
    m_Cache.ReadDirect(&count, 4);
    if (swap)
        count = __builtin_bswap32(count);
    return int32_t(count);
}

size_t TypeCheckedReader::SkipNode(TypeTreeIterator node, size_t position, bool swap) noexcept
{
    if (node.IsNull())
        return position;
    // Walks stop once past the object's end (nothing there can be read); sizes still add up, so
    // the caller sees how far the stored layout reaches.
    const size_t limit = GetEnd() + 1;
    const int32_t byteSize = node.ByteSize();
    const uint32_t flags = node.MetaFlags();
    if (byteSize >= 0 && (flags & kDescendantAligns) == 0)
        position = AddSaturated(position, size_t(byteSize));
    else if (node.IsArray())
    {
        const int32_t count = ReadCountAt(position, swap);
        position = AddSaturated(position, 4);
        const TypeTreeIterator element = node.FirstChild().NextSibling();
        if (count > 0 && !element.IsNull())
        {
            if (IsFixedSize(element))
                position = AddSaturated(position, size_t(count) * size_t(element.ByteSize()));
            else
                for (int32_t i = 0; i < count && position < limit; ++i)
                {
                    const size_t next = SkipNode(element, position, swap);
                    // Every element has the same node: one that takes no bytes means all do.
                    if (next == position)
                        break;
                    position = next;
                }
        }
    }
    else
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull() && position < limit;
             child = child.NextSibling())
            position = SkipNode(child, position, swap);

    if ((flags & kAlignAfterField) != 0)
        position = AddSaturated(position, (4 - (uint32_t(position) & 3u)) & 3u);
    return position;
}

void TypeCheckedReader::TransferStringContents(core::string& text) noexcept
{
    int32_t count = int32_t(text.size());
    if (BeginArrayTransfer("Array", "Array", count) == kNotStored)
        return;
    count = BoundElementCount(count);
    text.clear();
    if (count != 0)
    {
        ConversionFunction conversion = nullptr;
        const int result = BeginTransfer("data", "char", &conversion, 0);
        m_CurrentArray->nextElementIndex = 0;
        if (result == kFastPathMatch && m_Current->node.ByteSize() == 1)
        {
            // In chunks: the bytes go straight into the string without a second buffer.
            char chunk[256];
            size_t position = m_Current->position;
            for (int32_t done = 0; done < count;)
            {
                const int32_t n = std::min(count - done, int32_t(sizeof(chunk)));
                if (!ReadBytesAt(position, chunk, size_t(n)))
                    break;
                text.append(chunk, size_t(n));
                done += n;
                position += size_t(n);
            }
            EndTransfer();
        }
        else if (result != kNotStored)
        {
            EndTransfer();
            text.resize(size_t(count));
            for (int32_t i = 0; i < count; ++i)
            {
                char c = 0;
                Transfer(c, "data");
                text[size_t(i)] = c;
            }
        }
    }
    EndArrayTransfer();
}

void TypeCheckedReader::SetVersion(int16_t version) noexcept
{
    if (m_Current != nullptr)
        m_Current->expectedVersion = version;
}

bool TypeCheckedReader::IsVersion(int16_t version) const noexcept
{
    return m_Current != nullptr && m_Current->node.Version() == version;
}

bool TypeCheckedReader::IsVersionAtMost(int16_t version) const noexcept
{
    return m_Current != nullptr && m_Current->node.Version() <= version;
}

bool TypeCheckedReader::IsCurrentVersion() const noexcept
{
    return m_Current != nullptr && m_Current->node.Version() == m_Current->expectedVersion;
}

void TypeCheckedReader::TransferTypelessData(uint32_t& byteCount, const char* name, uint32_t) noexcept
{
    m_TypelessDataPosition = 0;
    m_TypelessDataSize = 0;
    int32_t count = 0;
    if (BeginArrayTransfer(name, "TypelessData", count) == 0)
    {
        byteCount = 0;
        return;
    }
    count = BoundElementCount(count);
    if (count > 0 && BeginTransfer("data", "UInt8", nullptr, 0) != kNotStored)
    {
        m_TypelessDataPosition = m_Current->position;
        m_TypelessDataSize = uint32_t(count);
        EndTransfer();
    }
    EndArrayTransfer();
    byteCount = m_TypelessDataSize;
}

void TypeCheckedReader::TransferTypelessDataBytes(uint32_t byteCount, void* buffer) noexcept
{
    if (byteCount == 0 || buffer == nullptr)
        return;
    ReadBytesAt(m_TypelessDataPosition, buffer, std::min(byteCount, m_TypelessDataSize));
}

void TypeCheckedReader::TransferStreamingInfo(StreamingInfo& info, const char* name) noexcept
{
    if (BeginTransfer(name, "StreamingInfo", nullptr, kIgnoreStoredTypeName) == kNotStored)
        return;
    Transfer(info.offset, "offset");
    Transfer(info.size, "size");
    Transfer(info.path, "path");
    EndTransfer();
}

void TypeCheckedReader::TransferDirectBytes(size_t count, void* buffer) noexcept
{
    if (count != 0 && buffer != nullptr)
        ReadBytesAt(GetCurrentPosition(), buffer, count);
}

void TypeCheckedReader::SetCurrentTypeName(const char* typeName) noexcept
{
    if (m_Current != nullptr)
        m_Current->expectedTypeName = typeName;
}

void ReportLayoutMismatch(const TypeRTTI* type, int expectedSize, int bytesRead, Object* object) noexcept
{
    char message[512];
    const int32_t instanceID = object != nullptr ? object->GetInstanceID() : 0;
    if (type != nullptr && std::strcmp(type->className, "MonoBehaviour") == 0)
    {
        // The behaviour's script is named only once scripts can be looked up from here.
        std::snprintf(
            message, sizeof(message),
            "A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes "
            "but expected %d bytes)\nDid you #ifdef VEMRO_EDITOR a section of your serialized "
            "properties in any of your scripts?",
            "script unknown or not yet loaded", bytesRead, expectedSize);
    }
    else if (type != nullptr)
        std::snprintf(
            message, sizeof(message),
            "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
            type->className, bytesRead, expectedSize);
    else
        std::snprintf(message, sizeof(message),
                      "Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)",
                      bytesRead, expectedSize);
    LogMessage(message, 0, "", __LINE__, kError, instanceID, 0, nullptr);
}
