#include "Runtime/shaders/SubProgramBlob.h"

#include <cstring>

namespace
{
class BlobCursor
{
public:
    BlobCursor(const uint8_t* begin, const uint8_t* end) noexcept : m_Cursor(begin), m_End(end) {}

    size_t Left() const noexcept { return size_t(m_End - m_Cursor); }
    bool Word(uint32_t& out) noexcept
    {
        if (Left() < 4)
            return false;
        out = uint32_t(m_Cursor[0]) | uint32_t(m_Cursor[1]) << 8 | uint32_t(m_Cursor[2]) << 16 |
              uint32_t(m_Cursor[3]) << 24;
        m_Cursor += 4;
        return true;
    }
    bool Int(int32_t& out) noexcept
    {
        uint32_t word;
        if (!Word(word))
            return false;
        out = int32_t(word);
        return true;
    }
    bool Bytes(uint32_t count, const uint8_t*& out) noexcept
    {
        const size_t padded = (size_t(count) + 3) & ~size_t(3);
        if (Left() < padded)
            return false;
        out = m_Cursor;
        m_Cursor += padded;
        return true;
    }
    bool Text(std::string& out) noexcept
    {
        uint32_t length;
        const uint8_t* bytes;
        if (!Word(length) || !Bytes(length, bytes))
            return false;
        out.assign(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    // A count of records of at least minimumBytes each must fit in the bytes left, so that a
    // forged count cannot make the reader reserve or loop beyond the blob.
    bool Count(uint32_t& out, size_t minimumBytes) noexcept
    {
        return Word(out) && size_t(out) <= Left() / minimumBytes;
    }

private:
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
};

bool ReadBlobParam(BlobCursor& in, SubProgramBlobParam& out)
{
    uint32_t v[6];
    if (!in.Text(out.name))
        return false;
    for (uint32_t& word : v)
        if (!in.Word(word))
            return false;
    out.matrix = v[3] != 0;
    out.index = int32_t(v[5]);
    out.arraySize = int32_t(v[4]);
    out.rows = int32_t(v[0]);
    out.columns = int32_t(out.matrix ? v[1] : v[2]);
    return true;
}

class BlobWriter
{
public:
    void Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    }
    void Data(const void* data, size_t size)
    {
        Word(uint32_t(size));
        const uint8_t* in = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), in, in + size);
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    void Text(const std::string& text) { Data(text.data(), text.size()); }
    void Param(const SubProgramBlobParam& p)
    {
        Text(p.name);
        Word(uint32_t(p.rows));
        Word(p.matrix ? uint32_t(p.columns) : 0);
        Word(p.matrix ? 0 : uint32_t(p.columns));
        Word(p.matrix ? 1 : 0);
        Word(uint32_t(p.arraySize));
        Word(uint32_t(p.index));
    }
    std::vector<uint8_t> bytes;
};
} // namespace

uint32_t GetSubProgramBlobVersion(const uint8_t* begin, const uint8_t* end) noexcept
{
    BlobCursor in(begin, end);
    uint32_t magic = 0, version = 0;
    if (!in.Word(magic) || magic != kSubProgramBlobMagic || !in.Word(version))
        return 0;
    return version;
}

bool ReadSubProgramBlob(const uint8_t* begin, const uint8_t* end, SubProgramBlob& out) noexcept
{
    out = SubProgramBlob();
    if (begin == nullptr || end < begin)
        return false;
    BlobCursor in(begin, end);
    uint32_t magic = 0;
    if (!in.Word(magic) || magic != kSubProgramBlobMagic)
        return false;
    if (!in.Word(out.version))
        return false;
    for (uint32_t& word : out.unused)
        if (!in.Word(word))
            return false;

    uint32_t count;
    if (!in.Count(count, 4))
        return false;
    out.keywords.resize(count);
    for (std::string& keyword : out.keywords)
        if (!in.Text(keyword))
            return false;

    uint32_t codeSize;
    const uint8_t* code;
    if (!in.Word(codeSize) || !in.Bytes(codeSize, code))
        return false;
    out.code.assign(code, code + codeSize);
    if (!in.Word(out.channelMask))
        return false;

    if (!in.Count(count, 8))
        return false;
    out.channelBindings.resize(count);
    for (auto& binding : out.channelBindings)
        if (!in.Word(binding.first) || !in.Word(binding.second))
            return false;

    const size_t kParamBytes = 4 + 6 * 4;
    if (!in.Count(count, 12))
        return false;
    for (uint32_t b = 0; b < count; ++b)
    {
        SubProgramBlobConstantBuffer buffer;
        uint32_t params;
        if (!in.Text(buffer.name) || !in.Word(buffer.size) || !in.Count(params, kParamBytes))
            return false;
        std::vector<SubProgramBlobParam>& target = b == 0 ? out.programParams : buffer.params;
        target.resize(params);
        for (SubProgramBlobParam& param : target)
            if (!ReadBlobParam(in, param))
                return false;
        if (b != 0)
            out.constantBuffers.push_back(std::move(buffer));
    }

    if (!in.Count(count, 16))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        SubProgramBlobBinding binding;
        uint32_t index;
        if (!in.Text(binding.name) || !in.Word(binding.kind) || !in.Word(index) || !in.Word(binding.extra))
            return false;
        binding.index = int32_t(index);
        binding.sampler = -1;
        binding.dimension = 0;
        if (binding.kind == 0)
        {
            binding.sampler = binding.extra >= 0xFFFFFF00u ? -1 : int32_t(binding.extra >> 8);
            binding.dimension = int32_t(binding.extra & 0xFF);
        }
        if (binding.kind <= 3)
            out.bindings.push_back(std::move(binding));
    }
    return true;
}

std::vector<uint8_t> WriteSubProgramBlob(const SubProgramBlob& blob) noexcept
{
    BlobWriter w;
    w.Word(kSubProgramBlobMagic);
    w.Word(blob.version);
    for (uint32_t word : blob.unused)
        w.Word(word);
    w.Word(uint32_t(blob.keywords.size()));
    for (const std::string& keyword : blob.keywords)
        w.Text(keyword);
    w.Data(blob.code.data(), blob.code.size());
    w.Word(blob.channelMask);
    w.Word(uint32_t(blob.channelBindings.size()));
    for (const auto& binding : blob.channelBindings)
    {
        w.Word(binding.first);
        w.Word(binding.second);
    }
    w.Word(uint32_t(1 + blob.constantBuffers.size()));
    w.Text("");
    w.Word(0);
    w.Word(uint32_t(blob.programParams.size()));
    for (const SubProgramBlobParam& param : blob.programParams)
        w.Param(param);
    for (const SubProgramBlobConstantBuffer& buffer : blob.constantBuffers)
    {
        w.Text(buffer.name);
        w.Word(buffer.size);
        w.Word(uint32_t(buffer.params.size()));
        for (const SubProgramBlobParam& param : buffer.params)
            w.Param(param);
    }
    w.Word(uint32_t(blob.bindings.size()));
    for (const SubProgramBlobBinding& binding : blob.bindings)
    {
        w.Text(binding.name);
        w.Word(binding.kind);
        w.Word(uint32_t(binding.index));
        w.Word(binding.extra);
    }
    return std::move(w.bytes);
}
