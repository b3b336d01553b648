#pragma once
// A set of shader property values: materials, renderers and the instancing code fill one and
// hand it to the device, which reads values by property identifier. Properties are grouped by
// kind (floats, vectors, matrices, textures, then 32-bit buffer values); each has one descriptor
// word (value offset in bits 0-19, array size in bits 20-29; array size 0 for a plain value) and
// its bytes live in one value buffer.
//
// Shared by reference count so that a threaded device can keep a sheet until its render thread
// has read it: filled by one thread, read-only once handed to the device.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"

enum ShaderPropertyKind : int32_t
{
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropBuffer = 4,
    kShaderPropKindCount = 5,
};

enum : uint32_t
{
    kShaderPropOffsetMask = 0xfffffu, // bits 0-19
    kShaderPropArraySizeShift = 20,   // bits 20-29
    kShaderPropArraySizeMask = 0x3ffu,
    kShaderPropMaxValueBytes = 0xfffffu,   // every byte offset, the end included, fits in 20 bits
    kShaderPropGammaBit = 0x40000000u,     // authored in gamma space, stored linear in linear space
    kShaderPropCompanionBit = 0x80000000u, // a texture's automatic companion vector
    kShaderPropMaxArraySize = 1023u,
};

// Flags of the setters: bit 0 marks a new or existing property as a gamma colour (the mark
// stays), bit 1 adds a new property without looking for an existing one.
enum ShaderPropertyFlags : uint32_t
{
    kShaderPropFlagGamma = 1u,
    kShaderPropFlagForceNew = 2u,
};

// Where a looked-up value came from.
enum ShaderPropertySource : int32_t
{
    kShaderPropSourceLocal = 0,
    kShaderPropSourceGlobal = 1,
    kShaderPropSourceBuiltin = 2,
    kShaderPropSourceNone = 3,    // the name is -1
    kShaderPropSourceDefault = 4, // no sheet has it
};

struct ShaderPropertyLookup
{
    const void* value;
    int32_t index;
    uint32_t arraySize;
    ShaderPropertySource source;
};

struct BuiltinShaderParamValues;
class Texture;

// What binds a texture property from outside a Texture object.
struct ShaderTextureInfo
{
    TextureID textureID;
    int32_t dimension = 0;
    int32_t vrUsage = 0;
    Vector4f texelSize = Vector4f(1.f, 1.f, 1.f, 1.f);
    Vector4f decodeValues = Vector4f(1.f, 1.f, 0.f, 0.f);
};

// A texture found for program binding; the default has texture ID 0 and the wanted dimension.
struct ShaderTextureLookup
{
    TextureID textureID;
    int32_t dimension;
    int32_t index; // the property, or the built-in slot
    ShaderPropertySource source;
};

class ShaderPropertySheet : public ThreadSharedObject
{
public:
    explicit ShaderPropertySheet(MemLabelIdentifier label) noexcept;

    // A new sheet with one reference, under its label.
    static ShaderPropertySheet* Create(MemLabelIdentifier label) noexcept;

    // Whether the sheet carries per-pass entries besides its properties; plain sheets never do.
    virtual bool HasDynamicEntries() const noexcept { return false; }

    // The same properties, values and hashes as another sheet, in this sheet's storage.
    void CopyFrom(const ShaderPropertySheet& other) noexcept;

    void ReserveProperties(size_t count) noexcept;
    void ReserveValueBytes(size_t bytes) noexcept;

    // Adds a zeroed array property of kind 0 (float), 1 (vector) or 2 (matrix) with count
    // elements, or resizes the existing one; returns its index, -1 when it does not fit.
    int AddArrayProperty(int32_t nameID, ShaderPropertyKind kind, uint32_t count) noexcept;

    // The existing property of that kind, else a new one; flags bit 1 always adds.
    int GetOrAddProperty(int32_t nameID, ShaderPropertyKind kind, uint32_t arraySize,
                         uint32_t flags = 0) noexcept;
    void SetFloat(int32_t nameID, float value, uint32_t flags = 0) noexcept;
    void SetVector(int32_t nameID, const Vector4f& value, uint32_t flags = 0) noexcept;
    void SetMatrix(int32_t nameID, const Matrix4x4f& value) noexcept;
    // Writes count elements (cleared when values is null) into an array property made on first use.
    // Arrays never grow: a count above 1023 or above the existing size is cut, with a warning.
    // Returns the property index, -1 for count 0 or a property that does not fit.
    int SetArray(int32_t nameID, ShaderPropertyKind kind, const void* values, uint32_t count) noexcept;
    void SetFloatArray(int32_t nameID, const float* values, uint32_t count) noexcept;
    void SetVectorArray(int32_t nameID, const Vector4f* values, uint32_t count) noexcept;
    void SetMatrixArray(int32_t nameID, const Matrix4x4f* values, uint32_t count) noexcept;
    // Texture properties keep "_ST", "_TexelSize" and "_HDR" companion vectors. A property
    // declared with one dimension still takes a texture of another, after an error.
    int AddTextureProperty(int32_t nameID, int32_t declaredDimension = kTexDimAny,
                           int32_t defaultTextureName = -1) noexcept;
    // Binds a texture object: its ID, dimension and VR usage, "_TexelSize" from its texel size and
    // GPU size and "_HDR" from its usage mode. With useUnscaled the unscaled ID and the data size
    // stand instead. Null clears the binding.
    void SetTexture(int32_t nameID, const Texture* texture, bool useUnscaled = false) noexcept;
    // The same, then "_ST" from the scale and offset.
    void SetTextureWithScaleOffset(int32_t nameID, const Texture* texture, const Vector2f& scale,
                                   const Vector2f& offset, bool useUnscaled = false) noexcept;
    // Texture ID 0 clears the binding.
    void SetTextureID(int32_t nameID, const ShaderTextureInfo& info) noexcept;
    void SetTextureIDAndSize(int32_t nameID, TextureID textureID, int32_t width, int32_t height,
                             float texelWidth, float texelHeight) noexcept;
    void SetTextureScaleOffset(int32_t nameID, float scaleX, float scaleY, float offsetX,
                               float offsetY) noexcept;
    // Component 0, 1 scale x, y; 2, 3 offset x, y.
    void SetTextureScaleOffsetComponent(int32_t nameID, int component, float value) noexcept;
    void UpdateTextureInfo(int32_t nameID, TextureID textureID, int32_t dimension, int32_t vrUsage) noexcept;
    // Unbinds every property bound to a texture that goes away.
    void ClearTextureID(TextureID textureID) noexcept;
    // One vector of another sheet (index into that sheet), stored unconverted with its gamma and
    // companion marks.
    void CopyVectorProperty(const ShaderPropertySheet& source, int index) noexcept;
    // The binding and the companions the source has; companion indices are this sheet's own.
    void CopyTextureProperty(const ShaderPropertySheet& source, int32_t nameID) noexcept;
    ShaderTextureBinding GetTextureBindingAt(int index) const noexcept;
    // False without a texture property of the name; else its scale (x, y) and offset (z, w), the
    // identity when it keeps none.
    bool GetTextureScaleOffset(int32_t nameID, Vector4f& out) const noexcept;
    void SetBuffer(int32_t nameID, ComputeBufferID buffer) noexcept;
    void Clear() noexcept;

    // The stored value, turned back to gamma space for a gamma colour in linear colour space.
    float GetFloat(int index) const noexcept;
    Vector4f GetVector(int index) const noexcept;
    bool IsGammaColorAt(int index) const noexcept { return (m_Descs[index] & kShaderPropGammaBit) != 0; }

    // XXH32 over the names then the descriptors (the layout hash), and over the values seeded with
    // it (the full hash, returned); an empty sheet hashes to 0. Both are kept for GetHash.
    uint32_t ComputeHash() noexcept;
    uint32_t GetHash() const noexcept { return m_FullHash; }
    uint32_t GetStoredLayoutHash() const noexcept { return m_StoredLayoutHash; }

    // Any kind has the identifier.
    bool HasProperty(int32_t nameID) const noexcept;
    // Byte offset of the texture record of the identifier, or -1.
    int FindTextureValue(int32_t nameID) const noexcept;
    // Adds an array of count elements (capped at 1023 with a warning) unless the property exists;
    // count 0 does nothing.
    void ReserveArray(int32_t nameID, ShaderPropertyKind kind, uint32_t count) noexcept;
    // Replaces one component of a vector; a missing vector starts from defaultValue. x, y and z of
    // gamma colours are converted in a linear colour space, w never.
    void SetVectorComponent(int32_t nameID, int component, float value, const Vector4f& defaultValue,
                            uint32_t flags = 0) noexcept;

    // Index of the first property of this kind with this identifier, or -1.
    int FindPropertyIndex(int32_t nameID, ShaderPropertyKind kind) const noexcept;

    int GetPropertyCount() const noexcept { return int(m_Names.size()); }
    bool IsEmpty() const noexcept { return m_Names.empty(); }
    int32_t GetNameAt(int index) const noexcept { return m_Names[index]; }
    uint32_t GetDescAt(int index) const noexcept { return m_Descs[index]; }
    ShaderPropertyKind GetKindAt(int index) const noexcept;
    // 0 for a plain value, the element count for an array.
    uint32_t GetArraySizeAt(int index) const noexcept
    {
        return (m_Descs[index] >> kShaderPropArraySizeShift) & kShaderPropArraySizeMask;
    }
    uint32_t GetElementCountAt(int index) const noexcept
    {
        const uint32_t size = GetArraySizeAt(index);
        return size == 0 ? 1 : size;
    }
    const uint8_t* GetValueAt(int index) const noexcept
    {
        return m_Values.data() + (m_Descs[index] & kShaderPropOffsetMask);
    }
    uint8_t* GetValueAt(int index) noexcept
    {
        return m_Values.data() + (m_Descs[index] & kShaderPropOffsetMask);
    }
    // The first property of a kind and one past its last.
    int GetKindBegin(ShaderPropertyKind kind) const noexcept { return m_KindStart[kind]; }
    int GetKindEnd(ShaderPropertyKind kind) const noexcept { return m_KindStart[kind + 1]; }
    size_t GetValueByteCount() const noexcept { return m_Values.size(); }
    // The sheet object and the memory its arrays hold.
    size_t GetMemorySize() const noexcept
    {
        return sizeof(*this) + m_Names.capacity() * sizeof(int32_t) + m_Descs.capacity() * sizeof(uint32_t) +
               m_Values.capacity();
    }

    // Two sheets with the same names, kinds, array sizes and offsets share this value: the
    // instancing code looks a property up once for a whole run of such sheets.
    uint64_t GetLayoutHash() const noexcept;

    // The flattened form: the six kind boundaries (24 bytes), the identifiers, the descriptors, the
    // value bytes, then the full hash and the layout hash (4 bytes each), as last computed.
    size_t GetFlattenedSize() const noexcept;
    // Writes the flattened form into a block of GetFlattenedSize bytes; false when it is smaller.
    bool Flatten(void* destination, size_t size) const noexcept;
    // A new sheet (one reference) with its own copy of flattened bytes, or null with an error for
    // bytes that are not a well-formed sheet. A copy, not a view: the command stream that carries
    // the bytes reuses them, and a sheet must stay valid after it.
    static ShaderPropertySheet* Unflatten(const void* bytes, size_t size, MemLabelIdentifier label) noexcept;

    static uint32_t GetElementSize(ShaderPropertyKind kind) noexcept;

    // Values for program binding: the local sheet, then the global one, then (for tagged names)
    // the device's built-in slot, then a static default (zero, or the identity matrix). Either
    // sheet and the built-ins may be null. Never fails.
    static ShaderPropertyLookup LookupFloat(const ShaderPropertySheet* local,
                                            const ShaderPropertySheet* global,
                                            const BuiltinShaderParamValues* builtins,
                                            int32_t nameID) noexcept;
    static ShaderPropertyLookup LookupVector(const ShaderPropertySheet* local,
                                             const ShaderPropertySheet* global,
                                             const BuiltinShaderParamValues* builtins,
                                             int32_t nameID) noexcept;
    static ShaderPropertyLookup LookupMatrix(const ShaderPropertySheet* local,
                                             const ShaderPropertySheet* global,
                                             const BuiltinShaderParamValues* builtins,
                                             int32_t nameID) noexcept;
    // A texture of the wanted dimension (1 any): a built-in slot for a built-in name, else the local
    // then the global sheet, each falling back to the built-in default its record names.
    static ShaderTextureLookup LookupTextureWithDimension(const ShaderPropertySheet* local,
                                                          const ShaderPropertySheet* global,
                                                          const BuiltinShaderParamValues* builtins,
                                                          int32_t nameID, int32_t wantedDimension) noexcept;
    // No built-in step; a local handle 0 does not count as found.
    static ShaderPropertyLookup LookupBuffer(const ShaderPropertySheet* local,
                                             const ShaderPropertySheet* global, int32_t nameID) noexcept;

protected:
    ~ShaderPropertySheet() noexcept override = default;

private:
    friend class DynamicPropertySheet;

    // Adds a zeroed property at the end of its kind's range; -1 when the value bytes are full.
    int AddProperty(int32_t nameID, ShaderPropertyKind kind, uint32_t arraySize) noexcept;
    enum TextureCompanion
    {
        kCompanionScaleOffset = 0,
        kCompanionTexelSize = 1,
        kCompanionDecode = 2,
    };
    // The record's byte offset, adding a fresh record when missing; -1 when it does not fit.
    int FindOrAddTextureRecord(int32_t nameID) noexcept;
    ShaderTextureBinding ReadTextureRecord(int offset) const noexcept;
    void WriteTextureRecord(int offset, const ShaderTextureBinding& record) noexcept;
    // Binds and checks the declared dimension, as every setter does.
    void BindTextureRecord(int32_t nameID, int offset, TextureID textureID, int32_t dimension,
                           int32_t vrUsage) noexcept;
    void SetCompanion(int32_t nameID, int recordOffset, TextureCompanion which,
                      const Vector4f& value) noexcept;
    bool GetCompanion(int recordOffset, TextureCompanion which, Vector4f& out) const noexcept;
    void WriteConverted(int index, const float* values, uint32_t components) noexcept;
    void SetValues(int32_t nameID, ShaderPropertyKind kind, const void* values, uint32_t count,
                   uint32_t arraySize) noexcept;

    dynamic_array<int32_t> m_Names;  // grouped by kind
    dynamic_array<uint32_t> m_Descs; // one per name
    dynamic_array<uint8_t> m_Values; // 4-byte aligned values
    int32_t m_KindStart[kShaderPropKindCount + 1];
    mutable uint64_t m_LayoutHash;
    mutable bool m_LayoutHashValid;
    uint32_t m_FullHash;
    uint32_t m_StoredLayoutHash;
};

// A sheet that render loops fill with many floats, vectors and matrices: additions wait in a pending
// list (their value bytes are reserved at once) and are merged in one pass, instead of shifting the
// names of later kinds on every insertion.
class DynamicPropertySheet : public ShaderPropertySheet
{
public:
    explicit DynamicPropertySheet(MemLabelIdentifier label) noexcept;
    static DynamicPropertySheet* Create(MemLabelIdentifier label) noexcept;

    // A zeroed float, vector or matrix (array size 0 for a plain value) that joins the sheet at the
    // next flush; the byte offset of its value, -1 for another kind or when the bytes are full.
    int AddPendingProperty(int32_t nameID, ShaderPropertyKind kind, uint32_t arraySize) noexcept;
    int GetPendingCount() const noexcept { return int(m_Pending.size()); }
    bool HasDynamicEntries() const noexcept override { return !m_Pending.empty(); }
    // Each pending property follows the existing ones of its kind, in the order added. Values stay
    // where they are: descriptors locate them.
    void FlushPendingProperties() noexcept;

protected:
    ~DynamicPropertySheet() noexcept override = default;

private:
    struct Pending
    {
        ShaderPropertyKind kind;
        int32_t nameID;
        uint32_t desc;
    };
    dynamic_array<Pending> m_Pending;
};

// The flattened form the render-thread command stream carries; the hashes travel with it.
struct ShaderPropertySheetFlatHead
{
    int32_t kindStart[kShaderPropKindCount + 1]; // 6 x 4 bytes; entry 5 is the property count
};
static_assert(sizeof(ShaderPropertySheetFlatHead) == 24, "six kind boundaries");
enum : size_t
{
    kShaderPropFlatFixedBytes = 24 + 8, // the boundaries, then the full and layout hashes at the end
};
