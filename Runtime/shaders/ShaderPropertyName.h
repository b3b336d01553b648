#pragma once
// Shader property names as 32-bit identifiers. A built-in parameter name carries its table index
// and a kind tag (0x40000000 vectors, 0x80000000 matrices, 0xc0000000 texture environments);
// any other name gets the next registered identifier below 0x40000000, the empty name being 0;
// "<noninit>" is -1.
//
// The registry lives between the shader module's initialisation and its clean-up. Names that
// static initialisers register before it exists wait in a pending list and receive their
// identifiers, in registration order, when it starts. Any thread may register and look up names
// once it lives (a reader-writer spin lock guards it).
#include <cstdint>

enum : uint32_t
{
    kShaderPropBuiltinVectorTag = 0x40000000u,
    kShaderPropBuiltinMatrixTag = 0x80000000u,
    kShaderPropBuiltinTexEnvTag = 0xc0000000u,
    kShaderPropBuiltinTagMask = 0xc0000000u,
    kShaderPropBuiltinIndexMask = 0x3fffffffu,
    kShaderPropNameHashMask = 0x0fffffffu,
};

struct ShaderPropertyName
{
    int32_t index = -1;

    constexpr ShaderPropertyName() noexcept = default;
    explicit ShaderPropertyName(const char* name) noexcept : index(GetID(name)) {}

    bool IsValid() const noexcept { return index != -1; }
    const char* GetName() const noexcept { return GetName(index); }

    // Sets out.index (callers preset it to -1). Before the registry exists the address of out is
    // remembered and written at start-up, so out must outlive start-up (a global).
    static void Init(ShaderPropertyName& out, const char* name) noexcept;
    // The identifier of a name; -1 while the registry does not exist (nothing is queued for a
    // temporary).
    static int32_t GetID(const char* name) noexcept;
    // Never fails: "<noninit>" for -1 and for identifiers no table or registration holds.
    static const char* GetName(int32_t id) noexcept;
    // CRC-32 of the name's bytes, low 28 bits: the form animation bindings store names in.
    static uint32_t HashName(const char* name) noexcept;
    // The registered name with that hash (the last in byte-wise text order when several share
    // it), or -1.
    static int32_t FindByHash(uint32_t hash) noexcept;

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
static_assert(sizeof(ShaderPropertyName) == 4, "a property name is one 32-bit identifier");

using FastPropertyName = ShaderPropertyName;

// Starts the registry (built-in tables must exist): registers "" as 0, then the pending names.
void InitializeShaderPropertyNames() noexcept;
// Forgets every registered name (shader module shut-down); registrations queue again until the
// next start.
void CleanupShaderPropertyNames() noexcept;

// Names the shader module's own static initialisers register.
extern ShaderPropertyName gGrabTextureName; // "_GrabTexture"
extern ShaderPropertyName gStereoGlobalsName;
extern ShaderPropertyName gStereoGlobalsLeftRightName;
extern ShaderPropertyName gStereoEyeIndexName;
extern ShaderPropertyName gEyeIndexLeftName;
extern ShaderPropertyName gEyeIndexRightName;
extern ShaderPropertyName gStereoEyeIndicesName;
extern ShaderPropertyName gStereoEyeIndicesLeftRightName;
extern ShaderPropertyName gDrawCallInfoName;
