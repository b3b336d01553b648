#include "Platform/ios/PropertyList.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <plist/plist.h>
#include <vector>

namespace host
{
namespace
{
// Limits for documents from outside. The library parses and frees recursively, so a deep document
// overflows the stack, and a binary document may refer to one object many times, which the library
// copies at each reference: a few hundred bytes can expand without bound. Real documents are a few
// levels deep and expand to what they hold.
constexpr size_t kMaxNesting = 256;
constexpr uint64_t kMaxExpandedObjects = uint64_t(1) << 20;

uint64_t ReadBigEndian(const uint8_t* bytes, size_t count)
{
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Whether the object at offset is an ASCII or UTF-16 string without a zero character. The library
// takes any object a dictionary refers to as a key, and its key getter aborts on a key that is not
// a string or whose text stops short of its length.
bool IsPlainStringObject(const uint8_t* data, uint64_t table, uint64_t offset)
{
    if (offset < 8 || offset >= table)
        return false;
    const unsigned type = data[offset] >> 4;
    if (type != 0x5 && type != 0x6)
        return false;
    uint64_t length = data[offset] & 0xF;
    uint64_t at = offset + 1;
    if (length == 0xF)
    {
        if (at >= table || data[at] >> 4 != 0x1 || (data[at] & 0xF) > 3)
            return false;
        const unsigned bytes = 1u << (data[at] & 0xF);
        if (table - at - 1 < bytes)
            return false;
        length = ReadBigEndian(data + at + 1, bytes);
        at += 1 + bytes;
    }
    const uint64_t unit = type == 0x6 ? 2 : 1;
    if (length > (table - at) / unit)
        return false;
    for (uint64_t i = 0; i < length; ++i)
        if (ReadBigEndian(data + at + i * unit, size_t(unit)) == 0)
            return false;
    return true;
}

// Walks the object graph of a binary document from its top object, as the library will expand it.
// False for a cycle, a graph deeper than kMaxNesting or one that expands to more than
// kMaxExpandedObjects objects, and for a layout the library could not read either.
bool BinaryDocumentWithinLimits(const uint8_t* data, size_t size)
{
    constexpr size_t kHeaderSize = 8;
    constexpr size_t kTrailerSize = 32;
    if (size < kHeaderSize + kTrailerSize)
        return false;
    const uint8_t* trailer = data + size - kTrailerSize;
    const unsigned offsetSize = trailer[6];
    const unsigned refSize = trailer[7];
    const uint64_t count = ReadBigEndian(trailer + 8, 8);
    const uint64_t top = ReadBigEndian(trailer + 16, 8);
    const uint64_t table = ReadBigEndian(trailer + 24, 8);
    const uint64_t objectsEnd = size - kTrailerSize;
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || count == 0 || top >= count ||
        table < kHeaderSize || table > objectsEnd || (objectsEnd - table) / offsetSize < count)
        return false;

    // The references of a container object: where they start and how many there are (0 for other
    // objects).
    auto references = [&](uint64_t object, uint64_t& at, uint64_t& refs, uint64_t& keys)
    {
        keys = 0;
        const uint64_t offset = ReadBigEndian(data + table + object * offsetSize, offsetSize);
        if (offset < kHeaderSize || offset >= table)
            return false;
        const unsigned type = data[offset] >> 4;
        refs = 0;
        if (type != 0xA && type != 0xC && type != 0xD)
            return true;
        uint64_t length = data[offset] & 0xF;
        at = offset + 1;
        if (length == 0xF)
        {
            if (at >= table || data[at] >> 4 != 0x1 || (data[at] & 0xF) > 3)
                return false;
            const unsigned bytes = 1u << (data[at] & 0xF);
            if (table - at - 1 < bytes)
                return false;
            length = ReadBigEndian(data + at + 1, bytes);
            at += 1 + bytes;
        }
        if (type == 0xD)
        {
            if (length > UINT64_MAX / 2)
                return false;
            keys = length;
            length *= 2; // keys and values
        }
        if (length > (table - at) / refSize)
            return false;
        refs = length;
        return true;
    };

    enum : uint8_t
    {
        kUnvisited,
        kOnPath,
        kDone
    };
    std::vector<uint8_t> state(size_t(count), kUnvisited);
    std::vector<uint64_t> expanded(size_t(count), 0);
    struct Frame
    {
        uint64_t object, at, refs, keys, next, total;
    };
    std::vector<Frame> path;
    auto enter = [&](uint64_t object)
    {
        Frame frame{object, 0, 0, 0, 0, 1};
        if (path.size() >= kMaxNesting || !references(object, frame.at, frame.refs, frame.keys))
            return false;
        state[size_t(object)] = kOnPath;
        path.push_back(frame);
        return true;
    };
    if (!enter(top))
        return false;
    while (!path.empty())
    {
        Frame& frame = path.back();
        if (frame.next == frame.refs)
        {
            state[size_t(frame.object)] = kDone;
            expanded[size_t(frame.object)] = frame.total;
            const uint64_t total = frame.total;
            path.pop_back();
            if (path.empty())
                return total <= kMaxExpandedObjects;
            path.back().total = std::min(path.back().total + total, kMaxExpandedObjects + 1);
            continue;
        }
        const uint64_t child = ReadBigEndian(data + frame.at + frame.next * refSize, refSize);
        const bool isKey = frame.next < frame.keys;
        ++frame.next;
        if (child >= count || state[size_t(child)] == kOnPath)
            return false;
        if (isKey &&
            !IsPlainStringObject(data, table, ReadBigEndian(data + table + child * offsetSize, offsetSize)))
            return false;
        if (state[size_t(child)] == kDone)
        {
            frame.total = std::min(frame.total + expanded[size_t(child)], kMaxExpandedObjects + 1);
            continue;
        }
        if (!enter(child))
            return false;
    }
    return false;
}

// The nesting of arrays and dictionaries in an XML document, from its tags alone (a tag inside a
// comment counts too, which can only make the check stricter).
// The binary reader takes any object a dictionary's key reference points at as its key, but every
// walk over a dictionary (and the library's own key getter, which aborts) expects key nodes. A
// document whose dictionaries are keyed by numbers or containers is therefore refused whole.
bool DictionaryKeysAreKeys(plist_t root)
{
    std::vector<plist_t> pending{root};
    while (!pending.empty())
    {
        plist_t node = pending.back();
        pending.pop_back();
        const plist_type type = plist_get_node_type(node);
        if (type == PLIST_ARRAY)
        {
            const uint32_t count = plist_array_get_size(node);
            for (uint32_t i = 0; i < count; ++i)
                pending.push_back(plist_array_get_item(node, i));
        }
        else if (type == PLIST_DICT)
        {
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            for (;;)
            {
                plist_t value = nullptr;
                plist_dict_next_item(node, iter, nullptr, &value);
                if (value == nullptr)
                    break;
                plist_t key = plist_dict_item_get_key(value);
                if (key == nullptr || plist_get_node_type(key) != PLIST_KEY)
                {
                    std::free(iter);
                    return false;
                }
                pending.push_back(value);
            }
            std::free(iter);
        }
    }
    return true;
}

bool XmlDocumentWithinLimits(const char* text, size_t size)
{
    size_t depth = 0;
    for (size_t i = 0; i < size; ++i)
    {
        if (text[i] != '<')
            continue;
        const bool closing = i + 1 < size && text[i + 1] == '/';
        const size_t name = i + 1 + (closing ? 1 : 0);
        auto named = [&](const char* tag, size_t length)
        {
            return size - name >= length && std::memcmp(text + name, tag, length) == 0 &&
                   (name + length == size || !std::isalnum(static_cast<unsigned char>(text[name + length])));
        };
        if (name > size || (!named("array", 5) && !named("dict", 4)))
            continue;
        if (closing)
        {
            if (depth > 0)
                --depth;
            continue;
        }
        // Self-closing tags hold nothing. The scan stops at the next tag, so each byte is read once.
        size_t end = name;
        while (end < size && text[end] != '>' && text[end] != '<')
            ++end;
        if (end < size && text[end] == '>' && text[end - 1] == '/')
            continue;
        if (++depth > kMaxNesting)
            return false;
    }
    return true;
}

bool DocumentWithinLimits(const char* bytes, size_t size)
{
    if (plist_is_binary(bytes, uint32_t(size)))
        return BinaryDocumentWithinLimits(reinterpret_cast<const uint8_t*>(bytes), size);
    return XmlDocumentWithinLimits(bytes, size);
}
} // namespace

PlistType PlistNode::Type() const noexcept
{
    if (!m_Node)
        return PlistType::None;
    switch (plist_get_node_type(m_Node))
    {
    case PLIST_BOOLEAN:
        return PlistType::Boolean;
    case PLIST_UINT:
        return PlistType::Integer;
    case PLIST_REAL:
        return PlistType::Real;
    case PLIST_STRING:
        return PlistType::String;
    case PLIST_DATA:
        return PlistType::Data;
    case PLIST_DATE:
        return PlistType::Date;
    case PLIST_ARRAY:
        return PlistType::Array;
    case PLIST_DICT:
        return PlistType::Dictionary;
    default:
        return PlistType::Other;
    }
}

bool PlistNode::GetString(std::string& value) const
{
    if (Type() != PlistType::String)
        return false;
    // Read through the pointer and its length: the copying getter asserts inside the library on a
    // text with an embedded NUL, which a damaged document can hold. Such a text ends at its first NUL,
    // as it would for any C caller; a copied node may keep the longer length, so it bounds the scan.
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(m_Node, &length);
    value.assign(text ? text : "", text ? strnlen(text, size_t(length)) : 0);
    return true;
}

bool PlistNode::GetInteger(int64_t& value) const noexcept
{
    if (Type() != PlistType::Integer)
        return false;
    // The library keeps integers as 64 unsigned bits; negative numbers come back in two's complement.
    uint64_t bits = 0;
    plist_get_uint_val(m_Node, &bits);
    value = int64_t(bits);
    return true;
}

bool PlistNode::GetBoolean(bool& value) const noexcept
{
    if (Type() != PlistType::Boolean)
        return false;
    uint8_t flag = 0;
    plist_get_bool_val(m_Node, &flag);
    value = flag != 0;
    return true;
}

bool PlistNode::GetReal(double& value) const noexcept
{
    if (Type() != PlistType::Real)
        return false;
    plist_get_real_val(m_Node, &value);
    return true;
}

bool PlistNode::GetData(std::vector<uint8_t>& value) const
{
    if (Type() != PlistType::Data)
        return false;
    char* bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(m_Node, &bytes, &length);
    value.assign(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + (bytes ? length : 0));
    std::free(bytes);
    return true;
}

size_t PlistNode::Size() const noexcept
{
    switch (Type())
    {
    case PlistType::Array:
        return plist_array_get_size(m_Node);
    case PlistType::Dictionary:
        return plist_dict_get_size(m_Node);
    default:
        return 0;
    }
}

PlistNode PlistNode::At(size_t index) const noexcept
{
    const PlistType type = Type();
    if (type == PlistType::Array)
        return index < plist_array_get_size(m_Node) ? PlistNode(plist_array_get_item(m_Node, uint32_t(index)))
                                                    : PlistNode();
    if (type != PlistType::Dictionary || index >= plist_dict_get_size(m_Node))
        return PlistNode();
    // Values only: reading a key back out of the library asserts on a key with an embedded NUL, so
    // dictionaries are only ever searched by key, never asked for theirs.
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(m_Node, &iter);
    plist_t value = nullptr;
    for (size_t i = 0; i <= index; ++i)
        plist_dict_next_item(m_Node, iter, nullptr, &value);
    std::free(iter);
    return PlistNode(value);
}

PlistNode PlistNode::Get(const char* key) const noexcept
{
    if (!key || Type() != PlistType::Dictionary)
        return PlistNode();
    return PlistNode(plist_dict_get_item(m_Node, key));
}

PropertyList::~PropertyList()
{
    if (m_Root)
        plist_free(m_Root);
}

PropertyList::PropertyList(PropertyList&& other) noexcept : m_Root(other.Release()) {}

PropertyList& PropertyList::operator=(PropertyList&& other) noexcept
{
    if (this != &other)
    {
        if (m_Root)
            plist_free(m_Root);
        m_Root = other.Release();
    }
    return *this;
}

void* PropertyList::Release() noexcept
{
    void* root = m_Root;
    m_Root = nullptr;
    return root;
}

PropertyList PropertyList::NewDictionary()
{
    return PropertyList(plist_new_dict());
}

PropertyList PropertyList::NewArray()
{
    return PropertyList(plist_new_array());
}

PropertyList PropertyList::NewString(const char* value)
{
    return PropertyList(plist_new_string(value ? value : ""));
}

PropertyList PropertyList::NewInteger(int64_t value)
{
    return PropertyList(plist_new_uint(uint64_t(value)));
}

PropertyList PropertyList::NewBoolean(bool value)
{
    return PropertyList(plist_new_bool(value ? 1 : 0));
}

PropertyList PropertyList::NewReal(double value)
{
    return PropertyList(plist_new_real(value));
}

PropertyList PropertyList::NewData(const void* bytes, size_t size)
{
    return PropertyList(plist_new_data(static_cast<const char*>(bytes), size));
}

PropertyList PropertyList::Copy(PlistNode node)
{
    return node.IsNull() ? PropertyList() : PropertyList(plist_copy(node.Raw()));
}

PropertyList PropertyList::Parse(const void* bytes, size_t size)
{
    if (!bytes || size == 0 || size > std::numeric_limits<uint32_t>::max())
        return PropertyList();
    if (!DocumentWithinLimits(static_cast<const char*>(bytes), size))
        return PropertyList();
    plist_t root = nullptr;
    plist_from_memory(static_cast<const char*>(bytes), uint32_t(size), &root);
    if (root != nullptr && !DictionaryKeysAreKeys(root))
    {
        plist_free(root);
        return PropertyList();
    }
    return PropertyList(root);
}

std::string PropertyList::ToXml() const
{
    if (!m_Root)
        return std::string();
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(m_Root, &xml, &length);
    std::string text = xml ? std::string(xml, length) : std::string();
    std::free(xml);
    return text;
}

PropertyList& PropertyList::Set(const char* key, PropertyList&& value)
{
    if (key && !value.IsEmpty() && Root().Type() == PlistType::Dictionary)
        plist_dict_set_item(m_Root, key, value.Release());
    return *this;
}

PropertyList& PropertyList::Append(PropertyList&& value)
{
    if (!value.IsEmpty() && Root().Type() == PlistType::Array)
        plist_array_append_item(m_Root, value.Release());
    return *this;
}

} // namespace host
