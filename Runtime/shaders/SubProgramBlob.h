#pragma once
// The compiled form of one shader variant inside a serialized shader: keywords, code, vertex
// inputs and the parameters the variant reads. Little-endian 32-bit units; a text is a byte
// count, the bytes and zero padding to a multiple of 4. The bytes come from files, so every
// count is checked against the bytes left before anything is reserved or read. Pure functions,
// any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t
{
    kSubProgramBlobMagic = 0x0C044F32u,
};

struct SubProgramBlobParam
{
    std::string name;
    bool matrix;
    int32_t index;
    int32_t arraySize;
    int32_t rows;    // a
    int32_t columns; // b for matrices, c for vectors
};

struct SubProgramBlobConstantBuffer
{
    std::string name;
    uint32_t size;
    std::vector<SubProgramBlobParam> params;
};

struct SubProgramBlobBinding
{
    std::string name;
    uint32_t kind; // 0 texture, 1 buffer, 2 third list, 3 index with extra
    int32_t index;
    int32_t sampler;   // textures: extra >> 8, -1 when extra is 0xFFFFFF00 or more
    int32_t dimension; // textures: extra & 0xFF
    uint32_t extra;
};

struct SubProgramBlob
{
    uint32_t version = 0;
    uint32_t unused[4] = {};
    std::vector<std::string> keywords;
    std::vector<uint8_t> code;
    uint32_t channelMask = 0;
    std::vector<std::pair<uint32_t, uint32_t>> channelBindings; // source, target
    std::vector<SubProgramBlobParam> programParams;             // the first buffer's
    std::vector<SubProgramBlobConstantBuffer> constantBuffers;  // every later buffer
    std::vector<SubProgramBlobBinding> bindings;                // kinds 0-3; others skipped
};

// False for bytes without the magic (their version counts as 0) or cut short.
bool ReadSubProgramBlob(const uint8_t* begin, const uint8_t* end, SubProgramBlob& out) noexcept;
// The first word of a blob when it carries the magic and a version, else 0.
uint32_t GetSubProgramBlobVersion(const uint8_t* begin, const uint8_t* end) noexcept;
// The bytes ReadSubProgramBlob reads back; programParams are written as the first buffer (named
// "", size 0) and bindings of any kind are written as given.
std::vector<uint8_t> WriteSubProgramBlob(const SubProgramBlob& blob) noexcept;
