#include "tools/sfbuild/ValueWriter.h"

#include <cstring>

namespace sfbuild
{
Value Value::Int(int64_t v)
{
    Value value;
    value.kind = kInteger;
    value.integer = v;
    return value;
}

Value Value::Real(double v)
{
    Value value;
    value.kind = kReal;
    value.real = v;
    return value;
}

Value Value::Text(std::string v)
{
    Value value;
    value.kind = kText;
    value.text = std::move(v);
    return value;
}

Value Value::List(std::vector<Value> elements)
{
    Value value;
    value.kind = kList;
    value.elements = std::move(elements);
    return value;
}

Value Value::Fields(std::vector<std::pair<std::string, Value>> fields)
{
    Value value;
    value.kind = kFields;
    value.fields = std::move(fields);
    return value;
}

const Value* Value::Field(const std::string& name) const
{
    for (const auto& field : fields)
        if (field.first == name)
            return &field.second;
    return nullptr;
}

namespace
{
class Walker
{
public:
    Walker(const TreeNodes& tree, bool bigEndian) : m_Tree(tree), m_Out(bigEndian) {}

    std::vector<uint8_t> Run(const Value& value)
    {
        if (!m_Tree.empty())
            Node(0, &value);
        return m_Out.Data();
    }

private:
    std::vector<size_t> Children(size_t i) const
    {
        std::vector<size_t> children;
        for (size_t next = i + 1; next < m_Tree.size() && m_Tree[next].depth > m_Tree[i].depth; ++next)
            if (m_Tree[next].depth == m_Tree[i].depth + 1)
                children.push_back(next);
        return children;
    }

    void Leaf(const TreeNode& node, const Value* value)
    {
        const int64_t integer = value == nullptr              ? 0
                                : value->kind == Value::kReal ? int64_t(value->real)
                                                              : value->integer;
        const double real = value == nullptr              ? 0.0
                            : value->kind == Value::kReal ? value->real
                                                          : double(value->integer);
        switch (node.byteSize)
        {
        case 1:
            m_Out.U8(uint8_t(integer));
            break;
        case 2:
            m_Out.U16(uint16_t(integer));
            break;
        case 4:
            if (node.type == "float")
            {
                const float f = float(real);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                m_Out.U32(bits);
            }
            else
                m_Out.U32(uint32_t(integer));
            break;
        case 8:
            if (node.type == "double")
            {
                uint64_t bits;
                std::memcpy(&bits, &real, 8);
                m_Out.U64(bits);
            }
            else
                m_Out.U64(uint64_t(integer));
            break;
        default:
            for (int32_t i = 0; i < node.byteSize; ++i)
                m_Out.U8(0);
            break;
        }
    }

    void Node(size_t i, const Value* value)
    {
        const TreeNode& node = m_Tree[i];
        const std::vector<size_t> children = Children(i);
        if (node.isArray && children.size() >= 2)
        {
            std::vector<Value> chars;
            const std::vector<Value>* elements = &chars;
            if (value != nullptr && value->kind == Value::kText)
                for (char c : value->text)
                    chars.push_back(Value::Int(uint8_t(c)));
            else if (value != nullptr && value->kind == Value::kList)
                elements = &value->elements;
            m_Out.U32(uint32_t(elements->size()));
            for (const Value& element : *elements)
                Node(children[1], &element);
        }
        else if (children.empty())
            Leaf(node, value);
        else
        {
            for (size_t child : children)
            {
                // A text or list given for a compound (a string, a container) belongs to its array.
                const bool passDown = value != nullptr &&
                                      (value->kind == Value::kText || value->kind == Value::kList) &&
                                      m_Tree[child].isArray;
                Node(child, passDown ? value : value != nullptr ? value->Field(m_Tree[child].name) : nullptr);
            }
        }
        if (node.metaFlags & 0x4000u)
            m_Out.AlignTo(4);
    }

    const TreeNodes& m_Tree;
    ByteWriter m_Out;
};
} // namespace

std::vector<uint8_t> WriteValue(const TreeNodes& tree, const Value& value, bool bigEndian)
{
    return Walker(tree, bigEndian).Run(value);
}
} // namespace sfbuild
