#pragma once
// Shader property names as 32-bit identifiers. A built-in parameter name carries its table index
// and a kind tag (0x40000000 vectors, 0x80000000 matrices, 0xc0000000 texture environments);
// any other name gets the next registered identifier below 0x40000000; "<noninit>" is -1.
//
// Any thread may turn names into identifiers and back (a lock guards the registered names).
#include <cstdint>

enum : uint32_t
{
    kShaderPropBuiltinVectorTag = 0x40000000u,
    kShaderPropBuiltinMatrixTag = 0x80000000u,
    kShaderPropBuiltinTexEnvTag = 0xc0000000u,
    kShaderPropBuiltinTagMask = 0xc0000000u,
    kShaderPropBuiltinIndexMask = 0x3fffffffu,
};

struct ShaderPropertyName
{
    int32_t index = -1;

    ShaderPropertyName() noexcept = default;
    explicit ShaderPropertyName(const char* name) noexcept { Init(*this, name); }

    bool IsValid() const noexcept { return index != -1; }
    const char* GetName() const noexcept { return GetName(index); }

    static void Init(ShaderPropertyName& out, const char* name) noexcept;
    static int32_t GetID(const char* name) noexcept
    {
        ShaderPropertyName property;
        Init(property, name);
        return property.index;
    }
    static const char* GetName(int32_t id) noexcept;

    // Built-in identifiers carry a tag; -1 does not count as one.
    static bool IsBuiltin(int32_t id) noexcept
    {
        return id != -1 && (uint32_t(id) & kShaderPropBuiltinTagMask) != 0;
    }
    static uint32_t GetBuiltinTag(int32_t id) noexcept { return uint32_t(id) & kShaderPropBuiltinTagMask; }
    static int32_t GetBuiltinIndex(int32_t id) noexcept
    {
        return int32_t(uint32_t(id) & kShaderPropBuiltinIndexMask);
    }
};

// Forgets every registered name (shader module shut-down).
void CleanupShaderPropertyNames() noexcept;
