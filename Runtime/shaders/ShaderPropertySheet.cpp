#include "Runtime/shaders/ShaderPropertySheet.h"

#include <xxhash.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/core/hash/SpookyV2.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/shaders/ShaderPropertyName.h"

namespace
{
const uint32_t kSheetHashSeed = 0x8f37154bu;

float SheetGammaToLinear(float x)
{
    if (x <= 0.04045f)
        return x / 12.92f;
    if (x < 1.f)
        return std::pow((x + 0.055f) / 1.055f, 2.4f);
    if (x == 1.f)
        return 1.f;
    return std::pow(x, 2.2f);
}

float SheetLinearToGamma(float x)
{
    if (x <= 0.f)
        return 0.f;
    if (x <= 0.0031308f)
        return 12.92f * x;
    if (x < 1.f)
        return 1.055f * std::pow(x, 0.4166667f) - 0.055f;
    if (x == 1.f)
        return 1.f;
    return std::pow(x, 0.45454547f);
}

bool SheetColorSpaceIsLinear()
{
    return GetActiveColorSpace() == 1;
}
} // namespace

ShaderPropertySheet::ShaderPropertySheet(MemLabelIdentifier label) noexcept
    : ThreadSharedObject(label), m_Names(label), m_Descs(label), m_Values(label), m_KindStart(),
      m_LayoutHash(0), m_LayoutHashValid(false), m_FullHash(0), m_StoredLayoutHash(0)
{
}

ShaderPropertySheet* ShaderPropertySheet::Create(MemLabelIdentifier label) noexcept
{
    return VEMRO_NEW(ShaderPropertySheet, label)(label);
}

uint32_t ShaderPropertySheet::GetElementSize(ShaderPropertyKind kind) noexcept
{
    switch (kind)
    {
    case kShaderPropFloat:
        return 4;
    case kShaderPropVector:
        return 16;
    case kShaderPropMatrix:
        return 64;
    case kShaderPropTexture:
        return sizeof(ShaderTextureBinding);
    case kShaderPropBuffer:
        return 4;
    default:
        return 0;
    }
}

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& other) noexcept
{
    if (&other == this)
        return;
    m_Names = other.m_Names;
    m_Descs = other.m_Descs;
    m_Values = other.m_Values;
    for (int k = 0; k <= kShaderPropKindCount; ++k)
        m_KindStart[k] = other.m_KindStart[k];
    m_LayoutHashValid = false;
    m_FullHash = other.m_FullHash;
    m_StoredLayoutHash = other.m_StoredLayoutHash;
}

void ShaderPropertySheet::ReserveProperties(size_t count) noexcept
{
    m_Names.reserve(count);
    m_Descs.reserve(count);
}

void ShaderPropertySheet::ReserveValueBytes(size_t bytes) noexcept
{
    m_Values.reserve(bytes);
}

ShaderPropertyKind ShaderPropertySheet::GetKindAt(int index) const noexcept
{
    int kind = 0;
    while (kind + 1 < kShaderPropKindCount && index >= m_KindStart[kind + 1])
        ++kind;
    return ShaderPropertyKind(kind);
}

int ShaderPropertySheet::FindPropertyIndex(int32_t nameID, ShaderPropertyKind kind) const noexcept
{
    if (kind < 0 || kind >= kShaderPropKindCount)
        return -1;
    for (int i = m_KindStart[kind]; i < m_KindStart[kind + 1]; ++i)
        if (m_Names[i] == nameID)
            return i;
    return -1;
}

int ShaderPropertySheet::AddProperty(int32_t nameID, ShaderPropertyKind kind, uint32_t arraySize) noexcept
{
    const uint32_t elements = arraySize == 0 ? 1 : arraySize;
    if (arraySize > kShaderPropArraySizeMask)
        return -1;
    const size_t offset = m_Values.size();
    const size_t bytes = size_t(GetElementSize(kind)) * elements;
    if (offset + bytes > kShaderPropMaxValueBytes)
    {
        // A descriptor keeps 20 bits of offset: a property ending further would wrap onto others.
        ErrorString("ShaderPropertySheet: property values exceed the sheet's capacity");
        return -1;
    }
    m_Values.resize_initialized(offset + bytes, 0);
    const int index = m_KindStart[kind + 1];
    m_Names.insert(m_Names.begin() + index, nameID);
    m_Descs.insert(m_Descs.begin() + index, uint32_t(offset) | (arraySize << kShaderPropArraySizeShift));
    for (int k = kind + 1; k <= kShaderPropKindCount; ++k)
        ++m_KindStart[k];
    m_LayoutHashValid = false;
    return index;
}

int ShaderPropertySheet::GetOrAddProperty(int32_t nameID, ShaderPropertyKind kind, uint32_t arraySize,
                                          uint32_t flags) noexcept
{
    const int index = (flags & kShaderPropFlagForceNew) != 0 ? -1 : FindPropertyIndex(nameID, kind);
    if (index < 0)
        return AddProperty(nameID, kind, arraySize);
    if (GetArraySizeAt(index) == arraySize)
        return index;
    // A new size takes fresh room at the end; the old bytes stay unused until the sheet is cleared.
    const uint32_t elements = arraySize == 0 ? 1 : arraySize;
    const size_t offset = m_Values.size();
    const size_t bytes = size_t(GetElementSize(kind)) * elements;
    if (arraySize > kShaderPropArraySizeMask || offset + bytes > kShaderPropMaxValueBytes)
    {
        ErrorString("ShaderPropertySheet: property values exceed the sheet's capacity");
        return -1;
    }
    m_Values.resize_initialized(offset + bytes, 0);
    m_Descs[index] = (m_Descs[index] & (kShaderPropGammaBit | kShaderPropCompanionBit)) | uint32_t(offset) |
                     (arraySize << kShaderPropArraySizeShift);
    m_LayoutHashValid = false;
    return index;
}

int ShaderPropertySheet::AddArrayProperty(int32_t nameID, ShaderPropertyKind kind, uint32_t count) noexcept
{
    if (kind != kShaderPropFloat && kind != kShaderPropVector && kind != kShaderPropMatrix)
        return -1;
    const int index = GetOrAddProperty(nameID, kind, count);
    if (index >= 0)
        std::memset(GetValueAt(index), 0, size_t(GetElementSize(kind)) * GetElementCountAt(index));
    return index;
}

void ShaderPropertySheet::SetValues(int32_t nameID, ShaderPropertyKind kind, const void* values,
                                    uint32_t count, uint32_t arraySize) noexcept
{
    const int index = GetOrAddProperty(nameID, kind, arraySize);
    if (index >= 0 && count > 0)
        std::memcpy(GetValueAt(index), values, size_t(GetElementSize(kind)) * count);
}

void ShaderPropertySheet::WriteConverted(int index, const float* values, uint32_t components) noexcept
{
    float converted[4];
    std::memcpy(converted, values, components * sizeof(float));
    if (IsGammaColorAt(index) && SheetColorSpaceIsLinear())
        for (uint32_t c = 0; c < components && c < 3; ++c) // alpha stays linear
            converted[c] = SheetGammaToLinear(converted[c]);
    std::memcpy(GetValueAt(index), converted, components * sizeof(float));
}

void ShaderPropertySheet::SetFloat(int32_t nameID, float value, uint32_t flags) noexcept
{
    const int index = GetOrAddProperty(nameID, kShaderPropFloat, 0, flags);
    if (index < 0)
        return;
    if (flags & kShaderPropFlagGamma)
        m_Descs[index] |= kShaderPropGammaBit;
    WriteConverted(index, &value, 1);
}

void ShaderPropertySheet::SetVector(int32_t nameID, const Vector4f& value, uint32_t flags) noexcept
{
    const int index = GetOrAddProperty(nameID, kShaderPropVector, 0, flags);
    if (index < 0)
        return;
    if (flags & kShaderPropFlagGamma)
        m_Descs[index] |= kShaderPropGammaBit;
    WriteConverted(index, &value.x, 4);
}

float ShaderPropertySheet::GetFloat(int index) const noexcept
{
    float value;
    std::memcpy(&value, GetValueAt(index), sizeof(value));
    return IsGammaColorAt(index) && SheetColorSpaceIsLinear() ? SheetLinearToGamma(value) : value;
}

Vector4f ShaderPropertySheet::GetVector(int index) const noexcept
{
    Vector4f value;
    std::memcpy(&value, GetValueAt(index), sizeof(value));
    if (IsGammaColorAt(index) && SheetColorSpaceIsLinear())
    {
        value.x = SheetLinearToGamma(value.x);
        value.y = SheetLinearToGamma(value.y);
        value.z = SheetLinearToGamma(value.z);
    }
    return value;
}

bool ShaderPropertySheet::HasProperty(int32_t nameID) const noexcept
{
    for (int32_t name : m_Names)
        if (name == nameID)
            return true;
    return false;
}

int ShaderPropertySheet::FindTextureValue(int32_t nameID) const noexcept
{
    const int index = FindPropertyIndex(nameID, kShaderPropTexture);
    return index < 0 ? -1 : int(m_Descs[index] & kShaderPropOffsetMask);
}

void ShaderPropertySheet::ReserveArray(int32_t nameID, ShaderPropertyKind kind, uint32_t count) noexcept
{
    if (count == 0 || FindPropertyIndex(nameID, kind) >= 0)
        return;
    if (count > kShaderPropMaxArraySize)
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).",
                      ShaderPropertyName::GetName(nameID), int(count), int(kShaderPropMaxArraySize));
        WarningString(message);
        count = kShaderPropMaxArraySize;
    }
    const int index = AddProperty(nameID, kind, count);
    (void)index;
}

void ShaderPropertySheet::SetVectorComponent(int32_t nameID, int component, float value,
                                             const Vector4f& defaultValue, uint32_t flags) noexcept
{
    if (component < 0 || component > 3)
        return;
    const bool linear = SheetColorSpaceIsLinear();
    int index = FindPropertyIndex(nameID, kShaderPropVector);
    Vector4f current;
    if (index >= 0)
        std::memcpy(&current, GetValueAt(index), sizeof(current));
    else
    {
        current = defaultValue;
        if ((flags & kShaderPropFlagGamma) && linear && component != 3)
        {
            current.x = SheetGammaToLinear(current.x);
            current.y = SheetGammaToLinear(current.y);
            current.z = SheetGammaToLinear(current.z);
        }
        index = GetOrAddProperty(nameID, kShaderPropVector, 0, flags);
        if (index < 0)
            return;
    }
    if (flags & kShaderPropFlagGamma)
        m_Descs[index] |= kShaderPropGammaBit;
    (&current.x)[component] =
        IsGammaColorAt(index) && linear && component != 3 ? SheetGammaToLinear(value) : value;
    std::memcpy(GetValueAt(index), &current, sizeof(current));
}

int ShaderPropertySheet::SetArray(int32_t nameID, ShaderPropertyKind kind, const void* values,
                                  uint32_t count) noexcept
{
    if (count == 0)
        return -1;
    if (count > kShaderPropMaxArraySize)
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).",
                      ShaderPropertyName::GetName(nameID), int(count), int(kShaderPropMaxArraySize));
        WarningString(message);
        count = kShaderPropMaxArraySize;
    }
    int index = FindPropertyIndex(nameID, kind);
    if (index < 0)
        index = AddProperty(nameID, kind, count);
    if (index < 0)
        return -1;
    const uint32_t existing = GetElementCountAt(index);
    if (existing < count)
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                      ShaderPropertyName::GetName(nameID), int(count), int(existing));
        WarningString(message);
        count = existing;
    }
    const size_t bytes = size_t(GetElementSize(kind)) * count;
    if (values != nullptr)
        std::memcpy(GetValueAt(index), values, bytes);
    else
        std::memset(GetValueAt(index), 0, bytes);
    return index;
}

void ShaderPropertySheet::SetMatrix(int32_t nameID, const Matrix4x4f& value) noexcept
{
    SetValues(nameID, kShaderPropMatrix, &value, 1, 0);
}

void ShaderPropertySheet::SetFloatArray(int32_t nameID, const float* values, uint32_t count) noexcept
{
    SetArray(nameID, kShaderPropFloat, values, count);
}

void ShaderPropertySheet::SetVectorArray(int32_t nameID, const Vector4f* values, uint32_t count) noexcept
{
    SetArray(nameID, kShaderPropVector, values, count);
}

void ShaderPropertySheet::SetMatrixArray(int32_t nameID, const Matrix4x4f* values, uint32_t count) noexcept
{
    SetArray(nameID, kShaderPropMatrix, values, count);
}

namespace
{
const char* const kSheetCompanionSuffixes[3] = {"_ST", "_TexelSize", "_HDR"};

const char* SheetTextureDimensionName(int32_t dimension)
{
    static const char* const names[] = {"NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray"};
    return dimension >= 0 && dimension < 7 ? names[dimension] : "unknown";
}

const Vector4f kSheetDefaultScaleOffset(1.f, 1.f, 0.f, 0.f);
const Vector4f kSheetDefaultTexelSize(1.f, 1.f, 1.f, 1.f);
const Vector4f kSheetDefaultDecode(1.f, 1.f, 0.f, 0.f);

// Scale near 1 and offset near 0 become exact so that shaders and batching see the identity.
Vector4f SnapSheetScaleOffset(Vector4f value)
{
    const float epsilon = 1e-6f;
    if (std::fabs(value.x - 1.f) <= epsilon && std::fabs(value.y - 1.f) <= epsilon)
        value.x = value.y = 1.f;
    if (std::fabs(value.z) <= epsilon && std::fabs(value.w) <= epsilon)
        value.z = value.w = 0.f;
    return value;
}
} // namespace

ShaderTextureBinding ShaderPropertySheet::ReadTextureRecord(int offset) const noexcept
{
    ShaderTextureBinding record;
    std::memcpy(&record, m_Values.data() + offset, sizeof(record));
    return record;
}

void ShaderPropertySheet::WriteTextureRecord(int offset, const ShaderTextureBinding& record) noexcept
{
    std::memcpy(m_Values.data() + offset, &record, sizeof(record));
}

ShaderTextureBinding ShaderPropertySheet::GetTextureBindingAt(int index) const noexcept
{
    return ReadTextureRecord(int(m_Descs[index] & kShaderPropOffsetMask));
}

int ShaderPropertySheet::AddTextureProperty(int32_t nameID, int32_t declaredDimension,
                                            int32_t defaultTextureName) noexcept
{
    const int index = AddProperty(nameID, kShaderPropTexture, 0);
    if (index < 0)
        return -1;
    const int offset = int(m_Descs[index] & kShaderPropOffsetMask);
    ShaderTextureBinding record;
    record.declaredDimension = declaredDimension;
    record.defaultTextureName = defaultTextureName;
    WriteTextureRecord(offset, record);
    SetCompanion(nameID, offset, kCompanionScaleOffset, kSheetDefaultScaleOffset);
    SetCompanion(nameID, offset, kCompanionTexelSize, kSheetDefaultTexelSize);
    SetCompanion(nameID, offset, kCompanionDecode, kSheetDefaultDecode);
    // The companions are vectors: they come before the textures and move this one's index.
    return FindPropertyIndex(nameID, kShaderPropTexture);
}

int ShaderPropertySheet::FindOrAddTextureRecord(int32_t nameID) noexcept
{
    int index = FindPropertyIndex(nameID, kShaderPropTexture);
    if (index < 0)
        index = AddTextureProperty(nameID);
    return index < 0 ? -1 : int(m_Descs[index] & kShaderPropOffsetMask);
}

void ShaderPropertySheet::SetCompanion(int32_t nameID, int recordOffset, TextureCompanion which,
                                       const Vector4f& value) noexcept
{
    ShaderTextureBinding record = ReadTextureRecord(recordOffset);
    int32_t* slot = which == kCompanionScaleOffset ? &record.scaleOffsetIndex
                    : which == kCompanionTexelSize ? &record.texelSizeIndex
                                                   : &record.decodeIndex;
    const int vectorStart = m_KindStart[kShaderPropVector];
    if (*slot < 0 || *slot >= m_KindStart[kShaderPropVector + 1] - vectorStart)
    {
        const char* base = ShaderPropertyName::GetName(nameID);
        char name[512];
        std::snprintf(name, sizeof(name), "%s%s", base != nullptr ? base : "",
                      kSheetCompanionSuffixes[which]);
        const int index = GetOrAddProperty(ShaderPropertyName::GetID(name), kShaderPropVector, 0);
        if (index < 0)
            return;
        m_Descs[index] |= kShaderPropCompanionBit;
        *slot = index - m_KindStart[kShaderPropVector];
        WriteTextureRecord(recordOffset, record);
    }
    std::memcpy(GetValueAt(m_KindStart[kShaderPropVector] + *slot), &value, sizeof(value));
}

bool ShaderPropertySheet::GetCompanion(int recordOffset, TextureCompanion which, Vector4f& out) const noexcept
{
    const ShaderTextureBinding record = ReadTextureRecord(recordOffset);
    const int32_t slot = which == kCompanionScaleOffset ? record.scaleOffsetIndex
                         : which == kCompanionTexelSize ? record.texelSizeIndex
                                                        : record.decodeIndex;
    if (slot < 0 || slot >= m_KindStart[kShaderPropVector + 1] - m_KindStart[kShaderPropVector])
        return false;
    std::memcpy(&out, GetValueAt(m_KindStart[kShaderPropVector] + slot), sizeof(out));
    return true;
}

void ShaderPropertySheet::BindTextureRecord(int32_t nameID, int offset, TextureID textureID,
                                            int32_t dimension, int32_t vrUsage) noexcept
{
    ShaderTextureBinding record = ReadTextureRecord(offset);
    record.textureID = textureID;
    record.dimension = dimension;
    if ((textureID.m_ID != 0 || dimension != 0) && record.declaredDimension != kTexDimAny &&
        record.declaredDimension != dimension)
    {
        const char* name = ShaderPropertyName::GetName(nameID);
        char message[512];
        std::snprintf(message, sizeof(message),
                      "Error assigning %s texture to %s texture property '%s': Dimensions must match",
                      SheetTextureDimensionName(dimension),
                      SheetTextureDimensionName(record.declaredDimension), name != nullptr ? name : "");
        ErrorString(message);
    }
    record.vrUsage = vrUsage;
    WriteTextureRecord(offset, record);
}

void ShaderPropertySheet::SetTextureID(int32_t nameID, const ShaderTextureInfo& info) noexcept
{
    const int offset = FindOrAddTextureRecord(nameID);
    if (offset < 0)
        return;
    if (info.textureID.m_ID == 0)
    {
        BindTextureRecord(nameID, offset, TextureID(), 0, 0);
        SetCompanion(nameID, offset, kCompanionTexelSize, kSheetDefaultTexelSize);
        SetCompanion(nameID, offset, kCompanionDecode, kSheetDefaultDecode);
        return;
    }
    BindTextureRecord(nameID, offset, info.textureID, info.dimension, info.vrUsage);
    SetCompanion(nameID, offset, kCompanionTexelSize, info.texelSize);
    SetCompanion(nameID, offset, kCompanionDecode, info.decodeValues);
}

void ShaderPropertySheet::SetTexture(int32_t nameID, const Texture* texture, bool useUnscaled) noexcept
{
    ShaderTextureInfo info;
    if (texture != nullptr)
    {
        info.textureID = useUnscaled ? texture->GetUnscaledTextureID() : texture->GetTextureID();
        info.dimension = texture->GetDimension();
        info.vrUsage = texture->GetVRUsage();
        float texelX = 1.0f;
        float texelY = 1.0f;
        texture->GetTexelSize(texelX, texelY);
        const int32_t width = useUnscaled ? texture->GetDataWidth() : texture->GetGPUWidth();
        const int32_t height = useUnscaled ? texture->GetDataHeight() : texture->GetGPUHeight();
        info.texelSize = Vector4f(texelX, texelY, float(width), float(height));
        const int32_t colorSpace = SheetColorSpaceIsLinear() ? texture->GetStoredColorSpace() : 0;
        const TextureDecodeValues decode =
            GetTextureDecodeValues(texture->GetLightmapFormat(), colorSpace != 0);
        info.decodeValues = Vector4f(decode.x, decode.y, decode.z, decode.w);
    }
    // A texture without an ID still binds its dimension, so that a mismatch is reported.
    const int offset = FindOrAddTextureRecord(nameID);
    if (offset < 0)
        return;
    if (texture == nullptr)
    {
        SetTextureID(nameID, info);
        return;
    }
    BindTextureRecord(nameID, offset, info.textureID, info.dimension, info.vrUsage);
    SetCompanion(nameID, offset, kCompanionTexelSize, info.texelSize);
    SetCompanion(nameID, offset, kCompanionDecode, info.decodeValues);
}

void ShaderPropertySheet::SetTextureWithScaleOffset(int32_t nameID, const Texture* texture,
                                                    const Vector2f& scale, const Vector2f& offset,
                                                    bool useUnscaled) noexcept
{
    SetTexture(nameID, texture, useUnscaled);
    SetTextureScaleOffset(nameID, scale.x, scale.y, offset.x, offset.y);
}

void ShaderPropertySheet::CopyVectorProperty(const ShaderPropertySheet& source, int index) noexcept
{
    if (index < source.m_KindStart[kShaderPropVector] || index >= source.m_KindStart[kShaderPropVector + 1])
        return;
    const int target = GetOrAddProperty(source.m_Names[index], kShaderPropVector, 0);
    if (target < 0)
        return;
    std::memcpy(GetValueAt(target), source.GetValueAt(index), sizeof(Vector4f));
    m_Descs[target] |= source.m_Descs[index] & (kShaderPropGammaBit | kShaderPropCompanionBit);
}

void ShaderPropertySheet::SetTextureIDAndSize(int32_t nameID, TextureID textureID, int32_t width,
                                              int32_t height, float texelWidth, float texelHeight) noexcept
{
    ShaderTextureInfo info;
    info.textureID = textureID;
    if (textureID.m_ID != 0)
    {
        info.dimension = kTexDim2D;
        info.texelSize = Vector4f(texelWidth, texelHeight, float(width), float(height));
    }
    SetTextureID(nameID, info);
}

void ShaderPropertySheet::SetTextureScaleOffset(int32_t nameID, float scaleX, float scaleY, float offsetX,
                                                float offsetY) noexcept
{
    const int offset = FindOrAddTextureRecord(nameID);
    if (offset >= 0)
        SetCompanion(nameID, offset, kCompanionScaleOffset,
                     SnapSheetScaleOffset(Vector4f(scaleX, scaleY, offsetX, offsetY)));
}

bool ShaderPropertySheet::GetTextureScaleOffset(int32_t nameID, Vector4f& out) const noexcept
{
    const int index = FindPropertyIndex(nameID, kShaderPropTexture);
    if (index < 0)
        return false;
    out = kSheetDefaultScaleOffset;
    GetCompanion(int(m_Descs[index] & kShaderPropOffsetMask), kCompanionScaleOffset, out);
    return true;
}

void ShaderPropertySheet::SetTextureScaleOffsetComponent(int32_t nameID, int component, float value) noexcept
{
    if (component < 0 || component > 3)
        return;
    const int offset = FindOrAddTextureRecord(nameID);
    if (offset < 0)
        return;
    Vector4f current = kSheetDefaultScaleOffset;
    GetCompanion(offset, kCompanionScaleOffset, current);
    (&current.x)[component] = value;
    SetCompanion(nameID, offset, kCompanionScaleOffset, SnapSheetScaleOffset(current));
}

void ShaderPropertySheet::UpdateTextureInfo(int32_t nameID, TextureID textureID, int32_t dimension,
                                            int32_t vrUsage) noexcept
{
    const int offset = FindOrAddTextureRecord(nameID);
    if (offset >= 0)
        BindTextureRecord(nameID, offset, textureID, dimension, vrUsage);
}

void ShaderPropertySheet::ClearTextureID(TextureID textureID) noexcept
{
    for (int i = m_KindStart[kShaderPropTexture]; i < m_KindStart[kShaderPropTexture + 1]; ++i)
    {
        const int offset = int(m_Descs[i] & kShaderPropOffsetMask);
        ShaderTextureBinding record = ReadTextureRecord(offset);
        if (record.textureID == textureID)
        {
            record.textureID = TextureID();
            WriteTextureRecord(offset, record);
        }
    }
}

void ShaderPropertySheet::CopyTextureProperty(const ShaderPropertySheet& source, int32_t nameID) noexcept
{
    const int sourceIndex = source.FindPropertyIndex(nameID, kShaderPropTexture);
    if (sourceIndex < 0 || &source == this)
        return;
    const int sourceOffset = int(source.m_Descs[sourceIndex] & kShaderPropOffsetMask);
    const ShaderTextureBinding from = source.ReadTextureRecord(sourceOffset);
    int index = FindPropertyIndex(nameID, kShaderPropTexture);
    if (index < 0)
        index = AddProperty(nameID, kShaderPropTexture, 0);
    if (index < 0)
        return;
    const int offset = int(m_Descs[index] & kShaderPropOffsetMask);
    ShaderTextureBinding record = from;
    record.scaleOffsetIndex = record.texelSizeIndex = record.decodeIndex = -1;
    WriteTextureRecord(offset, record);
    const TextureCompanion companions[3] = {kCompanionScaleOffset, kCompanionTexelSize, kCompanionDecode};
    for (TextureCompanion which : companions)
    {
        Vector4f value;
        if (source.GetCompanion(sourceOffset, which, value))
            SetCompanion(nameID, offset, which, value);
    }
}

void ShaderPropertySheet::SetBuffer(int32_t nameID, ComputeBufferID buffer) noexcept
{
    SetValues(nameID, kShaderPropBuffer, &buffer.m_ID, 1, 0);
}

void ShaderPropertySheet::Clear() noexcept
{
    m_Names.clear();
    m_Descs.clear();
    m_Values.clear();
    for (int32_t& start : m_KindStart)
        start = 0;
    m_LayoutHashValid = false;
    m_FullHash = 0;
    m_StoredLayoutHash = 0;
}

uint32_t ShaderPropertySheet::ComputeHash() noexcept
{
    if (m_Names.empty())
    {
        m_FullHash = 0;
        m_StoredLayoutHash = 0;
        return 0;
    }
    uint32_t layout = XXH32(m_Names.data(), m_Names.size() * sizeof(int32_t), kSheetHashSeed);
    layout = XXH32(m_Descs.data(), m_Descs.size() * sizeof(uint32_t), layout);
    m_StoredLayoutHash = layout;
    m_FullHash = XXH32(m_Values.data(), m_Values.size(), layout);
    return m_FullHash;
}

namespace
{
ShaderPropertyLookup LookupSheetValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                      int32_t nameID, ShaderPropertyKind kind, bool skipZeroHandles)
{
    const ShaderPropertySheet* sheets[2] = {local, global};
    for (int s = 0; s < 2; ++s)
    {
        if (sheets[s] == nullptr)
            continue;
        const int index = sheets[s]->FindPropertyIndex(nameID, kind);
        if (index < 0)
            continue;
        if (skipZeroHandles)
        {
            int32_t handle;
            std::memcpy(&handle, sheets[s]->GetValueAt(index), sizeof(handle));
            if (handle == 0)
                continue;
        }
        return ShaderPropertyLookup{sheets[s]->GetValueAt(index), index, sheets[s]->GetElementCountAt(index),
                                    s == 0 ? kShaderPropSourceLocal : kShaderPropSourceGlobal};
    }
    return ShaderPropertyLookup{nullptr, -1, 1, kShaderPropSourceDefault};
}

const float kSheetDefaultZeros[16] = {};
const Matrix4x4f& SheetDefaultIdentity()
{
    return Matrix4x4f::identity;
}

ShaderPropertyLookup LookupSheetNumbers(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                        const BuiltinShaderParamValues* builtins, int32_t nameID,
                                        ShaderPropertyKind kind)
{
    const void* fallback = kind == kShaderPropMatrix ? static_cast<const void*>(&SheetDefaultIdentity())
                                                     : static_cast<const void*>(kSheetDefaultZeros);
    if (nameID == -1)
        return ShaderPropertyLookup{fallback, -1, 1, kShaderPropSourceNone};
    if (ShaderPropertyName::IsBuiltin(nameID))
    {
        const uint32_t tag = ShaderPropertyName::GetBuiltinTag(nameID);
        const int index = ShaderPropertyName::GetBuiltinIndex(nameID);
        if (builtins != nullptr && tag == kShaderPropBuiltinMatrixTag && index < kShaderMatCount)
            return ShaderPropertyLookup{&builtins->GetMatrix(index), index,
                                        GetBuiltinMatrixParamArraySize(index), kShaderPropSourceBuiltin};
        if (builtins != nullptr && tag == kShaderPropBuiltinVectorTag && index < kShaderVecCount)
            return ShaderPropertyLookup{&builtins->GetVector(index), index,
                                        GetBuiltinVectorParamArraySize(index), kShaderPropSourceBuiltin};
        return ShaderPropertyLookup{fallback, -1, 1, kShaderPropSourceDefault};
    }
    ShaderPropertyLookup found = LookupSheetValue(local, global, nameID, kind, false);
    if (found.value == nullptr)
        found.value = fallback;
    return found;
}
} // namespace

ShaderPropertyLookup ShaderPropertySheet::LookupFloat(const ShaderPropertySheet* local,
                                                      const ShaderPropertySheet* global,
                                                      const BuiltinShaderParamValues* builtins,
                                                      int32_t nameID) noexcept
{
    return LookupSheetNumbers(local, global, builtins, nameID, kShaderPropFloat);
}

ShaderPropertyLookup ShaderPropertySheet::LookupVector(const ShaderPropertySheet* local,
                                                       const ShaderPropertySheet* global,
                                                       const BuiltinShaderParamValues* builtins,
                                                       int32_t nameID) noexcept
{
    return LookupSheetNumbers(local, global, builtins, nameID, kShaderPropVector);
}

ShaderPropertyLookup ShaderPropertySheet::LookupMatrix(const ShaderPropertySheet* local,
                                                       const ShaderPropertySheet* global,
                                                       const BuiltinShaderParamValues* builtins,
                                                       int32_t nameID) noexcept
{
    return LookupSheetNumbers(local, global, builtins, nameID, kShaderPropMatrix);
}

ShaderTextureLookup ShaderPropertySheet::LookupTextureWithDimension(const ShaderPropertySheet* local,
                                                                    const ShaderPropertySheet* global,
                                                                    const BuiltinShaderParamValues* builtins,
                                                                    int32_t nameID,
                                                                    int32_t wantedDimension) noexcept
{
    const auto builtinSlot = [&](int32_t id, ShaderTextureLookup& out)
    {
        if (builtins == nullptr || nameID == -1 ||
            ShaderPropertyName::GetBuiltinTag(id) != kShaderPropBuiltinTexEnvTag)
            return false;
        const int index = ShaderPropertyName::GetBuiltinIndex(id);
        if (index < 0 || index >= kShaderTexEnvCount ||
            !builtins->GetTexEnv(index).IsUsableFor(wantedDimension))
            return false;
        const TexEnvValue& slot = builtins->GetTexEnv(index);
        out = ShaderTextureLookup{slot.textureID, slot.dimension, index, kShaderPropSourceBuiltin};
        return true;
    };
    ShaderTextureLookup found{};
    if (builtinSlot(nameID, found))
        return found;
    const ShaderPropertySheet* sheets[2] = {local, global};
    for (int s = 0; s < 2; ++s)
    {
        if (sheets[s] == nullptr)
            continue;
        const int index = sheets[s]->FindPropertyIndex(nameID, kShaderPropTexture);
        if (index < 0)
            continue;
        const ShaderTextureBinding record = sheets[s]->GetTextureBindingAt(index);
        if (record.IsUsableFor(wantedDimension))
            return ShaderTextureLookup{record.textureID, record.dimension, index,
                                       s == 0 ? kShaderPropSourceLocal : kShaderPropSourceGlobal};
        if (record.defaultTextureName != -1 && builtinSlot(record.defaultTextureName, found))
            return found;
    }
    return ShaderTextureLookup{TextureID(), wantedDimension, -1, kShaderPropSourceDefault};
}

ShaderPropertyLookup ShaderPropertySheet::LookupBuffer(const ShaderPropertySheet* local,
                                                       const ShaderPropertySheet* global,
                                                       int32_t nameID) noexcept
{
    if (nameID == -1)
        return ShaderPropertyLookup{kSheetDefaultZeros, -1, 1, kShaderPropSourceNone};
    ShaderPropertyLookup found = LookupSheetValue(local, global, nameID, kShaderPropBuffer, true);
    if (found.value == nullptr)
        found.value = kSheetDefaultZeros;
    return found;
}

uint64_t ShaderPropertySheet::GetLayoutHash() const noexcept
{
    if (!m_LayoutHashValid)
    {
        uint64_t first = sizeof(m_KindStart);
        uint64_t second = m_Names.size();
        SpookyHash::Hash128(m_KindStart, sizeof(m_KindStart), &first, &second);
        if (!m_Names.empty())
        {
            SpookyHash::Hash128(m_Names.data(), m_Names.size() * sizeof(int32_t), &first, &second);
            SpookyHash::Hash128(m_Descs.data(), m_Descs.size() * sizeof(uint32_t), &first, &second);
        }
        m_LayoutHash = first;
        m_LayoutHashValid = true;
    }
    return m_LayoutHash;
}

size_t ShaderPropertySheet::GetFlattenedSize() const noexcept
{
    return m_Values.size() + 8 * m_Names.size() + kShaderPropFlatFixedBytes;
}

bool ShaderPropertySheet::Flatten(void* destination, size_t size) const noexcept
{
    if (destination == nullptr || size < GetFlattenedSize())
        return false;
    ShaderPropertySheetFlatHead head;
    for (int k = 0; k <= kShaderPropKindCount; ++k)
        head.kindStart[k] = m_KindStart[k];
    uint8_t* out = static_cast<uint8_t*>(destination);
    std::memcpy(out, &head, sizeof(head));
    out += sizeof(head);
    if (!m_Names.empty())
    {
        std::memcpy(out, m_Names.data(), 4 * m_Names.size());
        out += 4 * m_Names.size();
        std::memcpy(out, m_Descs.data(), 4 * m_Descs.size());
        out += 4 * m_Descs.size();
    }
    if (!m_Values.empty())
    {
        std::memcpy(out, m_Values.data(), m_Values.size());
        out += m_Values.size();
    }
    std::memcpy(out, &m_FullHash, 4);
    std::memcpy(out + 4, &m_StoredLayoutHash, 4);
    return true;
}

ShaderPropertySheet* ShaderPropertySheet::Unflatten(const void* bytes, size_t size,
                                                         MemLabelIdentifier label) noexcept
{
    const char kMalformed[] = "ShaderPropertySheet: serialized sheet is malformed";
    if (bytes == nullptr || size < kShaderPropFlatFixedBytes)
    {
        ErrorString(kMalformed);
        return nullptr;
    }
    ShaderPropertySheetFlatHead head;
    std::memcpy(&head, bytes, sizeof(head));
    // Boundaries start at 0 and never fall; the last is the property count.
    bool ordered = head.kindStart[0] == 0;
    for (int k = 0; k < kShaderPropKindCount && ordered; ++k)
        ordered = head.kindStart[k] <= head.kindStart[k + 1];
    const uint64_t count = ordered ? uint64_t(uint32_t(head.kindStart[kShaderPropKindCount])) : 0;
    const uint64_t tables = 8 * count;
    if (!ordered || tables > size - kShaderPropFlatFixedBytes)
    {
        ErrorString(kMalformed);
        return nullptr;
    }
    const uint64_t valueBytes = size - kShaderPropFlatFixedBytes - tables;
    if (valueBytes > kShaderPropMaxValueBytes || valueBytes % 4 != 0)
    {
        ErrorString(kMalformed);
        return nullptr;
    }
    const uint8_t* in = static_cast<const uint8_t*>(bytes) + sizeof(head);
    const uint8_t* descs = in + 4 * count;
    const uint8_t* values = descs + 4 * count;
    // Every value must lie inside the value bytes.
    for (uint64_t i = 0; i < count; ++i)
    {
        uint32_t desc;
        std::memcpy(&desc, descs + 4 * i, 4);
        int kind = 0;
        while (kind + 1 < kShaderPropKindCount && int64_t(i) >= head.kindStart[kind + 1])
            ++kind;
        const uint32_t arraySize = (desc >> kShaderPropArraySizeShift) & kShaderPropArraySizeMask;
        const uint64_t end =
            uint64_t(desc & kShaderPropOffsetMask) +
            uint64_t(GetElementSize(ShaderPropertyKind(kind))) * (arraySize == 0 ? 1 : arraySize);
        if ((desc & 3u) != 0 || end > valueBytes)
        {
            ErrorString(kMalformed);
            return nullptr;
        }
    }
    ShaderPropertySheet* sheet = Create(label);
    sheet->m_Names.resize_uninitialized(size_t(count));
    sheet->m_Descs.resize_uninitialized(size_t(count));
    sheet->m_Values.resize_uninitialized(size_t(valueBytes));
    if (count != 0)
    {
        std::memcpy(sheet->m_Names.data(), in, size_t(4 * count));
        std::memcpy(sheet->m_Descs.data(), descs, size_t(4 * count));
    }
    if (valueBytes != 0)
        std::memcpy(sheet->m_Values.data(), values, size_t(valueBytes));
    std::memcpy(&sheet->m_FullHash, values + valueBytes, 4);
    std::memcpy(&sheet->m_StoredLayoutHash, values + valueBytes + 4, 4);
    for (int k = 0; k <= kShaderPropKindCount; ++k)
        sheet->m_KindStart[k] = head.kindStart[k];
    return sheet;
}

DynamicPropertySheet::DynamicPropertySheet(MemLabelIdentifier label) noexcept
    : ShaderPropertySheet(label), m_Pending(label)
{
}

DynamicPropertySheet* DynamicPropertySheet::Create(MemLabelIdentifier label) noexcept
{
    return VEMRO_NEW(DynamicPropertySheet, label)(label);
}

int DynamicPropertySheet::AddPendingProperty(int32_t nameID, ShaderPropertyKind kind,
                                             uint32_t arraySize) noexcept
{
    if (kind != kShaderPropFloat && kind != kShaderPropVector && kind != kShaderPropMatrix)
        return -1;
    const size_t offset = m_Values.size();
    const size_t bytes = size_t(GetElementSize(kind)) * (arraySize == 0 ? 1 : arraySize);
    if (arraySize > kShaderPropMaxArraySize || offset + bytes > kShaderPropMaxValueBytes)
    {
        ErrorString("ShaderPropertySheet: property values exceed the sheet's capacity");
        return -1;
    }
    m_Values.resize_initialized(offset + bytes, 0);
    m_Pending.push_back(Pending{kind, nameID, uint32_t(offset) | (arraySize << kShaderPropArraySizeShift)});
    return int(offset);
}

void DynamicPropertySheet::FlushPendingProperties() noexcept
{
    if (m_Pending.empty())
        return;
    int counts[3] = {};
    for (const Pending& pending : m_Pending)
        ++counts[pending.kind];
    const int oldTotal = m_KindStart[kShaderPropKindCount];
    const int added = int(m_Pending.size());
    m_Names.resize_uninitialized(size_t(oldTotal + added));
    m_Descs.resize_uninitialized(size_t(oldTotal + added));

    int newStart[kShaderPropKindCount + 1];
    int shift = 0;
    for (int k = 0; k <= kShaderPropKindCount; ++k)
    {
        newStart[k] = m_KindStart[k] + shift;
        if (k < 3)
            shift += counts[k];
    }
    // Later kinds move furthest: moving them first, each from its end, never overwrites a name
    // that has yet to move.
    for (int k = kShaderPropKindCount - 1; k >= 0; --k)
    {
        const int from = m_KindStart[k];
        const int count = m_KindStart[k + 1] - from;
        const int to = newStart[k];
        if (to == from)
            continue;
        for (int i = count - 1; i >= 0; --i)
        {
            m_Names[size_t(to + i)] = m_Names[size_t(from + i)];
            m_Descs[size_t(to + i)] = m_Descs[size_t(from + i)];
        }
    }
    int insert[3];
    for (int k = 0; k < 3; ++k)
        insert[k] = newStart[k] + (m_KindStart[k + 1] - m_KindStart[k]);
    for (int k = 0; k <= kShaderPropKindCount; ++k)
        m_KindStart[k] = newStart[k];
    for (const Pending& pending : m_Pending)
    {
        const int at = insert[pending.kind]++;
        m_Names[size_t(at)] = pending.nameID;
        m_Descs[size_t(at)] = pending.desc;
    }
    m_Pending.clear();
    m_LayoutHashValid = false;
}
