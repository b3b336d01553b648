#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/graphics/DefaultTextures.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
enum ValueCategory
{
    kCategoryFloat,
    kCategoryVector,
    kCategoryMatrix,
};

uint32_t CategoryElementSize(ValueCategory category)
{
    return category == kCategoryFloat ? 4u : (category == kCategoryVector ? 16u : 64u);
}

ShaderPropertyKind CategoryKind(ValueCategory category)
{
    return category == kCategoryFloat ? kShaderPropFloat
                                      : (category == kCategoryVector ? kShaderPropVector : kShaderPropMatrix);
}

ValueCategory CategoryOf(int index, int32_t floatCount, int32_t vectorCount)
{
    if (index < floatCount)
        return kCategoryFloat;
    if (index < floatCount + vectorCount)
        return kCategoryVector;
    return kCategoryMatrix;
}

void InsertIdentifier(dynamic_array<int32_t>* identifiers, int32_t id)
{
    if (identifiers == nullptr)
        return;
    if (id != -1 && uint32_t(id) >= kShaderPropBuiltinVectorTag)
        return; // built-ins are not listed
    int32_t* position = std::lower_bound(identifiers->begin(), identifiers->end(), id);
    if (position != identifiers->end() && *position == id)
        return;
    identifiers->insert(position, id);
}

// Sorts a value list and returns its float, vector and matrix counts.
void FinalizeValueList(dynamic_array<GpuProgramValueParam>& list, int32_t& floats, int32_t& vectors,
                       int32_t& matrices)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const GpuProgramValueParam& a, const GpuProgramValueParam& b)
                     {
                         if (a.rows != b.rows)
                             return a.rows < b.rows;
                         if (a.columns != b.columns)
                             return a.columns < b.columns;
                         return !a.IsMatrix() && b.IsMatrix();
                     });
    size_t i = 0;
    while (i < list.size() && list[i].columns == 1 && !list[i].IsMatrix())
        ++i;
    floats = int32_t(i);
    while (i < list.size() && !list[i].IsMatrix())
        ++i;
    vectors = int32_t(i) - floats;
    matrices = int32_t(list.size()) - floats - vectors;
}

uint32_t ScopeSize(const dynamic_array<GpuProgramValueParam>& list, int32_t floats, int32_t vectors)
{
    uint32_t size = 4; // the end word
    for (size_t i = 0; i < list.size(); ++i)
        size += 4 + CategoryElementSize(CategoryOf(int(i), floats, vectors)) * list[i].GetElementCount();
    return size;
}

void AppendWord(dynamic_array<uint8_t>& out, uint32_t word)
{
    const size_t at = out.size();
    out.resize_uninitialized(at + 4);
    std::memcpy(out.data() + at, &word, 4);
}

uint8_t* AppendZeros(dynamic_array<uint8_t>& out, size_t bytes)
{
    const size_t at = out.size();
    out.resize_initialized(at + bytes, 0);
    return out.data() + at;
}

// Copies up to maxElements elements of a property into destination; returns the elements copied.
uint32_t CopySheetValues(const ShaderPropertySheet& sheet, int propertyIndex, uint32_t elementSize,
                         uint32_t maxElements, uint8_t* destination)
{
    const uint32_t elements = std::min(sheet.GetElementCountAt(propertyIndex), maxElements);
    std::memcpy(destination, sheet.GetValueAt(propertyIndex), size_t(elements) * elementSize);
    return elements;
}

uint32_t CopyBuiltinValues(const BuiltinShaderParamValues& builtins, int32_t id, ValueCategory category,
                           uint32_t maxElements, uint8_t* destination)
{
    const uint32_t tag = ShaderPropertyName::GetBuiltinTag(id);
    const int32_t index = ShaderPropertyName::GetBuiltinIndex(id);
    if (tag == kShaderPropBuiltinVectorTag && index < kShaderVecCount && category != kCategoryMatrix)
    {
        const uint32_t elements = std::min<uint32_t>(maxElements, uint32_t(kShaderVecCount - index));
        for (uint32_t e = 0; e < elements; ++e)
        {
            const Vector4f& value = builtins.vectors[index + e];
            if (category == kCategoryFloat)
                std::memcpy(destination + 4 * e, &value.x, 4);
            else
                std::memcpy(destination + 16 * e, &value, 16);
        }
        return elements;
    }
    if (tag == kShaderPropBuiltinMatrixTag && index < kShaderMatCount && category == kCategoryMatrix)
    {
        const uint32_t elements = std::min<uint32_t>(maxElements, uint32_t(kShaderMatCount - index));
        std::memcpy(destination, &builtins.matrices[index], 64 * size_t(elements));
        return elements;
    }
    return 0;
}

void AddPatch(dynamic_array<GpuProgramParameterPatch>* patches, uint32_t offset, int32_t id,
              uint32_t elements, ShaderPropertyKind kind, GpuProgramParameterPatch::Source source)
{
    if (patches == nullptr)
        return;
    GpuProgramParameterPatch patch;
    patch.offset = offset;
    patch.nameID = id;
    patch.elementCount = uint16_t(elements);
    patch.kind = uint8_t(kind);
    patch.source = source;
    patches->push_back(patch);
}

// The texture of a sheet entry: its own when usable, else the built-in environment it redirects to.
bool ResolveSheetTexture(const ShaderPropertySheet& sheet, int32_t id, int32_t dimension,
                         const BuiltinShaderParamValues* builtins, TextureID& outTexture,
                         int32_t& outBuiltinIndex)
{
    const int index = sheet.FindPropertyIndex(id, kShaderPropTexture);
    if (index < 0)
        return false;
    ShaderTextureBinding value;
    std::memcpy(&value, sheet.GetValueAt(index), sizeof(value));
    if (value.IsUsableFor(dimension))
    {
        outTexture = value.textureID;
        outBuiltinIndex = -1;
        return true;
    }
    if (builtins != nullptr &&
        ShaderPropertyName::GetBuiltinTag(value.defaultTextureName) == kShaderPropBuiltinTexEnvTag)
    {
        const int32_t builtin = ShaderPropertyName::GetBuiltinIndex(value.defaultTextureName);
        if (builtin < kShaderTexEnvCount && builtins->texEnvs[builtin].IsUsableFor(dimension))
        {
            outTexture = builtins->texEnvs[builtin].textureID;
            outBuiltinIndex = builtin;
            return true;
        }
    }
    return false;
}
} // namespace

GpuProgramParameters::GpuProgramParameters() noexcept
    : m_FloatCount(0), m_VectorCount(0), m_MatrixCount(0), m_ValuesSize(0), m_ValueParams(kMemDynamicArray),
      m_TextureParams(kMemDynamicArray), m_SamplerParams(kMemDynamicArray), m_BufferParams(kMemDynamicArray),
      m_ConstantBuffers(kMemDynamicArray), m_ProgramMatrices(), m_Finalized(false)
{
}

dynamic_array<GpuProgramValueParam>* GpuProgramParameters::GetValueList(int32_t constantBufferIndex) noexcept
{
    if (constantBufferIndex < 0)
        return &m_ValueParams;
    if (size_t(constantBufferIndex) < m_ConstantBuffers.size())
        return &m_ConstantBuffers[size_t(constantBufferIndex)].valueParams;
    return nullptr;
}

void GpuProgramParameters::AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                          int32_t dimension, int32_t constantBufferIndex,
                                          dynamic_array<int32_t>* outIdentifiers) noexcept
{
    const int32_t id = ShaderPropertyName::GetID(name);
    InsertIdentifier(outIdentifiers, id);
    dynamic_array<GpuProgramValueParam>* list = GetValueList(constantBufferIndex);
    if (list == nullptr)
        return;
    GpuProgramValueParam param;
    param.nameID = id;
    param.index = index;
    param.arraySize = arraySize;
    param.type = type;
    param.rows = 1;
    param.columns = uint8_t(dimension);
    param.flags = 0;
    list->push_back(param);
}

void GpuProgramParameters::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                          int32_t rows, int32_t columns, int32_t constantBufferIndex,
                                          uint8_t flags, dynamic_array<int32_t>* outIdentifiers) noexcept
{
    const int32_t id = ShaderPropertyName::GetID(name);
    InsertIdentifier(outIdentifiers, id);
    int programMatrix = -1;
    if (FindBuiltinProgramMatrixParam(name, &programMatrix))
    {
        GpuProgramMatrixParam& record = m_ProgramMatrices[programMatrix];
        record.location = index;
        record.rows = uint16_t(rows);
        record.columns = uint16_t(columns);
        if (constantBufferIndex >= 0 && size_t(constantBufferIndex) < m_ConstantBuffers.size())
        {
            const GpuProgramConstantBuffer& buffer = m_ConstantBuffers[size_t(constantBufferIndex)];
            record.constantBufferBinding =
                (uint32_t(buffer.nameID) & 0xffffu) | (uint32_t(buffer.size) << 16);
        }
        record.flag = (flags & 2u) != 0;
        // The object matrices are set per draw from the device's own state; nothing else reads them.
        if (programMatrix == kProgramMatObjectToWorld || programMatrix == kProgramMatWorldToObject)
            return;
    }
    dynamic_array<GpuProgramValueParam>* list = GetValueList(constantBufferIndex);
    if (list == nullptr)
        return;
    GpuProgramValueParam param;
    param.nameID = id;
    param.index = index;
    param.arraySize = arraySize;
    param.type = type;
    param.rows = uint8_t(rows);
    param.columns = uint8_t(columns);
    param.flags = flags;
    list->push_back(param);
}

void GpuProgramParameters::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex,
                                           int32_t dimension, dynamic_array<int32_t>* outIdentifiers) noexcept
{
    const int32_t id = ShaderPropertyName::GetID(name);
    InsertIdentifier(outIdentifiers, id);
    m_TextureParams.push_back(GpuProgramTextureParam{id, index, samplerIndex, dimension});
}

void GpuProgramParameters::AddSamplerParam(const char* name, int32_t index, int32_t value,
                                           dynamic_array<int32_t>* outIdentifiers) noexcept
{
    const int32_t id = ShaderPropertyName::GetID(name);
    InsertIdentifier(outIdentifiers, id);
    m_SamplerParams.push_back(GpuProgramSamplerParam{id, index, value});
}

void GpuProgramParameters::AddBufferParam(const char* name, int32_t index,
                                          dynamic_array<int32_t>* outIdentifiers, int32_t value,
                                          int32_t value2) noexcept
{
    const int32_t id = ShaderPropertyName::GetID(name);
    InsertIdentifier(outIdentifiers, id);
    m_BufferParams.push_back(GpuProgramBufferParam{id, index, value, value2});
}

int32_t GpuProgramParameters::AddConstantBuffer(const char* name, int32_t size, int32_t kind) noexcept
{
    GpuProgramConstantBuffer buffer;
    buffer.nameID = ShaderPropertyName::GetID(name);
    buffer.size = size;
    buffer.kind = kind;
    m_ConstantBuffers.push_back(std::move(buffer));
    return int32_t(m_ConstantBuffers.size() - 1);
}

void GpuProgramParameters::Finalize() noexcept
{
    FinalizeValueList(m_ValueParams, m_FloatCount, m_VectorCount, m_MatrixCount);
    uint32_t size = ScopeSize(m_ValueParams, m_FloatCount, m_VectorCount);
    for (GpuProgramConstantBuffer& buffer : m_ConstantBuffers)
    {
        FinalizeValueList(buffer.valueParams, buffer.floatCount, buffer.vectorCount, buffer.matrixCount);
        size += buffer.kind != kConstantBufferOrdinary
                    ? 4u
                    : ScopeSize(buffer.valueParams, buffer.floatCount, buffer.vectorCount);
    }
    m_ValuesSize = size + 12u * uint32_t(m_TextureParams.size()) + 20u * uint32_t(m_BufferParams.size()) + 8u;
    m_Finalized = true;
}

void GpuProgramParameters::PrepareValues(const BuiltinShaderParamValues& builtins,
                                         const ShaderPropertySheet* firstSheet,
                                         const ShaderPropertySheet* secondSheet, dynamic_array<uint8_t>& out,
                                         uint32_t offsetBase,
                                         dynamic_array<GpuProgramParameterPatch>* patches,
                                         bool* missingTexture) const noexcept
{
    const size_t start = out.size();
    out.reserve(start + m_ValuesSize);
    if (missingTexture != nullptr)
        *missingTexture = false;
    auto patchOffset = [&](size_t position) { return uint32_t(position - start) + offsetBase; };

    auto writeScope = [&](const dynamic_array<GpuProgramValueParam>& list, int32_t floats, int32_t vectors)
    {
        for (size_t i = 0; i < list.size(); ++i)
        {
            const GpuProgramValueParam& param = list[i];
            const ValueCategory category = CategoryOf(int(i), floats, vectors);
            const uint32_t elementSize = CategoryElementSize(category);
            const uint32_t elements = param.GetElementCount();
            AppendWord(out, (elements << 16) | (uint32_t(i) & 0xffffu));
            const size_t valuesAt = out.size();
            uint8_t* values = AppendZeros(out, size_t(elements) * elementSize);
            const ShaderPropertyKind kind = CategoryKind(category);
            if (ShaderPropertyName::IsBuiltin(param.nameID))
            {
                const uint32_t copied = CopyBuiltinValues(builtins, param.nameID, category, elements, values);
                AddPatch(patches, patchOffset(valuesAt), param.nameID, copied, kind,
                         GpuProgramParameterPatch::kFromBuiltin);
                continue;
            }
            const int firstIndex =
                firstSheet != nullptr ? firstSheet->FindPropertyIndex(param.nameID, kind) : -1;
            if (firstIndex >= 0)
            {
                CopySheetValues(*firstSheet, firstIndex, elementSize, elements, values);
                continue;
            }
            const int secondIndex =
                secondSheet != nullptr ? secondSheet->FindPropertyIndex(param.nameID, kind) : -1;
            if (secondIndex >= 0)
            {
                const uint32_t copied =
                    CopySheetValues(*secondSheet, secondIndex, elementSize, elements, values);
                AddPatch(patches, patchOffset(valuesAt), param.nameID, copied, kind,
                         GpuProgramParameterPatch::kFromSecondSheet);
            }
            else
                AddPatch(patches, patchOffset(valuesAt), param.nameID, elements, kind,
                         GpuProgramParameterPatch::kDefault);
        }
        AppendWord(out, kValuesScopeEnd);
    };

    writeScope(m_ValueParams, m_FloatCount, m_VectorCount);
    for (const GpuProgramConstantBuffer& buffer : m_ConstantBuffers)
    {
        if (buffer.kind != kConstantBufferOrdinary)
            AppendWord(out, kValuesScopeEnd);
        else
            writeScope(buffer.valueParams, buffer.floatCount, buffer.vectorCount);
    }

    AppendWord(out, uint32_t(m_TextureParams.size()));
    for (const GpuProgramTextureParam& param : m_TextureParams)
    {
        TextureID texture;
        int32_t builtinIndex = -1;
        GpuProgramParameterPatch::Source source = GpuProgramParameterPatch::kDefault;
        bool found = false;
        if (ShaderPropertyName::GetBuiltinTag(param.nameID) == kShaderPropBuiltinTexEnvTag &&
            param.nameID != -1)
        {
            const int32_t index = ShaderPropertyName::GetBuiltinIndex(param.nameID);
            if (index < kShaderTexEnvCount && builtins.texEnvs[index].IsUsableFor(param.dimension))
            {
                texture = builtins.texEnvs[index].textureID;
                builtinIndex = index;
                source = GpuProgramParameterPatch::kFromBuiltin;
                found = true;
            }
        }
        if (!found && firstSheet != nullptr &&
            ResolveSheetTexture(*firstSheet, param.nameID, param.dimension, &builtins, texture, builtinIndex))
        {
            found = true;
            source = builtinIndex >= 0 ? GpuProgramParameterPatch::kFromBuiltin
                                       : GpuProgramParameterPatch::kDefault;
        }
        if (!found && secondSheet != nullptr &&
            ResolveSheetTexture(*secondSheet, param.nameID, param.dimension, &builtins, texture,
                                builtinIndex))
        {
            found = true;
            source = builtinIndex >= 0 ? GpuProgramParameterPatch::kFromBuiltin
                                       : GpuProgramParameterPatch::kFromSecondSheet;
        }
        if (!found)
        {
            if (missingTexture != nullptr)
                *missingTexture = true;
            texture = GetDefaultTextureForDimension(TextureDimension(param.dimension));
        }
        AppendWord(out, uint32_t(param.index));
        AppendWord(out, uint32_t(param.samplerIndex));
        const size_t textureAt = out.size();
        AppendWord(out, uint32_t(texture.m_ID));
        if (found && source == GpuProgramParameterPatch::kFromBuiltin)
            AddPatch(patches, patchOffset(textureAt),
                     int32_t(kShaderPropBuiltinTexEnvTag | uint32_t(builtinIndex)), 1, kShaderPropTexture,
                     source);
        else if (found && source == GpuProgramParameterPatch::kFromSecondSheet)
            AddPatch(patches, patchOffset(textureAt), param.nameID, 1, kShaderPropTexture, source);
    }

    for (const GpuProgramBufferParam& param : m_BufferParams)
    {
        int32_t buffer = 0;
        int index =
            firstSheet != nullptr ? firstSheet->FindPropertyIndex(param.nameID, kShaderPropBuffer) : -1;
        if (index >= 0)
            std::memcpy(&buffer, firstSheet->GetValueAt(index), 4);
        else if (secondSheet != nullptr &&
                 (index = secondSheet->FindPropertyIndex(param.nameID, kShaderPropBuffer)) >= 0)
            std::memcpy(&buffer, secondSheet->GetValueAt(index), 4);
        AppendWord(out, uint32_t(param.index));
        AppendWord(out, uint32_t(buffer));
    }
    AppendWord(out, kValuesEnd);
}

void GpuProgramParameters::PrepareValuesFromSheet(const ShaderPropertySheet& sheet,
                                                  dynamic_array<uint8_t>& out) const noexcept
{
    out.reserve(out.size() + m_ValuesSize);
    auto writeScope = [&](const dynamic_array<GpuProgramValueParam>& list, int32_t floats, int32_t vectors)
    {
        for (size_t i = 0; i < list.size(); ++i)
        {
            const GpuProgramValueParam& param = list[i];
            const ValueCategory category = CategoryOf(int(i), floats, vectors);
            const int index = sheet.FindPropertyIndex(param.nameID, CategoryKind(category));
            if (index < 0)
                continue;
            const uint32_t elementSize = CategoryElementSize(category);
            const uint32_t elements = param.GetElementCount();
            AppendWord(out, (elements << 16) | (uint32_t(i) & 0xffffu));
            uint8_t* values = AppendZeros(out, size_t(elements) * elementSize);
            CopySheetValues(sheet, index, elementSize, elements, values);
        }
        AppendWord(out, kValuesScopeEnd);
    };

    writeScope(m_ValueParams, m_FloatCount, m_VectorCount);
    for (const GpuProgramConstantBuffer& buffer : m_ConstantBuffers)
    {
        if (buffer.kind == kConstantBufferExternal)
            AppendWord(out, kValuesScopeEnd);
        else
            writeScope(buffer.valueParams, buffer.floatCount, buffer.vectorCount);
    }

    const size_t countAt = out.size();
    AppendWord(out, 0);
    uint32_t written = 0;
    for (const GpuProgramTextureParam& param : m_TextureParams)
    {
        const int index = sheet.FindPropertyIndex(param.nameID, kShaderPropTexture);
        if (index < 0)
            continue;
        ShaderTextureBinding value;
        std::memcpy(&value, sheet.GetValueAt(index), sizeof(value));
        AppendWord(out, uint32_t(param.index));
        AppendWord(out, uint32_t(param.samplerIndex));
        AppendWord(out, uint32_t(value.textureID.m_ID));
        ++written;
    }
    std::memcpy(out.data() + countAt, &written, 4);

    for (const GpuProgramBufferParam& param : m_BufferParams)
    {
        const int index = sheet.FindPropertyIndex(param.nameID, kShaderPropBuffer);
        if (index < 0)
            continue;
        uint32_t buffer;
        std::memcpy(&buffer, sheet.GetValueAt(index), 4);
        AppendWord(out, uint32_t(param.index));
        AppendWord(out, buffer);
    }
    AppendWord(out, kValuesEnd);
}

const uint8_t* ApplyTextureBindings(const uint8_t* values, GfxDevice& device, ShaderType stage) noexcept
{
    uint32_t count;
    std::memcpy(&count, values, 4);
    values += 4;
    if (count != 0)
    {
        // The entries sit unaligned in the buffer; the device takes aligned records.
        GfxTextureParam stackParams[16];
        GfxTextureParam* params = stackParams;
        dynamic_array<GfxTextureParam> heapParams(kMemTempAlloc);
        if (count > 16)
        {
            heapParams.resize_uninitialized(count);
            params = heapParams.data();
        }
        std::memcpy(params, values, sizeof(GfxTextureParam) * count);
        device.SetTextures(stage, int(count), params);
    }
    return values + sizeof(GfxTextureParam) * count;
}

core::string ExtractIfdefBlocks(const char* name, const core::string& source,
                                core::string& remainder) noexcept
{
    core::string result;
    remainder.clear();
    core::string pattern("#ifdef ");
    pattern += name != nullptr ? name : "";
    const size_t size = source.size();
    const char* text = source.c_str();
    size_t searchFrom = 0;
    size_t previousEnd = 0;
    bool found = false;
    auto find = [&](const char* needle, size_t needleLength, size_t from) -> size_t
    {
        if (from > size || needleLength > size - from)
            return size_t(-1);
        const char* hit = static_cast<const char*>(memmem(text + from, size - from, needle, needleLength));
        return hit != nullptr ? size_t(hit - text) : size_t(-1);
    };
    for (;;)
    {
        const size_t at = find(pattern.c_str(), pattern.size(), searchFrom);
        if (at == size_t(-1))
            break;
        const size_t after = at + pattern.size();
        const char next = after < size ? text[after] : '\0';
        if (next != ' ' && next != '\t' && next != '\n' && next != '\v' && next != '\f' && next != '\r')
        {
            searchFrom = after;
            continue;
        }
        // Every "#if" (which also begins "#ifdef" and "#ifndef") opens a level, every "#endif"
        // closes one; the block ends at the "#endif" that closes the first level.
        size_t scan = after;
        int level = 1;
        size_t close = size_t(-1);
        for (;;)
        {
            const size_t endif = find("#endif", 6, scan);
            if (endif == size_t(-1))
                break;
            const size_t nestedIf = find("#if", 3, scan);
            if (nestedIf != size_t(-1) && nestedIf < endif)
            {
                ++level;
                scan = nestedIf + 3;
                continue;
            }
            if (--level == 0)
            {
                close = endif;
                break;
            }
            scan = endif + 6;
        }
        if (close == size_t(-1))
            break;
        result.append(text + after, close - after);
        // The character skipped after a block's "#endif" may be the first of this block's pattern.
        if (at > previousEnd)
            remainder.append(text + previousEnd, at - previousEnd);
        previousEnd = std::min(close + 7, size);
        found = true;
        searchFrom = close + 6;
    }
    if (!found)
        remainder = source;
    else
        remainder.append(text + previousEnd, size - previousEnd);
    return result;
}

bool IsArrayUniformName(const char* name, int length, int arraySize, bool& endsInIndexZero) noexcept
{
    endsInIndexZero = name != nullptr && length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    return endsInIndexZero || arraySize > 1;
}

void BuildUniformCacheLayout(dynamic_array<uint32_t>& outOffsets, dynamic_array<float>& outCache,
                             const GpuProgramParameters& parameters) noexcept
{
    outOffsets.clear();
    uint32_t offset = 0;
    auto layOut = [&](const dynamic_array<GpuProgramValueParam>& list)
    {
        for (const GpuProgramValueParam& param : list)
        {
            outOffsets.push_back(offset);
            offset += uint32_t(param.rows) * param.columns * uint32_t(std::max(param.arraySize, 1));
        }
    };
    layOut(parameters.GetValueParams());
    for (const GpuProgramConstantBuffer& buffer : parameters.GetConstantBuffers())
        layOut(buffer.valueParams);
    float quietNaN;
    const uint32_t bits = 0x7fc00000u;
    std::memcpy(&quietNaN, &bits, 4);
    outCache.clear();
    outCache.resize_initialized(offset, quietNaN);
}

bool IsInstancingConstantBufferName(const char* name) noexcept
{
    return name != nullptr &&
           (std::strcmp(name, "VemroDrawCallInfo") == 0 || std::strncmp(name, "VemroInstancing", 15) == 0);
}

void PackShaderStageParameters(dynamic_array<uint8_t>& buffer, const BuiltinShaderParamValues& builtins,
                               GpuProgram* const programs[kShaderTypeCount],
                               const GpuProgramParameters* const parameterSets[kShaderTypeCount],
                               const uint8_t* valuePointers[kShaderTypeCount],
                               GpuProgram* usedPrograms[kShaderTypeCount],
                               const GpuProgramParameters* usedParameters[kShaderTypeCount],
                               const ShaderPropertySheet* sheet,
                               const ShaderPropertySheet* globalSheet) noexcept
{
    size_t offsets[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const bool used = programs[stage] != nullptr && parameterSets[stage] != nullptr;
        usedPrograms[stage] = used ? programs[stage] : nullptr;
        usedParameters[stage] = used ? parameterSets[stage] : nullptr;
        valuePointers[stage] = nullptr;
        if (!used)
            continue;
        offsets[stage] = buffer.size();
        parameterSets[stage]->PrepareValues(builtins, sheet, globalSheet, buffer, 0, nullptr, nullptr);
    }
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (usedPrograms[stage] != nullptr)
            valuePointers[stage] = buffer.data() + offsets[stage];
}
