#pragma once
// Property lists (dictionaries, arrays, strings, numbers, data) as the platform hands them around:
// the bundle's information dictionary, launch options, notification payloads and user information.
// Built on libplist; binary and XML documents are both read.
//
// A PropertyList owns a tree; a PlistNode is a view into one, valid while the tree lives and is not
// changed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host
{

enum class PlistType
{
    None, // a null view
    Boolean,
    Integer,
    Real,
    String,
    Data,
    Date,
    Array,
    Dictionary,
    Other,
};

class PlistNode
{
public:
    PlistNode() noexcept = default;
    explicit PlistNode(void* node) noexcept : m_Node(node) {}

    bool IsNull() const noexcept { return m_Node == nullptr; }
    PlistType Type() const noexcept;
    void* Raw() const noexcept { return m_Node; }

    // Each answers false (and leaves `value` alone) when the node is of another type.
    bool GetString(std::string& value) const;
    bool GetInteger(int64_t& value) const noexcept;
    bool GetBoolean(bool& value) const noexcept;
    bool GetReal(double& value) const noexcept;
    bool GetData(std::vector<uint8_t>& value) const;

    // Elements of an array, values of a dictionary (in the order they are stored), and values of a
    // dictionary by key: a null view when out of range, absent or of another type.
    size_t Size() const noexcept;
    PlistNode At(size_t index) const noexcept;
    PlistNode Get(const char* key) const noexcept;

private:
    void* m_Node = nullptr;
};

class PropertyList
{
public:
    PropertyList() noexcept = default;
    ~PropertyList();
    PropertyList(PropertyList&& other) noexcept;
    PropertyList& operator=(PropertyList&& other) noexcept;
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;

    static PropertyList NewDictionary();
    static PropertyList NewArray();
    static PropertyList NewString(const char* value);
    static PropertyList NewInteger(int64_t value);
    static PropertyList NewBoolean(bool value);
    static PropertyList NewReal(double value);
    static PropertyList NewData(const void* bytes, size_t size);
    // A deep copy of the node's tree (an empty list for a null view).
    static PropertyList Copy(PlistNode node);
    // A binary or XML document; an empty list when the bytes are not a property list, or describe one
    // nested more than 256 levels deep or (binary documents, whose objects may be referred to many
    // times) expanding to more than 2^20 objects.
    static PropertyList Parse(const void* bytes, size_t size);

    bool IsEmpty() const noexcept { return m_Root == nullptr; }
    // The list as an XML document; empty for an empty list.
    std::string ToXml() const;
    PlistNode Root() const noexcept { return PlistNode(m_Root); }

    // Dictionary: sets the key to the value, taking the value's tree. Array: appends it. Both do
    // nothing when this is not of that type or the value is empty.
    PropertyList& Set(const char* key, PropertyList&& value);
    PropertyList& Append(PropertyList&& value);

private:
    explicit PropertyList(void* root) noexcept : m_Root(root) {}
    void* Release() noexcept;

    void* m_Root = nullptr;
};

} // namespace host
